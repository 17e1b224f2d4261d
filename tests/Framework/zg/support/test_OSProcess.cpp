/*
 * Exercises the process-level wrappers: page protection, allocation, liveness, start times,
 * clocks, user name, error texts and the fatal exit. Calls that may kill or end the process run in
 * a child, whose status and output carry the verdict back to the parent. Where a value comes from
 * the system, the test brackets it between readings of its own or compares it with the matching
 * system call. Tables of cases drive the tests whose outcome depends on an input value.
 */
#include "Framework/zg/support/OSProcess.h"

#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>

namespace {

// Pairs a protection value with the accesses that must succeed under it; the values 0 and 9 in the
// table permit neither.
struct ProtectionCase
{
    int protection;
    bool readable;
    bool writable;
};

// Touches the memory in a child: 0 when both accesses behaved as expected.
TEST(OSProcess, VirtualMemoryProtectionKinds)
{
    ProtectionCase const cases[] = {
        {os_prot_read, true, false},
        {os_prot_read_write, true, true},
        {os_prot_execute_read, true, false},
        {os_prot_execute_read_write, true, true},
        {0, false, false},
        {9, false, false},
    };
    for (ProtectionCase const& c : cases) {
        SCOPED_TRACE(c.protection);
        for (bool write : {false, true}) {
            // Each access gets a fresh child, because a forbidden one ends the process. For a
            // forbidden access any end other than status 0 counts, so a refused protection change,
            // which returns 2, passes as well.
            ChildResult const result = runInChild([&] {
                // 3 * 4096 + 1 bytes reach one byte into a fourth page, and that byte, at index
                // 12288, is the one tested. The volatile pointer keeps the compiler from dropping
                // the accesses.
                auto* memory = static_cast<volatile char*>(os_virtual_alloc(3 * 4096 + 1, os_prot_read_write));
                // Stored while the memory is still writable, so that the later read has a known
                // value to find.
                memory[3 * 4096] = 5;
                if (!os_virtual_protect(const_cast<char*>(memory), 4 * 4096, c.protection))
                    return 2;
                if (write)
                    memory[3 * 4096] = 6;
                else if (memory[3 * 4096] != 5)
                    return 3;
                return 0;
            });
            bool const allowed = write ? c.writable : c.readable;
            if (allowed) {
                EXPECT_TRUE(result.exited && result.status == 0) << (write ? "write" : "read") << result.output;
            } else {
                // A plain build dies of SIGSEGV; a sanitizer build reports it and ends.
                EXPECT_FALSE(result.exited && result.status == 0) << (write ? "write" : "read");
            }
        }
    }
}

TEST(OSProcess, VirtualAllocIsZeroFilledAndFreedWhole)
{
    EXPECT_EQ(nullptr, os_virtual_alloc(0, os_prot_read_write));
    EXPECT_FALSE(os_virtual_free(nullptr));
    // 32736 bytes are 32 short of eight pages. The free call receives no size, so the allocation
    // has to be found again from its address alone.
    auto* memory = static_cast<unsigned char*>(os_virtual_alloc(32736, os_prot_read_write));
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0U, reinterpret_cast<std::uintptr_t>(memory) % 4096U);
    for (std::size_t index = 0; index < 32736; ++index)
        ASSERT_EQ(0, memory[index]);
    std::memset(memory, 0xA5, 32736);
    EXPECT_TRUE(os_virtual_free(memory));
}

TEST(OSProcess, ProcessIsAlive)
{
    EXPECT_TRUE(os_process_is_alive(os_get_process_id()));
    EXPECT_EQ(static_cast<std::uint64_t>(os_getpid()), os_get_process_id());
    EXPECT_FALSE(os_process_is_alive(0));

    // A child that ended but was not reaped yet has ended all the same.
    pid_t const zombie = fork();
    if (zombie == 0)
        _exit(0);
    // Polls for up to 200 * 5 ms = 1 s. Waiting with waitpid instead would reap the child and
    // remove the very state under test.
    for (int wait = 0; wait < 200; ++wait) {
        if (!os_process_is_alive(static_cast<std::uint64_t>(zombie)))
            break;
        usleep(5000);
    }
    EXPECT_FALSE(os_process_is_alive(static_cast<std::uint64_t>(zombie)));
    // After reaping, the id no longer names this child at all, which is a different path to the
    // same answer.
    waitpid(zombie, nullptr, 0);
    EXPECT_FALSE(os_process_is_alive(static_cast<std::uint64_t>(zombie)));
}

