#include "Framework/components/VOKABase.h"
#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/DefaultBehaviours.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/support/FatalMessageAbort.h"
#include "Framework/zg/support/GlobalData.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FakeVOKA.h"
#include "tests/support/TestSimulationContext.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test_fennick_component_defaults {

using Messages = std::vector<std::pair<std::string, int>>;
using VOKAMap = zg::ComponentBase::VOKAMap;

FennickComponent::PropertyEntry const kProperties[] = {
    {"component_type", "Timer", 0},
    {"empty", "", 0},
    {nullptr, nullptr, 0},
};

// A component as a generated one sets itself up: own configure and init,
// then the shared defaults for the rest. It counts what reaches it.
class LeafComponent : public FennickComponent
{
public:
    explicit LeafComponent(char const* path, zg::Params const& params = {})
        : FennickComponent(path, nullptr, params, kProperties)
    {
        controlPort().init.bindMember<&LeafComponent::init>(this);
        bindDefaultBehaviours();
    }

    void init() { deliverPendingMessages(); }
    void serialize(char const* name, cp::SerializationInterface* serializer) override
    {
        serialized.emplace_back(name, serializer);
    }

    std::vector<std::pair<std::string, cp::SerializationInterface*>> serialized;
};

// A debug view that counts its destruction.
class CountedView : public zg::VOKABase
{
public:
    explicit CountedView(int* destroyed) : zg::VOKABase("view", nullptr), destroyed_(destroyed) {}
    ~CountedView() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// The export wrapper's side of a component's "$control": drives the
// component and receives its messages and simulation-engine requests.
struct Driver
{
    zg::ZGControlProtocol port;
    Messages received;

    explicit Driver(FennickComponent& component)
    {
        port.message.bind(this, &receive);
        zg::Port::connectToWithResult(&port, &component.controlPort());
    }
    static void receive(void* context, std::string const& text, int severity)
    {
        static_cast<Driver*>(context)->received.emplace_back(text, severity);
    }
};

// The view's side of the debug port.
struct DebugClient
{
    zg::VOKAProtocol port;

