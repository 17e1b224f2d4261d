/*
 * Takes TracePluginManagerImpl from the plug-in lists in the environment to finished instances and
 * compares published parameters, instances and stderr text with exact expectations. In the fixture
 * load() sets the lists and loads them with a new manager, infos() reads the parameters it
 * publishes, and instantiate() hands values back and collects the instances, so load() has to come
 * first. The plug-ins are either libraries, whose created instances are seen through madeBy(), or
 * a built-in factory entered in a table as "Test". That factory is one global object shared by the
 * tests, which is why SetUp resets it.
 */
#include "Framework/trace/plugins/TracePluginManagerImpl.h"

#include "TracePluginTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_trace_plugin_manager {

using namespace trace_plugin_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A built-in plug-in of the test program: type "BUILTIN", one integer
// parameter "p" (own id 7); its instances answer the revision
// `instanceRevision` (-1: none), or the factory makes none when `makeNone` is
// set. It logs what Instantiate received in `made`.
struct BuiltinInstance : RUVO::v1::PluginInstance
{
    explicit BuiltinInstance(int revision, std::string name) : revision(revision), name(std::move(name)) {}
    vexal::Plexon* ObtainInterface(char const* asked, uint32_t minRevision, uint32_t* actual) override
    {
        // A request is met when its minimum is not above the instance's revision: revision 1
        // serves 0 and 1 and refuses 2. The test for a negative revision has to come before the
        // cast, since uint32_t(-1) is the largest value and would meet every request.
        if (std::strcmp(asked, "PluginInstance0") != 0 || revision < 0 || minRevision > uint32_t(revision))
            return nullptr;
        if (actual != nullptr)
            *actual = uint32_t(revision);
        return this;
    }
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon*) override { return vexal::VOKA_STATUS_OK; }
    // Nothing to free here: the factory's owned list holds the object until SetUp clears that
    // list.
    void Release() override {}
    // Points into the member, so the text is valid for as long as the instance exists.
    char const* GetName() override { return name.c_str(); }
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon*, uint32_t) override { return vexal::VOKA_STATUS_OK; }
    bool SupportsRegistrationPhase(uint32_t) override { return true; }
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const&) override { return vexal::VOKA_STATUS_OK; }

    int revision;
    std::string name;
};

struct BuiltinFactory : RUVO::v1::PluginFactory
{
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        // Serves minimum revisions 0 and 1 and reports 1 as the actual one.
        if (std::strcmp(name, "PluginFactory0") != 0 || minRevision > 1)
            return nullptr;
        if (actual != nullptr)
            *actual = 1;
        return this;
    }
    uint32_t GetNumberOfParameters() override { return 1; }
    // The array must have room for GetNumberOfParameters() entries, which is one.
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override
    {
        if (infos == nullptr)
            return vexal::VOKA_STATUS_IllegalArgument;
        // The 5 is the default: an instance made without a user value logs "7=5". The id 7 is
        // known to this factory alone; the manager publishes the parameter under an id of its own
        // and translates it back for Instantiate.
        infos[0] = vexal::VOKAParameterInfo_t(7, "p", vexal::VOKA_PARAM_INT, "a number", 0, 0, 100, 5, "");
        return vexal::VOKA_STATUS_OK;
    }
    // Logs the name and the values before makeNone is looked at, so a call that yields no instance
    // is recorded too. A line reads "BUILTIN.a 7=11".
    vexal::Plexon* Instantiate(char const* name, uint32_t count, vexal::VOKAParameterValue_t const* values) override
    {
        made.emplace_back(name);
        for (uint32_t i = 0; i < count; ++i)
            made.back() += " " + std::to_string(values[i].parameterID) + "=" + std::to_string(values[i].intValue);
        if (makeNone)
            return nullptr;
        // The instance keeps a copy of the name, so the caller's text may go away after the call.
        // The pointer returned is borrowed from owned, and it stays valid when the vector grows
        // because the vector moves unique_ptrs and not the instances.
        owned.push_back(std::make_unique<BuiltinInstance>(instanceRevision, name));
        return owned.back().get();
    }
    // The factory is a global object and must not be deleted by a release.
    void Release() override {}
    // Forms the first part of the names the manager builds, as in "BUILTIN.Test" and
    // "BUILTIN.Test.p".
    char const* GetType() override { return "BUILTIN"; }

    int instanceRevision = 1;
    bool makeNone = false;
    std::vector<std::string> made;
    std::vector<std::unique_ptr<BuiltinInstance>> owned;  // instances do not delete themselves
};

