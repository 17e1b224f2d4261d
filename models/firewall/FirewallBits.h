#ifndef MODELS_FIREWALL_FIREWALLBITS_H
#define MODELS_FIREWALL_FIREWALLBITS_H

// Bit arithmetic of the firewall's registers, defined for every shift count
// its registers and files can hold (size exponents go to 255).

#include <cstdint>

namespace FirewallComponent_ns {

/// 2 to the power `exponent`; 0 from 64 on, as a 64-bit sum wraps.
constexpr std::uint64_t powerOfTwo(std::uint32_t exponent)
{
    return exponent >= 64 ? 0 : std::uint64_t(1) << exponent;
}

/// The bits below `exponent`: 2^exponent - 1, all ones from 64 on.
constexpr std::uint64_t lowBits(std::uint32_t exponent)
{
    return exponent >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << exponent) - 1;
}

/// Bits [high : low] of a 32-bit word (high above 31 counts as 31); 0 when
/// high < low.
constexpr std::uint32_t bitRange(std::uint32_t high, std::uint32_t low)
{
    if (high > 31)
        high = 31;
    if (high < low)
        return 0;
    return static_cast<std::uint32_t>(lowBits(high + 1) & ~lowBits(low));
}

/// value << count, 0 from 32 on.
constexpr std::uint32_t shiftLeft32(std::uint32_t value, std::uint32_t count)
{
    return count >= 32 ? 0 : value << count;
}

/// `value` rounded up to a multiple of `granule` (a power of two).
constexpr std::uint64_t roundUp(std::uint64_t value, std::uint64_t granule)
{
    return (value + granule - 1) & ~(granule - 1);
}

/// The smallest c with 2^c >= value (value >= 1).
constexpr std::uint32_t ceilLog2(std::uint32_t value)
{
    std::uint32_t c = 0;
    while ((std::uint64_t(1) << c) < value)
        ++c;
    return c;
}

}  // namespace FirewallComponent_ns

#endif
