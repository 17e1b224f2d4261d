/*
 * Checks that shared memory and mutexes opened by name are one object across mappings, threads and
 * processes, and that misuse ends the process with an exact message. Each test works under a
 * random name kept by its fixture, which also unlinks what was created. Steps that must die, or
 * must leave a lock behind, run in a child process, and the parent judges its exit status and
 * output. Some tests reach past the wrappers with shm_open on the system name to inspect or plant
 * an object.
 */
#include "Framework/zg/support/OSNamedObjects.h"
#include "Framework/zg/support/OSProcess.h"

#include "tests/support/ChildProcess.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Objects of their own per test run, removed again at the end.
class NamedObjects : public ::testing::Test
{
protected:
    NamedObjects()
    {
        // The process id keeps simultaneous runs apart, and the random number keeps apart the
        // fixtures of one run and runs that get a recycled process id.
        std::random_device random;
        name_ = "zgtest_" + std::to_string(getpid()) + "_" + std::to_string(random()) + "_";
    }
    ~NamedObjects() override
    {
        // A test may have created one of the two objects or neither; unlinking a missing name
        // merely fails, and the result is ignored.
        shm_unlink(os_user_object_name(name_, "").c_str());
        shm_unlink(os_user_object_name(name_, "_lk").c_str());
    }
    std::string name_;
};

TEST_F(NamedObjects, SharedMemoryIsOneObjectForTheUserOnly)
{
    os_section_t first = 0;
    os_section_t second = 0;
    auto* a = static_cast<char*>(os_shared_memory_open(name_, 100, &first));
    auto* b = static_cast<char*>(os_shared_memory_open(name_, 100, &second));
    EXPECT_NE(0U, first);
    // Byte 4095 lies far beyond the 100 bytes asked for but is the last one of a 4096-byte page.
    EXPECT_EQ(0, a[4095]) << "rounded up to a whole page, zero-filled";
    std::strcpy(a, "shared");
    EXPECT_STREQ("shared", b);

    // The child can only answer through its exit status, so the comparison is turned into 0 or 1.
    ChildResult const child = runInChild([&] { return std::strcmp(b, "shared") == 0 ? 0 : 1; });
    EXPECT_EQ(0, child.status);

    int const fd = shm_open(os_user_object_name(name_, "").c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat status;
    ASSERT_EQ(0, fstat(fd, &status));
    close(fd);
    // The mask drops the file type bits, which st_mode carries beside the permissions.
    EXPECT_EQ(0600U, status.st_mode & 0777U);
    EXPECT_EQ(geteuid(), status.st_uid);

    os_shared_memory_close(name_, a, 100, first);
    os_shared_memory_close(name_, b, 100, second);
}

TEST_F(NamedObjects, ObjectsOfAnotherUserAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving an object to another user needs root";
    for (char const* suffix : {"", "_lk"}) {
        SCOPED_TRACE(*suffix ? "mutex" : "shared memory");
        std::string const systemName = os_user_object_name(name_, suffix);
        // The object is planted before the wrapper sees the name, so the child meets an existing
        // object with a foreign owner instead of creating its own.
        int const fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, fchown(fd, 65534, 65534));
        close(fd);
        // A refusal ends the whole process, hence the child. Its return of 0 is reached only if
        // the object was accepted, and then fails the check for status 1.
        ChildResult const result = runInChild([&] {
            if (*suffix) {
                os_named_mutex_lock(name_);
            } else {
                os_section_t section;
                os_shared_memory_open(name_, 100, &section);
            }
            return 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("FATAL ERROR: shared object " + systemName +
                      " belongs to user id 65534, not to this user; refusing to use it\n",
                  result.output);
    }
}

TEST_F(NamedObjects, MutexExcludesOtherProcesses)
{
    // The pipe tells the parent that the child holds the mutex; without it the parent could lock
    // first and measure no wait.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    // Pending stdio output would otherwise be copied into the child, which could write it a second
    // time.
    std::fflush(nullptr);
    pid_t const child = fork();
    if (child == 0) {
        os_named_mutex_t mutex = os_named_mutex_lock(name_);
        char const signal = 'x';
        if (write(ready[1], &signal, 1) != 1)
            _exit(2);
        // The child holds the mutex for 200 ms while the parent demands a wait of 100 ms, which
        // leaves 100 ms for the parent to be scheduled late.
        usleep(200000);
        os_named_mutex_unlock(mutex);
        // Leaves without running the exit handlers that the forked copy inherited from the test
        // program.
        _exit(0);
    }
    char signal;
    ASSERT_EQ(1, read(ready[0], &signal, 1));
    auto const start = std::chrono::steady_clock::now();
    os_named_mutex_t mutex = os_named_mutex_lock(name_);
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 100);
    EXPECT_FALSE(os_named_mutex_owner_died(mutex));
    os_named_mutex_unlock(mutex);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
    close(ready[0]);
    close(ready[1]);
}

// Threads of one process exclude each other too, each through handles and
// mappings of its own; the counter is plain memory that only the mutex guards.
TEST_F(NamedObjects, MutexExcludesThreadsOfOneProcess)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                os_named_mutex_t mutex = os_named_mutex_lock(name_);
                // Reading, yielding and writing back are separate steps on purpose: two threads
                // inside at once would both store seen + 1 and lose a count, so the total would
                // fall short of 4 * 200 = 800.
                long const seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                os_named_mutex_unlock(mutex);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads * kRounds, counter);
}

TEST_F(NamedObjects, MutexOfAProcessThatDiedIsRecovered)
{
    ChildResult const crashed = runInChild([&] {
        os_named_mutex_lock(name_);
        return 0;  // ends without unlocking
    });
    ASSERT_EQ(0, crashed.status);
    os_named_mutex_t mutex = os_named_mutex_lock(name_);
    EXPECT_TRUE(os_named_mutex_owner_died(mutex));
    os_named_mutex_unlock(mutex);
    // The report of a dead owner belongs to the first lock after the death; once that holder has
    // unlocked, the next lock is an ordinary one.
    mutex = os_named_mutex_lock(name_);
    EXPECT_FALSE(os_named_mutex_owner_died(mutex));
    os_named_mutex_unlock(mutex);
}

TEST_F(NamedObjects, FailedSystemCallStopsTheProcess)
{
    ChildResult const result = runInChild([] {
        os_section_t section;
        // A slash inside the name makes shm_open fail with EINVAL, which is number 22 in the
        // expected text.
        os_shared_memory_open("no/slashes/inside", 100, &section);
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("FATAL ERROR: call to shm_open() failed [22 - Invalid argument]\n", result.output);
}

}  // namespace
