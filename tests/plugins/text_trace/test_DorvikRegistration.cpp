// Registration with the simulation: what it refuses, which components it
// takes as cores, how it names them and where their lines go.
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "plugins/text_trace/Dorvik.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace test_dorvik_registration {

using namespace dorvik_test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;
using zg_test::ManualScheduler;
using zg_test::TempDir;
using Components = std::vector<std::pair<std::string, char const*>>;

// A traced component with one source, or for "INST" a core with every
// source a core offers.
struct Component
{
    // Builds the source in both cases, but for "INST" leaves it unattached, since the core brings
    // its own trace and sources.
    explicit Component(char const* sourceName) : source(sourceName, "test source")
    {
        if (std::strcmp(sourceName, "INST") == 0) {
            core = std::make_unique<pellam_test::TestCore>();
            return;
        }
        source.addField("PC", "program counter", RUVO::v1::kFieldUnsigned, 4, 0);
        trace.addTraceSource(&source);
    }
    // Gives the trace to publish for this component. It refers into the component itself, so it is
    // valid only as long as the component stays where it is.
    zg::ComponentTrace& traced() { return core ? core->trace : trace; }

    // Null except for "INST"; traced() decides by this pointer.
    std::unique_ptr<pellam_test::TestCore> core;
    zg::ComponentTrace trace;
    zg::EventSource<uint32_t> source;
};

// The simulation's interface registry as the plug-in manager hands it over
// at the last phase: the component registry (with the scheduler) and the
// system trace interface over the given components.
class Simulation
{
public:
    // The two flags leave out one interface each, so that a test can see how registration copes
    // without it.
    explicit Simulation(std::vector<std::pair<std::string, char const*>> const& components, bool withScheduler = true,
                        bool withSystemTrace = true)
    {
        // The map orders the components by path, whatever their order in the list, and a path
        // listed twice would keep just the last component.
        std::map<std::string, vexal::Plexon*> byPath;
        for (auto const& [path, source] : components) {
            // Components are held by pointer because the map takes their addresses: growing the
            // vector moves the pointers, not the components.
            made.push_back(std::make_unique<Component>(source));
            byPath[path] = &made.back()->traced();
        }
        traceManager = std::make_unique<ZGTraceManager>(byPath);
        // The registries receive addresses of this object's members. Tests that register
        // successfully declare the simulation before the instance, so the instance goes first and
        // can still take its toggle entry out of a live component registry.
        registry.RegisterInterface("zg.ComponentRegistry", 0, &componentRegistry);
        if (withScheduler)
            componentRegistry.registerComponent("scheduler", &scheduler);
        if (withSystemTrace)
            registry.RegisterInterface("SystemTraceInterface1", 0, traceManager.get());
    }

    std::vector<std::unique_ptr<Component>> made;
    std::unique_ptr<ZGTraceManager> traceManager;
    zg::SimpleComponentRegistry componentRegistry;
    ManualScheduler scheduler;
    vexal::PlexonRegistry registry{"simulation", false};
};

// Collects the names in the order of cores(), so comparing the result checks the order of the
// cores too.
std::vector<std::string> shortNames(Dorvik const& instance)
{
    std::vector<std::string> names;
    for (Dorvik::TracedCore const& core : instance.cores())
        names.push_back(core.shortName);
    return names;
}