// Global because builtinEntry is a free function without arguments and has no other way to reach
// the factory.
BuiltinFactory builtinFactory;
vexal::Plexon* builtinEntry()
{
    return &builtinFactory;
}

class TracePluginManager : public testing::Test
{
protected:
    void SetUp() override
    {
        settleProcessObjects();
        // Lists inherited from the surrounding environment would otherwise be loaded along with
        // those of the test.
        unsetenv("VLM_TRACE_PLUGINS");
        unsetenv("VLM_PLUGINS");
        builtinFactory.instanceRevision = 1;
        builtinFactory.makeNone = false;
        builtinFactory.made.clear();
        // Destroys the instances of the previous test, which were last used by the Release() calls
        // in its TearDown.
        builtinFactory.owned.clear();
        builtins.set("Test", &builtinEntry);
        // In the table but without an entry function. LoadFailures expects it to be reported just
        // like a name the table does not have.
        builtins.set("Listed", nullptr);
    }
    void TearDown() override
    {
        unsetenv("VLM_TRACE_PLUGINS");
        unsetenv("VLM_PLUGINS");
        // The manager member is destroyed after TearDown, so the instances are released while it
        // still exists.
        releaseInstances();
    }

    /// As the engine does before it destroys the manager.
    void releaseInstances()
    {
        for (auto* instance : instances)
            instance->Release();
        // load() and TearDown both come through here. Without the clear, the second pass would
        // release the same instances again.
        instances.clear();
    }

    /// Loads the lists with a new manager and returns what it wrote.
    std::string load(char const* tracePlugins, char const* plugins)
    {
        // A null argument leaves the variable as it is and does not unset it, so a list from an
        // earlier load() in the same test stays in force.
        if (tracePlugins != nullptr)
            setenv("VLM_TRACE_PLUGINS", tracePlugins, 1);
        if (plugins != nullptr)
            setenv("VLM_PLUGINS", plugins, 1);
        // Has to come before the assignment below, which destroys the former manager.
        releaseInstances();
        manager = std::make_unique<TracePluginManagerImpl>(builtins);
        // Capture starts after construction, so the text returned is that of loadPlugins() alone.
        CaptureStderr();
        // True is expected even when a plug-in cannot be loaded. Such failures show in the
        // returned text and not in the answer.
        EXPECT_TRUE(manager->loadPlugins());
        return GetCapturedStderr();
    }
    std::string load(std::string const& plugins) { return load(nullptr, plugins.c_str()); }

    // Needs an earlier load(), since manager is null until then.
    std::vector<vexal::VOKAParameterInfo_t> infos()
    {
        std::vector<vexal::VOKAParameterInfo_t> result;
        manager->getParameterInfos(result);
        return result;
    }

    /// Instantiates with the values given (the published defaults when none
    /// are) and returns what was written.
    std::string instantiate(std::vector<vexal::VOKAParameterValue_t> const& values)
    {
        CaptureStderr();
        accepted = manager->instantiatePlugins(instances, values);
        return GetCapturedStderr();
    }
    std::string instantiate() { return instantiate(defaultValues(infos())); }

