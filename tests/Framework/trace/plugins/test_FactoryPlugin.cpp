#include "Framework/trace/plugins/FactoryPlugin.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_factory_plugin {

// The objects a processor model asks the factory for.
class Prefetcher
{
public:
    // The same text serves as the name the model is registered under, the interface it is asked
    // for, and the name in the expected error messages.
    static char const* IFNAME() { return "InstPrefetchPluginInterface"; }
    explicit Prefetcher(std::string owner) : owner(std::move(owner)) {}
    virtual ~Prefetcher() = default;
    std::string owner;
};

class PrefetchPlugin : public zg::FactoryPlugin<Prefetcher>
{
public:
    static constexpr char const kPluginType[] = "InstPrefetch";

    // Keeps what the constructor received so that a test can see it arrive. With a count of 0 the
    // values pointer may be null, so it is not read and firstValue becomes -1.
    PrefetchPlugin(char const* name, uint32_t count, vexal::VOKAParameterValue_t const* values)
        : zg::FactoryPlugin<Prefetcher>(name), valueCount(count), firstValue(count ? values[0].intValue : -1)
    {
    }

    // Hands a new object to the caller, who must delete it. The instance name is stored as owner,
    // which shows which plug-in instance made the object.
    Prefetcher* create() override { return new Prefetcher(GetName()); }

    uint32_t valueCount;
    int64_t firstValue;
};

using Factory = zg::FactoryPluginInterface<Prefetcher>::Factory;

// A processor model's component that takes factories; it answers the
// interface only when `compatible`, and accepts only when `accepts`.
class Model : public zg::FactoryPluginInterface<Prefetcher>
{
public:
    bool compatible = true;
    bool accepts = true;
    std::vector<std::string> calls;
    Factory* factory = nullptr;

    // Logs the request even when it is refused, so a test can tell a model that was never asked
    // from one that said no. The revision output is left unwritten.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t*) override
    {
        calls.push_back(std::string("obtain ") + name + " " + std::to_string(minRevision));
        return compatible && std::string(name) == "InstPrefetchPluginInterface" ? this : nullptr;
    }
    bool registerFactory(Factory* given, uint32_t major, uint32_t minor, uint32_t patch) override
    {
        calls.push_back("register " + std::to_string(major) + "." + std::to_string(minor) + "." +
                        std::to_string(patch));
        // Stored even when the answer is a refusal. The pointer is not owned here and is usable
        // only while the plug-in instance lives.
        factory = given;
        return accepts;
    }
};

// The simulation's interface registry with its component registry, where the
// model may register itself under the interface name.
struct Simulation
{
    // The body runs after all members are constructed, so the component registry can be entered
    // although it is declared after the registry. The model is left out until addModel, which lets
    // a case run without one.
    Simulation() { registry.RegisterInterface("zg.ComponentRegistry", 0, &components); }
    void addModel() { components.registerComponent("InstPrefetchPluginInterface", &model); }

    vexal::PlexonRegistry registry{"simulation", false};
    zg::SimpleComponentRegistry components;
    Model model;
};

struct Released
{
    // Plug-in instances are given back through Release, so the smart pointer must call that
    // instead of delete.
    void operator()(RUVO::v1::PluginInstance* instance) const { instance->Release(); }
};
using InstancePtr = std::unique_ptr<RUVO::v1::PluginInstance, Released>;

// Passes no parameters, which the plug-in accepts. The cast is needed because Instantiate returns
// the base interface.
InstancePtr instantiate(zg::GenericPluginFactory<PrefetchPlugin>& factory, char const* name)
{
    vexal::Plexon* made = factory.Instantiate(name, 0, nullptr);
    return InstancePtr(static_cast<RUVO::v1::PluginInstance*>(made));
}

struct ObtainCase
{
    char const* name;
    uint32_t minRevision;
    bool found;
    uint32_t revision;  // left at 77 when nothing is found
};

