/*
 * Drives a TracePluginInstancesManager with fake plug-in instances that write their calls into a
 * string log, then compares the log, the captured stderr text and the boolean result with literal
 * expectations. Simulation supplies nested registries: the outer one offers the component
 * registry, which holds ruvoRegistry, which in turn offers the system trace interface. The
 * runPhase helper sends one phase through AddInterface and hands back what was written to stderr.
 * Instances of one test share one log, so the order of calls across instances is checked too.
 * Cases that depend on environment variables run in a child process.
 */
#include "Framework/components/ParameterInterface.h"
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test_trace_plugin_instances_manager {

// The parameter interface of a plug-in instance; records the name it is asked
// about so a test can tell which instance a debug target reaches.
class Parameters : public RUVO::v0::ParameterInterface
{
public:
    // Name from the latest GetParameterInfo call. It stays empty until one comes, which is how a
    // test sees that an instance was not reached.
    std::string asked;

    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    vexal::VOKAReturn_t GetParameterInfos(uint32_t, uint32_t, uint32_t*, vexal::VOKAParameterInfo_t*) override
    {
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAReturn_t GetParameterInfo(char const* name, vexal::VOKAParameterInfo_t*) override
    {
        // Only the name is recorded. The caller's info struct is left as it was, so a test can
        // check asked but not the info.
        asked = name;
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAReturn_t GetParameterValues(uint32_t, uint32_t*, vexal::VOKAParameterValue_t*) override
    {
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAReturn_t SetParameterValues(uint32_t, vexal::VOKAParameterValue_t*,
                                           vexal::VOKAFactoryErrorMessage_t*) override
    {
        return vexal::VOKA_STATUS_OK;
    }
};

// A plug-in instance that logs each registration call with what the registry
// it was given offers at that moment, and answers with configured statuses.
// supported empty and phases 0 and 1 doing nothing is how a wrapped
// revision-0 instance behaves.
class Instance : public RUVO::v1::PluginInstance
{
public:
    // The log is borrowed and must outlive the instance. Sharing one log between instances keeps
    // their calls in the order in which they happened.
    Instance(char const* name, std::vector<std::string>* log) : name_(name), log_(log) {}

    // Phases for which SupportsRegistrationPhase answers true. The set does not limit
    // RegisterSimulationForPhase, which logs whatever phase it is given.
    std::set<uint32_t> supported;
    // Answer of SetRegistrationPhases alone. It is separate from failure so that a test can refuse
    // the phase set while registration itself would succeed.
    vexal::VOKAReturn_t setPhasesResult = vexal::VOKA_STATUS_OK;
    vexal::VOKAReturn_t failure = vexal::VOKA_STATUS_OK;  // the result of every registration call
    // Borrowed. While it is null the instance offers no ParameterInterface0, and
    // getVOKAInterfaces() makes no target for it.
    Parameters* parameters = nullptr;
    // Registry given in the latest registration call, null before the first. note() compares
    // against it to reveal a change between phases.
    vexal::Plexon* registry = nullptr;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        if (parameters && std::string(name) == "ParameterInterface0")
            return parameters;
        return nullptr;
    }
    // Used in phase 8 for an instance that does not support that phase: in the three-phase test
    // wrapped arrives here, while partial and full get RegisterSimulationForPhase(8).
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulationRegistry) override
    {
        note("simulation", simulationRegistry);
        return failure;
    }
    // Only logs, because the instances are local variables of the tests and must not delete
    // themselves.
    void Release() override { log_->push_back(name_ + " release"); }
    char const* GetName() override { return name_.c_str(); }
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulationRegistry, uint32_t phase) override
    {
        note("phase " + std::to_string(phase), simulationRegistry);
        return failure;
    }
    bool SupportsRegistrationPhase(uint32_t phase) override { return supported.count(phase) != 0; }
    // std::set iterates in ascending order, so the text does not depend on how the set was filled:
    // 8, 0 and 1 give "wrapped set 0 1 8".
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) override
    {
        std::string text = name_ + " set";
        for (uint32_t phase : phases)
            text += " " + std::to_string(phase);
        log_->push_back(text);
        return setPhasesResult;
    }

private:
    // Writes one line with the instance name, the call and the interfaces found, such as "full
    // phase 0: vexal.Plexon@0 zg.ComponentRegistry@2". The registry has to be probed during the
    // call, because its content grows between phases: SystemTraceInterface1 is absent in phase 0
    // and present in phase 8.
    void note(std::string const& call, vexal::Plexon* given)
    {
        // Adds an extra line when the registry differs from that of the previous call. The
        // expected logs hold no such line, so a manager that built a new registry for each phase
        // would fail the comparison.
        if (registry && registry != given)
            log_->push_back(name_ + " got another registry");
        registry = given;
        std::string text = name_ + " " + call + ":";
        for (char const* name : {"vexal.Plexon", "zg.ComponentRegistry", "SystemTraceInterface1"}) {
            // Starts at a revision that none of the registrations here use. A lookup that
            // succeeded without writing the revision would show up as "@99" in the log.
            uint32_t revision = 99;
            // A null registry finds nothing, which leaves a line that ends at the colon.
            vexal::Plexon* found = given ? given->ObtainInterface(name, 0, &revision) : nullptr;
            if (found)
                text += std::string(" ") + name + "@" + std::to_string(revision);
            // A registry asked for vexal.Plexon is expected to return itself. Another object marks
            // the text and so breaks the comparison.
            if (found && std::string(name) == "vexal.Plexon" && found != given)
                text += "(not itself)";
        }
        log_->push_back(text);
    }

    std::string name_;
    std::vector<std::string>* log_;
};