    // Declared before manager, which is constructed from it. Members are destroyed in reverse
    // order, so the table outlives the manager.
    zg::BuiltinPluginTable builtins;
    std::unique_ptr<TracePluginManagerImpl> manager;
    std::vector<RUVO::v1::PluginInstance*> instances;
    bool accepted = false;  // what instantiatePlugins answered last
};

TEST_F(TracePluginManager, TwoCopiesOfOneLibrary)
{
    // Two libraries of one file name: instance names X and X0, and the same
    // library named twice: loaded once, two instances.
    std::string const copy1 = pluginPath("copy1", "trace_test_plugin");
    std::string const copy2 = pluginPath("copy2", "trace_test_plugin");
    EXPECT_EQ("", load(copy1 + ";" + copy2 + ";" + copy1));
    std::vector<std::string> const expected = {
        "TRACE.trace_test_plugin.trace-file",  "TRACE.trace_test_plugin.verbose",  "TRACE.trace_test_plugin.limit",
        "TRACE.trace_test_plugin0.trace-file", "TRACE.trace_test_plugin0.verbose", "TRACE.trace_test_plugin0.limit",
        "TRACE.trace_test_plugin1.trace-file", "TRACE.trace_test_plugin1.verbose", "TRACE.trace_test_plugin1.limit",
    };
    auto const published = infos();
    EXPECT_EQ(expected, names(published));
    // Published ids count through all instances, here 0 to 8, and differ from the plug-in's own 40
    // to 42. Id 4, for example, is TRACE.trace_test_plugin0.verbose, which the library knows as
    // 41.
    for (size_t i = 0; i < published.size(); ++i)
        EXPECT_EQ(i, published[i].id);

    EXPECT_EQ("", instantiate());
    ASSERT_EQ(3u, instances.size());
    // Instances come grouped by library and not in list order: both of copy1, without a number and
    // with 1, precede number 0 of copy2. The published parameters above keep the list order.
    EXPECT_STREQ("TRACE.trace_test_plugin", instances[0]->GetName());
    EXPECT_STREQ("TRACE.trace_test_plugin1", instances[1]->GetName());
    EXPECT_STREQ("TRACE.trace_test_plugin0", instances[2]->GetName());
    // Each copy saw its own instances, with the plug-in's own ids.
    EXPECT_EQ("TRACE.trace_test_plugin: 40=trace.txt 41=0 42=100\n"
              "TRACE.trace_test_plugin1: 40=trace.txt 41=0 42=100\n",
              madeBy("copy1", "trace_test_plugin"));
    EXPECT_EQ("TRACE.trace_test_plugin0: 40=trace.txt 41=0 42=100\n", madeBy("copy2", "trace_test_plugin"));
}

struct UserValueCase
{
    char const* groups;
    char const* made;  // the instance's line
};

