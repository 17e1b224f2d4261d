/*
 * Runs the file functions against real files, links, pipes and folders, with a new temporary
 * directory for each case. Most opening functions return an errno value and hand the descriptor
 * out through a pointer, while the one that waits for a pipe's reader returns the descriptor and
 * leaves the reason in errno. Checks that change signal handling or request the process interrupt
 * run in a child, which reports by its exit status and a line on stderr.
 */
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/ProcessInterrupt.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads through a stream of its own, so the position of a descriptor under test does not matter. A
// file that cannot be opened gives the same empty string as an empty file.
std::string contents(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs each case with both opening functions. A refusal has to leave the descriptor at -1 and any
// linked file untouched; a success has to end with rights 0600, whatever the file had before.
TEST(OSFile, PrivateFilesAreRegularOwnerOnlyAndNeverReachedThroughALink)
{
    struct Case
    {
        char const* what;
        // Puts something at the path that is about to be opened, or leaves it free.
        std::function<void(zg_test::TempDir const&, std::string const&)> prepare;
        int error;
    };
    Case const cases[] = {
        {"new file", [](zg_test::TempDir const&, std::string const&) {}, 0},
        {"existing file readable by all",
         [](zg_test::TempDir const& dir, std::string const&) { chmod(dir.write("log", "old contents").c_str(), 0644); },
         0},
        {"symbolic link to another file",
         [](zg_test::TempDir const& dir, std::string const& path) {
             // Known contents and rights 0644 make it visible if the opening cut the target or
             // changed its rights through the link.
             std::string const elsewhere = dir.write("elsewhere", "keep me");
             chmod(elsewhere.c_str(), 0644);
             symlink(elsewhere.c_str(), path.c_str());
         },
         ELOOP},
        // Another name of a file elsewhere: neither cut nor given other rights.
        {"hard link to another file",
         [](zg_test::TempDir const& dir, std::string const& path) {
             // A hard link is a regular file to lstat and stat, so its type does not give it away;
             // its link count of 2 does.
             std::string const elsewhere = dir.write("elsewhere", "keep me");
             chmod(elsewhere.c_str(), 0644);
             link(elsewhere.c_str(), path.c_str());
         },
         EMLINK},
        // Opened without waiting for a reader, so the system refuses it.
        {"named pipe", [](zg_test::TempDir const&, std::string const& path) { mkfifo(path.c_str(), 0600); }, ENXIO},
        {"directory", [](zg_test::TempDir const&, std::string const& path) { mkdir(path.c_str(), 0700); }, EISDIR},
    };
    // Both forms share the checks; the appending one keeps what the file held.
    struct Form
    {
        char const* what;
        int (*open)(std::string const&, int*);
        bool keeps;
    };
    Form const forms[] = {{"truncating", &os_open_private_file, false},
                          {"appending", &os_open_private_file_append, true}};
    for (Form const& form : forms)
        for (Case const& c : cases) {
            SCOPED_TRACE(form.what);
            SCOPED_TRACE(c.what);
            // Made anew for each pair of form and case, since the cases leave links, pipes and
            // folders under the same name.
            zg_test::TempDir dir("osfile");
            std::string const path = dir.file("log");
            c.prepare(dir, path);
            // Read only a regular file: opening a pipe to read would wait for a writer.
            struct stat prepared
            {};
            // Uses lstat, so a symbolic link counts as a link and not as the regular file behind
            // it.
            bool const regular = lstat(path.c_str(), &prepared) == 0 && S_ISREG(prepared.st_mode);
            std::string const before = regular ? contents(path) : std::string();
            // Neither -1 nor a likely result, so the check below proves that a failure stores -1
            // and does not merely leave the variable alone.
            int fd = 42;
            EXPECT_EQ(form.open(path, &fd), c.error);
            if (c.error != 0) {
                EXPECT_EQ(fd, -1);
                // Only the two link cases create this file; for the others the stream fails to
                // open and the block is skipped.
                if (std::ifstream(dir.file("elsewhere"))) {
                    EXPECT_EQ(contents(dir.file("elsewhere")), "keep me");
                    struct stat elsewhere
                    {};
                    ASSERT_EQ(stat(dir.file("elsewhere").c_str(), &elsewhere), 0);
                    EXPECT_EQ(elsewhere.st_mode & 0777, 0644u);
                }
                continue;
            }
            ASSERT_GE(fd, 0);
            struct stat status
            {};
            ASSERT_EQ(stat(path.c_str(), &status), 0);
            // The existing file came in with 0644, so opening it has to narrow the rights as well
            // as set them on a new file.
            EXPECT_EQ(status.st_mode & 0777, 0600u);
            // For the existing file the appending form still shows "old contents" and the
            // truncating form shows nothing. For a new file both are empty.
            EXPECT_EQ(contents(path), form.keeps ? before : std::string());
            os_close_file(fd);
        }
}

// Unlike the private files above, a symbolic link is followed here, and what counts is the file it
// leads to. Pipes, folders and devices give EINVAL.
TEST(OSFile, OnlyRegularFilesOpenForReadingAndNoneWaits)
{
    struct Case
    {
        char const* what;
        std::function<std::string(zg_test::TempDir const&)> prepare;
        int error;
    };
    Case const cases[] = {
        {"regular file", [](zg_test::TempDir const& dir) { return dir.write("data", "recorded"); }, 0},
        {"symbolic link to a regular file",
         [](zg_test::TempDir const& dir) {
             std::string const path = dir.file("link");
             symlink(dir.write("data", "recorded").c_str(), path.c_str());
             return path;
         },
         0},
        // No writer: a blocking open would wait for one.
        {"named pipe",
         [](zg_test::TempDir const& dir) {
             std::string const path = dir.file("pipe");
             mkfifo(path.c_str(), 0600);
             return path;
         },
         EINVAL},
        {"directory",
         [](zg_test::TempDir const& dir) {
             std::string const path = dir.file("folder");
             mkdir(path.c_str(), 0700);
             return path;
         },
         EINVAL},
        // Never ends.
        {"device", [](zg_test::TempDir const&) { return std::string("/dev/zero"); }, EINVAL},
        {"missing file", [](zg_test::TempDir const& dir) { return dir.file("absent"); }, ENOENT},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        zg_test::TempDir dir("osfile");
        std::string const path = c.prepare(dir);
        int fd = 42;
        ASSERT_EQ(os_open_regular_file(path, &fd), c.error);
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            continue;
        }
        ASSERT_GE(fd, 0);
        // The mask keeps the access mode and the non-blocking flag, so equality with O_RDONLY
        // checks both at once. An opening that uses O_NONBLOCK to avoid waiting for a writer has
        // to clear it again.
        EXPECT_EQ(fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY) << "a blocking descriptor for reading";
        // Zeroed and longer than the 8 bytes read, so the text stays terminated for the
        // comparison.
        char text[16] = {};
        EXPECT_EQ(read(fd, text, sizeof text), 8);
        EXPECT_STREQ(text, "recorded");
        os_close_file(fd);
    }
}

