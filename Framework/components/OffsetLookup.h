#ifndef FRAMEWORK_COMPONENTS_OFFSETLOOKUP_H
#define FRAMEWORK_COMPONENTS_OFFSETLOOKUP_H

#include <cstddef>
#include <cstdint>

namespace zg {

/// The element of [first, first + count) whose member `offset` equals
/// `offset`, or null. The elements are sorted by offset, without repeats:
/// register tables and register banks keep their registers so. Binary
/// search; allocates nothing. Any thread that may read the elements.
template <class Element>
Element* findByOffset(Element* first, std::size_t count, std::uint64_t offset)
{
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        std::size_t const middle = low + (high - low) / 2;
        if (first[middle].offset < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low < count && first[low].offset == offset ? first + low : nullptr;
}

}  // namespace zg

#endif