// A user's text is read as a -C value is: truth words in any case (the empty
// text of "|name|" is true), unsigned integers of any base prefix within the
// parameter's range, texts of up to 1,023 characters.
TEST_F(TracePluginManager, UserValues)
{
    // The longest text that is accepted. One character more is refused in the next test.
    std::string const longest(1023, 'x');
    // 0x10 is read as hexadecimal 16 and 017 as octal 15. 1000 is the upper end of the range, as
    // 1001 is refused in the next test. Each group has its own pair of bars, so neighbouring
    // groups meet in a double bar.
    UserValueCase const cases[] = {
        {"", "TRACE.t: 40=trace.txt 41=0 42=100\n"},
        {"|limit=0x10|", "TRACE.t: 40=trace.txt 41=0 42=16\n"},
        {"|limit=017|", "TRACE.t: 40=trace.txt 41=0 42=15\n"},
        {"|limit=1000|", "TRACE.t: 40=trace.txt 41=0 42=1000\n"},
        {"|verbose|", "TRACE.t: 40=trace.txt 41=1 42=100\n"},
        {"|verbose=true|", "TRACE.t: 40=trace.txt 41=1 42=100\n"},
        {"|verbose=F|", "TRACE.t: 40=trace.txt 41=0 42=100\n"},
        {"|verbose=yes|", "TRACE.t: 40=trace.txt 41=1 42=100\n"},
        {"|verbose=ON|", "TRACE.t: 40=trace.txt 41=1 42=100\n"},
        {"|verbose=Off|", "TRACE.t: 40=trace.txt 41=0 42=100\n"},
        {"|verbose=1|", "TRACE.t: 40=trace.txt 41=1 42=100\n"},
        {"|trace-file=out.log||verbose||limit=3|", "TRACE.t: 40=out.log 41=1 42=3\n"},
        {"|trace-file=|", "TRACE.t: 40= 41=0 42=100\n"},
    };
    for (UserValueCase const& c : cases) {
        SCOPED_TRACE(c.groups);
        EXPECT_EQ("", load(c.groups + pluginPath("t", "t")));
        EXPECT_EQ("", instantiate());
        EXPECT_TRUE(accepted);
        std::string const made = madeBy("t", "t");
        // The library's record grows from case to case, so only the part from the last "TRACE.t:"
        // onward is compared. Had nothing been recorded, rfind would give npos and substr would
        // throw, which fails the test.
        EXPECT_EQ(c.made, made.substr(made.rfind("TRACE.t:")));
    }
    load("|trace-file=" + longest + "|" + pluginPath("t", "t"));
    EXPECT_EQ("", instantiate());
    std::string const made = madeBy("t", "t");
    EXPECT_EQ("TRACE.t: 40=" + longest + " 41=0 42=100\n", made.substr(made.rfind("TRACE.t:")));
}

// Holds std::string, because one case is put together at run time from the text of 1,024
// characters.
struct RefusedValueCase
{
    std::string group;
    std::string message;
};

// A text the parameter's type does not take is never read as another value:
// it is reported with the parameter check's reason, its instance is not made
// (the others are) and the manager answers false, so that the run does not
// start.
TEST_F(TracePluginManager, UserValuesTheTypeDoesNotTakeAreRefused)
{
    std::string const tooLong(1024, 'x');
    // 2 is no truth word although 1 is, a leading blank is not trimmed, and 1001 is one above the
    // range. An empty text is refused for an integer, while the text parameter accepts one in
    // UserValues.
    RefusedValueCase const cases[] = {
        {"|verbose=2|", "Error: Invalid parameter |verbose=2| for TRACE.t: invalid boolean value\n"},
        {"|verbose=maybe|", "Error: Invalid parameter |verbose=maybe| for TRACE.t: invalid boolean value\n"},
        {"|verbose= yes|", "Error: Invalid parameter |verbose= yes| for TRACE.t: invalid boolean value\n"},
        {"|limit=ten|", "Error: Invalid parameter |limit=ten| for TRACE.t: invalid integer value\n"},
        {"|limit=|", "Error: Invalid parameter |limit=| for TRACE.t: invalid integer value\n"},
        {"|limit=1001|", "Error: Invalid parameter |limit=1001| for TRACE.t: value is out of range\n"},
        {"|trace-file=" + tooLong + "|",
         "Error: Invalid parameter |trace-file=" + tooLong + "| for TRACE.t: string value length exceeds maximum\n"},
    };
    for (RefusedValueCase const& c : cases) {
        // Cut to 40 characters so that the overlong text does not fill the failure output.
        SCOPED_TRACE(c.group.substr(0, 40));
        // Loading stays silent, as the values are checked at instantiation. The built-in follows
        // as a second plug-in with valid values, to show that it is still made.
        EXPECT_EQ("", load(c.group + pluginPath("t", "t") + ";<<internal><Test>>"));
        // Taken before instantiation. Finding the record unchanged afterwards shows that the
        // library was not asked to make an instance.
        std::string const before = madeBy("t", "t");
        builtinFactory.made.clear();
        EXPECT_EQ(c.message, instantiate());
        EXPECT_FALSE(accepted);
        EXPECT_EQ(before, madeBy("t", "t"));
        EXPECT_EQ(std::vector<std::string>{"BUILTIN.Test 7=5"}, builtinFactory.made);
        // An empty list has to end the test before instances[0] is read.
        ASSERT_EQ(1u, instances.size());
        EXPECT_STREQ("BUILTIN.Test", instances[0]->GetName());
    }
}

