// The adapter manager over a test simulation and the real global instance:
// which instances it makes or takes over, their properties, host pointers
// and checkpoint delegates.

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/adapter/CheckpointRunner.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/ConnectionTavi.h"
#include "tests/support/FakeTraceSystem.h"
#include "tests/support/FakeVOKA.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/MemoryStreamInterface.h"
#include "tests/support/TestSimulationContext.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace adapter_manager_test {

using tavi::q0lyn::E_error_restoring_checkpoint;
using tavi::q0lyn::E_error_saving_checkpoint;
using tavi::q0lyn::E_ok;
using tavi::q0lyn::TaviErrorCode;
using tavi::q0lyn::TaviGlobalInstance;
using tavi::q0lyn::TaviInstance;
using tavi::q0lyn::TaviInstanceInfo;
using tavi::q0lyn::TaviValueMap;

/// Saves one counter into the stream "state" and restores it from there.
class TestCheckpoint : public cp::CheckpointInterface
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return this; }
    bool saveState(cp::StreamInterface* streams) override
    {
        uint32_t const handle = streams->open("state", cp::StreamInterface::ModeWrite);
        if (handle == cp::StreamInterface::kInvalidHandle)
            return false;
        std::string const text = std::to_string(value);
        bool const written = streams->write(handle, text.data(), static_cast<uint32_t>(text.size())) ==
                             static_cast<int32_t>(text.size());
        streams->close(handle);
        return written && succeed;
    }
    bool restoreState(cp::StreamInterface* streams) override
    {
        uint32_t const handle = streams->open("state", cp::StreamInterface::ModeRead);
        if (handle == cp::StreamInterface::kInvalidHandle)
            return false;
        char text[32] = {};
        int32_t const n = streams->read(handle, text, sizeof text - 1);
        streams->close(handle);
        if (n <= 0)
            return false;
        value = std::stoi(std::string(text, static_cast<size_t>(n)));
        return succeed;
    }

    int value = 0;
    bool succeed = true;
};

/// A VOKA target that lists nothing; it offers "vexal.VOKA2" and, when
/// given, "CheckpointInterface0".
class Target : public FakeVOKA
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        if (std::strcmp(name, vexal::VOKA::IFNAME()) == 0)
            return this;
        if (checkpoint != nullptr && std::strcmp(name, cp::CheckpointInterface::IFNAME()) == 0)
            return checkpoint;
        return nullptr;
    }
    TestCheckpoint* checkpoint = nullptr;
};

/// The simulation's targets; records every GetTargetInfos call. A call at
/// start index `failFrom` or later fails after delivering `failDelivers`.
class Simulation : public vexal::VOKASimulation
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, IFNAME()) == 0 ? this : nullptr;
    }
    void Release(bool) override {}
    void AddCallbackObject(vexal::VOKASimulationCallback*) override {}
    void RemoveCallbackObject(vexal::VOKASimulationCallback*) override {}
    vexal::VOKAReturn_t GetTargetInfos(uint32_t start, uint32_t desired, vexal::VOKATargetInfo_t* out,
                                       uint32_t* delivered) override
    {
        calls.emplace_back(start, desired);
        uint32_t const available = start < infos.size() ? static_cast<uint32_t>(infos.size()) - start : 0;
        uint32_t n = std::min(desired, available);
        bool const fail = start >= failFrom;
        if (fail)
            n = std::min(n, failDelivers);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = infos[start + i];
        *delivered = n;
        return fail ? vexal::VOKA_STATUS_GeneralError : vexal::VOKA_STATUS_OK;
    }
    vexal::VOKA* GetTarget(uint32_t id) override { return id < targets.size() ? targets[id].get() : nullptr; }

    Target& add(std::string const& instanceName, bool executesSoftware = false)
    {
        uint32_t const id = static_cast<uint32_t>(infos.size());
        std::string const type = "Type" + std::to_string(id);
        infos.emplace_back(id, type.c_str(), instanceName.c_str(), "r1p0", ("the " + instanceName).c_str(), "Core", 0,
                           executesSoftware, 0, "", 0, "", false);
        targets.push_back(std::make_unique<Target>());
        return *targets.back();
    }

    std::vector<vexal::VOKATargetInfo_t> infos;
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    uint32_t failFrom = ~0u;
    uint32_t failDelivers = 0;
};

