// Register definitions declared from (field, lsb, width) rows.

#include "Framework/zg/support/BitField.h"

#include <gtest/gtest.h>

namespace test_bit_field_detail {

// Reserved gaps between fields of several widths, and a field that spans the
// whole word.
ZG_BITFIELD_REGISTER(GAPPED, (LOW, 0, 4), (B8, 8, 1), (B12, 12, 1), (MID, 16, 4), (B24, 24, 1))
ZG_BITFIELD_REGISTER(WIDE, (LOW, 0, 19), (HIGH, 24, 8))
ZG_BITFIELD_REGISTER(WHOLE, (VALUE, 0, 32))
ZG_BITFIELD_REGISTER(FLAGS, (A, 0, 1), (B, 1, 1), (C, 2, 1))

static_assert(GAPPED_t_tmpl_namespace::GAPPED_t_tmpl<void>::kDefinedMask == 0x010F110Fu, "");
static_assert(WIDE_t_tmpl_namespace::WIDE_t_with_accessors::definedMask() == 0xFF07FFFFu, "");
static_assert(WHOLE_t_tmpl_namespace::WHOLE_t_tmpl<void>::kDefinedMask == 0xFFFFFFFFu, "");
static_assert(FLAGS_t_tmpl_namespace::FLAGS_t_tmpl<void>::kDefinedMask == 0x7u, "");
static_assert(std::is_base_of<zg::BitField<GAPPED_t_tmpl_namespace::GAPPED_t_tmpl<void>, unsigned int>,
                              GAPPED_t_tmpl_namespace::GAPPED_t_with_accessors>::value,
              "");
// The word is the whole object: no virtual table, nothing else.
static_assert(sizeof(GAPPED_t_tmpl_namespace::GAPPED_t_with_accessors) == sizeof(unsigned int), "");

TEST(BitField, FieldAccessorsReadAndWriteTheirBitsOnly)
{
    GAPPED_t_tmpl_namespace::GAPPED_t_with_accessors reg;
    EXPECT_EQ(0u, reg.raw());
    reg.setRaw(0xFFFFFFFFu);
    EXPECT_EQ(0xFu, reg.get_LOW());
    EXPECT_EQ(1u, reg.get_B24());
    reg.set_MID(0x5);
    EXPECT_EQ(0xFFF5FFFFu, reg.raw());
    // Bits beyond the field's width are dropped, not carried into neighbours.
    reg.set_LOW(0x12);
    EXPECT_EQ(0xFFF5FFF2u, reg.raw());
    reg.set_B12(0);
    EXPECT_EQ(0xFFF5EFF2u, reg.raw());
    EXPECT_EQ(0x5u, reg.get_MID());

    WHOLE_t_tmpl_namespace::WHOLE_t_with_accessors whole;
    whole.set_VALUE(0xDEADBEEF);
    EXPECT_EQ(0xDEADBEEFu, whole.get_VALUE());
    EXPECT_EQ(0xDEADBEEFu, whole.raw());
}

TEST(BitField, MaskOfARange)
{
    EXPECT_EQ(0x1u, zg::bitFieldMask<unsigned int>(0, 1));
    EXPECT_EQ(0x00000F00u, zg::bitFieldMask<unsigned int>(8, 4));
    EXPECT_EQ(0x80000000u, zg::bitFieldMask<unsigned int>(31, 1));
    EXPECT_EQ(0xFFFFFFFFu, zg::bitFieldMask<unsigned int>(0, 32));
    EXPECT_EQ(0xFFFFFFFFFFFFF000ull, zg::bitFieldMask<unsigned long long>(12, 52));
}

}  // namespace test_bit_field_detail
