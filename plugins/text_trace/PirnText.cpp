/*
 * Turns addresses, states, data bytes, sizes and memory attributes into pieces of a trace line,
 * appended to the caller's buffer in call order. The free functions keep no state between calls.
 * The attribute writer borrows its name tables and finds the number of "Normal" once, at
 * construction, so that each later line compares numbers instead of strings. A value without a
 * name still prints a placeholder, so a line keeps its shape.
 */
#include "plugins/text_trace/PirnText.h"

#include "plugins/text_trace/PellamParts.h"

namespace dorvik {
namespace {

char const kHexDigits[] = "0123456789abcdef";

void appendName(zg::TextBuffer& text, EnumNames const* names, uint32_t value)
{
    // The name's own length: no count of its characters per line.
    if (names != nullptr) {
        auto const found = names->names.find(value);
        if (found != names->names.end()) {
            text.append(found->second);
            return;
        }
    }
    text.append("(UNK)", 5);
}

void appendCacheType(zg::TextBuffer& text, EnumNames const* names, uint8_t type, uint8_t readAllocate,
                     uint8_t writeAllocate)
{
    appendName(text, names, type);
    if (type == 0)
        return;
    // The words join the type name without blanks: with both flags 0 the name is followed by
    // "NonReadAllocateNonWriteAllocate", with both set by "WriteAllocate" alone.
    if (readAllocate == 0)
        text.append("NonReadAllocate");
    if (writeAllocate == 0)
        text.append("Non");
    text.append("WriteAllocate");
}

}  // namespace

void appendAddress0x(zg::TextBuffer& text, uint64_t address)
{
    text.append("0x", 2);
    text.appendHexAddress(address);
}

void appendNonSecureMark(zg::TextBuffer& text, bool nonSecure)
{
    if (nonSecure)
        text.append("_NS", 3);
}

void appendAddressNS(zg::TextBuffer& text, uint64_t address, bool nonSecure)
{
    text.appendHexAddress(address);
    appendNonSecureMark(text, nonSecure);
}

void appendSecurityState(zg::TextBuffer& text, uint64_t state, bool fourStates)
{
    if (!fourStates) {
        appendNonSecureMark(text, state == 1);
        return;
    }
    static char const* const kStates[] = {"_S", "_NS", "_RT", "_RL"};
    // The bound check comes before the lookup, since `state` is 64 bits wide and the table has
    // four entries.
    text.append(state < 4 ? kStates[state] : "_(Error)");
}

void appendDataBytes(zg::TextBuffer& text, unsigned char const* bytes, std::size_t count, unsigned groupBytes)
{
    if (count == 0)
        return;
    if (groupBytes == 4) {
        text.appendHexBytes(bytes, count, false);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Testing `groupBytes` for 0 first avoids a remainder by zero; 0 then means no separators.
        // Bytes 01 02 03 in groups of 2 give "0302_01", so the short group comes last.
        if (i != 0 && groupBytes != 0 && i % groupBytes == 0)
            text.appendChar('_');
        unsigned char const byte = bytes[count - 1 - i];
        char const digits[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
        text.append(digits, 2);
    }
}

void appendSizeText(zg::TextBuffer& text, uint64_t bits)
{
    // These bounds also keep the letter index within 1 to 5. For 16 bits, 1 << 6 and index 1 give
    // "64K".
    if (bits < 10 || bits > 52) {
        text.append("??", 2);
        return;
    }
    text.appendDecimal64(uint64_t{1} << (bits % 10));
    text.appendChar("BKMGTP"[bits / 10]);
}

void appendPageSize(zg::TextBuffer& text, uint64_t bits)
{
    if (bits == 12)
        text.append(" PGS=4KB");
    else if (bits == 14)
        text.append(" PGS=16KB");
    else if (bits == 16)
        text.append(" PGS=64KB");
}

MemoryAttributeNames::MemoryAttributeNames(EnumNames const* memType, EnumNames const* outerType,
                                           EnumNames const* innerType, EnumNames const* shareability)
    : memType_(memType), outerType_(outerType), innerType_(innerType), shareability_(shareability)
{
    if (memType == nullptr)
        return;
    // The table is keyed by value, so finding a name takes a scan. Without a match `normal_` keeps
    // its default.
    for (auto const& [value, name] : memType->names) {
        if (name == "Normal") {
            normal_ = value;
            break;
        }
    }
}

void MemoryAttributeNames::append(zg::TextBuffer& text, MemoryAttributes const& attributes) const
{
    appendName(text, memType_, attributes.memType);
    // Shareability and cache fields are printed for the "Normal" type only.
    if (attributes.memType != normal_)
        return;
    text.appendChar(' ');
    appendName(text, shareability_, attributes.shareability);
    text.append(" Inner=");
    appendCacheType(text, innerType_, attributes.innerType, attributes.innerReadAllocate,
                    attributes.innerWriteAllocate);
    text.append(" Outer=");
    appendCacheType(text, outerType_, attributes.outerType, attributes.outerReadAllocate,
                    attributes.outerWriteAllocate);
}

}  // namespace dorvik