// The simulation's interface registry with the services the instances look
// for. Each piece can be left out.
struct Simulation
{
    // Each flag hides what hangs below it as well. Without ruvoRegistry the system trace cannot be
    // reached even if withSystemTrace is true, and without the component registry neither of the
    // two can.
    explicit Simulation(bool withComponents = true, bool withRuvoRegistry = true, bool withSystemTrace = true)
    {
        // The revision comes back in the log as "zg.ComponentRegistry@2". The system trace uses 3,
        // so a mix-up of the two would be visible.
        if (withComponents)
            registry.RegisterInterface("zg.ComponentRegistry", 2, &components);
        if (withRuvoRegistry)
            components.registerComponent("ruvoRegistry", &ruvoRegistry);
        if (withSystemTrace)
            ruvoRegistry.RegisterInterface("SystemTraceInterface1", 3, &systemTrace);
    }

    // The constructor registers these members by address, so a Simulation has to stay in place for
    // as long as a manager uses it.
    vexal::PlexonRegistry registry{"simulation", false};
    zg::SimpleComponentRegistry components;
    vexal::PlexonRegistry ruvoRegistry{"ruvoRegistry", false};
    // Needs to be no more than some vexal::Plexon, as the tests look at whether it is found and at
    // which revision.
    vexal::PlexonRegistry systemTrace{"system trace", false};
};

// Returns the stderr text of one phase and passes the manager's answer out through result. gtest
// allows one stderr capture at a time, so this must not be called while another capture is open.
std::string runPhase(TracePluginInstancesManager& manager, vexal::Plexon* simulation, uint32_t phase, bool* result)
{
    testing::internal::CaptureStderr();
    *result = manager.AddInterface(simulation, phase);
    return testing::internal::GetCapturedStderr();
}

// Runs the three phases in order over instances that support none, some and all of them.
TEST(TracePluginInstancesManager, EachKindOfInstanceIsRegisteredInItsPhases)
{
    std::vector<std::string> log;
    Instance wrapped("wrapped", &log);
    Instance partial("partial", &log);
    partial.supported = {0, 8};
    Instance full("full", &log);
    full.supported = {0, 1, 8};
    Simulation simulation;
    TracePluginInstancesManager manager({&wrapped, &partial, &full});

    for (uint32_t phase : {0u, 1u, 8u}) {
        SCOPED_TRACE(phase);
        bool result = false;
        EXPECT_EQ("", runPhase(manager, &simulation.registry, phase, &result));
        EXPECT_TRUE(result);
    }
    // Phase 0 announces the set and registers instance by instance, not in two passes, so
    // partial's phase 0 line comes before full's set line. Phase 1 reaches full alone. In phase 8
    // all three are registered, wrapped through RegisterSimulation.
    std::vector<std::string> const expected{
        "wrapped set 0 1 8",
        "partial set 0 1 8",
        "partial phase 0: vexal.Plexon@0 zg.ComponentRegistry@2",
        "full set 0 1 8",
        "full phase 0: vexal.Plexon@0 zg.ComponentRegistry@2",
        "full phase 1: vexal.Plexon@0 zg.ComponentRegistry@2",
        "wrapped simulation: vexal.Plexon@0 zg.ComponentRegistry@2 SystemTraceInterface1@3",
        "partial phase 8: vexal.Plexon@0 zg.ComponentRegistry@2 SystemTraceInterface1@3",
        "full phase 8: vexal.Plexon@0 zg.ComponentRegistry@2 SystemTraceInterface1@3",
    };
    EXPECT_EQ(expected, log);
    // Ends the test on null, because the next check calls GetName() through this pointer.
    ASSERT_NE(nullptr, full.registry);
    // The cast relies on the manager handing out a vexal::PlexonRegistry. The name shows that it
    // is the manager's own registry and not simulation.registry, which is called "simulation".
    EXPECT_STREQ("TracePluginInstancesManager::RegisterInstances::pluginInterfaceRegistry",
                 static_cast<vexal::PlexonRegistry*>(full.registry)->GetName());
    EXPECT_EQ(full.registry, wrapped.registry);
}

