// A host on the broker path that asks only for a listing: the listing is
// written at the end of elaboration, the simulation still starts, so the
// host gets it, and then it ends by itself.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/Framework/engine/kernel/support/PlatformMain.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <string>

namespace {

TEST(ListingRun, InstantiateReturnsTheSimulationWhichThenEnds)
{
    zg_test::TempDir directory;
    std::string const file = directory.file("instances.txt");
    vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
    ASSERT_NE(nullptr, broker);
    qor::SimulationEngine::getSimulationEngine()->setListInstances(true, file);
    vexal::VOKASimulationFactory* factory = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, broker->GetSimulationFactories(0, 1, &factory, &count));
    vexal::VOKAParameterValue_t none[] = {vexal::VOKAParameterValue_t()};
    vexal::VOKASimulation* simulation = factory->Instantiate(none, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);

    // The kernel leaves by itself: the SystemC thread ends before any release.
    qor::StartHandshake& handshake = qor::start_handshake();
    {
        std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
        EXPECT_TRUE(handshake.startCondition.wait_for(lock, std::chrono::seconds(60),
                                                      [&handshake] { return handshake.threadEnded; }));
    }
    std::ifstream in(file);
    std::string const written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, written.find("# Instance  1: Meridan.cpu ")) << written;

    simulation->Release(false);
    broker->Release();
    EXPECT_EQ(0, qor::start_state());
    EXPECT_EQ("deleted", kernel_platform::record()->calls().back());
}

}  // namespace
