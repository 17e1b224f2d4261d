#ifndef FRAMEWORK_TRACE_CPI_MASKVALUE_H
#define FRAMEWORK_TRACE_CPI_MASKVALUE_H

#include <cstdint>

namespace CPIPerClass {

/// An encoding pattern: a word w matches it when (w & mask) == value.
struct MaskValue
{
    uint32_t mask = 0;
    uint32_t value = 0;

    bool matches(uint32_t word) const { return (word & mask) == value; }
};

}  // namespace CPIPerClass

#endif
