#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/parameters/WildcardParameterPattern.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> recorded;

void record(char const* line)
{
    recorded.push_back(line);
}

long countOf(std::string const& key)
{
    ProcessSingleton::SingletonTable* table = ProcessSingleton::getSingletonTable();
    os_lock_guard guard(table->lock, "test");
    ProcessSingleton::TableEntry* entry = table->map.find(key);
    return entry != nullptr ? static_cast<long>(entry->count) : 0;
}

// This test program is the first framework copy of its process: its load-time
// objects exist before main.
TEST(StartupSequence, ObjectsExistOnceLoaded)
{
    EXPECT_TRUE(zg::StartupSequence::isMade());
    zg::Port* nullPort = zg::Port::nullPort();
    ASSERT_NE(nullptr, nullPort);
    EXPECT_NE(nullptr, dynamic_cast<zg::NullPort*>(nullPort));
    EXPECT_EQ(nullPort, ProcessSingleton::findEntry("zg::NullPort", false));
    EXPECT_EQ(1, countOf("zg::NullPort"));
    EXPECT_EQ(1, countOf("EnvMutex"));
    EXPECT_TRUE(zg::allocationMutexExists());
}

TEST(StartupSequence, WildcardParameterPattern)
{
    struct Case
    {
        char const* name;
        bool wildcard;
        char const* bare;  // every match replaced by its name
    };
    Case const cases[] = {
        {"core$<n>.vector", true, "coren.vector"},
        {"$<cluster>.$<core>.rvbar", true, "cluster.core.rvbar"},
        {"$<a b>", true, "a b"},
        {"$<a>>", true, "a>"},
        {"$<$<x>", true, "$<x"},
        {"$<>x", false, "$<>x"},
        {"$<a", false, "$<a"},
        {"<a>", false, "<a>"},
        {"plain", false, "plain"},
    };
    std::regex const& pattern = qor::wildcardParameterPattern();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wildcard, std::regex_search(c.name, pattern));
        EXPECT_EQ(c.bare, std::regex_replace(c.name, pattern, "$1"));
    }
}

// A second framework copy, loaded and unloaded here, finds this copy's
// singletons, and its load-time objects come and go in their order.
TEST(StartupSequence, SecondCopyLoadsInOrderAndUnloadsInReverse)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", reinterpret_cast<void*>(&record));
    setenv("STARTUP_PROBE_RECORDER", address, 1);
    recorded.clear();

    void* library = dlopen(ZG_STARTUP_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto probeNullPort = reinterpret_cast<void* (*)()>(dlsym(library, "probe_nullPort"));
    ASSERT_NE(nullptr, probeNullPort);
    EXPECT_EQ(static_cast<void*>(zg::Port::nullPort()), probeNullPort());
    // One entry per object, a reference from each copy.
    EXPECT_EQ(2, countOf("EnvMutex"));
    EXPECT_EQ(2, countOf("zg::NullPort"));
    ASSERT_EQ(0, dlclose(library));
    unsetenv("STARTUP_PROBE_RECORDER");

    // The probe's own allocation mutex exists from the objects band on; its
    // many steps of one rank keep the order of their array.
    std::vector<std::string> const expected = {
        "make 1005: env 1, null port 1, allocation mutex 0",
        "make 1015: env 2, null port 1, allocation mutex 0",
        "make 1505: env 2, null port 1, allocation mutex 0",
        "make 1515: env 2, null port 1, allocation mutex 1",
        "make 1555: env 2, null port 2, allocation mutex 1",
        "make 2000: env 2, null port 2, allocation mutex 1",
        "made 70 steps of rank 2500 in the order they were added",
        "export called",
        "released 70 steps of rank 2500 in reverse",
        "release 2000: env 2, null port 2, allocation mutex 1",
        "release 1555: env 2, null port 2, allocation mutex 1",
        "release 1515: env 2, null port 1, allocation mutex 1",
        "release 1505: env 2, null port 1, allocation mutex 0",
        "release 1015: env 2, null port 1, allocation mutex 0",
        "release 1005: env 1, null port 1, allocation mutex 0",
    };
    EXPECT_EQ(expected, recorded);

    // The objects stay with this copy, and it can still use them.
    EXPECT_EQ(1, countOf("EnvMutex"));
    EXPECT_EQ(1, countOf("zg::NullPort"));
    EXPECT_FALSE(zg::Port::nullPort()->connect(nullptr));
    EXPECT_TRUE(VLMEnvironmentVariables::is_env_present("PATH"));
    EXPECT_TRUE(zg::allocationMutexExists());
}

// A freshly loaded copy whose first allocations come from several threads at once.
TEST(StartupSequence, FirstObjectAllocationsFromSeveralThreads)
{
    void* library = dlopen(ZG_STARTUP_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto allocateFromThreads = reinterpret_cast<unsigned (*)(unsigned)>(dlsym(library, "probe_allocateFromThreads"));
    ASSERT_NE(nullptr, allocateFromThreads);
    EXPECT_EQ(800u, allocateFromThreads(8));
    ASSERT_EQ(0, dlclose(library));
}

// The null port is one object made by the first copy of the process, and it
// stays callable through every copy that holds it, whichever copies unload. A
// process of its own loads the copies, so that the first one makes the port
// and a call into unmapped code ends only that process.
TEST(StartupSequence, NullPortStaysCallableWhenTheCopyThatMadeItUnloads)
{
    std::string const calls = "(unpublished port) (zg::NullPort): connect 0, connectWithResult 0, "
                              "isCompatibleWith 0; a port connects to it 1 with 0 links\n";
    struct Case
    {
        char const* what;
        std::vector<char const*> actions;
        std::string output;
    };
    Case const cases[] = {
        {"the maker unloads first",
         {"+1", "+2", "=2", "-1", "=2", "-2"},
         "copy 2, port 1: " + calls + "copy 2, port 1: " + calls},
        {"the other copy unloads first", {"+1", "+2", "-2", "=1", "-1"}, "copy 1, port 1: " + calls},
        {"handed over and back",
         {"+1", "+2", "-1", "+1", "=1", "-2", "=1", "-1"},
         "copy 1, port 1: " + calls + "copy 1, port 1: " + calls},
        {"the last holder unloads and a new copy makes a new port",
         {"+1", "=1", "-1", "+2", "=2", "-2"},
         "copy 1, port 1: " + calls + "copy 2, port 2: " + calls},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult const result = runInChild([&] {
            std::vector<char const*> argv = {ZG_NULL_PORT_HANDOVER, ZG_STARTUP_PROBE, ZG_STARTUP_PROBE_2};
            argv.insert(argv.end(), c.actions.begin(), c.actions.end());
            argv.push_back(nullptr);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            return 127;
        });
        EXPECT_TRUE(result.exited) << "ended by signal " << result.status << "\n" << result.output;
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(c.output, result.output);
    }
}

}  // namespace
