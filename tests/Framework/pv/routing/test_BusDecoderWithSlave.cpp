// The decoder in front of the library's memory slave: bytes written through
// one alias of a window are read through another, unmapped addresses abort
// and discovery names and sizes the slave.

#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/BusDecoder.h"
#include "Framework/pv/routing/BusMapSingleton.h"

#include "RegistryReset.h"
#include "TestBus.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace routing_test {
namespace {

class BusDecoderWithSlave : public ::testing::Test
{
protected:
    BusDecoderWithSlave()
    {
        resetRegistry();
        slave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        zg::Port::connectToWithResult(&master.port, decoder.getPort("wendra_s"));
        zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
        // Four copies of the slave's one page.
        zg::Port::connectToWithResult(control.mapRange(0x10000, 0x13fff, 0, 0xfff), &slave->wendra_s);
    }
    ~BusDecoderWithSlave() override { resetRegistry(); }

    pv::BusDecoder decoder{"top:bus", nullptr};
    pv::AddressMapControl control;
    std::unique_ptr<pv::BusSlave> slave{pv::createBusSlave("top.mem.ram", nullptr, 0x1000, 3)};
    TestMaster master{"top.cpu"};
};

TEST_F(BusDecoderWithSlave, EveryAliasReachesTheSameBytes)
{
    master.buffer = {0xCAFEF00D};
    ASSERT_EQ(pv::Tx_Result(1), master.write(0x13004));
    for (std::uint64_t address : {0x10004u, 0x11004u, 0x12004u, 0x13004u}) {
        SCOPED_TRACE(address);
        master.buffer = {0};
        ASSERT_EQ(pv::Tx_Result(1), master.read(address));
        EXPECT_EQ(0xCAFEF00Du, master.buffer[0]);
    }
    master.buffer = {0};
    EXPECT_EQ(pv::Tx_Result(2), master.read(0x14004));
}

TEST_F(BusDecoderWithSlave, DiscoveryNamesAndSizesTheSlave)
{
    pv::BusMapSingleton::instance().raise(pv::BusMapSingleton::kRunDiscoveryOnce, nullptr);
    EXPECT_EQ("top.mem", slave->node().getName());
    std::ostringstream description;
    slave->node().describe(description);
    EXPECT_EQ("size = 0x0000000000001000\nRange = [0x0000000000010000, 0x0000000000014000]", description.str());
    ASSERT_NE(nullptr, master.link);
    EXPECT_EQ(&decoder.getNode(), master.link->target);
}

}  // namespace
}  // namespace routing_test