// An unknown name draws a warning and the instance is still made, unlike a refused value. The
// known limit raises nothing, and a group without an equals sign is printed with one: |b| appears
// as |b=|.
TEST_F(TracePluginManager, UnknownUserParameterIsReportedAtInstantiation)
{
    EXPECT_EQ("", load("|a=1||limit=2||b|" + pluginPath("t", "t")));
    EXPECT_EQ("Warning: Unknown parameter |a=1| for TRACE.t\n"
              "Warning: Unknown parameter |b=| for TRACE.t\n",
              instantiate());
    EXPECT_EQ(1u, instances.size());
}

TEST_F(TracePluginManager, ValuesReachOnlyTheirInstance)
{
    // Values arrive in any order, with ids of other instances among them;
    // each instance gets its own, in the order given.
    EXPECT_EQ("", load("a=<<internal><Test>>;b=<<internal><Test>>"));
    // The name before the equals sign takes the place of "Test", so the two instances need no
    // number to tell them apart.
    EXPECT_EQ((std::vector<std::string>{"BUILTIN.a.p", "BUILTIN.b.p"}), names(infos()));
    std::vector<vexal::VOKAParameterValue_t> values;
    // Published id 1 is BUILTIN.b.p and 0 is BUILTIN.a.p, so 22 goes to b and 11 to a, both under
    // the factory's own id 7. Id 9 belongs to neither and is dropped without a message.
    values.emplace_back(1, vexal::VOKA_PARAM_INT, 22, "");
    values.emplace_back(9, vexal::VOKA_PARAM_INT, 99, "");
    values.emplace_back(0, vexal::VOKA_PARAM_INT, 11, "");
    EXPECT_EQ("", instantiate(values));
    EXPECT_EQ((std::vector<std::string>{"BUILTIN.a 7=11", "BUILTIN.b 7=22"}), builtinFactory.made);
    ASSERT_EQ(2u, instances.size());
}

// entry is the list that is loaded and pluginText the part quoted in the report. They differ where
// an instance name is cut off, as in "x=", and for ";", which leaves an empty text.
struct LoadFailureCase
{
    std::string entry;
    std::string pluginText;
    std::string message;  // the report's second part; a prefix for the loader's texts
};

TEST_F(TracePluginManager, LoadFailures)
{
    std::string const missing = pluginPath("missing", "missing");
    LoadFailureCase const cases[] = {
        {pluginPath("nullplexon", "nullplexon"), pluginPath("nullplexon", "nullplexon"),
         "Plugin's GetPlexon method did return a 0 pointer.\n"},
        {pluginPath("nofactory", "nofactory"), pluginPath("nofactory", "nofactory"),
         "Plugin does not implement a PluginFactory method.\n"},
        {pluginPath("noentry", "noentry"), pluginPath("noentry", "noentry"),
         "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n"},
        // Built-ins come from the table only: not from the program's symbols,
        // and not while their entry is unset.
        {"<<internal><Unknown>>", "<<internal><Unknown>>",
         "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n"},
        {"<<internal><malloc>>", "<<internal><malloc>>",
         "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n"},
        {"<<internal><Listed>>", "<<internal><Listed>>",
         "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n"},
        {"x=" + missing, missing, "Error loading plugin: "},
        {";", "", "Error loading plugin: "},
    };
    for (LoadFailureCase const& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string const written = load(c.entry);
        std::string const head = "When loading plugin \"" + c.pluginText + "\":\n";
        std::string const expected = head + c.message;
        // A message that ends in a newline is complete and compared in full. The loader's own
        // wording follows the others and depends on the platform, so there only the beginning is
        // checked.
        if (c.message.back() == '\n') {
            EXPECT_EQ(expected, written);
        } else {
            // rfind with position 0 can match at the start only, so a result of 0 means that the
            // text begins with what is expected.
            EXPECT_EQ(0u, written.rfind(expected, 0)) << written;
            // Makes sure that one entry gives one report, which the prefix check cannot see. The
            // list ";" also counts as a single empty entry.
            EXPECT_EQ(1, countOf(written, "When loading"));
            EXPECT_EQ('\n', written.back());
        }
        EXPECT_TRUE(infos().empty());
        // The failure was reported by load(). The entry is gone by now, so instantiation neither
        // repeats the message nor makes an instance.
        EXPECT_EQ("", instantiate());
        EXPECT_TRUE(instances.empty());
    }
}