    explicit DebugClient(FennickComponent& component) { zg::Port::connectToWithResult(&port, &component.debugPort()); }
};

TEST(FennickComponentDefaultsTest, ControlQueriesAnswerFromThePropertyMapOrWithTheEmptyText)
{
    LeafComponent* component = new LeafComponent("top:timer");
    Driver driver(*component);
    struct Case
    {
        char const* name;
        char const* value;
    };
    Case const cases[] = {{"component_type", "Timer"}, {"empty", ""}, {"no_such_property", ""}, {"", ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, driver.port.getProperty(c.name));
        EXPECT_EQ("", driver.port.bypass(c.name));
        EXPECT_EQ("", component->controlPort().callSimEngine(c.name));
    }
    delete component;
}

TEST(FennickComponentDefaultsTest, DebugPortGetPropertyEmptiesTheTextOfAnUnknownName)
{
    LeafComponent* component = new LeafComponent("timer");
    DebugClient client(*component);
    struct Case
    {
        char const* name;
        vexal::VOKAReturn_t status;
        char const* value;
    };
    Case const cases[] = {
        {"component_type", vexal::VOKA_STATUS_OK, "Timer"},
        {"empty", vexal::VOKA_STATUS_OK, ""},
        {"no_such_property", vexal::VOKA_STATUS_GeneralError, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = "held before";
        EXPECT_EQ(c.status, client.port.GetProperty(c.name, value));
        EXPECT_EQ(c.value, value);
    }
    delete component;
}

TEST(FennickComponentDefaultsTest, LoadingAnApplicationTwiceKeepsOneEntryWithAnEmptyCommandLine)
{
    LeafComponent* component = new LeafComponent("cpu");
    DebugClient client(*component);
    std::map<std::string, std::string> applications{{"stale", "x"}};
    client.port.LoadApplicationFile("A");
    client.port.GetApplicationsAndCommandLineParams(applications);
    EXPECT_EQ(applications, (std::map<std::string, std::string>{{"A", ""}}));

    component->applications()["A"] = "-v";
    client.port.LoadApplicationFile("A");
    client.port.GetApplicationsAndCommandLineParams(applications);
    EXPECT_EQ(applications, (std::map<std::string, std::string>{{"A", ""}}));
    delete component;
}

TEST(FennickComponentDefaultsTest, TerminateDeletesTheViewOnceAndWithoutAViewDoesNothing)
{
    LeafComponent* component = new LeafComponent("timer");
    Driver driver(*component);
    driver.port.terminate();
    EXPECT_EQ(component->getDebugView(), nullptr);

    int destroyed = 0;
    component->setDebugView(new CountedView(&destroyed));
    driver.port.terminate();
    driver.port.terminate();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(component->getDebugView(), nullptr);
    delete component;
}

TEST(FennickComponentDefaultsTest, SerializeStateHandsBothArgumentsToTheComponent)
{
    LeafComponent* component = new LeafComponent("timer");
    Driver driver(*component);
    auto* serializer = reinterpret_cast<cp::SerializationInterface*>(&driver);
    driver.port.serializeState("checkpoint", serializer);
    ASSERT_EQ(component->serialized.size(), 1u);
    EXPECT_EQ(component->serialized[0].first, "checkpoint");
    EXPECT_EQ(component->serialized[0].second, serializer);
    delete component;
}

TEST(FennickComponentDefaultsTest, EveryResetAfterAnErrorSendsTheShutdownAfterTheQueuedMessages)
{
    LeafComponent* component = new LeafComponent("top:timer");
    Driver driver(*component);
    component->message("held", FennickComponent::kSeverityWarning);
    component->setConfigurationError();
    driver.port.init();
    driver.port.reset(1);
    component->message("between", FennickComponent::kSeverityInfo);
    driver.port.reset(2);
    EXPECT_EQ(driver.received, (Messages{{"held", 0},
                                         {"Shutting down due to prior errors.", -2},
                                         {"between", 1},
                                         {"Shutting down due to prior errors.", -2}}));
    delete component;
}

// What a host's SIGABRT handler sees: whether the abort was noted as a
// fatal message nobody received. Ends the child with 3 (noted) or 4.
void reportNotedAbort(int /*signal*/)
{
    char const* const text = zg::fatalMessageAbortNoted() ? "noted\n" : "not noted\n";
    std::fflush(stdout);
    ssize_t const written = write(1, text, std::strlen(text));
    static_cast<void>(written);
    _exit(zg::fatalMessageAbortNoted() ? 3 : 4);
}

// A fatal message that reaches only the empty default binding (no driver on
// the port, none up the tree) ends the process as the constructor's would,
// after noting it; one that a receiver up the tree gets goes there alone.
TEST(FennickComponentDefaultsTest, AFatalMessageNobodyReceivesEndsTheProcessAfterInitToo)
{
    struct Case
    {
        char const* name;
        std::function<void(LeafComponent&)> send;
        char const* output;
    };
    Case const cases[] = {
        {"sent after init",
         [](LeafComponent& component) {
             component.message("nobody hears this warning", FennickComponent::kSeverityWarning);
             component.message("cannot go on", FennickComponent::kSeverityFatal);
         },
         "FATAL ERROR: cannot go on\nnoted\n"},
        {"the reset's report of an earlier error",
         [](LeafComponent& component) {
             component.setConfigurationError();
             component.controlPort().reset(1);
         },
         "FATAL ERROR: Shutting down due to prior errors.\nnoted\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult const result = runInChild([&c] {
            std::signal(SIGABRT, &reportNotedAbort);
            auto* component = new LeafComponent("top:timer");
            component->controlPort().init();
            c.send(*component);
            std::printf("went on\n");
            delete component;
            return 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(FennickComponentDefaultsTest, AFatalMessageOfAChildReachesTheReceiverAboveItsParentOnce)
{
    auto* parent = new LeafComponent("top:parent");
    auto* child = new LeafComponent("parent:child");
    parent->addSubcomponent(child);
    Driver driver(*parent);
    driver.port.init();
    child->controlPort().init();
    child->message("cannot go on", FennickComponent::kSeverityFatal);
    child->message("information", FennickComponent::kSeverityInfo);
    EXPECT_EQ(driver.received, (Messages{{"cannot go on", -2}, {"information", 1}}));
    EXPECT_FALSE(zg::fatalMessageAbortNoted());
    delete parent;
}

// The eleven lifecycle and query behaviours reach only the component behind
// the port; the other slave behaviours reach its children too; interrupt
// reaches nothing.
TEST(FennickComponentDefaultsTest, LifecycleBehavioursAreLocalAndInterruptStaysUnbound)
{
    LeafComponent* parent = new LeafComponent("top");
    LeafComponent* child = new LeafComponent("top:uart0");
    std::vector<std::string> calls;
    struct Recorder
    {
        std::vector<std::string>* calls;
        char const* name;
        static void reset(void* self, int level)
        {
            auto* recorder = static_cast<Recorder*>(self);
            recorder->calls->push_back(std::string(recorder->name) + " reset " + std::to_string(level));
        }
        static void run(void* self)
        {
            auto* recorder = static_cast<Recorder*>(self);
            recorder->calls->push_back(std::string(recorder->name) + " run");
        }
    };
    Recorder parentRecorder{&calls, "top"};
    Recorder childRecorder{&calls, "uart0"};
    for (auto [component, recorder] : {std::pair{parent, &parentRecorder}, std::pair{child, &childRecorder}}) {
        component->controlPort().reset.bind(recorder, &Recorder::reset);
        component->controlPort().run.bind(recorder, &Recorder::run);
    }
    parent->addSubcomponent(child);
    Driver driver(*parent);

    driver.port.reset(3);
    driver.port.run();
    EXPECT_EQ(calls, (std::vector<std::string>{"top reset 3", "top run", "uart0 run"}));
    EXPECT_TRUE(driver.port.interrupt.isUnbound());
    EXPECT_FALSE(driver.port.step.isUnbound());
    delete parent;
}

TEST(FennickComponentDefaultsTest, OwnBindingsMadeBeforeTheDefaultsAreKeptAlone)
{
    struct OwnReset : FennickComponent
    {
        int resets = 0;
        OwnReset() : FennickComponent("own", nullptr, {})
        {
            controlPort().reset.bindMember<&OwnReset::reset>(this);
            controlPort().bypass.bindMember<&OwnReset::bypass>(this);
            bindDefaultBehaviours();
        }
        void reset(int /*level*/) { ++resets; }
        std::string bypass(std::string const& command) { return "own " + command; }
    };
    auto* component = new OwnReset;
    Driver driver(*component);
    component->setConfigurationError();
    component->deliverPendingMessages();
    driver.port.reset(0);
    EXPECT_EQ(component->resets, 1);
    EXPECT_TRUE(driver.received.empty()) << "defaultReset must not run beside the component's own reset";
    EXPECT_EQ(driver.port.bypass("x"), "own x");
    delete component;
}

TEST(FennickComponentDefaultsTest, PopulateFillsTheOwnMapOnceAndNeverReplacesTheCallersEntries)
{
    LeafComponent* component = new LeafComponent("top:timer");
    Driver driver(*component);
    int destroyed = 0;
    auto* view = new CountedView(&destroyed);
    component->setDebugView(view);
    FakeVOKA earlier;

    VOKAMap first{{"p.timer", &earlier}};
    driver.port.populateVOKAMap(first, "p.");
    EXPECT_EQ(first, (VOKAMap{{"p.timer", &earlier}}));
    EXPECT_EQ(component->vokaMap(), (VOKAMap{{"timer", view}}));

    component->vokaMap()["extra"] = &earlier;
    VOKAMap second;
    driver.port.populateVOKAMap(second, "");
    EXPECT_EQ(second, (VOKAMap{{"extra", &earlier}, {"timer", view}}))
        << "a filled own map is copied as it is, without entering the view again";
    driver.port.terminate();
    delete component;
}

TEST(FennickComponentDefaultsTest, PrefixedEntriesReplaceAndChildInterfacesAreFoundByExactKey)
{
    LeafComponent* component = new LeafComponent("top");
    FakeVOKA noVOKA2;
    int destroyed = 0;
    CountedView view(&destroyed);
    FakeVOKA older;
    component->vokaMap()["top.a"] = &older;
    VOKAMap const scratch{{"a", &view}, {"a.b", &noVOKA2}, {"c", nullptr}};
    FennickComponent::addPrefixedVOKAEntries(component, "top.", scratch);
    EXPECT_EQ(component->vokaMap(), (VOKAMap{{"top.a", &view}, {"top.a.b", &noVOKA2}, {"top.c", nullptr}}));

    struct Case
    {
        char const* key;
        vexal::VOKA* expected;
    };
    Case const cases[] = {{"a", &view}, {"a.", nullptr}, {"", nullptr}, {"a.b", nullptr}, {"c", nullptr}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FennickComponent::findChildVOKA(component, c.key, scratch), c.expected);
    }
    delete component;
}

TEST(SubcomponentInstantiationTest, NamesAndTextParameters)
{
    LeafComponent* board = new LeafComponent("Meridan:board");
    EXPECT_EQ(FennickComponent::prefixWithInstanceName(board, "flash0"), "board:flash0");
    EXPECT_EQ(FennickComponent::prefixWithInstanceName(board, ""), "board:");
    delete board;

    zg::Params const params{{"present", "text"}, {"empty", ""}};
    struct Case
    {
        char const* name;
        char const* expected;
    };
    Case const cases[] = {{"present", "text"}, {"empty", ""}, {"absent", "default"}, {"", "default"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "old";
        EXPECT_EQ(&FennickComponent::getStringParameterWithDefault(out, params, c.name, "default"), &out);
        EXPECT_EQ(out, c.expected);
    }
}

// A factory that makes nothing and counts what it is asked for.
class NullFactory : public zg::BasicComponentFactory
{
public:
    void dereference() override {}
    zg::ComponentBase* instantiate(std::string const& name, zg::SimulationContext*, zg::Params const&) override
    {
        names.push_back(name);
        return nullptr;
    }
    std::vector<std::string> names;
};

class ParameterLogFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char const* value = std::getenv("TOVARO_LOGPARAMS");
        hadValue_ = value != nullptr;
        if (hadValue_)
            saved_ = value;
        zg::GlobalData::parameterLog().clear();
    }
    void TearDown() override
    {
        if (hadValue_)
            setenv("TOVARO_LOGPARAMS", saved_.c_str(), 1);
        else
            unsetenv("TOVARO_LOGPARAMS");
        zg::GlobalData::parameterLog().clear();
    }

private:
    bool hadValue_ = false;
    std::string saved_;
};

TEST_F(ParameterLogFixture, InstantiationLogsTheParametersOnlyWhenLoggingIsOn)
{
    struct Case
    {
        char const* value;  // null: unset
        bool logged;
    };
    Case const cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}};
    zg::Params const params{{"size", "0x100"}, {"diagnostics", "1"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr)
            unsetenv("TOVARO_LOGPARAMS");
        else
            setenv("TOVARO_LOGPARAMS", c.value, 1);
        zg::GlobalData::parameterLog().clear();
        NullFactory factory;
        EXPECT_EQ(zg::instantiateComponent(&factory, "top:ram", nullptr, params), nullptr);
        EXPECT_EQ(factory.names, std::vector<std::string>{"top:ram"}) << "the factory is asked whatever the log does";
        zg::ParameterLog expected;
        if (c.logged)
            expected["top:ram"] = {{"diagnostics", "1"}, {"size", "0x100"}};
        EXPECT_EQ(zg::GlobalData::parameterLog(), expected);
    }
}

class ConnectionInterface : public zg::CATaviInterface
{
public:
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* /*actual*/) override
    {
        return std::strcmp(name, IFNAME()) == 0 && minRevision == 0 ? this : nullptr;
    }
    tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface() override
    {
        return reinterpret_cast<tavi::q0lyn::TaviConnectionInterface*>(&marker);
    }
    int marker = 0;
};

TEST(TaviLookupTest, NullOrAnObjectWithoutTheInterfaceGivesNull)
{
    zg_test::TestSimulationContext withInterface;
    ConnectionInterface tavi;
    withInterface.getGlobalInterface()->RegisterInterface("zg.CATaviInterface", 0, &tavi);
    zg_test::TestSimulationContext without;
    EXPECT_EQ(zg::getTaviInstance(nullptr), nullptr);
    EXPECT_EQ(zg::getTaviInstance(without.getGlobalInterface()), nullptr);
    EXPECT_EQ(zg::getTaviInstance(withInterface.getGlobalInterface()), tavi.getTaviConnectionInterface());
}

}  // namespace test_fennick_component_defaults
