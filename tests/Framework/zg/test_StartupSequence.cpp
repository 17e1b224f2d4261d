#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/objects/StartupObjects.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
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

    simulation_controller_mutexes* mutexes = zg::loadedSimulationControllerMutexes();
    ASSERT_NE(nullptr, mutexes);
    EXPECT_EQ(mutexes, ProcessSingleton::findEntry("simulation_controller_mutexes", false));
    EXPECT_NE(nullptr, mutexes->callbacks);
    EXPECT_NE(nullptr, mutexes->status);
    EXPECT_NE(mutexes->callbacks, mutexes->status);

    StartHandshake& handshake = zg::startHandshake();
    std::lock_guard<std::mutex> guard(handshake.startMutex);
    EXPECT_EQ(0, handshake.startState);
    EXPECT_FALSE(handshake.systemCThread.joinable());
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
    EXPECT_EQ(2, countOf("simulation_controller_mutexes"));
    ASSERT_EQ(0, dlclose(library));
    unsetenv("STARTUP_PROBE_RECORDER");

    std::vector<std::string> const expected = {
        "make 150: env 1, null port 1, controller 1",
        "make 250: env 2, null port 1, controller 1",
        "make 750: env 2, null port 2, controller 1",
        "make 1950: env 2, null port 2, controller 1",
        "make 2100: env 2, null port 2, controller 2",
        "export called",
        "release 2100: env 2, null port 2, controller 2",
        "release 1950: env 2, null port 2, controller 1",
        "release 750: env 2, null port 2, controller 1",
        "release 250: env 2, null port 1, controller 1",
        "release 150: env 1, null port 1, controller 1",
    };
    EXPECT_EQ(expected, recorded);

    // The objects stay with this copy, and it can still use them.
    EXPECT_EQ(1, countOf("EnvMutex"));
    EXPECT_EQ(1, countOf("zg::NullPort"));
    EXPECT_EQ(1, countOf("simulation_controller_mutexes"));
    EXPECT_FALSE(zg::Port::nullPort()->connect(nullptr));
    EXPECT_TRUE(VLMEnvironmentVariables::is_env_present("PATH"));
}

}  // namespace
