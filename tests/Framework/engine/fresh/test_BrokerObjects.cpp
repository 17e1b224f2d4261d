/*
 * Drives the host-side broker, factory and simulation objects over an engine on the fake
 * controller and one exported subsystem named "Meridan". The fixture switches debugging on,
 * creates the broker with two callbacks and fetches its single factory; the tests then reach the
 * simulation through Instantiate or SelectSimulation. The first Instantiate runs startCallback,
 * which elaborates the subsystem that the global pointer refers to. The callbacks take no
 * argument, so their counters and switches are globals, and the fixture does not reset the
 * counters or the failure and delay switches. The exact counts expected here therefore rely on one
 * test per process.
 */
#include "Framework/engine/VOKAHostObjects.h"
#include "Framework/zg/support/LockOrder.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::elaborate;
using engine_test::startEngine;
using engine_test::Subsystem;

// The handshake callbacks of a host without a SystemC thread: the start
// elaborates the subsystem as the kernel would, or fails.
std::atomic<int> starts{0};
std::atomic<int> shutdowns{0};
// Not owned: SetUp points it at the fixture's subsystem. With null, the start is still counted but
// elaborates nothing.
Subsystem* started = nullptr;
bool failStart = false;
// A start that takes a while, as a whole platform's elaboration does.
bool slowStart = false;

void startCallback()
{
    // As the host's: a wait for the SystemC thread, which no lock of the
    // host objects is held across.
    zg::ThreadWait waiting("the stand-in's start");
    // Counted before the delay and the possible throw, so another thread that polls the counter
    // sees the start while it is still under way, and a failed start counts too.
    ++starts;
    if (slowStart)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Thrown ahead of the elaboration, so a failed start leaves the subsystem unelaborated.
    if (failStart)
        throw std::runtime_error("Simulation failed to start.");
    if (started != nullptr)
        elaborate(*started);
}

void shutdownCallback()
{
    ++shutdowns;
}

class BrokerObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = startEngine();
        // In this mode the host objects list names without the subsystem prefix, "cpu.clock" for
        // example, which the parameter and target tests expect.
        qor::qor_set_single_kiv();
        qor::qor_enable_debug(false, false, true);
        subsystem = std::make_unique<Subsystem>();
        started = subsystem.get();
        broker = qor::CreateVOKABroker("Meridan", &startCallback, &shutdownCallback);
        uint32_t count = 0;
        // Asks for one entry from index 0, so the member pointer serves as an array of one. A
        // failed assertion here skips the test body, but TearDown still runs.
        ASSERT_EQ(vexal::VOKA_STATUS_OK, broker->GetSimulationFactories(0, 1, &factory, &count));
        ASSERT_EQ(1u, count);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early or when the test released the broker itself; a second
        // release must not happen.
        if (broker != nullptr)
            broker->Release();
    }

    // Offers room for 32 entries and shrinks the vector to the number written. A longer list would
    // be cut at 32 without notice, and the tests that take its size as the parameter count would
    // then be wrong.
    std::vector<vexal::VOKAParameterInfo_t> parameterInfos()
    {
        std::vector<vexal::VOKAParameterInfo_t> infos(32);
        uint32_t count = 0;
        EXPECT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(0, 32, infos.data(), &count));
        infos.resize(count);
        return infos;
    }

    uint32_t idOf(char const* name)
    {
        for (auto const& info : parameterInfos())
            if (std::strcmp(info.name, name) == 0)
                return info.id;
        // Fails the test without ending it. The 0 returned next is also a valid id, so later
        // checks may then concern another parameter.
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }

    qor::SimulationEngine* engine = nullptr;
    // Destroyed with the fixture object, hence after TearDown has released the broker.
    std::unique_ptr<Subsystem> subsystem;
    vexal::VOKABroker* broker = nullptr;
    vexal::VOKASimulationFactory* factory = nullptr;
};

