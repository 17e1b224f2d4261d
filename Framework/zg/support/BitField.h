#ifndef FRAMEWORK_ZG_SUPPORT_BITFIELD_H
#define FRAMEWORK_ZG_SUPPORT_BITFIELD_H

// Register definitions: one word of a memory-mapped register and the named
// bit ranges (fields) it is made of. A register is declared once, with its
// name and its (field, least significant bit, width) rows:
//
//     ZG_BITFIELD_REGISTER(INT_ACCESS_EN, (NR2R, 0, 1), (R2NR, 1, 1), (COMBINED, 2, 1))
//
// declares, in the enclosing namespace,
//   INT_ACCESS_EN_t_tmpl_namespace::INT_ACCESS_EN_t_tmpl<void>, which derives
//     from zg::BitField<INT_ACCESS_EN_t_tmpl<void>, unsigned int>, holds the
//     word and knows the defined-bit mask M(T) as kDefinedMask (0x7 here);
//   INT_ACCESS_EN_t_tmpl_namespace::INT_ACCESS_EN_t_with_accessors, which adds
//     get_<field>() and set_<field>(value) for every row, all inline.
// Rows must lie inside the word and must not overlap; both are checked at
// compile time. Up to 32 rows.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zg {

/// The bits [lsb + width - 1 : lsb] of a word of type Word.
template <class Word>
constexpr Word bitFieldMask(unsigned lsb, unsigned width)
{
    static_assert(std::is_unsigned<Word>::value, "a register word is unsigned");
    constexpr unsigned kBits = sizeof(Word) * 8;
    return width >= kBits ? static_cast<Word>(~Word(0) << lsb) : static_cast<Word>(((Word(1) << width) - 1) << lsb);
}

/// Number of bits set in a word.
template <class Word>
constexpr unsigned bitFieldPopulation(Word word)
{
    unsigned count = 0;
    for (; word != 0; word &= static_cast<Word>(word - 1))
        ++count;
    return count;
}

/// One (lsb, width) row of a register declaration.
struct BitFieldRow
{
    unsigned lsb;
    unsigned width;
};

/// The union of the rows' bits: the defined-bit mask M(T).
template <std::size_t N>
constexpr unsigned int bitFieldRowsMask(BitFieldRow const (&rows)[N])
{
    unsigned int mask = 0;
    for (BitFieldRow const& row : rows)
        mask |= bitFieldMask<unsigned int>(row.lsb, row.width);
    return mask;
}

/// Whether no bit belongs to two rows.
template <std::size_t N>
constexpr bool bitFieldRowsDisjoint(BitFieldRow const (&rows)[N])
{
    unsigned widths = 0;
    for (BitFieldRow const& row : rows)
        widths += row.width;
    return bitFieldPopulation(bitFieldRowsMask(rows)) == widths;
}

/// The holder of one register word for the definition Def (which names its
/// defined bits as Def::kDefinedMask). It starts at 0 and has no virtual
/// operations: a register class derives from its definition, so the word is
/// the register's storage. Field accessors read and write bit ranges of the
/// word; the other bits are left as they are.
template <class Def, class Word>
class BitField
{
public:
    using word_type = Word;

    /// The union of the bits of every field of the definition: M(T).
    static constexpr Word definedMask() { return Def::kDefinedMask; }

    Word raw() const { return word_; }
    void setRaw(Word word) { word_ = word; }

    template <unsigned Lsb, unsigned Width>
    Word getField() const
    {
        return static_cast<Word>((word_ & bitFieldMask<Word>(Lsb, Width)) >> Lsb);
    }
    /// Bits of `value` beyond the field's width are dropped.
    template <unsigned Lsb, unsigned Width>
    void setField(Word value)
    {
        constexpr Word mask = bitFieldMask<Word>(Lsb, Width);
        word_ = static_cast<Word>((word_ & ~mask) | ((static_cast<Word>(value << Lsb)) & mask));
    }

private:
    Word word_ = 0;
};

}  // namespace zg

// --- the declaration macro -------------------------------------------------

