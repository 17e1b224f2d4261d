// The bus library against a plain model of memory with the Zolvar cache on:
// the master is admitted and slave A lies in an enabled slab, so that the
// random-context and streaming generators read and write it through the
// slab while everything else goes through the bus. Slave A's modes change
// and storage is provided over it and withdrawn (the buffer freed at once)
// while the slab serves its pages: the slab must follow, or step aside.
// Runs in a process of its own: Zolvar's settings are read once per process,
// from TOVARO_ZOLVAR.

#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/zolvar/BusMaster.h"

#include "BusDifferential.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace test_BusDifferentialZolvar {

class BusDifferentialZolvar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Read when the cache is first made: the directory lives as long as the process.
        static zg_test::TempDir const directory("bus_differential_zolvar");
        std::string const path = directory.write("zolvar.cfg", "+ 0 4000000\nM top.cpu\n");
        ::setenv("TOVARO_ZOLVAR", path.c_str(), 1);
    }
};

TEST_F(BusDifferentialZolvar, EveryReadGivesTheModelsBytes)
{
    for (std::uint64_t seed = 101; seed <= 108; ++seed) {
        SCOPED_TRACE(seed);
        pv_test::BusDifferential bus("top:cpu");
        pv_test::Choices choices(seed);
        EXPECT_EQ("", bus.run(choices, 2500));
        // The slab served slave A.
        Zolvar::BusMaster* const cache = bus.master().channelMaster().zolvarCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(bus.master().channelMaster().zolvarAdmitted());
        EXPECT_NE(cache->findSlab(0), nullptr);
    }
}

}  // namespace test_BusDifferentialZolvar