// Calls RegisterInstances without an earlier phase. The log has no "set" line, as the phase set
// goes out in phase 0, yet the system trace is already on offer.
TEST(TracePluginInstancesManager, RegisterInstancesIsTheSimulationPhase)
{
    std::vector<std::string> log;
    Instance wrapped("wrapped", &log);
    Simulation simulation;
    TracePluginInstancesManager manager({&wrapped});
    EXPECT_TRUE(manager.RegisterInstances(&simulation.registry));
    std::vector<std::string> const expected{
        "wrapped simulation: vexal.Plexon@0 zg.ComponentRegistry@2 SystemTraceInterface1@3"};
    EXPECT_EQ(expected, log);
}

struct FailureCase
{
    uint32_t phase;
    // A plain integer, so that values without a named status, such as 0xFFFFFFFF, can be listed.
    // The test casts it to VOKAReturn_t.
    uint32_t status;
    char const* expectedError;
};

class TracePluginInstancesManagerFailure : public testing::TestWithParam<FailureCase>
{};

// The failing instance comes first: the one after it must still be registered.
TEST_P(TracePluginInstancesManagerFailure, IsReportedAndTheOthersStillRegister)
{
    FailureCase const& param = GetParam();
    std::vector<std::string> log;
    Instance bad("bad", &log);
    bad.supported = {0, 1, 8};
    // setPhasesResult stays OK, so in phase 0 too the error comes from the registration call and
    // not from the phase set.
    bad.failure = static_cast<vexal::VOKAReturn_t>(param.status);
    Instance good("good", &log);
    good.supported = {0, 1, 8};
    Simulation simulation;
    TracePluginInstancesManager manager({&bad, &good});

    bool result = true;
    EXPECT_EQ(param.expectedError, runPhase(manager, &simulation.registry, param.phase, &result));
    EXPECT_FALSE(result);
    // back() on an empty vector is undefined, so an empty log has to end the test here.
    ASSERT_FALSE(log.empty());
    // Cuts the line at the colon: "good phase 8: vexal.Plexon@0 ..." becomes "good phase 8". Being
    // the last entry, it shows that good was called after bad had failed.
    EXPECT_EQ("good phase " + std::to_string(param.phase), log.back().substr(0, log.back().find(':')));
}

// Status 11 is still printed by name, while 12 and 0xFFFFFFFF become "(unknown)". The message
// speaks of RegisterSimulation() in every phase, although the instance is called through
// RegisterSimulationForPhase.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TracePluginInstancesManagerFailure,
    testing::Values(FailureCase{8, 4,
                                "RegisterSimulation() call of plugin instance \"bad\" returned error "
                                "VOKA_STATUS_CmdNotSupported.\nError in plugin detected, aborting.\n"},
                    FailureCase{0, 1,
                                "RegisterSimulation() call of plugin instance \"bad\" returned error "
                                "VOKA_STATUS_GeneralError.\nError in plugin detected, aborting.\n"},
                    FailureCase{1, 11,
                                "RegisterSimulation() call of plugin instance \"bad\" returned error "
                                "VOKA_STATUS_PermissionDenied.\nError in plugin detected, aborting.\n"},
                    FailureCase{8, 12,
                                "RegisterSimulation() call of plugin instance \"bad\" returned error "
                                "VOKA_STATUS_(unknown).\nError in plugin detected, aborting.\n"},
                    FailureCase{8, 0xFFFFFFFFu,
                                "RegisterSimulation() call of plugin instance \"bad\" returned error "
                                "VOKA_STATUS_(unknown).\nError in plugin detected, aborting.\n"}));

