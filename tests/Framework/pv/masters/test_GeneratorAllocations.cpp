// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/pv/masters/TransactionGenerator.h"

#include "MemoryBus.h"
#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

namespace test_GeneratorAllocations {

using pv_test::MemoryBus;

// Once a generator holds the channels of its pages, its reads and writes
// allocate nothing: neither on its stored channel nor when it finds another
// page's channel in the master's map.
TEST(TransactionGeneratorAllocations, CachedAccessesAllocateNothing)
{
    MemoryBus bus({{0x0, 0x10000}});
    pv::TransactionGenerator* generator = bus.control.createTransactionGenerator();
    std::uint64_t data = 0x0123456789ABCDEF;
    std::uint8_t status[2] = {};
    for (std::uint64_t page : {0x1000u, 0x2000u}) {
        ASSERT_TRUE(generator->write(page, 3, &data, false, status));
        ASSERT_TRUE(generator->read(page, 3, &data, false, status));
    }
    int const misses = bus.bridge.reads + bus.bridge.writes;

    AllocationCount count;
    for (int round = 0; round < 100; ++round) {
        std::uint64_t const page = (round & 1) != 0 ? 0x1000 : 0x2000;
        generator->write(page + 8, 3, &data, false, status);
        generator->read(page + 8, 3, &data, false, status);
        generator->readBurst(page + 16, status, 0, 2, false, nullptr);
    }
    EXPECT_EQ(count.stop(), 0u);
    EXPECT_EQ(bus.bridge.reads + bus.bridge.writes, misses);
}

}  // namespace test_GeneratorAllocations