// The report on the first entry precedes the complaint about the second one's stray bar, so
// entries are handled one after the other and not parsed in advance. After the complaint the
// second entry is still tried, without the bar.
TEST_F(TracePluginManager, ReportsComeInEntryOrder)
{
    EXPECT_EQ("When loading plugin \"<<internal><Unknown>>\":\n"
              "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n"
              "Error: Mismatched '|' in env_vars[i] at '<<internal><Other>>'\n"
              "When loading plugin \"<<internal><Other>>\":\n"
              "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?\n",
              load("<<internal><Unknown>>;|<<internal><Other>>"));
}

TEST_F(TracePluginManager, QuietLibraryThatIsMissingSaysNothing)
{
    // The quiet mark stands after the instance name where there is one. It covers a library that
    // cannot be found, with or without such a name.
    EXPECT_EQ("", load("mytrace=<<quiet>>" + pluginPath("missing", "missing") + ";<<quiet>>" +
                       pluginPath("missing", "other")));
    EXPECT_TRUE(infos().empty());
    EXPECT_EQ("", instantiate());
    EXPECT_TRUE(instances.empty());
}

TEST_F(TracePluginManager, QuietAndExecPathLoadWhatExists)
{
    // The test program's folder is not the plug-ins' folder: "<<exec_path>>"
    // finds the plug-in relative to it.
    std::string const relative =
        std::string(TRACE_TEST_PLUGIN_DIR).substr(std::string(TRACE_TEST_PLUGIN_DIR).rfind('/') + 1);
    // relative is the last part of the plug-in folder's path: "/build/plugins" would give
    // "plugins". It follows the exec_path mark directly, with no slash between them.
    EXPECT_EQ("", load("<<quiet>><<exec_path>>" + relative + "/t/t.dll"));
    // With the quiet mark a wrong path would also produce no text, so it is the published names
    // that prove the library was loaded.
    EXPECT_EQ((std::vector<std::string>{"TRACE.t.trace-file", "TRACE.t.verbose", "TRACE.t.limit"}), names(infos()));
}

TEST_F(TracePluginManager, TaviPluginWithoutTheEngineInstance)
{
    std::string const tavi = pluginPath("tavi", "tavi");
    EXPECT_EQ("When loading plugin \"" + tavi +
                  "\":\nNo simlulation engine Tavi instance provided to TracePluginManager.\nForgot to call "
                  "setTaviInstance()?\n",
              load(tavi));
    EXPECT_TRUE(infos().empty());
    // Unlike the entries in LoadFailures, this plug-in stays on the manager's list after its load
    // report, so instantiation reports it a second time.
    EXPECT_EQ("Failed to instantiate plugin \"" + tavi + "\" instance \"tavi\".\n", instantiate());
    EXPECT_TRUE(instances.empty());
}

