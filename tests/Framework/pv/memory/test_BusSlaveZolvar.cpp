// Storage blocks of a bus slave with and without the Zolvar memory cache.
// The cache's switch is read once per process, so every case runs in a child
// that sets TOVARO_ZOLVAR before its first slave.

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"

#include "tests/support/ChildProcess.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace test_bus_slave_zolvar_detail {

bool pageAligned(void const* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer) % 4096 == 0;
}

TEST(BusSlaveZolvar, PagesOfOneChunkAreContiguousAndBoundedByTheSlave)
{
    ChildResult const result = runInChild([] {
        setenv("TOVARO_ZOLVAR", "YES", 1);
        std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", nullptr, 0x3000, 3));
        if (!slave->zolvarEnabled())
            return 10;
        std::uint8_t* const first = slave->getWriteStorage(0x0, nullptr);
        if (!pageAligned(first))
            return 11;
        if (slave->getWriteStorage(0x1000, nullptr) != first + 0x1000 ||
            slave->getWriteStorage(0x2FFF, nullptr) != first + 0x2FFF)
            return 12;
        // Owner addresses past the slave's end, in its chunk and in a later
        // chunk, get storage of their own: every byte of a page is writable.
        for (std::uint64_t const address : {std::uint64_t{0x5000}, std::uint64_t{0x8000000}}) {
            std::uint8_t* const page = slave->getWriteStorage(address, nullptr);
            if (page == nullptr)
                return 13;
            std::memset(page, 0xA5, 0x1000);
        }
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
}

TEST(BusSlaveZolvar, WithoutTheCachePagesGetAlignedBlocksOfTheirOwn)
{
    ChildResult const result = runInChild([] {
        unsetenv("TOVARO_ZOLVAR");
        std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", nullptr, 0, 3));
        if (slave->zolvarEnabled())
            return 10;
        std::uint8_t* const first = slave->getWriteStorage(0x0, nullptr);
        std::uint8_t* const second = slave->getWriteStorage(0x1000, nullptr);
        if (!pageAligned(first) || !pageAligned(second))
            return 11;
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
}

}  // namespace test_bus_slave_zolvar_detail
