#ifndef FRAMEWORK_PV_ZOLVAR_GEOMETRY_H
#define FRAMEWORK_PV_ZOLVAR_GEOMETRY_H

#include <cstdint>

// The fixed division of the physical address space that the Zolvar cache
// serves: 2^40 bytes in 16,384 slabs of 64 MiB, each of 16,384 pages of 4 KiB.
// The bus slave sizes its storage blocks by the slab while Zolvar is on.
namespace Zolvar {

constexpr unsigned kAddressBits = 40;
constexpr unsigned kSlabShift = 26;
constexpr unsigned kPageShift = 12;

constexpr std::uint64_t kAddressSpaceSize = std::uint64_t(1) << kAddressBits;
constexpr std::uint64_t kSlabSize = std::uint64_t(1) << kSlabShift;
constexpr std::uint64_t kPageSize = std::uint64_t(1) << kPageShift;
constexpr std::uint64_t kSlabCount = kAddressSpaceSize / kSlabSize;
constexpr std::uint64_t kPagesPerSlab = kSlabSize / kPageSize;

constexpr std::uint64_t slabIndex(std::uint64_t address)
{
    return address >> kSlabShift;
}

constexpr std::uint64_t slabBase(std::uint64_t address)
{
    return address & ~(kSlabSize - 1);
}

/// Page index inside the address's slab.
constexpr std::uint64_t pageIndex(std::uint64_t address)
{
    return (address >> kPageShift) & (kPagesPerSlab - 1);
}

}  // namespace Zolvar

#endif
