#ifndef TESTS_SUPPORT_ALLOCATIONCOUNT_H
#define TESTS_SUPPORT_ALLOCATIONCOUNT_H

// Replaces the global operator new and delete to count heap allocations.
// Include it in exactly one source file of a test program of its own: in a
// shared test program the replacement would also take the place of the
// sanitizer's own operator new for every other test of the address
// sanitizer build, which would then lose its new/delete checks.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_count_detail {

/// Counts only while `counting` is set, so that the test framework's own
/// allocations around the measured section do not count.
inline std::atomic<bool> counting{false};
inline std::atomic<std::size_t> counted{0};

inline void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        counted.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

}  // namespace allocation_count_detail

// The replacements below pair malloc with free; the compiler, which sees
// operator new and std::free meet once both are inlined, cannot tell that they
// replace the library's pair and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    return allocation_count_detail::allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocation_count_detail::allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

#pragma GCC diagnostic pop

/// The heap allocations made between its construction and `stop`. One at a
/// time.
class AllocationCount
{
public:
    AllocationCount()
    {
        allocation_count_detail::counted.store(0);
        allocation_count_detail::counting.store(true);
    }
    ~AllocationCount() { allocation_count_detail::counting.store(false); }
    AllocationCount(AllocationCount const&) = delete;
    AllocationCount& operator=(AllocationCount const&) = delete;
    std::size_t stop()
    {
        allocation_count_detail::counting.store(false);
        return allocation_count_detail::counted.load();
    }
};

#endif