class FactoryPluginObtain : public testing::TestWithParam<ObtainCase>
{};

// The factory answers the same rule with "PluginFactory0" as the instance
// with "PluginInstance0".
TEST_P(FactoryPluginObtain, InstanceAndFactoryAnswerTheirOwnNames)
{
    ObtainCase const& param = GetParam();
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    InstancePtr instance = instantiate(factory, "inst");
    std::string const name = param.name;
    for (bool ofFactory : {false, true}) {
        SCOPED_TRACE(ofFactory ? "factory" : "instance");
        std::string asked = name;
        // "*0" stands for the object's own interface name and "other0" for its counterpart's, so
        // one table row covers both the factory and the instance.
        if (name == "*0")
            asked = ofFactory ? "PluginFactory0" : "PluginInstance0";
        if (name == "other0")
            asked = ofFactory ? "PluginInstance0" : "PluginFactory0";
        vexal::Plexon* self = ofFactory ? static_cast<vexal::Plexon*>(&factory) : instance.get();
        // A value that no successful request reports, so a failed request that still wrote a
        // revision would be noticed.
        uint32_t revision = 77;
        vexal::Plexon* found = self->ObtainInterface(asked.c_str(), param.minRevision, &revision);
        EXPECT_EQ(param.found ? self : nullptr, found);
        EXPECT_EQ(param.revision, revision);
        if (param.found) {
            // The revision output is optional: the same request with a null pointer must find the
            // same object.
            EXPECT_EQ(self, self->ObtainInterface(asked.c_str(), param.minRevision, nullptr));
        }
    }
}

// The object's own name is answered with revision 1 for minimum 0 and 1 but not for 2, while
// "vexal.Plexon" exists at revision 0 only. Neither object may answer for the other's name or for
// an unrelated interface.
INSTANTIATE_TEST_SUITE_P(Requests, FactoryPluginObtain,
                         testing::Values(ObtainCase{"*0", 0, true, 1}, ObtainCase{"*0", 1, true, 1},
                                         ObtainCase{"*0", 2, false, 77}, ObtainCase{"vexal.Plexon", 0, true, 0},
                                         ObtainCase{"vexal.Plexon", 1, false, 77}, ObtainCase{"other0", 0, false, 77},
                                         ObtainCase{"ParameterInterface0", 0, false, 77}));

TEST(FactoryPlugin, FactoryDescribesAndMakesItsPlugin)
{
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    EXPECT_STREQ("InstPrefetch", factory.GetType());
    EXPECT_EQ(0u, factory.GetNumberOfParameters());
    // Asked while the list is still empty, so the null pointer alone has to cause the error.
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, factory.GetParameterInfos(nullptr));

    factory.parameterInfos().emplace_back(0, "depth", vexal::VOKA_PARAM_INT, "lines ahead", 0, 0, 8, 2, "");
    factory.parameterInfos().emplace_back(1, "mode", vexal::VOKA_PARAM_STRING, "how", 0, 0, 0, 0, "stride");
    EXPECT_EQ(2u, factory.GetNumberOfParameters());
    // One entry more than there are parameters: the spare one must read VOKA_PARAM_INVALID after
    // the call, so a caller can find the end of the list.
    vexal::VOKAParameterInfo_t infos[3];
    EXPECT_EQ(vexal::VOKA_STATUS_OK, factory.GetParameterInfos(infos));
    EXPECT_STREQ("depth", infos[0].name);
    EXPECT_EQ(8, infos[0].maxValue);
    EXPECT_STREQ("mode", infos[1].name);
    EXPECT_STREQ("stride", infos[1].defaultString);
    EXPECT_EQ(vexal::VOKA_PARAM_INVALID, infos[2].dataType);

    vexal::VOKAParameterValue_t const values[] = {{0, vexal::VOKA_PARAM_INT, 6, ""}};
    InstancePtr instance(static_cast<RUVO::v1::PluginInstance*>(factory.Instantiate("pf", 1, values)));
    ASSERT_NE(nullptr, instance);
    EXPECT_STREQ("pf", instance->GetName());
    // The instance has to be the plug-in class itself, which gives access to the count and first
    // value its constructor recorded: 1 and 6 here.
    auto* plugin = dynamic_cast<PrefetchPlugin*>(instance.get());
    ASSERT_NE(nullptr, plugin);
    EXPECT_EQ(1u, plugin->valueCount);
    EXPECT_EQ(6, plugin->firstValue);

    // Release of the static factory leaves it usable.
    factory.Release();
    EXPECT_STREQ("InstPrefetch", factory.GetType());
}