// Goes through the checks in turn, each step supplying what the one before lacked: no registry at
// all, a registry without a component registry, then one without a scheduler.
TEST(DorvikRegistration, RefusesAnIncompleteSimulation)
{
    Instance instance = instantiate({text(0, "STDOUT")});
    CaptureStderr();
    EXPECT_EQ(instance->RegisterSimulation(nullptr), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(GetCapturedStderr(), "Error: Trace plugin received Plexon NULL pointer.\n");

    vexal::PlexonRegistry empty{"simulation", false};
    CaptureStderr();
    EXPECT_EQ(instance->RegisterSimulation(&empty), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(GetCapturedStderr(), "Error: Couldn't find component registry\n");

    Simulation noScheduler(Components{{"sys.cpu0", "INST"}}, false);
    CaptureStderr();
    EXPECT_EQ(instance->RegisterSimulation(&noScheduler.registry), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(GetCapturedStderr(), "Error: Unable to get scheduler interface for getCurrentSimulationTime()\n");
    // A refused registration must leave no toggle entry behind. Here the simulation is declared
    // after the instance and destroyed before it.
    EXPECT_EQ(noScheduler.componentRegistry.findComponent("ToggleRUVOInterfaceDorvik"), nullptr);
}

// Finding nothing to trace is not an error: registration returns OK, prints one line quoting the
// stem, and leaves the list of cores empty. A missing system trace interface is treated the same
// way, unlike a missing scheduler.
TEST(DorvikRegistration, WithoutCoresNothingIsTraced)
{
    struct Case
    {
        char const* what;
        bool systemTrace;
        char const* stem;
        char const* printed;
    };
    Case const cases[] = {
        {"no system trace interface", false, "", "No components found below ''.\n"},
        {"no component with INST", true, "", "No components found below ''.\n"},
        {"the stem selects none", true, "gpu", "No components found below 'gpu'.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation simulation({{"sys.l2", "CACHE"}, {"sys.timer", "TICK"}}, true, c.systemTrace);
        Instance instance = instantiate({text(0, "STDOUT"), text(2, c.stem)});
        CaptureStdout();
        EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(GetCapturedStdout(), c.printed);
        EXPECT_TRUE(instance->cores().empty());
        // Toggle profiles find the instance whatever was found to trace.
        EXPECT_EQ(simulation.componentRegistry.findComponent("ToggleRUVOInterfaceDorvik"),
                  instance->ObtainInterface("ToggleRUVOInterface", 0, nullptr));
    }
}

TEST(DorvikRegistration, ChoosesCoresAndNamesThem)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<std::string, char const*>> components;
        char const* stem;
        std::vector<std::string> names;
        // Paths of the components without "INST" that are attributed to the first core.
        std::vector<std::string> firstCoreComponents;
    };
    // A single core gets an empty name, as there is nothing to tell it from. For a.cpu and b.a.cpu
    // the last two parts agree, so whole paths are needed. The stem "cpu1" is also found in
    // sys.cpu10, which is therefore traced as well. Components are matched to cores by plain text:
    // sys.cpu10.l1 begins with sys.cpu1 and goes to that core, although it is no child of it in
    // the hierarchy.
    Case const cases[] = {
        {"one core has no name", {{"sys.cluster.cpu0", "INST"}}, "", {""}, {}},
        {"last components", {{"sys.cluster.cpu0", "INST"}, {"sys.cluster.cpu1", "INST"}}, "", {"cpu0", "cpu1"}, {}},
        {"whole paths", {{"a.cpu", "INST"}, {"b.a.cpu", "INST"}}, "", {"a.cpu", "b.a.cpu"}, {}},
        {"a stem is a substring",
         {{"sys.cpu1", "INST"}, {"sys.cpu10", "INST"}, {"sys.cpu2", "INST"}},
         "cpu1",
         {"cpu1", "cpu10"},
         {}},
        {"a component under the first core whose path begins its own",
         {{"sys.cpu1", "INST"}, {"sys.cpu10.l1", "CACHE"}, {"sys.cpu2", "INST"}},
         "",
         {"cpu1", "cpu2"},
         {"sys.cpu10.l1"}},
        {"a component listed before any core goes to the first",
         {{"a.l2", "CACHE"}, {"sys.cpu0", "INST"}, {"sys.cpu1", "INST"}},
         "",
         {"cpu0", "cpu1"},
         {"a.l2"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation simulation(c.components);
        Instance instance = instantiate({text(0, "STDOUT"), text(2, c.stem)});
        CaptureStdout();
        ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        // The expected text is built from cores(), so the messages must come in that order and
        // give the full path, not the short name.
        std::string attaching;
        for (Dorvik::TracedCore const& core : instance->cores())
            attaching += "Attaching the Pellam trace to component " + core.path + ".\n";
        EXPECT_EQ(GetCapturedStdout(), attaching);
        EXPECT_EQ(shortNames(*instance), c.names);
        EXPECT_EQ(instance->cores().front().components, c.firstCoreComponents);
        // In single-file mode the core writes to the instance's own stream; it gets a separate one
        // only with id 1 set.
        EXPECT_EQ(instance->cores().front().stream, instance->stream());
        EXPECT_EQ(instance->timeUnit(), "clk");
    }

    Simulation quiet(Components{{"sys.cpu0", "INST"}});
    // Setting id 19 silences the attaching messages.
    Instance instance = instantiate({text(0, "STDOUT"), value(19, 1)});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&quiet.registry), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(GetCapturedStdout(), "");
}

// The depth is the number of trailing path parts needed to make all names differ. For a.x.cpu and
// b.x.cpu, one part gives cpu twice, two give x.cpu twice, and three tell them apart. A path
// shorter than the depth counts as a whole, which is why cpu and a.cpu already differ at 2, and
// a.cpu and b.a.cpu only at 3. With no path or a single one the answer is 1.
TEST(DorvikRegistration, SuffixDepthTellsPathsApart)
{
    struct Case
    {
        std::vector<std::string> paths;
        int depth;
    };
    Case const cases[] = {
        {{}, 1},
        {{"sys.cpu"}, 1},
        {{"sys.cluster.cpu0", "sys.cluster.cpu1"}, 1},
        {{"a.x.cpu", "b.x.cpu"}, 3},
        {{"a.cpu", "b.a.cpu"}, 3},
        {{"cpu", "a.cpu"}, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(Dorvik::uniqueSuffixDepth(c.paths), c.depth);
    }
    CaptureStderr();
    // No depth can separate two equal paths, so the result is -1 with a message, and callers must
    // check for it before using it as a depth.
    EXPECT_EQ(Dorvik::uniqueSuffixDepth({"sys.cpu", "sys.cpu"}), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: Need unique instance paths.\n");
    EXPECT_EQ(Dorvik::lastComponents("a.b.c", 2), "b.c");
    EXPECT_EQ(Dorvik::lastComponents("a.b.c", 3), "a.b.c");
    // A depth of 0 selects the whole path, not an empty name.
    EXPECT_EQ(Dorvik::lastComponents("a.b.c", 0), "a.b.c");
    // A trailing dot counts as a separator, so the last part is empty.
    EXPECT_EQ(Dorvik::lastComponents("a.b.", 1), "");

    // Equal core paths make whole paths the short names.
    Simulation simulation(Components{{"sys.cpu", "INST"}, {"x.sys.cpu", "INST"}});
    Instance instance = instantiate({text(0, "STDOUT")});
    CaptureStdout();
    ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    GetCapturedStdout();
    // Both paths end in sys.cpu, so two parts are not enough; depth 3 takes each path whole.
    EXPECT_EQ(shortNames(*instance), (std::vector<std::string>{"sys.cpu", "x.sys.cpu"}));
}

TEST(DorvikRegistration, OpensOneFilePerCore)
{
    TempDir dir("dorvik");
    // The dot in the directory name checks that the core name is added to the file name and not at
    // that dot: run.1/trace becomes run.1/trace_cpu0. The directory has to exist beforehand, as a
    // missing one makes opening fail.
    ASSERT_EQ(mkdir(dir.file("run.1").c_str(), 0700), 0);
    struct Case
    {
        std::string traceFile;
        std::vector<std::pair<std::string, char const*>> cores;
        std::vector<std::string> files;
    };
    std::vector<std::pair<std::string, char const*>> const two = {{"sys.cpu0", "INST"}, {"sys.cpu1", "INST"}};
    std::vector<std::pair<std::string, char const*>> const one = {{"sys.cpu0", "INST"}};
    // A file name is made of the stem, an underscore with the core's short name, and the
    // extension, as in trace_cpu0.txt. A single core has an empty short name and gets no
    // underscore, so a directory alone yields plain pellam.log.
    Case const cases[] = {
        {"", two, {"pellam_cpu0.log", "pellam_cpu1.log"}},
        {dir.path() + "/", one, {dir.file("pellam.log")}},
        {dir.file("run.1/trace"), two, {dir.file("run.1/trace_cpu0"), dir.file("run.1/trace_cpu1")}},
        {dir.file("trace.txt"), two, {dir.file("trace_cpu0.txt"), dir.file("trace_cpu1.txt")}},
        // Per-core files take these as plain names.
        {"STDOUT", one, {"STDOUT"}},
    };
    std::string const home = std::filesystem::current_path();
    // The rows with an empty name and with "STDOUT" give relative file names, which must land in
    // the temporary directory and not where the tests were started. The old directory is put back
    // after the loop.
    std::filesystem::current_path(dir.path());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.traceFile);
        Simulation simulation(c.cores);
        // Id 19 drops the attaching messages, yet the lines naming the files are still printed, so
        // the expected output below consists of those alone.
        Instance instance = instantiate({value(1, 1), text(0, c.traceFile), value(19, 1)});
        EXPECT_EQ(instance->stream(), nullptr);
        CaptureStdout();
        ASSERT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
        std::string written;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            written += "Writing to file '" + c.files[i] + "'.\n";
            // File i must belong to core i; both lists follow the order of the paths.
            EXPECT_EQ(instance->cores()[i].stream->name(), c.files[i]);
            EXPECT_EQ(access(c.files[i].c_str(), W_OK), 0);
        }
        EXPECT_EQ(GetCapturedStdout(), written);
    }
    std::filesystem::current_path(home);

    Simulation simulation(two);
    // The directory is missing, but the constructor says nothing because it opens no file in this
    // mode. Registration finds the failure: both cores are announced first, then the call returns
    // an error without a message on stderr, unlike a single trace file that cannot be opened.
    Instance instance = instantiate({value(1, 1), text(0, dir.file("missing/trace.log"))});
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "Attaching the Pellam trace to component sys.cpu0.\n"
                                   "Attaching the Pellam trace to component sys.cpu1.\n");
}

// A trace file that fails to open does not prevent the instance from being made; the failure comes
// back as an error at registration. The simulation is complete, so the missing stream is the one
// thing left to refuse.
TEST(DorvikRegistration, SingleFileModeNeedsAnOpenStream)
{
    TempDir dir("dorvik");
    Simulation simulation(Components{{"sys.cpu0", "INST"}});
    // Capturing starts before the instance is made because the constructor reports the failed
    // file; that message is then dropped, as other tests check its text.
    CaptureStderr();
    Instance instance = instantiate({text(0, dir.file("missing/trace.log")), value(19, 1)});
    GetCapturedStderr();
    EXPECT_EQ(instance->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_GeneralError);
}

// Release takes the toggle entry out only while it is still this instance's,
// so that a toggle profile never calls a deleted instance.
TEST(DorvikRegistration, ReleaseTakesItsOwnToggleEntryOut)
{
    Simulation simulation(Components{{"sys.cpu0", "INST"}});
    Instance first = instantiate({text(0, "STDOUT"), value(19, 1)});
    Instance second = instantiate({text(0, "STDOUT"), value(19, 1)});
    ASSERT_EQ(first->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    // Both instances register under the same name, and the later one replaces the entry of the
    // first.
    ASSERT_EQ(second->RegisterSimulation(&simulation.registry), vexal::VOKA_STATUS_OK);
    vexal::Plexon* const secondToggle = second->ObtainInterface("ToggleRUVOInterface", 0, nullptr);
    EXPECT_EQ(simulation.componentRegistry.findComponent("ToggleRUVOInterfaceDorvik"), secondToggle);
    // The entry now belongs to the second instance, so releasing the first must leave it. Removing
    // it by name alone would cut the second off from toggle profiles.
    first.reset();
    EXPECT_EQ(simulation.componentRegistry.findComponent("ToggleRUVOInterfaceDorvik"), secondToggle);
    // Now the entry is the released instance's own and has to go, after which the name finds
    // nothing.
    second.reset();
    EXPECT_EQ(simulation.componentRegistry.findComponent("ToggleRUVOInterfaceDorvik"), nullptr);
}

}  // namespace test_dorvik_registration