TEST(OSProcess, StatLinesWithHostileCommandNames)
{
    // The fields that follow the state letter; 4242, the 19th of them, is the start time that the
    // parser must return.
    std::string const tail = " 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 4242 1000 10";
    struct Case
    {
        std::string line;
        bool parsed;
        char state;
    } const cases[] = {
        {"77 (sleep) S" + tail, true, 'S'},
        {"77 (a ) Z 1 1) R" + tail, true, 'R'},  // the name "a ) Z 1 1"
        {"77 (()) Z" + tail, true, 'Z'},
        {"77 (x) S 1 1", false, '?'},
        {"77 (x) S" + std::string(" 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 oops"), false, '?'},
        {"77 no name S" + tail, false, '?'},
        {"", false, '?'},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        // Both outputs start with the values expected of a rejected line, so a parser that stored
        // a partial result before failing would be noticed.
        std::uint64_t ticks = 0;
        char state = '?';
        // The command name may itself hold parentheses and spaces, so it ends at the last closing
        // one. In the second case, stopping at the first would yield state Z instead of R.
        EXPECT_EQ(c.parsed, os_parse_process_stat(c.line, &ticks, &state));
        EXPECT_EQ(c.state, state);
        EXPECT_EQ(c.parsed ? 4242U : 0U, ticks);
    }
}

TEST(OSProcess, Times)
{
    std::uint64_t now = 0;
    EXPECT_EQ(0, os_get_system_time_us(&now));
    // The reading counts microseconds from 1601; 11644473600 is the number of seconds from then to
    // 1970.
    std::uint64_t const unixSeconds = now / 1000000U - 11644473600ULL;
    // Adding 1 before the unsigned comparison admits differences from -1 to 2 seconds; anything
    // lower wraps to a huge number and fails.
    EXPECT_LE(unixSeconds - static_cast<std::uint64_t>(std::time(nullptr)) + 1U, 3U);

    // Burns processor time so that the sum below is not zero; volatile keeps the loop from being
    // optimised away.
    double volatile spin = 0;
    for (int index = 0; index < 20000000; ++index)
        spin = spin + index;
    os_process_times_t times{};
    EXPECT_EQ(0, os_get_process_times(&times));
    EXPECT_GT(times.user + times.kernel, 0U);
    EXPECT_GT(os_get_peak_memory_usage(), 0U);
}

// The boot-time clock in 100-ns units: the clock on which the kernel records
// when a process started, and which a step of the wall clock does not move.
std::uint64_t bootClock()
{
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Seconds count 10000000 units each and nanoseconds a hundredth: 2 s and 500 ns give 20000005.
    return static_cast<std::uint64_t>(now.tv_sec) * 10000000ULL + static_cast<std::uint64_t>(now.tv_nsec) / 100U;
}

