#ifndef FRAMEWORK_ENGINE_MEMORYSPACETEXT_H
#define FRAMEWORK_ENGINE_MEMORYSPACETEXT_H

// The texts through which users name a place in a target's memory: an
// address, or a memory space and an address ("SPACE:ADDRESS"), where a
// memory space is named by its name or by its id in C notation. Outside
// input: nothing here fails on it.

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <string>

namespace qor {

/// An address text split at its first ":".
struct MemoryAddressText
{
    bool hasSpace = false;
    /// The text before the colon; empty without one.
    std::string space;
    /// The number after the colon, or the whole text as a number.
    std::uint64_t address = 0;
};

MemoryAddressText parseMemoryAddressText(std::string const& text);

/// Whether the whole of `text` reads as one integer (base from its prefix:
/// "0x" hexadecimal, leading "0" octal, else decimal); the empty text reads
/// as 0.
bool parseWholeNumber(std::string const& text, std::uint64_t& value);

/// The index of the first of `count` spaces whose name equals `text`, or,
/// when `text` is a whole number, whose id equals it (compared in its low 32
/// bits when `low32`, else whole); -1 when none does.
int findMemorySpaceIndex(vexal::VOKAMemSpaceInfo_t const* spaces, std::uint32_t count, std::string const& text,
                         bool low32);

}  // namespace qor

#endif