TEST_F(BrokerObjects, FactoryListAnswersOnlyItsOneFactory)
{
    vexal::VOKASimulationFactory* out = nullptr;
    uint32_t count = 0;
    // A start index just past the only factory is refused here, whereas the parameter and target
    // lists answer OK with a count of 0 in that position.
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, broker->GetSimulationFactories(1, 1, &out, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, broker->GetSimulationFactories(0, 0, &out, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, broker->GetSimulationFactories(0, 1, nullptr, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, broker->GetSimulationFactories(0, 1, &out, nullptr));
    EXPECT_STREQ("Meridan", factory->GetName());
    EXPECT_STREQ("Meridan", factory->GetDescription());
    vexal::VOKASimulationInfo_t info;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, broker->GetSimulationInfos(0, 1, &info, &count));
    EXPECT_STREQ("Meridan", info.name);
}

TEST_F(BrokerObjects, EveryHostObjectLeadsToTheOthers)
{
    EXPECT_EQ(factory, broker->ObtainInterface("vexal.VOKASimulationFactory2", 0, nullptr));
    EXPECT_EQ(broker, factory->ObtainInterface("vexal.VOKABroker2", 0, nullptr));
    // A default-constructed value ends a parameter list, so its address alone passes as an empty
    // list.
    vexal::VOKAParameterValue_t end;
    vexal::VOKASimulation* simulation = factory->Instantiate(&end, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);
    EXPECT_EQ(simulation, broker->ObtainInterface("vexal.VOKASimulation2", 0, nullptr));
    EXPECT_EQ(broker, simulation->ObtainInterface("vexal.VOKABroker2", 0, nullptr));
    EXPECT_EQ(factory, simulation->ObtainInterface("vexal.VOKASimulationFactory2", 0, nullptr));
}

TEST_F(BrokerObjects, ParameterInfosAreNumberedFromZero)
{
    std::vector<vexal::VOKAParameterInfo_t> const infos = parameterInfos();
    ASSERT_GE(infos.size(), 4u);
    // The id equals the position in the list, so the list's size is the first id that names no
    // parameter; the Instantiate test uses it that way.
    for (std::size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ(i, infos[i].id);
    // Single-subsystem names carry no subsystem prefix.
    std::vector<std::string> names;
    for (auto const& info : infos)
        names.push_back(info.name);
    // Compares just the first four names; the list may go on after them.
    EXPECT_EQ((std::vector<std::string>{"cpu.clock", "label", "scale", "speed"}),
              std::vector<std::string>(names.begin(), names.begin() + 4));

    vexal::VOKAParameterInfo_t out[2];
    // Preset to 9 so that the 0 read afterwards must have been written by the call. The refused
    // call with a null array clears the count as well.
    uint32_t count = 9;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(uint32_t(infos.size()), 2, out, &count));
    EXPECT_EQ(0u, count);
    count = 9;
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, factory->GetParameterInfos(0, 2, nullptr, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, factory->GetParameterInfos(0, 2, out, nullptr));
    // Starting at 1 with room for 2 yields the entries with ids 1 and 2, so the first one written
    // has id 1.
    EXPECT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(1, 2, out, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1u, out[0].id);
}

TEST_F(BrokerObjects, InstantiateAppliesTheValuesAndStartsOnce)
{
    uint32_t const scale = idOf("scale");
    uint32_t const label = idOf("label");
    uint32_t const count = static_cast<uint32_t>(parameterInfos().size());
    vexal::VOKAParameterValue_t values[] = {
        {scale, vexal::VOKA_PARAM_INT, 42, ""},  {label, vexal::VOKA_PARAM_STRING, 0, "given"},
        {count, vexal::VOKA_PARAM_INT, 1, ""},    // no such parameter: skipped
        {scale, vexal::VOKA_PARAM_INT, 500, ""},  // out of range: refused
        vexal::VOKAParameterValue_t(),
    };
    engine_test::RecordingErrorCallback errors;
    vexal::VOKASimulation* simulation = factory->Instantiate(values, &errors, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);
    EXPECT_EQ(1, starts.load());
    // The list gives scale twice: 42 is taken, then 500 is refused and leaves the 42 in place. The
    // entries around the refused and the unknown one still apply.
    EXPECT_EQ("42", subsystem->record->instantiated.at("scale"));
    EXPECT_EQ("given", subsystem->record->instantiated.at("label"));
    EXPECT_EQ((std::vector<std::string>{"'scale': value is out of range: '500'", "'scale': parameter not set"}),
              controller().reports.texts("warning", "parameter error"));
    // The refusal makes two warnings in the report handler but a single call to the host's error
    // callback, which carries the parameter's id. The skipped unknown id appears in neither.
    EXPECT_EQ((std::vector<std::string>{"1 11 " + std::to_string(scale) + " parameter error"}), errors.calls);
    // Instantiate does not select the simulation.
    EXPECT_EQ(0, engine->selectCount());

    // A repeated Instantiate hands back the existing simulation without another start, and it
    // accepts a null error callback.
    EXPECT_EQ(simulation, factory->Instantiate(values, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, starts.load());
}

// The start opens the debug servers: a debugger's select can come while the
// host's Instantiate is still starting the simulation.
TEST_F(BrokerObjects, ASelectDuringTheStartWaitsForTheOneSimulation)
{
    // The 200 ms delay is the window in which the select below has to arrive.
    slowStart = true;
    // Nothing elaborated: the rig's elaboration must run on this thread.
    started = nullptr;
    // Written by the host thread and read here only after the join, so it needs no lock.
    vexal::VOKASimulation* instantiated = nullptr;
    std::thread host([this, &instantiated] {
        vexal::VOKAParameterValue_t end;
        instantiated = factory->Instantiate(&end, nullptr, nullptr, nullptr);
    });
    // Waits until the start has been entered; selecting earlier could make this thread the one
    // that starts the simulation.
    while (starts.load() == 0)
        std::this_thread::yield();
    vexal::VOKASimulation* const selected = broker->SelectSimulation(0, nullptr, nullptr, nullptr);
    host.join();
    EXPECT_EQ(1, starts.load());
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(instantiated, selected);
}

TEST_F(BrokerObjects, TerminatorFirstStillStarts)
{
    vexal::VOKAParameterValue_t end;
    EXPECT_NE(nullptr, factory->Instantiate(&end, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, starts.load());
    // No value was given, so the platform gets 10 for scale, not the 42 that another test passes.
    EXPECT_EQ("10", subsystem->record->instantiated.at("scale"));
}

TEST_F(BrokerObjects, FailedStartWithdrawsTheSimulation)
{
    failStart = true;
    vexal::VOKAParameterValue_t end;
    // The exception does not reach the host: Instantiate answers null, and the exception's text
    // becomes an error report.
    EXPECT_EQ(nullptr, factory->Instantiate(&end, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Simulation failed to start."}),
              controller().reports.texts("error", "internal error"));
    EXPECT_EQ(nullptr, broker->ObtainInterface("vexal.VOKASimulation2", 0, nullptr));
}

TEST_F(BrokerObjects, TargetInfosInSingleSubsystemMode)
{
    vexal::VOKAParameterValue_t end;
    vexal::VOKASimulation* simulation = factory->Instantiate(&end, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);
    vexal::VOKATargetInfo_t infos[4];
    uint32_t count = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, simulation->GetTargetInfos(0, 4, infos, &count));
    ASSERT_EQ(3u, count);
    EXPECT_STREQ("Meridan", infos[0].instanceName);
    EXPECT_STREQ("cpu", infos[1].instanceName);
    EXPECT_STREQ("ram", infos[2].instanceName);
    // The engine's own records keep the full names.
    EXPECT_STREQ("Meridan.cpu", engine->targets()[1]->instanceName);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, simulation->GetTargetInfos(3, 4, infos, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, simulation->GetTargetInfos(0, 4, nullptr, &count));
    // GetTarget takes the position used by GetTargetInfos: 1 is the cpu, and 3, one past the last,
    // gives null.
    EXPECT_EQ(subsystem->record->platform->cpu.view.get(), simulation->GetTarget(1));
    EXPECT_EQ(nullptr, simulation->GetTarget(3));
}

TEST_F(BrokerObjects, CallbackAddedTwiceIsRemovedWhole)
{
    vexal::VOKAParameterValue_t end;
    vexal::VOKASimulation* simulation = factory->Instantiate(&end, nullptr, nullptr, nullptr);
    engine_test::RecordingSimulationCallback callback;
    simulation->AddCallbackObject(&callback);
    simulation->AddCallbackObject(&callback);
    // One message reaches the callback once per registration, so two entries are recorded. The
    // single removal below drops both registrations, and the count stays at 2.
    engine->simExecPort().simMessage("twice");
    EXPECT_EQ(2u, callback.messages.size());
    simulation->RemoveCallbackObject(&callback);
    ::testing::internal::CaptureStdout();
    engine->simExecPort().simMessage("none");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(2u, callback.messages.size());
}

// One row of the release test: the argument given to Release and whether the engine must have a
// stop requested afterwards.
struct ReleaseCase
{
    char const* what;
    bool shutdown;
    bool platformAsked;
    bool expected;
};

TEST_F(BrokerObjects, ReleaseOfTheSelectedSimulation)
{
    // Both rows share one engine and nothing here clears a stop request, so the row that expects
    // none has to come first.
    ReleaseCase const cases[] = {
        {"released without shutdown", false, false, false},
        {"released with shutdown", true, false, true},
    };
    for (ReleaseCase const& c : cases) {
        SCOPED_TRACE(c.what);
        vexal::VOKASimulation* simulation = broker->SelectSimulation(0, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, simulation);
        // Selecting raises the count to 1 and either kind of release brings it back to 0, so the
        // next round starts from the same state.
        EXPECT_EQ(1, engine->selectCount());
        simulation->Release(c.shutdown);
        EXPECT_EQ(0, engine->selectCount());
        EXPECT_EQ(c.expected, engine->stopRequested());
    }
    EXPECT_EQ(nullptr, broker->SelectSimulation(1, nullptr, nullptr, nullptr));
}

TEST_F(BrokerObjects, BrokerReleaseShutsDownAndWithdrawsTheHostObjects)
{
    vexal::VOKAParameterValue_t end;
    factory->Instantiate(&end, nullptr, nullptr, nullptr);
    // Fetched through the engine because the broker cannot be asked once it is released; this
    // component answers for the same interface names.
    vexal::Plexon* registry = engine->context().componentRegistry().findComponent("vokaSimulation");
    broker->Release();
    // Keeps TearDown from releasing the broker a second time.
    broker = nullptr;
    EXPECT_EQ(1, shutdowns.load());
    EXPECT_TRUE(engine->stopRequested());
    for (char const* name : {"vexal.VOKABroker2", "vexal.VOKASimulationFactory2", "vexal.VOKASimulation2"})
        EXPECT_EQ(nullptr, registry->ObtainInterface(name, 0, nullptr)) << name;
}

}  // namespace