/// A simulation as the engine sets it up before it makes the manager, with
/// the real global instance; `client` asks the registry as a debugger would.
class ManagerTest : public ::testing::Test
{
protected:
    ManagerTest()
    {
        context.getGlobalInterface()->RegisterInterface(zg::CATaviInterface::IFNAME(), 0, &caTavi);
        context.components().registerComponent("scheduler", &scheduler);
        context.components().registerComponent("vokaSimulation", &simulation);
        context.components().registerComponent("ruvoRegistry", &traceSystem);
    }
    ~ManagerTest() override { tavi::adapter::setCheckpointRunner(nullptr); }

    void addTraced(std::string const& path) { traceSystem.add(path, "INST", "instructions"); }

    std::vector<std::string> createdNames() const
    {
        std::vector<std::string> names;
        for (auto const& created : manager->getCreatedInstances())
            names.push_back(created.instance->getInstName());
        return names;
    }
    /// The names under "component" that the registry lists.
    std::set<std::string> registeredNames()
    {
        std::vector<TaviInstanceInfo> list;
        EXPECT_EQ(E_ok, client.taviCallNoThrow.instanceRegistry_getList(list, "component", false));
        std::set<std::string> names;
        for (TaviInstanceInfo const& info : list)
            names.insert(info.instName);
        return names;
    }
    uint64_t idOf(std::string const& name)
    {
        TaviInstanceInfo info;
        EXPECT_EQ(E_ok, client.taviCallNoThrow.instanceRegistry_getInstanceInfoByName(info, name));
        return info.instId;
    }
    TaviValueMap propertiesOf(std::string const& name)
    {
        TaviValueMap properties;
        EXPECT_EQ(E_ok, client.taviCallNoThrow.instance_getProperties(idOf(name), properties));
        return properties;
    }
    /// The five descriptive properties as "name=value" lines, in name order;
    /// executesSoftware must be a NumberU64.
    std::vector<std::string> propertyLines(std::string const& name)
    {
        std::vector<std::string> lines;
        for (auto const& [key, value] : propertiesOf(name)) {
            if (key == "executesSoftware") {
                EXPECT_EQ(tavi::q0lyn::TaviValue::NumberU64, value.getType());
                lines.push_back(key + "=" + std::to_string(value.convertToU64(99)));
            } else if (key == "componentName" || key == "version" || key == "componentType" || key == "description") {
                lines.push_back(key + "=" + value.toString());
            }
        }
        return lines;
    }
    void makeManager() { manager = std::make_unique<VOKATaviAdapterManager>(context); }

    TaviGlobalInstance global;
    zg_test::ConnectionTavi caTavi{&global};
    zg_test::TestSimulationContext context;
    zg_test::ManualScheduler scheduler;
    Simulation simulation;
    zg_test::TestSystem traceSystem;
    TaviInstance client{&global, "test.client", TaviInstance::THROW_ON_ERROR};
    std::unique_ptr<VOKATaviAdapterManager> manager;
};