TEST(FactoryPlugin, RegistersOnlyInTheSimulationPhase)
{
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    InstancePtr instance = instantiate(factory, "inst");
    // Before any phases are set, the instance supports phase 0 alone.
    EXPECT_TRUE(instance->SupportsRegistrationPhase(0));
    EXPECT_FALSE(instance->SupportsRegistrationPhase(1));
    EXPECT_FALSE(instance->SupportsRegistrationPhase(8));
    // Once phase 8 is in the set, registering for phase 0 must succeed without contacting the
    // model. The model is present, so an early offer would show up in calls.
    EXPECT_EQ(vexal::VOKA_STATUS_OK, instance->SetRegistrationPhases({0, 1, 8}));

    Simulation simulation;
    simulation.addModel();
    EXPECT_EQ(vexal::VOKA_STATUS_OK, instance->RegisterSimulationForPhase(&simulation.registry, 0));
    EXPECT_TRUE(simulation.model.calls.empty());
}

// One row describes how far the simulation is equipped and what must follow: the status, the exact
// error text and the calls the model sees. An empty call list means the model was not reached.
struct RegistrationCase
{
    char const* name;
    bool withSimulation;
    bool withComponentRegistry;
    bool withModel;
    bool compatible;
    bool accepts;
    vexal::VOKAReturn_t expectedStatus;
    char const* expectedError;
    std::vector<std::string> expectedModelCalls;
};

class FactoryPluginRegistration : public testing::TestWithParam<RegistrationCase>
{};

TEST_P(FactoryPluginRegistration, OffersTheFactoryToTheModel)
{
    RegistrationCase const& param = GetParam();
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    InstancePtr instance = instantiate(factory, "inst");
    Simulation simulation;
    // A registry without a component registry, used where the simulation exists but lacks the
    // component lookup.
    vexal::PlexonRegistry bare("bare", false);
    if (param.withModel)
        simulation.addModel();
    simulation.model.compatible = param.compatible;
    simulation.model.accepts = param.accepts;
    // Stays null when the case has no simulation at all, which must be reported differently from a
    // simulation without the needed interface.
    vexal::Plexon* given = nullptr;
    if (param.withSimulation)
        given = param.withComponentRegistry ? static_cast<vexal::Plexon*>(&simulation.registry) : &bare;

    // Captures only the registration itself, and the text is compared in full, so successful cases
    // also prove that nothing is printed.
    testing::internal::CaptureStderr();
    vexal::VOKAReturn_t const status = instance->RegisterSimulation(given);
    EXPECT_EQ(param.expectedError, testing::internal::GetCapturedStderr());
    EXPECT_EQ(param.expectedStatus, status);
    EXPECT_EQ(param.expectedModelCalls, simulation.model.calls);
}