#define ZG_BITFIELD_FE_1(m, a) m a
#define ZG_BITFIELD_FE_2(m, a, ...) m a ZG_BITFIELD_FE_1(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_3(m, a, ...) m a ZG_BITFIELD_FE_2(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_4(m, a, ...) m a ZG_BITFIELD_FE_3(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_5(m, a, ...) m a ZG_BITFIELD_FE_4(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_6(m, a, ...) m a ZG_BITFIELD_FE_5(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_7(m, a, ...) m a ZG_BITFIELD_FE_6(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_8(m, a, ...) m a ZG_BITFIELD_FE_7(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_9(m, a, ...) m a ZG_BITFIELD_FE_8(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_10(m, a, ...) m a ZG_BITFIELD_FE_9(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_11(m, a, ...) m a ZG_BITFIELD_FE_10(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_12(m, a, ...) m a ZG_BITFIELD_FE_11(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_13(m, a, ...) m a ZG_BITFIELD_FE_12(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_14(m, a, ...) m a ZG_BITFIELD_FE_13(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_15(m, a, ...) m a ZG_BITFIELD_FE_14(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_16(m, a, ...) m a ZG_BITFIELD_FE_15(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_17(m, a, ...) m a ZG_BITFIELD_FE_16(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_18(m, a, ...) m a ZG_BITFIELD_FE_17(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_19(m, a, ...) m a ZG_BITFIELD_FE_18(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_20(m, a, ...) m a ZG_BITFIELD_FE_19(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_21(m, a, ...) m a ZG_BITFIELD_FE_20(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_22(m, a, ...) m a ZG_BITFIELD_FE_21(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_23(m, a, ...) m a ZG_BITFIELD_FE_22(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_24(m, a, ...) m a ZG_BITFIELD_FE_23(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_25(m, a, ...) m a ZG_BITFIELD_FE_24(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_26(m, a, ...) m a ZG_BITFIELD_FE_25(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_27(m, a, ...) m a ZG_BITFIELD_FE_26(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_28(m, a, ...) m a ZG_BITFIELD_FE_27(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_29(m, a, ...) m a ZG_BITFIELD_FE_28(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_30(m, a, ...) m a ZG_BITFIELD_FE_29(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_31(m, a, ...) m a ZG_BITFIELD_FE_30(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_32(m, a, ...) m a ZG_BITFIELD_FE_31(m, __VA_ARGS__)
#define ZG_BITFIELD_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                            _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, NAME, ...)                     \
    NAME
/// Applies `m` to every row: m(field, lsb, width).
#define ZG_BITFIELD_FOR_EACH(m, ...)                                                                                   \
    ZG_BITFIELD_FE_PICK(__VA_ARGS__, ZG_BITFIELD_FE_32, ZG_BITFIELD_FE_31, ZG_BITFIELD_FE_30, ZG_BITFIELD_FE_29,       \
                        ZG_BITFIELD_FE_28, ZG_BITFIELD_FE_27, ZG_BITFIELD_FE_26, ZG_BITFIELD_FE_25, ZG_BITFIELD_FE_24, \
                        ZG_BITFIELD_FE_23, ZG_BITFIELD_FE_22, ZG_BITFIELD_FE_21, ZG_BITFIELD_FE_20, ZG_BITFIELD_FE_19, \
                        ZG_BITFIELD_FE_18, ZG_BITFIELD_FE_17, ZG_BITFIELD_FE_16, ZG_BITFIELD_FE_15, ZG_BITFIELD_FE_14, \
                        ZG_BITFIELD_FE_13, ZG_BITFIELD_FE_12, ZG_BITFIELD_FE_11, ZG_BITFIELD_FE_10, ZG_BITFIELD_FE_9,  \
                        ZG_BITFIELD_FE_8, ZG_BITFIELD_FE_7, ZG_BITFIELD_FE_6, ZG_BITFIELD_FE_5, ZG_BITFIELD_FE_4,      \
                        ZG_BITFIELD_FE_3, ZG_BITFIELD_FE_2, ZG_BITFIELD_FE_1)                                          \
    (m, __VA_ARGS__)

#define ZG_BITFIELD_ROW(field, lsb, width) ::zg::BitFieldRow{(lsb), (width)},
#define ZG_BITFIELD_ROW_CHECK(field, lsb, width)                                                                       \
    static_assert((width) > 0 && (lsb) + (width) <= 32, "field " #field " lies outside the 32-bit word");
#define ZG_BITFIELD_ROW_ACCESSORS(field, lsb, width)                                                                   \
    unsigned int get_##field() const                                                                                   \
    {                                                                                                                  \
        return this->template getField<(lsb), (width)>();                                                              \
    }                                                                                                                  \
    void set_##field(unsigned int value)                                                                               \
    {                                                                                                                  \
        this->template setField<(lsb), (width)>(value);                                                                \
    }

/// Declares the definition types of register REG from its field rows.
#define ZG_BITFIELD_REGISTER(REG, ...)                                                                                 \
    namespace REG##_t_tmpl_namespace                                                                                   \
    {                                                                                                                  \
        template <class Unused>                                                                                        \
        class REG##_t_tmpl : public ::zg::BitField<REG##_t_tmpl<Unused>, unsigned int>                                 \
        {                                                                                                              \
        public:                                                                                                        \
            static constexpr unsigned int kDefinedMask =                                                               \
                ::zg::bitFieldRowsMask({ZG_BITFIELD_FOR_EACH(ZG_BITFIELD_ROW, __VA_ARGS__)});                          \
            ZG_BITFIELD_FOR_EACH(ZG_BITFIELD_ROW_CHECK, __VA_ARGS__)                                                   \
            static_assert(::zg::bitFieldRowsDisjoint({ZG_BITFIELD_FOR_EACH(ZG_BITFIELD_ROW, __VA_ARGS__)}),            \
                          "fields of " #REG " overlap");                                                               \
        };                                                                                                             \
        class REG##_t_with_accessors : public REG##_t_tmpl<void>                                                       \
        {                                                                                                              \
        public:                                                                                                        \
            ZG_BITFIELD_FOR_EACH(ZG_BITFIELD_ROW_ACCESSORS, __VA_ARGS__)                                               \
        };                                                                                                             \
    }

#endif