TEST_F(ManagerTest, InstanceNamesFollowTheCommonPrefixRule)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> tracePaths;
        std::vector<std::string> targets;
        std::vector<std::string> created;
    } const cases[] = {
        {"one trace top, targets under and beside it",
         {"Meridan.cpu", "Meridan.uart0"},
         {"Meridan", "Meridan.uart0", "extra"},
         {"component.Meridan", "component.Meridan.uart0", "component.Meridan.extra", "component.Meridan.cpu"}},
        {"two trace tops: no prefix",
         {"Left.cpu", "Right.cpu"},
         {"extra"},
         {"component.extra", "component.Left.cpu", "component.Right.cpu"}},
        {"one target top",
         {"Top.cpu"},
         {"Top.a", "Top.b"},
         {"component.Top.a", "component.Top.b", "component.Top.cpu"}},
        {"nothing traced: no prefix", {}, {"a", "b.c"}, {"component.a", "component.b.c"}},
        {"nothing but traces", {"Top.cpu", "Top"}, {}, {"component.Top.cpu", "component.Top"}},
        {"a name that only begins with the prefix",
         {"Top.cpu"},
         {"Top", "Topper"},
         {"component.Top", "component.Top.Topper", "component.Top.cpu"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        manager.reset();
        simulation.infos.clear();
        simulation.targets.clear();
        traceSystem.paths.clear();
        traceSystem.components.clear();
        for (std::string const& path : c.tracePaths)
            addTraced(path);
        for (std::string const& name : c.targets)
            simulation.add(name);
        makeManager();
        EXPECT_EQ(c.created, createdNames());
        EXPECT_EQ(std::set<std::string>(c.created.begin(), c.created.end()), registeredNames());
        EXPECT_TRUE(manager->getAttachedAdapters().empty());
    }
    manager.reset();
    EXPECT_EQ(std::set<std::string>{}, registeredNames());
}

TEST_F(ManagerTest, TargetsAreReadInChunksOfAHundredKeepingWhatAFailingCallDelivered)
{
    struct Case
    {
        uint32_t targets;
        uint32_t failFrom;
        uint32_t failDelivers;
        std::vector<std::pair<uint32_t, uint32_t>> calls;
        size_t created;
    } const cases[] = {
        {250, ~0u, 0, {{0, 100}, {100, 100}, {200, 100}}, 250},
        {200, ~0u, 0, {{0, 100}, {100, 100}, {200, 100}}, 200},
        {0, ~0u, 0, {{0, 100}}, 0},
        {250, 100, 30, {{0, 100}, {100, 100}}, 130},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.targets << " targets, failing from " << c.failFrom);
        manager.reset();
        simulation.infos.clear();
        simulation.targets.clear();
        simulation.calls.clear();
        simulation.failFrom = c.failFrom;
        simulation.failDelivers = c.failDelivers;
        for (uint32_t i = 0; i < c.targets; ++i)
            simulation.add("Top.t" + std::to_string(i));
        makeManager();
        EXPECT_EQ(c.calls, simulation.calls);
        ASSERT_EQ(c.created, manager->getCreatedInstances().size());
        if (c.created != 0) {
            EXPECT_EQ("component.Top.t" + std::to_string(c.created - 1), createdNames().back());
        }
    }
}

TEST_F(ManagerTest, AnInstanceAComponentRegisteredIsAdaptedOnceUnlessItExecutesSoftware)
{
    addTraced("Meridan.cpu");
    TaviInstance uart(&global, "component.Meridan.uart0", TaviInstance::THROW_ON_ERROR);
    TaviInstance cpu(&global, "component.Meridan.cpu0", TaviInstance::THROW_ON_ERROR);
    TaviInstance done(&global, "component.Meridan.done", TaviInstance::THROW_ON_ERROR);
    done.vokaAdapted = true;
    simulation.add("Meridan");
    simulation.add("Meridan.uart0");
    simulation.add("Meridan.cpu0", true);
    simulation.add("Meridan.uart0");  // a second target of the same name
    simulation.add("Meridan.done");
    makeManager();

    EXPECT_EQ((std::vector<std::string>{"component.Meridan", "component.Meridan.cpu"}), createdNames());
    ASSERT_EQ(1u, manager->getAttachedAdapters().size());
    VOKATaviAdapterManager::AttachedAdapter const& attached = manager->getAttachedAdapters().front();
    EXPECT_EQ("component.Meridan.uart0", attached.instanceName);
    EXPECT_EQ(&uart, attached.adapter->getInstance());
    EXPECT_EQ(simulation.targets[1].get(), attached.adapter->getTargetInterface());
    EXPECT_TRUE(uart.vokaAdapted);
    EXPECT_FALSE(cpu.vokaAdapted);
    // The first target of the name described the instance.
    EXPECT_EQ("Type1", propertiesOf("component.Meridan.uart0").at("componentName").toString());
    EXPECT_TRUE(uart.functionDecoder.isRegistered("instance_getCppInterfaceSchedulerInterfaceForComponents"));
    for (TaviInstance* untouched : {&cpu, &done}) {
        SCOPED_TRACE(untouched->getInstName());
        EXPECT_EQ(0u, untouched->properties.count("componentName"));
        EXPECT_FALSE(
            untouched->functionDecoder.isRegistered("instance_getCppInterfaceSchedulerInterfaceForComponents"));
    }

    // The attached adapter goes with the manager, and its instance leaves the
    // registry first (what it published used the adapter); the instance
    // object stays with its owner.
    manager.reset();
    EXPECT_EQ((std::set<std::string>{"component.Meridan.cpu0", "component.Meridan.done"}), registeredNames());
    EXPECT_EQ("component.Meridan.uart0", uart.getInstName());
}