TEST(OSFile, WritesAtPositionsAndCuts)
{
    zg_test::TempDir dir("osfile");
    std::string const path = dir.file("doc");
    int fd = -1;
    ASSERT_EQ(os_open_private_file(path, &fd), 0);
    std::size_t written = 0;
    EXPECT_TRUE(os_write_file_at(fd, "<root></root>\n", 14, 0, &written));
    EXPECT_EQ(written, 14u);
    // Offset 6 is just behind "<root>". The 13 bytes replace the 8 old ones from there and run on
    // to offset 19, so the file grows by 5.
    EXPECT_TRUE(os_write_file_at(fd, "<a/>\n</root>\n", 13, 6, &written));
    EXPECT_EQ(contents(path), "<root><a/>\n</root>\n");
    EXPECT_TRUE(os_truncate_file(fd, 6));
    EXPECT_EQ(contents(path), "<root>");
    os_close_file(fd);
    // A failed opening leaves -1, and closing that has to be harmless.
    os_close_file(-1);
}

TEST(OSFile, AppendsEachWriteAtTheEnd)
{
    zg_test::TempDir dir("osfile");
    std::string const path = dir.write("rec", "first\n");
    // Opens the file anew for each line, so the place of the write comes from the opening mode and
    // not from where the last descriptor stood.
    for (char const* line : {"second\n", "third\n"}) {
        int fd = -1;
        ASSERT_EQ(os_open_private_file_append(path, &fd), 0);
        EXPECT_TRUE(os_write_file(fd, line, std::char_traits<char>::length(line)));
        os_close_file(fd);
    }
    EXPECT_EQ(contents(path), "first\nsecond\nthird\n");
}

