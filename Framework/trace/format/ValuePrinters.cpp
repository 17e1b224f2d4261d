#include "Framework/trace/format/ValuePrinters.h"

#include <cstring>

namespace zg {
namespace printers {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

/// Scratch text of the printers of this thread; large enough for any number
/// they print ('?' and 20 decimal digits, or 16 hexadecimal digits).
thread_local char scratch[32];

unsigned char const* fieldAt(void const* record, uint64_t fieldOffset)
{
    return static_cast<unsigned char const*>(record) + fieldOffset;
}

uint64_t readLittle(unsigned char const* at, unsigned size)
{
    uint64_t value = 0;
    for (unsigned i = size; i-- > 0;)
        value = (value << 8) | at[i];
    return value;
}

uint16_t lengthBefore(void const* record, uint64_t fieldOffset)
{
    return static_cast<uint16_t>(readLittle(fieldAt(record, fieldOffset) - 2, 2));
}

/// Decimal digits of `value` at the end of the scratch area.
char* toDecimal(uint64_t value, std::size_t* length)
{
    char* const end = scratch + sizeof scratch;
    char* at = end;
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    *length = static_cast<std::size_t>(end - at);
    return at;
}

template <unsigned Size>
void hexFixedOf(char* destination, uint64_t fieldOffset, void const* record)
{
    unsigned char const* const at = fieldAt(record, fieldOffset);
    for (unsigned i = 0; i < Size; ++i) {
        unsigned char const byte = at[Size - 1 - i];
        destination[std::size_t{2} * i] = kDigits[byte >> 4];
        destination[std::size_t{2} * i + 1] = kDigits[byte & 0xf];
    }
}

template <unsigned Size>
char const* decimalOf(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra)
{
    return toDecimal(readLittle(fieldAt(record, fieldOffset), Size), length);
}

uint64_t shifted(uint64_t value, int64_t shift)
{
    if (shift > 0)
        return shift >= 64 ? 0 : value >> shift;
    return -shift >= 64 ? 0 : value << -shift;
}

template <unsigned Size>
char const* enumBitsOf(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra)
{
    auto const& spec = *static_cast<EnumBitsSpec const*>(extra.data);
    constexpr uint64_t widthMask = Size == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * Size)) - 1;
    uint64_t const value = readLittle(fieldAt(record, fieldOffset), Size);
    uint64_t index = value;
    if (!spec.pieces.empty()) {
        index = 0;
        for (EnumBitsSpec::Piece const& piece : spec.pieces)
            index |= shifted(value, piece.shift) & piece.mask;
        index &= widthMask;
    }
    if (index < spec.texts.size()) {
        std::string const& text = spec.texts[index];
        *length = text.size();
        return text.data();
    }
    if (spec.texts.empty() || !spec.texts.back().empty()) {
        for (unsigned i = 0; i < 2 * Size; ++i)
            scratch[i] = kDigits[(index >> (4 * (2 * Size - 1 - i))) & 0xf];
        *length = std::size_t{2} * Size;
        return scratch;
    }
    *length = 0;
    return scratch;
}

}  // namespace

FixedPrinter hexFixed(unsigned size)
{
    switch (size) {
    case 1:
        return &hexFixedOf<1>;
    case 2:
        return &hexFixedOf<2>;
    case 4:
        return &hexFixedOf<4>;
    case 8:
        return &hexFixedOf<8>;
    default:
        return nullptr;
    }
}

VariablePrinter decimal(unsigned size)
{
    switch (size) {
    case 1:
        return &decimalOf<1>;
    case 2:
        return &decimalOf<2>;
    case 4:
        return &decimalOf<4>;
    case 8:
        return &decimalOf<8>;
    default:
        return nullptr;
    }
}

VariablePrinter enumBits(unsigned size)
{
    switch (size) {
    case 1:
        return &enumBitsOf<1>;
    case 2:
        return &enumBitsOf<2>;
    case 4:
        return &enumBitsOf<4>;
    case 8:
        return &enumBitsOf<8>;
    default:
        return nullptr;
    }
}

char const* variableBytes(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra)
{
    *length = lengthBefore(record, fieldOffset);
    return reinterpret_cast<char const*>(fieldAt(record, fieldOffset));
}

char const* variableLength(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra)
{
    return toDecimal(lengthBefore(record, fieldOffset), length);
}

char const* sizedBytes(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra)
{
    *length = static_cast<std::size_t>(extra.size);
    return reinterpret_cast<char const*>(fieldAt(record, fieldOffset));
}

char const* boolean(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra)
{
    unsigned char const value = *fieldAt(record, fieldOffset);
    if (value <= 1) {
        *length = 1;
        return value == 0 ? "N" : "Y";
    }
    std::size_t digits = 0;
    char* const text = toDecimal(value, &digits) - 1;
    *text = '?';
    *length = digits + 1;
    return text;
}

char const* enumName(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra)
{
    auto const& map = *static_cast<EnumNameMap const*>(extra.data);
    // Only the field's own bytes are read: a narrow field may end the record.
    uint32_t const value = static_cast<uint32_t>(readLittle(fieldAt(record, fieldOffset), map.size < 4 ? map.size : 4));
    auto const found = map.names.find(value);
    if (found != map.names.end()) {
        *length = found->second.size();
        return found->second.data();
    }
    std::size_t digits = 0;
    char* const text = toDecimal(value, &digits) - 1;
    *text = '?';
    *length = digits + 1;
    return text;
}

char const* variableText(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra)
{
    uint16_t const stored = lengthBefore(record, fieldOffset);
    *length = stored == 0 ? 0 : stored - 1u;
    return reinterpret_cast<char const*>(fieldAt(record, fieldOffset));
}

}  // namespace printers
}  // namespace zg
