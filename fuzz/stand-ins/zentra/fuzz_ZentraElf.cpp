// The Zentra stand-in's ELF reader on arbitrary bytes: it must never read
// outside them, and whatever it accepts must fit the limits it promises.

#include "stand-ins/zentra/ElfImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    zentra_standin::ElfImage image;
    if (!zentra_standin::readElfImage(data, size, &image).empty())
        return 0;
    std::uint64_t total = 0;
    for (zentra_standin::ElfSegment const& segment : image.segments) {
        if (segment.bytes.size() > segment.memorySize || segment.bytes.size() > size)
            std::abort();
        total += segment.memorySize;
    }
    if (total > zentra_standin::kMaxElfMemory)
        std::abort();
    return 0;
}
