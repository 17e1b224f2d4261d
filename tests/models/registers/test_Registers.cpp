// The register classes of the kit: masked and field-defined registers, their
// reset, and the write overrides of registers with side effects.

#include "Framework/zg/support/BitField.h"
#include "models/registers/RegisterField.h"
#include "models/registers/RegisterMasked.h"
#include "models/registers/RegisterStoreThenAct.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace test_registers_detail {

// Each field is given as name, lowest bit and width. The defined mask follows from them: for
// GAPPED, 0xF, 0x100, 0x1000, 0xF0000 and 0x1000000 add up to 0x010F110F.
ZG_BITFIELD_REGISTER(LOW3, (A, 0, 1), (B, 1, 1), (C, 2, 1))
ZG_BITFIELD_REGISTER(BIT2, (FLAG, 2, 1))
ZG_BITFIELD_REGISTER(GAPPED, (LOW, 0, 4), (B8, 8, 1), (B12, 12, 1), (MID, 16, 4), (B24, 24, 1))
ZG_BITFIELD_REGISTER(WORD, (VALUE, 0, 32))

using Low3 = ZimpaNS::RegisterField<LOW3_t_tmpl_namespace::LOW3_t_with_accessors>;
using Bit2 = ZimpaNS::RegisterField<BIT2_t_tmpl_namespace::BIT2_t_with_accessors>;
using Gapped = ZimpaNS::RegisterField<GAPPED_t_tmpl_namespace::GAPPED_t_with_accessors>;

// A masked register built from its reset value, then written once.
struct MaskedCase
{
    char const* what;
    std::uint32_t resetValue;
    std::uint32_t mask;
    std::uint32_t written;
    std::uint32_t expected;
};

TEST(RegisterMasked, WritesChangeOnlyTheMaskedBitsAndResetRestoresTheWholeValue)
{
    // A write keeps the old bits outside the mask and takes the new ones inside it. In the first
    // row 0x12345600 keeps its upper 24 bits and receives 0xAB from 0xFFFFFFAB, giving 0x123456AB.
    MaskedCase const cases[] = {
        {"byte mask over an old value", 0x12345600, 0xFF, 0xFFFFFFAB, 0x123456AB},
        {"reset bits outside the mask stay", 0x0000043B, 0xFF, 0, 0x00000400},
        {"plain storage", 0x55, 0xFFFFFFFF, 0xA5A5A5A5, 0xA5A5A5A5},
        {"no writable bit", 0x7, 0, 0xFFFFFFFF, 0x7},
    };
    for (MaskedCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ZimpaNS::RegisterMasked reg(c.resetValue, c.mask, ZimpaNS::ReadWrite, "r", "");
        EXPECT_EQ(c.resetValue, reg.read());
        reg.write(c.written);
        EXPECT_EQ(c.expected, reg.read());
        EXPECT_EQ(c.expected, reg.peek());
        EXPECT_EQ(c.resetValue, reg.reset());
        EXPECT_EQ(c.resetValue, reg.read());
    }
}

// A field register: construction from a reset value, then one write.
struct FieldCase
{
    char const* what;
    std::uint32_t definedMask;
    std::uint32_t resetValue;
    std::uint32_t afterReset;
    std::uint32_t written;
    std::uint32_t afterWrite;
};

// Runs one case on any field register type. The register filters its reset value through the
// defined mask but still reports the unfiltered one: Low3 built from 0xFF reads 0x7, while
// resetValue() gives 0xFF.
template <class R>
void checkField(FieldCase const& c)
{
    SCOPED_TRACE(c.what);
    R reg(c.resetValue, ZimpaNS::ReadWrite, "r", "");
    EXPECT_EQ(c.definedMask, R::kDefinedMask);
    EXPECT_EQ(c.afterReset, reg.read());
    reg.write(c.written);
    EXPECT_EQ(c.afterWrite, reg.read());
    EXPECT_EQ(c.resetValue, reg.resetValue());
    EXPECT_EQ(c.afterReset, reg.reset());
    // The register has already been reset here, so the result does not depend on which of the two
    // arguments is evaluated first.
    EXPECT_EQ(reg.read(), reg.reset());
}

