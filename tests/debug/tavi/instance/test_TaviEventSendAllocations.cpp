// A program of its own: it replaces the global operator new to count heap
// allocations. In the shared test program the replacement would also take
// the place of the sanitizer's own operator new for every other test of the
// address sanitizer build, which would then lose its new/delete checks.
#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/instance/EventStream.h"
#include "debug/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

/// Counts only while `counting` is set, so that the test framework's own
/// allocations around the measured section do not count.
std::atomic<bool> counting{false};
std::atomic<size_t> counted{0};

void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        counted.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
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

namespace tavi {
namespace q0lyn {
namespace {

/// The heap allocations made between its construction and `stop`.
class AllocationCount
{
public:
    AllocationCount()
    {
        counted.store(0);
        counting.store(true);
    }
    ~AllocationCount() { counting.store(false); }
    size_t stop()
    {
        counting.store(false);
        return counted.load();
    }
};

// Once each stream has sent an event, emitting builds every record in the
// stream's own request and sends it without a heap allocation: a plain
// stream, a counter stream and a stream whose trace range lets every other
// event through. The router drops the callbacks before it records them, so
// only the sending side is counted.
TEST(TaviEventSendAllocations, AnEventAllocatesNothingOnceItsStreamsHaveSent)
{
    static constexpr TaviU64JsonKey kPc("PC");
    static constexpr TaviU64JsonKey kFlag("FLAG");
    static constexpr TaviU64JsonKey kName("NAME");
    EventBench bench;
    ASSERT_EQ(0u, bench.createStream());
    ASSERT_EQ(1u, bench.createStream(R"("counter":true,"counterMode":{"nonOverflowTrace":true})"));
    ASSERT_EQ(2u, bench.createStream());
    ASSERT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":2,"aspect":"FLAG","ranges":[1,1,1])").code);
    size_t sent = 0;
    bench.router.filter = [&sent](uint64_t const*) {
        ++sent;
        return false;
    };
    auto emit = [&bench](uint64_t pc) {
        bench.inst.beginEvent(pc, pc);
        bench.inst.addFieldU64(kPc, pc);
        bench.inst.addFieldBool(kFlag, (pc & 1) != 0);
        bench.inst.addFieldString(kName, "main", 4);
        bench.inst.sendEvent();
    };
    emit(1);
    ASSERT_EQ(3u, sent);

    AllocationCount allocations;
    for (uint64_t pc = 2; pc < 102; ++pc)
        emit(pc);
    EXPECT_EQ(0u, allocations.stop());
    EXPECT_EQ(3u + 100 + 100 + 50, sent);
    bench.router.filter = nullptr;
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