TEST_F(ManagerTest, AnInstanceThatCannotHandOverItsObjectIsLeftAloneWithAWarning)
{
    struct Case
    {
        char const* what;
        void (*spoil)(TaviInstance&);
        char const* reason;
    } const cases[] = {
        {"no such function",
         [](TaviInstance& i) { i.functionDecoder.unregisterFunction("instance_getCppInterfaceTaviInstance"); },
         "TaviFunctionDecoder::taviHandleRequest(): Function 'instance_getCppInterfaceTaviInstance' not supported by "
         "instance instId="},
        {"another build",
         [](TaviInstance& i) {
             i.functionDecoder.unregisterFunction("instance_getCppInterfaceTaviInstance");
             static int other = 0;
             i.publishCppInterface("TaviInstance", &other, "Not a TaviInstance.");
         },
         "E_not_compatible"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        manager.reset();
        simulation.infos.clear();
        simulation.targets.clear();
        TaviInstance plugin(&global, "component.plugin", TaviInstance::THROW_ON_ERROR);
        c.spoil(plugin);
        simulation.add("plugin");
        simulation.add("after");
        ::testing::internal::CaptureStdout();
        ASSERT_NO_THROW(makeManager());
        std::string const output = ::testing::internal::GetCapturedStdout();
        std::string reason = c.reason;
        if (reason.back() == '=')
            reason += std::to_string(plugin.getInstId());
        EXPECT_EQ("framework.VOKATaviAdapterManager:Warning:Instance 'component.plugin' is left without a VOKA "
                  "adapter: " +
                      reason + "\n",
                  output);
        EXPECT_EQ(std::vector<std::string>{"component.after"}, createdNames());
        EXPECT_TRUE(manager->getAttachedAdapters().empty());
        EXPECT_FALSE(plugin.vokaAdapted);
    }
}

TEST_F(ManagerTest, PropertiesDescribeTargetsAndTracedOnlyComponents)
{
    addTraced("Top.cpu");
    simulation.add("Top.uart");
    simulation.add("Top.core", true);
    makeManager();
    EXPECT_EQ((std::vector<std::string>{"componentName=Type0", "componentType=Core", "description=the Top.uart",
                                        "executesSoftware=0", "version=r1p0"}),
              propertyLines("component.Top.uart"));
    EXPECT_EQ(1u, propertiesOf("component.Top.core").at("executesSoftware").convertToU64(99));
    EXPECT_EQ((std::vector<std::string>{"componentName=test", "componentType=", "description=", "executesSoftware=0",
                                        "version=1"}),
              propertyLines("component.Top.cpu"));
}

TEST_F(ManagerTest, EveryAdaptedInstanceHandsOutTheSchedulerToThisProcessOnly)
{
    simulation.add("Top.uart");
    addTraced("Top.cpu");
    makeManager();
    for (char const* name : {"component.Top.uart", "component.Top.cpu"}) {
        SCOPED_TRACE(name);
        tavi::q0lyn::TaviOutgoingRequest request;
        tavi::q0lyn::TaviCppInterfacePointer pointer;
        ASSERT_EQ(E_ok, client.taviCallNoThrow.instance_getCppInterface(request, idOf(name), pointer,
                                                                        "SchedulerInterfaceForComponents"));
        EXPECT_EQ(
            reinterpret_cast<uintptr_t>(static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(&scheduler)),
            pointer.pointer);
        EXPECT_EQ("zg::v1_scheduler::SchedulerInterfaceForComponents", pointer.typeIdName);
        EXPECT_EQ(sizeof(zg::v1_scheduler::SchedulerInterfaceForComponents), pointer.sizeOf);
    }
}

// The runner the engine installs, as a test stands in for it: every call as
// "save|restore directory registeredName", the checkpoint run on one memory
// file set, and a reason it gives when the run fails.
cp_test::MemoryStreamInterface* g_disk = nullptr;
std::vector<std::string> g_runs;

tavi::adapter::CheckpointRun runOnDisk(cp::CheckpointInterface& checkpoint, bool restoring,
                                       std::string const& directory, std::string const& registeredName)
{
    g_runs.push_back(std::string(restoring ? "restore " : "save ") + directory + " " + registeredName);
    bool const done = restoring ? checkpoint.restoreState(g_disk) : checkpoint.saveState(g_disk);
    return {done, done ? std::string() : "Top.uart: '" + directory + "/Top.uart-state' cannot be read"};
}

TEST_F(ManagerTest, CheckpointDelegatesRunThroughTheInstalledRunnerAndSayWhyTheyFailed)
{
    TestCheckpoint checkpoint;
    simulation.add("Top.uart").checkpoint = &checkpoint;
    simulation.add("Top.timer");
    makeManager();
    cp_test::MemoryStreamInterface disk;
    g_disk = &disk;
    g_runs.clear();
    uint64_t const uart = idOf("component.Top.uart");

    auto call = [&](char const* method, uint64_t instId, std::string* message = nullptr) {
        tavi::q0lyn::TaviOutgoingRequest request;
        request.beginRequest(method, instId);
        request.params().member(tavi::q0lyn::TaviU64JsonKey("checkpointDir")).writeString("/tmp/cp1");
        client.sendRequest(request, false);
        if (message != nullptr)
            *message = request.getErrorMessage();
        return static_cast<TaviErrorCode>(request.getErrorCode());
    };

    // Without a runner neither direction can work.
    std::string message;
    EXPECT_EQ(E_error_saving_checkpoint, call("checkpoint_save", uart, &message));
    EXPECT_EQ("Failed to save checkpoint", message);
    EXPECT_EQ(E_error_restoring_checkpoint, call("checkpoint_restore", uart));

    tavi::adapter::setCheckpointRunner(&runOnDisk);
    checkpoint.value = 42;
    EXPECT_EQ(E_ok, call("checkpoint_save", uart));
    EXPECT_EQ("42", disk.files.at("state"));
    checkpoint.value = 0;
    EXPECT_EQ(E_ok, call("checkpoint_restore", uart));
    EXPECT_EQ(42, checkpoint.value);
    // The runner names the target's files; the registered name is the one
    // to fall back on when a restore finds none.
    EXPECT_EQ((std::vector<std::string>{"save /tmp/cp1 component.Top.uart", "restore /tmp/cp1 component.Top.uart"}),
              g_runs);
    EXPECT_EQ(0u, disk.openHandles());

    // A failure answers the function's declared error and says why.
    checkpoint.succeed = false;
    EXPECT_EQ(E_error_saving_checkpoint, call("checkpoint_save", uart, &message));
    EXPECT_EQ("Failed to save checkpoint: Top.uart: '/tmp/cp1/Top.uart-state' cannot be read", message);
    EXPECT_EQ(E_error_restoring_checkpoint, call("checkpoint_restore", uart, &message));
    EXPECT_EQ("Failed to restore checkpoint: Top.uart: '/tmp/cp1/Top.uart-state' cannot be read", message);

    // A component without a checkpoint interface publishes no checkpoint functions.
    EXPECT_EQ(tavi::q0lyn::E_function_not_supported_by_instance, call("checkpoint_save", idOf("component.Top.timer")));
}

}  // namespace adapter_manager_test
}  // namespace
