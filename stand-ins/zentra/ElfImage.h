#ifndef STAND_INS_ZENTRA_ELFIMAGE_H
#define STAND_INS_ZENTRA_ELFIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zentra_standin {

/// One loadable segment: its bytes from the file, then zeros up to its size
/// in memory.
struct ElfSegment
{
    std::uint64_t address = 0;
    std::uint64_t memorySize = 0;
    std::vector<std::uint8_t> bytes;
};

struct ElfImage
{
    std::uint64_t entry = 0;
    std::vector<ElfSegment> segments;
};

/// The largest total of segment memory an image may ask for.
constexpr std::uint64_t kMaxElfMemory = 1ull << 30;

/// Reads a little-endian ELF image, 32 or 64 bits, from size bytes: its entry
/// point and loadable segments at their physical addresses. Every offset and
/// count is checked against the bytes given. An empty result text means
/// success; otherwise it says what is wrong.
std::string readElfImage(std::uint8_t const* data, std::size_t size, ElfImage* image);

}  // namespace zentra_standin

#endif