// Each of the first five rows stops the registration one step later than the row before. A missing
// model is no error, since a simulation need not have one, but a model that lacks the interface or
// refuses the factory is a general error.
INSTANTIATE_TEST_SUITE_P(
    Simulations, FactoryPluginRegistration,
    testing::Values(RegistrationCase{"NullSimulation",
                                     false,
                                     false,
                                     false,
                                     true,
                                     true,
                                     vexal::VOKA_STATUS_IllegalArgument,
                                     "inst: ERROR - NULL Plexon simulation pointer registered\n",
                                     {}},
                    RegistrationCase{"NoComponentRegistry",
                                     true,
                                     false,
                                     true,
                                     true,
                                     true,
                                     vexal::VOKA_STATUS_IllegalArgument,
                                     "inst: ERROR - Required simulation interface is not available\n",
                                     {}},
                    RegistrationCase{"NoModel", true, true, false, true, true, vexal::VOKA_STATUS_OK, "", {}},
                    RegistrationCase{"ModelWithoutTheInterface",
                                     true,
                                     true,
                                     true,
                                     false,
                                     true,
                                     vexal::VOKA_STATUS_GeneralError,
                                     "inst: ERROR - Simulation InstPrefetchPluginInterface is not compatible\n",
                                     {"obtain InstPrefetchPluginInterface 0"}},
                    RegistrationCase{"ModelRefusesTheFactory",
                                     true,
                                     true,
                                     true,
                                     true,
                                     false,
                                     vexal::VOKA_STATUS_GeneralError,
                                     "inst: ERROR - Failed to register factory through InstPrefetchPluginInterface\n",
                                     {"obtain InstPrefetchPluginInterface 0", "register 11.23.25"}},
                    RegistrationCase{"ModelTakesTheFactory",
                                     true,
                                     true,
                                     true,
                                     true,
                                     true,
                                     vexal::VOKA_STATUS_OK,
                                     "",
                                     {"obtain InstPrefetchPluginInterface 0", "register 11.23.25"}}),
    [](testing::TestParamInfo<RegistrationCase> const& info) { return std::string(info.param.name); });

TEST(FactoryPlugin, TheRegisteredFactoryMakesObjectsOfItsInstance)
{
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    InstancePtr instance = instantiate(factory, "inst");
    Simulation simulation;
    simulation.addModel();
    ASSERT_EQ(vexal::VOKA_STATUS_OK, instance->RegisterSimulation(&simulation.registry));
    ASSERT_NE(nullptr, simulation.model.factory);
    // The factory returns a raw pointer that belongs to the caller, so the test takes ownership at
    // once.
    std::unique_ptr<Prefetcher> made(simulation.model.factory->create());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("inst", made->owner);
}

// Driven by the instances manager, the factory is offered once, in phase 8.
TEST(FactoryPlugin, InstancesManagerOffersTheFactoryOnce)
{
    zg::GenericPluginFactory<PrefetchPlugin> factory;
    // A raw pointer on purpose: releaseInstances at the end gives the instance back, and an
    // InstancePtr would release it a second time.
    auto* instance = static_cast<RUVO::v1::PluginInstance*>(factory.Instantiate("inst", 0, nullptr));
    Simulation simulation;
    simulation.addModel();
    TracePluginInstancesManager manager({instance});
    testing::internal::CaptureStderr();
    // Phases 0 and 1 must succeed without reaching the model; the offer comes with
    // RegisterInstances below.
    EXPECT_TRUE(manager.AddInterface(&simulation.registry, 0));
    EXPECT_TRUE(manager.AddInterface(&simulation.registry, 1));
    EXPECT_TRUE(simulation.model.calls.empty());
    EXPECT_TRUE(manager.RegisterInstances(&simulation.registry));
    // The simulation registry has no "ruvoRegistry" component.
    EXPECT_EQ("TracePluginInstancesManager::AddInterface(): component 'ruvoRegistry' not found\n",
              testing::internal::GetCapturedStderr());
    // Exactly one request and one registration after all three calls, so the earlier phases
    // neither offered the factory nor caused it to be offered again.
    EXPECT_EQ((std::vector<std::string>{"obtain InstPrefetchPluginInterface 0", "register 11.23.25"}),
              simulation.model.calls);
    manager.releaseInstances();
}

}  // namespace test_factory_plugin