// The start time identifies a process's registry slot in every framework copy
// of that process, so it must be the same whenever and wherever it is asked:
// a child made between two readings of the boot-time clock started between
// them, to the clock tick.
TEST(OSProcess, StartTimeIsWhenTheProcessBeganOnTheBootClock)
{
    std::uint64_t const started = os_get_process_start_time();
    EXPECT_EQ(started, os_get_process_start_time());
    EXPECT_LE(started, bootClock());

    // The length of a clock tick in 100-ns units; at 100 ticks a second it is 100000.
    std::uint64_t const tick = 10000000ULL / static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    std::uint64_t const beforeChild = bootClock();
    ChildResult const result = runInChild([&] {
        // The parent has already asked for its own start time, so a value remembered across the
        // fork would be older than beforeChild and fail the lower bound.
        std::uint64_t const values[2] = {os_get_process_start_time(), os_get_process_start_time()};
        return write(fds[1], values, sizeof values) == static_cast<ssize_t>(sizeof values) ? 0 : 1;
    });
    std::uint64_t const afterChild = bootClock();
    std::uint64_t child[2] = {};
    // Checked before the read: the parent still holds the writing end, so reading a pipe that the
    // child never filled would block for good.
    ASSERT_EQ(0, result.status) << result.output;
    ASSERT_EQ(static_cast<ssize_t>(sizeof child), read(fds[0], child, sizeof child));
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(child[0], child[1]);
    // The lower bound is rounded down to a tick because the start is recorded in whole ticks: with
    // a tick of 100000, 1234567 becomes 1200000.
    EXPECT_GE(child[0], beforeChild / tick * tick);
    EXPECT_LE(child[0], afterChild);
    EXPECT_EQ(started, os_get_process_start_time()) << "the parent keeps its own";
}

TEST(OSProcess, GmTime)
{
    std::tm broken{};
    // 365 days after the epoch is 1 January 1971, and 3661 s add one hour, one minute and one
    // second. The year counts from 1900 and the month from 0, but the day from 1.
    ASSERT_TRUE(os_gmtime(86400LL * 365 + 3661, &broken));
    EXPECT_EQ(71, broken.tm_year);
    EXPECT_EQ(0, broken.tm_mon);
    EXPECT_EQ(1, broken.tm_mday);
    EXPECT_EQ(1, broken.tm_hour);
    EXPECT_EQ(1, broken.tm_min);
    EXPECT_EQ(1, broken.tm_sec);
}

TEST(OSProcess, UserNameIsTheEffectiveUsersLogin)
{
    passwd const* entry = getpwuid(geteuid());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->pw_name, os_get_user_name());
}

TEST(OSProcess, ErrorTexts)
{
    EXPECT_EQ("Permission denied", os_error_text(EACCES));
    EXPECT_EQ("Failed to translate error", os_error_text(99999));
    // Set directly before the call that reads it, since other library calls in between may change
    // errno.
    errno = ENOENT;
    EXPECT_EQ("No such file or directory", os_last_error_text());
}

TEST(OSProcess, FatalCallFailedWritesTheCallAndEndsWithStatusOne)
{
    // The three forms of the message: number and text for a known error, the bare number when it
    // has no translation, and neither when the system error is not wanted, even though errno is
    // set.
    struct Case
    {
        int code;
        bool withSystemError;
        char const* expected;
    } const cases[] = {
        {EACCES, true, "FATAL ERROR: call to shm_open() failed [13 - Permission denied]\n"},
        {99999, true, "FATAL ERROR: call to shm_open() failed[99999]\n"},
        {EACCES, false, "FATAL ERROR: call to shm_open() failed\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        // The return type is spelled out because the body has no return statement: the fatal call
        // does not come back.
        ChildResult const result = runInChild([&]() -> int {
            errno = c.code;
            os_fatal_call_failed("shm_open", c.withSystemError);
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(c.expected, result.output);
    }
}

// A library's exit handler outlives the library's unload, and hears the
// status of the exit.
TEST(OSProcess, ExitHandlerOfAnUnloadedLibraryRunsWithTheStatus)
{
    ChildResult const result = runInChild([]() -> int {
        // Statuses 2 and 3 tell a library that failed to load from a registration that failed; the
        // expected 5 can come only from the exit below.
        void* const library = dlopen(ZG_EXIT_PROBE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return 2;
        auto const registerProbe = reinterpret_cast<bool (*)()>(dlsym(library, "exit_probe_register"));
        if (registerProbe == nullptr || !registerProbe())
            return 3;
        // The unload has to come before the exit, and registerProbe must not be used after it. A
        // handler run by the unload itself could not know the status 5.
        dlclose(library);
        // std::exit runs the exit handlers, which _exit would skip.
        std::exit(5);
    });
    EXPECT_TRUE(result.exited) << "signal " << result.status;
    EXPECT_EQ(5, result.status);
    EXPECT_EQ("exit probe: status 5\n", result.output);
}

}  // namespace