TEST_F(TracePluginManager, BothListsInOrder)
{
    // Entries of VLM_TRACE_PLUGINS come before those of VLM_PLUGINS, in the published parameters
    // as well.
    EXPECT_EQ("", load("first=<<internal><Test>>", ("second=<<internal><Test>>;" + pluginPath("t", "t")).c_str()));
    EXPECT_EQ((std::vector<std::string>{"BUILTIN.first.p", "BUILTIN.second.p", "TRACE.t.trace-file", "TRACE.t.verbose",
                                        "TRACE.t.limit"}),
              names(infos()));
    EXPECT_TRUE(manager->isAuxiliaryPluginHandled());
    // The lists are read once.
    EXPECT_TRUE(manager->loadPlugins());
    // One parameter each from first and second plus three from t. Reading the lists a second time
    // would add to that.
    EXPECT_EQ(5u, infos().size());
}

TEST_F(TracePluginManager, HundredAndSecondInstanceOfANameIsRefused)
{
    std::string list;
    // The plain name and the numbers 0 to 99 make 101 names, so the last of the 102 entries finds
    // none free. The semicolon at the end of the list adds no empty entry, as the one report is
    // about the name.
    for (int i = 0; i < 102; ++i)
        list += "<<internal><Test>>;";
    EXPECT_EQ("Error: Plugin instance names 'Test' and 'Test0' to 'Test99' are all taken; plugin "
              "\"<<internal><Test>>\" is not loaded.\n",
              load(list));
    auto const published = infos();
    ASSERT_EQ(101u, published.size());
    EXPECT_STREQ("BUILTIN.Test.p", published[0].name);
    EXPECT_STREQ("BUILTIN.Test0.p", published[1].name);
    // The plain name takes index 0, so the instance with number n is at index n + 1.
    EXPECT_STREQ("BUILTIN.Test99.p", published[100].name);
    EXPECT_EQ("", instantiate());
    EXPECT_EQ(101u, instances.size());
    EXPECT_EQ("BUILTIN.Test99 7=5", builtinFactory.made.back());
}

TEST_F(TracePluginManager, InstancesOfEveryRevision)
{
    // Revision 0 is wrapped; neither revision, or no instance at all, is
    // reported and leaves the others alone.
    EXPECT_EQ("", load("<<internal><Test>>;" + pluginPath("rev0", "rev0")));
    EXPECT_EQ(
        (std::vector<std::string>{"BUILTIN.Test.p", "TRACE.rev0.trace-file", "TRACE.rev0.verbose", "TRACE.rev0.limit"}),
        names(infos()));
    // Changed between loading and instantiation: the factory has been accepted by now, and only
    // its instance is refused.
    builtinFactory.instanceRevision = -1;
    EXPECT_EQ("Plugin \"<<internal><Test>>\" does not implement PluginInstance interface of at least revision "
              "1.\nPlease update the plugin to a newer version.",
              instantiate());
    ASSERT_EQ(1u, instances.size());
    EXPECT_STREQ("TRACE.rev0", instances[0]->GetName());
    // The library's instance has revision 0, yet the object handed out answers a request for
    // revision 1 with itself, because it is the wrapper.
    EXPECT_EQ(instances[0], instances[0]->ObtainInterface("PluginInstance0", 1, nullptr));
    EXPECT_TRUE(instances[0]->SupportsRegistrationPhase(0));
    // An instance that declines phase 8 is registered through RegisterSimulation when that phase
    // comes.
    EXPECT_FALSE(instances[0]->SupportsRegistrationPhase(8));

    // instanceRevision is still -1 here. The factory returns null before any revision can be asked
    // for, so the message is the one about failed instantiation.
    builtinFactory.makeNone = true;
    load("<<internal><Test>>");
    EXPECT_EQ("Failed to instantiate plugin \"<<internal><Test>>\" instance \"Test\".\n", instantiate());
    EXPECT_TRUE(instances.empty());
}

}  // namespace test_trace_plugin_manager