// A refused phase set is reported with the wording of a failed registration, and the instance's
// phase 0 call is skipped. The other instance still goes through both steps.
TEST(TracePluginInstancesManager, RefusedPhaseSetIsTheInstancesResultInPhaseZero)
{
    std::vector<std::string> log;
    Instance refusing("refusing", &log);
    refusing.supported = {0, 1, 8};
    refusing.setPhasesResult = vexal::VOKA_STATUS_ArgNotSupported;
    Instance other("other", &log);
    other.supported = {0};
    TracePluginInstancesManager manager({&refusing, &other});

    bool result = true;
    EXPECT_EQ("RegisterSimulation() call of plugin instance \"refusing\" returned error "
              "VOKA_STATUS_ArgNotSupported.\nError in plugin detected, aborting.\n",
              runPhase(manager, nullptr, 0, &result));
    EXPECT_FALSE(result);
    // There is no "refusing phase 0" line although the instance supports that phase. The offer
    // ends at vexal.Plexon@0 because the simulation registry is null.
    std::vector<std::string> const expected{"refusing set 0 1 8", "other set 0 1 8", "other phase 0: vexal.Plexon@0"};
    EXPECT_EQ(expected, log);

    // Later phases do not ask again.
    log.clear();
    // The refusal does not bar the instance from later phases: phase 1 registers it as usual and
    // succeeds. The other instance does not support phase 1 and stays out of the log.
    EXPECT_EQ("", runPhase(manager, nullptr, 1, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(std::vector<std::string>{"refusing phase 1: vexal.Plexon@0"}, log);
}

// Checks two sides of an absent service: the stderr text, and what the instance is still offered.
// The absence is reported but is no failure, so AddInterface answers true.
struct MissingServiceCase
{
    // Becomes part of the gtest test name, so it must be unique and consist of letters, digits and
    // underscores.
    char const* name;
    bool withComponents;
    bool withRuvoRegistry;
    bool withSystemTrace;
    uint32_t phase;
    char const* expectedError;
    char const* expectedOffer;
};

class TracePluginInstancesManagerMissing : public testing::TestWithParam<MissingServiceCase>
{};

TEST_P(TracePluginInstancesManagerMissing, IsReportedAndTheInstanceRegistersWithoutIt)
{
    MissingServiceCase const& param = GetParam();
    std::vector<std::string> log;
    Instance instance("p", &log);
    instance.supported = {0, 1, 8};
    Simulation simulation(param.withComponents, param.withRuvoRegistry, param.withSystemTrace);
    TracePluginInstancesManager manager({&instance});

    bool result = false;
    EXPECT_EQ(param.expectedError, runPhase(manager, &simulation.registry, param.phase, &result));
    EXPECT_TRUE(result);
    // Phase 0 logs a "set" line before the registration and the other phases do not. Comparing the
    // last entry alone lets one expectation fit them all.
    EXPECT_EQ(std::vector<std::string>{param.expectedOffer}, std::vector<std::string>(log.end() - 1, log.end()));
}

// Without a component registry phase 8 writes two lines and phase 0 one, because phase 8 goes on
// to look for the system trace. For the same reason the last case lacks ruvoRegistry and still
// expects no text in phase 1.
INSTANTIATE_TEST_SUITE_P(
    Services, TracePluginInstancesManagerMissing,
    testing::Values(
        MissingServiceCase{"NoComponentRegistryPhase0", false, false, false, 0,
                           "TracePluginInstancesManager::AddInterface(): interface 'zg.ComponentRegistry' not found "
                           "(in component (global interface registry))\n",
                           "p phase 0: vexal.Plexon@0"},
        MissingServiceCase{"NoComponentRegistryPhase8", false, false, false, 8,
                           "TracePluginInstancesManager::AddInterface(): interface 'zg.ComponentRegistry' not found "
                           "(in component (global interface registry))\n"
                           "TracePluginInstancesManager::AddInterface(): component registry not found in global "
                           "interface registry\n",
                           "p phase 8: vexal.Plexon@0"},
        MissingServiceCase{"NoRuvoRegistry", true, false, false, 8,
                           "TracePluginInstancesManager::AddInterface(): component 'ruvoRegistry' not found\n",
                           "p phase 8: vexal.Plexon@0 zg.ComponentRegistry@2"},
        MissingServiceCase{"NoSystemTrace", true, true, false, 8,
                           "TracePluginInstancesManager::AddInterface(): interface 'SystemTraceInterface1' not found "
                           "(in component ruvoRegistry)\n",
                           "p phase 8: vexal.Plexon@0 zg.ComponentRegistry@2"},
        MissingServiceCase{"SystemTraceIsOnlyLookedForInPhase8", true, false, false, 1, "",
                           "p phase 1: vexal.Plexon@0 zg.ComponentRegistry@2"}),
    [](testing::TestParamInfo<MissingServiceCase> const& info) { return std::string(info.param.name); });

// A null simulation registry is accepted without a message, unlike a registry that lacks the
// services.
TEST(TracePluginInstancesManager, WithoutASimulationRegistryOnlyTheRegistryItselfIsOffered)
{
    std::vector<std::string> log;
    Instance instance("p", &log);
    instance.supported = {8};
    TracePluginInstancesManager manager({&instance});
    bool result = false;
    EXPECT_EQ("", runPhase(manager, nullptr, 8, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ("p phase 8: vexal.Plexon@0", log.back());
}

TEST(TracePluginInstancesManager, DebugTargetsAreMadeOnceForInstancesWithParameters)
{
    std::vector<std::string> log;
    Parameters firstParameters;
    Parameters thirdParameters;
    Instance first("first", &log);
    first.parameters = &firstParameters;
    Instance second("second", &log);
    Instance third("third", &log);
    third.parameters = &thirdParameters;
    TracePluginInstancesManager manager({&first, &second, &third});

    // Copies the container, so that the comparison at the end is made against the first answer
    // even if the manager returns a reference to its own list.
    auto const targets = manager.getVOKAInterfaces();
    // The second instance offers no ParameterInterface0 and is passed over, so third moves up to
    // index 1.
    ASSERT_EQ(2u, targets.size());
    EXPECT_EQ("first", targets[0].first);
    EXPECT_EQ("third", targets[1].first);
    vexal::VOKAParameterInfo_t info;
    // The question must land in thirdParameters alone, which ties the target to the instance whose
    // name stands beside it.
    targets[1].second->VOKAGetParameterInfo("depth", &info);
    EXPECT_EQ("depth", thirdParameters.asked);
    EXPECT_EQ("", firstParameters.asked);

    auto const& again = manager.getVOKAInterfaces();
    // The comparison covers the targets as well as the names, so targets made anew by the second
    // call would differ.
    EXPECT_EQ(targets, again);
}

TEST(TracePluginInstancesManager, InstancesAreReleasedOnceInOrder)
{
    std::vector<std::string> log;
    Instance first("first", &log);
    Instance second("second", &log);
    TracePluginInstancesManager manager({&first, &second});
    manager.releaseInstances();
    // Must not reach the instances again, otherwise the log would hold four lines.
    manager.releaseInstances();
    EXPECT_EQ((std::vector<std::string>{"first release", "second release"}), log);
}

// The verbose switches are read from the environment at construction: each
// case runs in a child so the test process keeps its environment.
class TracePluginInstancesManagerVerbose : public testing::TestWithParam<char const*>
{};

TEST_P(TracePluginInstancesManagerVerbose, PrintsTargetsAndRegistrations)
{
    std::string const variable = GetParam();
    ChildResult const child = runInChild([&variable] {
        // Clears both switches first, so that a setting inherited from the surrounding environment
        // cannot change the case.
        unsetenv("VLM_TRACE_PLUGINS_VERBOSE");
        unsetenv("VLM_PLUGINS_VERBOSE");
        if (!variable.empty())
            setenv(variable.c_str(), "", 1);
        std::vector<std::string> log;
        Parameters parameters;
        Instance instance("p", &log);
        instance.parameters = &parameters;
        instance.supported = {0};
        TracePluginInstancesManager manager({&instance});
        // Called for its output. It precedes AddInterface because the expected text has the VOKA
        // line first.
        manager.getVOKAInterfaces();
        // The manager's answer travels to the parent as the child's exit status, with 0 for
        // success.
        return manager.AddInterface(nullptr, 0) ? 0 : 1;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(0, child.status);
    EXPECT_EQ(variable.empty() ? ""
                               : "Adding VOKA interface for plugin p\n"
                                 "Successfully registered plugin \"p\" with simulation.\n",
              child.output);
}

INSTANTIATE_TEST_SUITE_P(Switches, TracePluginInstancesManagerVerbose,
                         testing::Values("VLM_TRACE_PLUGINS_VERBOSE", "VLM_PLUGINS_VERBOSE", ""));

}  // namespace test_trace_plugin_instances_manager
