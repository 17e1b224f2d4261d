#include "Framework/scheduler/systemc/QorReportHandler.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <systemc>
#include <thread>
#include <unistd.h>
#include <vector>

// Reports shown by the asynchronous worker. Each case runs in a child that
// turns the worker on through the environment; a child that would block for
// ever is ended by an alarm and shows up as a signal.
namespace {

constexpr unsigned kHangGuardSeconds = 30;

void enableWorker(char const* maxSize)
{
    setenv("VLM_QOR_ENABLE_ASYNC_REPORT", "1", 1);
    setenv("VLM_QOR_ASYNC_REPORT_MAX_SIZE", maxSize, 1);
    alarm(kHangGuardSeconds);
}

// A report that throws ends the worker. With a queue of one entry the later
// reports would wait for room that never comes; they are shown on the
// reporting thread instead, after the worker's last one.
TEST(ReportHandlerAsync, ReportsAfterTheWorkerStoppedGoOutDirectly)
{
    auto const result = runInChildSplit([]() -> int {
        enableWorker("0");
        qor::qor_report_handler_if* handler = qor::report_handler_instance();
        sc_core::sc_report_handler::set_actions("test/stopper", sc_core::SC_DISPLAY | sc_core::SC_THROW);
        bool thrown = false;
        try {
            handler->warning("test/stopper", "s.cpp", 1, "last for the worker");
        } catch (sc_core::sc_report const&) {
            thrown = true;
        }
        for (int i = 1; i <= 3; ++i)
            handler->info("test/after", "a.cpp", i, "after %d", i);
        std::exit(thrown ? 0 : 3);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\nWarning: test/stopper: last for the worker\nIn file: s.cpp:1\n"
                          "\nInfo: test/after: after 1\n"
                          "\nInfo: test/after: after 2\n"
                          "\nInfo: test/after: after 3\n");
}

// Several threads report through a small queue: each thread's reports are
// shown once and in order. At exit the worker drops what is still queued, so
// at most a queue's worth of the last reports may be missing.
TEST(ReportHandlerAsync, EveryThreadsReportsAreShownInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kReports = 200;
    constexpr int kCapacity = 3;
    auto const result = runInChildSplit([]() -> int {
        enableWorker("3");
        qor::qor_report_handler_if* handler = qor::report_handler_instance();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([handler, t] {
                for (int i = 0; i < kReports; ++i)
                    handler->info("test/many", "m.cpp", i, "t%d r%d", t, i);
            });
        for (auto& thread : threads)
            thread.join();
        std::exit(0);
    });
    ASSERT_TRUE(result.exited);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<int> next(kThreads, 0);
    std::size_t at = 0;
    std::string const prefix = "\nInfo: test/many: t";
    while ((at = result.out.find(prefix, at)) != std::string::npos) {
        at += prefix.size();
        int thread = -1;
        int report = -1;
        ASSERT_EQ(std::sscanf(result.out.c_str() + at, "%d r%d", &thread, &report), 2);
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        EXPECT_EQ(report, next[thread]) << "thread " << thread;
        next[thread] = report + 1;
    }
    int shown = 0;
    for (int t = 0; t < kThreads; ++t)
        shown += next[t];
    EXPECT_GE(shown, kThreads * kReports - kCapacity);
}

// Throwing, stopping and aborting stay with the reporting thread even while
// the worker shows the report.
TEST(ReportHandlerAsync, ThrowingStaysWithTheReportingThread)
{
    auto const result = runInChildSplit([]() -> int {
        enableWorker("16");
        qor::qor_report_handler_if* handler = qor::report_handler_instance();
        sc_core::sc_report_handler::set_actions("test/throws", sc_core::SC_THROW);
        std::thread::id thrownOn;
        try {
            handler->error("test/throws", "t.cpp", 1, "thrown");
        } catch (sc_core::sc_report const& report) {
            thrownOn = std::this_thread::get_id();
            std::fputs(report.get_msg(), stderr);
        }
        std::exit(thrownOn == std::this_thread::get_id() ? 0 : 3);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "thrown");
}

}  // namespace