TEST(RegisterField, OnlyTheDefinedBitsExist)
{
    checkField<Low3>({"bits 2:0 from 0xFF, written 0xFFFFFFF8", 0x7, 0xFF, 0x7, 0xFFFFFFF8, 0});
    checkField<Bit2>({"bit 2 only, written 0x3", 0x4, 0x4, 0x4, 0x3, 0});
    // The written 0x12345678 loses its bits in the gaps: combined with 0x010F110F it leaves
    // 0x00041008.
    checkField<Gapped>({"reserved gaps", 0x010F110F, 0xFFFFFFFF, 0x010F110F, 0x12345678, 0x00041008});
}

TEST(RegisterField, FieldAccessorsWorkOnTheRegistersValue)
{
    Gapped reg(0, ZimpaNS::ReadOnly, "gapped", "");
    // The setters place a value at its field's position and leave the other fields alone: 0xA at
    // bit 16 and 1 at bit 24 make 0x010A0000.
    reg.set_MID(0xA);
    reg.set_B24(1);
    EXPECT_EQ(0x010A0000u, reg.read());
    // A write replaces all fields together, so MID falls back to 0 although only LOW is given a
    // value.
    reg.write(0x0F);
    EXPECT_EQ(0xFu, reg.get_LOW());
    EXPECT_EQ(0u, reg.get_MID());
}

// The kit never looks at the access type: the model writes a read-only
// register like any other.
TEST(RegisterKit, ModelWritesReachReadOnlyRegisters)
{
    ZimpaNS::RegisterMasked status(0, 0xFFFFFFFF, ZimpaNS::ReadOnly, "ch_st", "");
    status.write(0x5);
    EXPECT_EQ(0x5u, status.read());
    Low3 flags(0, ZimpaNS::ReadOnly, "flags", "");
    flags.write(0x6);
    EXPECT_EQ(0x6u, flags.read());
    EXPECT_EQ(ZimpaNS::ReadOnly, flags.access());
    EXPECT_EQ("flags", flags.name());
}

// An owner that records what its registers' writes report.
class Owner
{
public:
    // Reading the register back inside the handler is what proves the order: the stored value is
    // already the new one when the call arrives.
    void onWrite(std::uint32_t value) { seen.push_back({value, reg->read()}); }

    struct Seen
    {
        std::uint32_t written;
        std::uint32_t stored;
    };
    std::vector<Seen> seen;
    // Must be set before the first write, because the handler reads through it.
    ZimpaNS::RegisterBase* reg = nullptr;
};

// The handler function is fixed by the type, while the object it is called on is supplied later
// through setHandler.
class LOW3_Reg
    : public ZimpaNS::RegisterStoreThenAct<Owner, LOW3_t_tmpl_namespace::LOW3_t_with_accessors, &Owner::onWrite>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

TEST(RegisterFieldWithCallback, StoresFirstThenCallsTheHandlerWithTheWrittenValue)
{
    Owner owner;
    LOW3_Reg reg(0x5, ZimpaNS::WriteOnly, "low3", "");
    owner.reg = &reg;
    reg.setHandler(&owner);
    // The handler gets the full 0xFE as written, while the register keeps only bits 2:0, which is
    // 0x6.
    reg.write(0xFE);
    ASSERT_EQ(1u, owner.seen.size());
    EXPECT_EQ(0xFEu, owner.seen[0].written);
    EXPECT_EQ(0x6u, owner.seen[0].stored);
    // Silent stores and resets do not reach the handler.
    reg.store(0x1);
    EXPECT_EQ(0x5u, reg.reset());
    EXPECT_EQ(1u, owner.seen.size());
}

}  // namespace test_registers_detail
