#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Variable names of their own, so that tests running side by side in other
// processes never meet them.
std::string variable(char const* stem)
{
    return std::string("ZGTEST_ENV_") + stem + "_" + std::to_string(getpid());
}

TEST(VLMEnvironmentVariables, EmptyValueIsPresent)
{
    std::string const name = variable("EMPTY");
    setenv(name.c_str(), "", 1);
    EXPECT_TRUE(VLMEnvironmentVariables::is_env_present(name.c_str()));
    EXPECT_TRUE(VLMEnvironmentVariables::is_env_present(name));
    EXPECT_EQ("", VLMEnvironmentVariables::get_env(name.c_str()));
    std::string value = "unchanged";
    EXPECT_TRUE(VLMEnvironmentVariables::get_env_if_present(name.c_str(), value, true));
    EXPECT_EQ("", value);
    unsetenv(name.c_str());
}

TEST(VLMEnvironmentVariables, UnsetVariable)
{
    std::string const name = variable("UNSET");
    unsetenv(name.c_str());
    EXPECT_FALSE(VLMEnvironmentVariables::is_env_present(name.c_str()));
    for (bool lock : {true, false}) {
        std::string value = "unchanged";
        EXPECT_FALSE(VLMEnvironmentVariables::get_env_if_present(name.c_str(), value, lock));
        EXPECT_EQ("unchanged", value);
    }
    try {
        VLMEnvironmentVariables::get_env(name.c_str());
        FAIL() << "no exception";
    } catch (zg::EnVarNotPresent const& error) {
        EXPECT_STREQ("environment variable not present", error.what());
        zg::EnVarNotPresent const copy(error);
        EXPECT_STREQ("environment variable not present", copy.what());
    }
}

TEST(VLMEnvironmentVariables, SetReplacesAndRefusesInvalidNames)
{
    std::string const name = variable("SET");
    EXPECT_TRUE(VLMEnvironmentVariables::set_env_nonempty(name.c_str(), "one"));
    EXPECT_TRUE(VLMEnvironmentVariables::set_env_nonempty(name.c_str(), "two"));
    EXPECT_STREQ("two", std::getenv(name.c_str()));
    std::string value;
    EXPECT_TRUE(VLMEnvironmentVariables::get_env_if_present(name.c_str(), value, false));
    EXPECT_EQ("two", value);
    EXPECT_FALSE(VLMEnvironmentVariables::set_env_nonempty("A=B", "x"));
    EXPECT_FALSE(VLMEnvironmentVariables::set_env_nonempty("", "x"));
    unsetenv(name.c_str());
}

TEST(VLMEnvironmentVariables, MutexIsTheProcessWideEntry)
{
    VLMEnvironmentVariables::is_env_present("PATH");
    EXPECT_NE(nullptr, ProcessSingleton::findEntry("EnvMutex", false));
}

// A copy holds one reference however often it acquires (the load-time code
// and every access acquire), or the mutex would outlive every copy's release.
TEST(VLMEnvironmentVariables, AcquireHoldsOneReferencePerCopy)
{
    ProcessSingleton::SingletonTable* table = ProcessSingleton::getSingletonTable();
    auto references = [&] {
        os_lock_guard guard(table->lock, "test");
        ProcessSingleton::TableEntry* entry = table->map.find("EnvMutex");
        return entry != nullptr ? entry->count : -1;
    };
    VLMEnvironmentVariables::acquire_env_mutex();
    EXPECT_EQ(1, references());
    VLMEnvironmentVariables::acquire_env_mutex();
    EXPECT_TRUE(VLMEnvironmentVariables::is_env_present("PATH"));
    EXPECT_EQ(1, references());
}

TEST(VLMEnvironmentVariables, ConcurrentWritersAndReadersSeeWholeValues)
{
    std::string const name = variable("RACE");
    std::string const values[] = {std::string(200, 'a'), std::string(300, 'b')};
    VLMEnvironmentVariables::set_env_nonempty(name.c_str(), values[0].c_str());
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int index = 0; index < 4; ++index) {
        threads.emplace_back([&, index] {
            for (int round = 0; round < 2000; ++round) {
                if (index % 2 == 0) {
                    VLMEnvironmentVariables::set_env_nonempty(name.c_str(), values[round % 2].c_str());
                } else {
                    std::string const value = VLMEnvironmentVariables::get_env(name.c_str());
                    torn += value != values[0] && value != values[1];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, torn.load());
    unsetenv(name.c_str());
}

}  // namespace
