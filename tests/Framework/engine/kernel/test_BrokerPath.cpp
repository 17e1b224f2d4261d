// A host on the broker path, as a host program drives the library: broker,
// factory, parameter values, the simulation, its targets, run and stop, and
// register and memory reads from the host's thread while the simulation runs
// and while it stands still; then both releases.

#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/Framework/engine/kernel/support/PlatformMain.h"
#include "tests/support/TestTarget.h"
#include "tests/support/WaitForExecMode.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looks the id up by name in a single query, so the caller relies on no fixed numbering. The
// vector's 64 entries and the 64 passed to the call belong together: the factory fills the vector
// through a raw pointer.
uint32_t parameterId(vexal::VOKASimulationFactory* factory, char const* name)
{
    std::vector<vexal::VOKAParameterInfo_t> infos(64);
    uint32_t count = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(0, 64, infos.data(), &count));
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(infos[i].name, name) == 0)
            return infos[i].id;
    // Marks the test as failed but does not leave it; the caller goes on with id 0.
    ADD_FAILURE() << name << " is not a parameter";
    return 0;
}

// One look at the target, kept so that reads from different execution states can be compared.
struct Reads
{
    uint64_t r32 = 0;
    std::vector<uint8_t> memory;
};

Reads readTarget(vexal::VOKA* cpu)
{
    Reads reads;
    vexal::VOKAReg_t reg = TestTarget::regRecord(reg::R32);
    uint32_t read = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, cpu->VOKARegRead(1, &reg, &read, false));
    EXPECT_EQ(1u, read);
    reads.r32 = TestTarget::low64(reg);
    // Sized first, since the call writes through data(). The four units start at 0x10, so
    // memory[0] is the cell the test sets.
    reads.memory.resize(4);
    uint32_t units = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK,
              cpu->VOKAMemRead(TestTarget::at(space::RAM, 0x10), 4, 1, reads.memory.data(), &units, false));
    EXPECT_EQ(4u, units);
    return reads;
}

TEST(BrokerPath, HostInstantiatesRunsReadsStopsAndReleases)
{
    vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
    ASSERT_NE(nullptr, broker);
    vexal::VOKASimulationFactory* factory = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, broker->GetSimulationFactories(0, 1, &factory, &count));

    // The default-constructed entry ends the list, as no length is passed. The platform's record
    // holds the values as text, so 33 is found as "33".
    vexal::VOKAParameterValue_t values[] = {
        {parameterId(factory, "scale"), vexal::VOKA_PARAM_INT, 33, ""},
        {parameterId(factory, "cpu.clock"), vexal::VOKA_PARAM_INT, 250, ""},
        vexal::VOKAParameterValue_t(),
    };
    vexal::VOKASimulation* simulation = factory->Instantiate(values, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);
    EXPECT_EQ(3, qor::start_state());
    EXPECT_EQ("33", kernel_platform::record()->instantiated.at("scale"));
    EXPECT_EQ("250", kernel_platform::record()->instantiated.at("cpu.clock"));

    // Room for one more than the three expected, so a fourth target would show in the count.
    vexal::VOKATargetInfo_t infos[4];
    ASSERT_EQ(vexal::VOKA_STATUS_OK, simulation->GetTargetInfos(0, 4, infos, &count));
    ASSERT_EQ(3u, count);
    std::map<std::string, vexal::VOKA*> targets;
    for (uint32_t i = 0; i < count; ++i)
        targets[infos[i].instanceName] = simulation->GetTarget(infos[i].id);
    // The order matters as well as the names, because infos[1] is taken as the cpu below.
    EXPECT_EQ((std::vector<std::string>{"Meridan", "cpu", "ram"}),
              (std::vector<std::string>{infos[0].instanceName, infos[1].instanceName, infos[2].instanceName}));
    vexal::VOKA* cpu = targets.at("cpu");
    ASSERT_NE(nullptr, cpu);
    EXPECT_TRUE(infos[1].executesSoftware != 0);

    // Debug-only start: the simulation waits stopped for the host.
    ASSERT_TRUE(zg_test::waitForExecMode(cpu, vexal::VOKA_EXECMODE_Stop));
    fake_platform::Platform* platform = kernel_platform::record()->platform;
    ASSERT_NE(nullptr, platform);
    // Written straight into the platform's memory, past the debug interface, while the simulation
    // stands still; the read through the interface must then find 0xAB.
    platform->cpu.ram[0x10] = 0xAB;
    Reads const stopped = readTarget(cpu);
    EXPECT_EQ(0x11223344u, stopped.r32);
    EXPECT_EQ(0xAB, stopped.memory[0]);

    ASSERT_EQ(vexal::VOKA_STATUS_OK, cpu->VOKAExecContinue());
    ASSERT_TRUE(zg_test::waitForExecMode(cpu, vexal::VOKA_EXECMODE_Run));
    // The same reads must succeed without a stop first and give the values seen at the stop.
    Reads const running = readTarget(cpu);
    EXPECT_EQ(stopped.r32, running.r32);
    EXPECT_EQ(stopped.memory, running.memory);

    ASSERT_EQ(vexal::VOKA_STATUS_OK, cpu->VOKAExecStop());
    ASSERT_TRUE(zg_test::waitForExecMode(cpu, vexal::VOKA_EXECMODE_Stop));
    EXPECT_EQ(stopped.r32, readTarget(cpu).r32);

    // The simulation goes before the broker it came from. Only after both is the start state
    // expected back at 0 and "deleted" as the last call on record.
    simulation->Release(false);
    broker->Release();
    EXPECT_EQ(0, qor::start_state());
    std::vector<std::string> const calls = kernel_platform::record()->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("deleted", calls.back());
}

}  // namespace