// The checks run in a child: without the signal held back, the first write
// ends it by SIGPIPE, which the exit expectation names.
int writeIntoAPipeWithoutReader()
{
    // Names the step that failed on stderr and gives the exit status 1.
    auto fail = [](char const* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    int ends[2];
    if (pipe(ends) != 0)
        return fail("pipe");
    // With the only reading end closed, each write fails with EPIPE and raises SIGPIPE.
    close(ends[0]);
    // errno is looked at only once the write has returned false.
    if (os_write_file(ends[1], "lost", 4) || errno != EPIPE)
        return fail("the write did not fail with EPIPE");
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    // The write has to take back the signal it raised before it returns, so none may be waiting
    // here.
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1)
        return fail("a SIGPIPE was left pending");
    // A SIGPIPE the caller already held back stays pending, once.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Blocked first, so the signal stays pending and does not end the process. Signals of this
    // kind do not queue: the one from the next write merges with it, and the write must not take
    // away what was there before.
    raise(SIGPIPE);
    if (os_write_file(ends[1], "lost", 4))
        return fail("the second write succeeded");
    // A zero timeout makes sigtimedwait look without waiting. The first call has to find the
    // caller's signal and the second has to find none.
    timespec const now{0, 0};
    if (sigtimedwait(&pipeSignal, nullptr, &now) != SIGPIPE)
        return fail("the earlier SIGPIPE was taken");
    if (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE)
        return fail("the write left a SIGPIPE of its own");
    std::fprintf(stderr, "done\n");
    return 0;
}

TEST(OSFile, APipeWithoutReaderFailsTheWriteAndLeavesNoSignal)
{
    // Both are needed: an exit with status 0 and "done" on stderr. Death by a signal is no exit
    // and fails.
    EXPECT_EXIT(std::exit(writeIntoAPipeWithoutReader()), testing::ExitedWithCode(0), "done");
}

// A named pipe is opened once its reader comes, in blocking mode as an open
// without O_NONBLOCK leaves it; other files open at once.
TEST(OSFile, APipeIsOpenedOnceItsReaderComes)
{
    zg_test::TempDir const dir("osfile");
    std::string const pipe = dir.file("pipe");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::fflush(nullptr);
    pid_t const reader = fork();
    if (reader == 0) {
        // 200 ms, so that the parent normally reaches its opening before there is a reader.
        timespec const later{0, 200L * 1000 * 1000};
        nanosleep(&later, nullptr);
        int const fd = ::open(pipe.c_str(), O_RDONLY);
        char bytes[8] = {};
        ssize_t const count = fd >= 0 ? ::read(fd, bytes, sizeof bytes) : -1;
        // Leaves by _exit so that the child neither returns into the test run nor flushes output
        // buffers copied from the parent. The status carries its verdict on the five bytes.
        _exit(count == 5 && std::string(bytes, 5) == "trace" ? 0 : 1);
    }
    int const fd = os_open_waiting_for_reader(pipe, O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(os_write_file(fd, "trace", 5));
    ::close(fd);
    int status = 0;
    ASSERT_EQ(reader, waitpid(reader, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    int const file = os_open_waiting_for_reader(dir.file("plain"), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    EXPECT_EQ(0, fcntl(file, F_GETFL) & O_NONBLOCK);
    ::close(file);
    // A missing folder is not a missing reader, so the call has to fail at once and not keep
    // waiting.
    EXPECT_EQ(-1, os_open_waiting_for_reader(dir.file("absent/file"), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_EQ(ENOENT, errno);
}

// Runs inside a signal handler, so anything added here must be async-signal-safe.
extern "C" void requestInterruptOnAlarm(int)
{
    zg::requestProcessInterrupt();
}

// A signal handler requests the interrupt while no one reads the pipe, as a
// host's SIGTERM handler does: the wait ends with EINTR. The request stays
// for the rest of the process, so this runs in a child.
int openAPipeThatNoOneReads()
{
    zg_test::TempDir const dir("osfile");
    std::string const pipe = dir.file("pipe");
    if (mkfifo(pipe.c_str(), 0600) != 0)
        return 1;
    struct sigaction action = {};
    action.sa_handler = requestInterruptOnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    // The zero interval makes the timer fire once, 200 ms from now, when the opening below is
    // normally already waiting.
    itimerval const alarm{{0, 0}, {0, 200L * 1000}};
    setitimer(ITIMER_REAL, &alarm, nullptr);
    int const fd = os_open_waiting_for_reader(pipe, O_WRONLY | O_CLOEXEC, 0600);
    // Status 2 tells a wrong outcome of the wait from a failed setup, which gives 1. If the wait
    // ignored the request, it would not come back at all, since no reader ever opens the pipe.
    if (fd >= 0 || errno != EINTR)
        return 2;
    std::fprintf(stderr, "interrupted\n");
    return 0;
}

TEST(OSFile, TheInterruptEndsTheWaitForAPipesReader)
{
    EXPECT_EXIT(std::exit(openAPipeThatNoOneReads()), testing::ExitedWithCode(0), "interrupted");
}

}  // namespace
