#ifndef PLUGINS_TEXT_TRACE_PIRNTEXT_H
#define PLUGINS_TEXT_TRACE_PIRNTEXT_H

// The value texts every memory-system line is made of: addresses, the
// non-secure mark, security states, data bytes, sizes, page sizes and memory
// attributes. Each appends to a `zg::TextBuffer` without a formatted print
// and allocates only when the buffer grows. Fixed-width "0x" numbers are the
// buffer's own (`appendHex0x8`, `appendHex0x32`, `appendHex0x64`).

#include "Framework/trace/format/TextBuffer.h"

#include <cstddef>
#include <cstdint>

namespace dorvik {

struct EnumNames;

/// 12 lowercase hexadecimal digits for an address below 2^48, else 16; no
/// "0x".
inline void appendAddress(zg::TextBuffer& text, uint64_t address)
{
    text.appendHexAddress(address);
}

/// "0x" and the address as `appendAddress` writes it.
void appendAddress0x(zg::TextBuffer& text, uint64_t address);

/// "_NS" when `nonSecure` is set, else nothing.
void appendNonSecureMark(zg::TextBuffer& text, bool nonSecure);

/// The address followed by its non-secure mark.
void appendAddressNS(zg::TextBuffer& text, uint64_t address, bool nonSecure);

/// The security-state suffix of translations, TLB lines and cache entries.
/// With `fourStates` (the system has the realm extension): "_" and "S",
/// "NS", "RT", "RL" for 0 to 3, "(Error)" above. Without it: "_NS" for
/// state 1, nothing otherwise.
void appendSecurityState(zg::TextBuffer& text, uint64_t state, bool fourStates);

/// Two lowercase digits per byte, the last byte first (a little-endian value
/// reads most significant first), with "_" between groups of `groupBytes`
/// bytes counted from the first byte written (4 for data, 8 for profiling
/// samples). Nothing for no bytes.
void appendDataBytes(zg::TextBuffer& text, unsigned char const* bytes, std::size_t count, unsigned groupBytes = 4);

/// The size of 2^bits bytes: for 10 <= bits <= 52, 2^(bits mod 10) and the
/// letter of "BKMGTP" at bits / 10 ("4K" for 12, "2M" for 21, "4P" for 52);
/// "??" for any other count.
void appendSizeText(zg::TextBuffer& text, uint64_t bits);

/// " PGS=4KB", " PGS=16KB" or " PGS=64KB" for 12, 14 or 16 bits; nothing for
/// any other count.
void appendPageSize(zg::TextBuffer& text, uint64_t bits);

/// The eight attribute bytes of a translation or TLB entry, in this order.
struct MemoryAttributes
{
    uint8_t memType = 0;
    uint8_t outerType = 0;
    uint8_t outerReadAllocate = 0;
    uint8_t outerWriteAllocate = 0;
    uint8_t innerType = 0;
    uint8_t innerReadAllocate = 0;
    uint8_t innerWriteAllocate = 0;
    uint8_t shareability = 0;
};

/// The name tables of the attribute fields, read from the enumerations of the
/// source that carries `MEMTYPE`, `OUTERCACHE_TYPE`, `INNERCACHE_TYPE` and
/// `SH`. The tables are not owned: they live as long as the per-component
/// object that attached the source. A missing table names nothing.
class MemoryAttributeNames
{
public:
    MemoryAttributeNames() = default;
    MemoryAttributeNames(EnumNames const* memType, EnumNames const* outerType, EnumNames const* innerType,
                         EnumNames const* shareability);

    /// The memory-type value named "Normal"; 255 when no element has that
    /// name.
    uint32_t normal() const { return normal_; }

    /// The memory-type name; for the "Normal" type also a blank, the
    /// shareability name, " Inner=" and the inner cache type with its
    /// allocation words, " Outer=" and the outer ones. An allocation word
    /// follows a cache type other than 0: "NonReadAllocate" unless read
    /// allocation is set, "Non" unless write allocation is set, then
    /// "WriteAllocate". A value without a name prints "(UNK)".
    void append(zg::TextBuffer& text, MemoryAttributes const& attributes) const;

private:
    EnumNames const* memType_ = nullptr;
    EnumNames const* outerType_ = nullptr;
    EnumNames const* innerType_ = nullptr;
    EnumNames const* shareability_ = nullptr;
    uint32_t normal_ = 255;
};

}  // namespace dorvik

#endif
