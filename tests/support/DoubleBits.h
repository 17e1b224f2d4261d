#ifndef TESTS_SUPPORT_DOUBLEBITS_H
#define TESTS_SUPPORT_DOUBLEBITS_H

#include <cstdint>
#include <cstring>

/// The IEEE 754 bit pattern of a double, as encoders store it.
inline std::uint64_t bitsOf(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

#endif
