// The scheduler mapping on a running kernel: trace selection, the callback
// queue, time and quantum queries, stops acknowledged by the mapping itself.
// Each case is its own process (one elaboration per process); environment
// variables are set before the harness makes the mapping.

#include "tests/support/kernel/KernelHarness.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sysc/kernel/sc_dynamic_processes.h>
#include <tlm>
#include <vector>

namespace test_scheduler_mapping {

using kernel_test::LoggingCallback;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kMappingType[] = "qor::scheduler_mapping";

/// Runs body as a plain kernel thread process (not a scheduler thread).
void spawnThread(std::function<void()> body)
{
    sc_core::sc_spawn(std::move(body), "test_body");
}

struct VerboseCase
{
    char const* name;
    char const* text;
    bool waits;      // "wait(5, thread='(unkown)')" reported
    bool callbacks;  // "addCallback()" reported
};

class VerboseFlags : public ::testing::TestWithParam<VerboseCase>
{};

// The flags are read with automatic base; a message is reported when they
// intersect its group's mask, and bit 0x1, part of every mask, opens all
// groups: "0x21", "33" and "041" all select the thread group and, through
// 0x1, every other.
TEST_P(VerboseFlags, SelectTheGroups)
{
    setenv("QOR_KIV_VERBOSE", GetParam().text, 1);
    kernel_test::KernelHarness harness(500);
    LoggingCallback callback(harness.log(), "callback");
    spawnThread([&] {
        harness.scheduler()->wait(5);
        harness.scheduler()->addCallback(&callback);
    });
    harness.run(sc_core::sc_time::from_value(100));

    auto const texts = harness.reports().texts(kMappingType);
    EXPECT_EQ(GetParam().waits, std::count(texts.begin(), texts.end(), "wait(5, thread='(unkown)')") == 1);
    EXPECT_EQ(GetParam().callbacks, std::count(texts.begin(), texts.end(), "addCallback()") == 1);
    EXPECT_THAT(harness.log().events(), ElementsAre("callback"));
}

INSTANTIATE_TEST_SUITE_P(
    SchedulerMapping, VerboseFlags,
    ::testing::Values(VerboseCase{"Hex21", "0x21", true, true}, VerboseCase{"Decimal33", "33", true, true},
                      VerboseCase{"Octal041", "041", true, true}, VerboseCase{"ThreadsOnly", "0x20", true, false},
                      VerboseCase{"CallbacksOnly", "0x80", false, true}, VerboseCase{"Zero", "0", false, false},
                      VerboseCase{"NotANumber", "junk", false, false}),
    [](::testing::TestParamInfo<VerboseCase> const& info) { return std::string(info.param.name); });

TEST(SchedulerMapping, ConstructionAnnouncesFlagsAndTimeConversion)
{
    setenv("QOR_KIV_VERBOSE", "0x80", 1);
    kernel_test::KernelHarness harness(500);
    EXPECT_THAT(harness.reports().texts(kMappingType),
                ElementsAre("scheduler_mapping(): enabled verbose messages (flags 0x0080)"));
    EXPECT_THAT(harness.reports().texts("qor::qor_report_sc_time_has_from_value()"),
                ElementsAre("SystemC implementation has sc_core::sc_time::from_value(sc_dt::uint64)"));
}

TEST(SchedulerMapping, TraceStaysQuietBelowVerbosity500)
{
    setenv("QOR_KIV_VERBOSE", "0xFFF", 1);
    kernel_test::KernelHarness harness(499);
    LoggingCallback callback(harness.log(), "callback");
    harness.scheduler()->addCallback(&callback);
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.reports().texts(kMappingType), IsEmpty());
    EXPECT_THAT(harness.log().events(), ElementsAre("callback"));
}

struct QuantaCase
{
    char const* name;
    char const* value;  // null: unset
    bool managed;
};

class ManagedQuanta : public ::testing::TestWithParam<QuantaCase>
{};

// Only an exact "1" turns on scheduler-managed quanta; then a wait outside a
// scheduler thread says it has no thread to set the quantum of.
TEST_P(ManagedQuanta, OnlyExactlyOne)
{
    setenv("QOR_KIV_VERBOSE", "0x20", 1);
    if (GetParam().value != nullptr)
        setenv("TOVARO_DISABLE_TA", GetParam().value, 1);
    else
        unsetenv("TOVARO_DISABLE_TA");
    kernel_test::KernelHarness harness(500);
    spawnThread([&] { harness.scheduler()->wait(1); });
    harness.run(sc_core::sc_time::from_value(10));

    EXPECT_EQ(GetParam().managed, harness.mapping().scheduler_managed_quanta());
    auto const texts = harness.reports().texts(kMappingType);
    char const* const notice = "wait(): not setting next quantum size because not in one of our sc_threads";
    if (GetParam().managed)
        EXPECT_THAT(texts, Contains(notice));
    else
        EXPECT_THAT(texts, Not(Contains(notice)));
}

INSTANTIATE_TEST_SUITE_P(SchedulerMapping, ManagedQuanta,
                         ::testing::Values(QuantaCase{"One", "1", true}, QuantaCase{"OneAndSpace", "1 ", false},
                                           QuantaCase{"Eleven", "11", false}, QuantaCase{"True", "true", false},
                                           QuantaCase{"Unset", nullptr, false}),
                         [](::testing::TestParamInfo<QuantaCase> const& info) { return std::string(info.param.name); });

struct QueueCase
{
    char const* name;
    std::vector<std::string> script;  // "+a" adds a, "-a" removes a
    std::vector<std::string> runs;
};

class CallbackQueue : public ::testing::TestWithParam<QueueCase>
{};

// Queued on the simulation thread before the kernel runs: every entry runs
// once, a removal drops every queued entry of that callback.
TEST_P(CallbackQueue, RunsEachQueuedEntry)
{
    kernel_test::KernelHarness harness;
    LoggingCallback a(harness.log(), "a");
    LoggingCallback b(harness.log(), "b");
    for (std::string const& step : GetParam().script) {
        LoggingCallback* callback = step[1] == 'a' ? &a : &b;
        if (step[0] == '+')
            harness.scheduler()->addCallback(callback);
        else
            harness.scheduler()->removeCallback(callback);
    }
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_EQ(GetParam().runs, harness.log().events());
}

INSTANTIATE_TEST_SUITE_P(SchedulerMapping, CallbackQueue,
                         ::testing::Values(QueueCase{"TwiceRunsTwice", {"+a", "+a"}, {"a", "a"}},
                                           QueueCase{"RemoveDropsBothEntries", {"+a", "+a", "-a"}, {}},
                                           QueueCase{"RemoveKeepsOthers", {"+a", "+b", "-a"}, {"b"}},
                                           QueueCase{"RemoveOfUnqueuedChangesNothing", {"+a", "-b", "+b"}, {"a", "b"}},
                                           QueueCase{"AddAfterRemoveRuns", {"+a", "-a", "+a"}, {"a"}}),
                         [](::testing::TestParamInfo<QueueCase> const& info) { return std::string(info.param.name); });

TEST(SchedulerMapping, CallbackMayQueueItselfAgain)
{
    kernel_test::KernelHarness harness;
    LoggingCallback a(harness.log(), "a");
    int runs = 0;
    a.then = [&] {
        if (++runs == 1)
            harness.scheduler()->addCallback(&a);
    };
    harness.scheduler()->addCallback(&a);
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.log().events(), ElementsAre("a", "a"));
}

// A callback removing a later entry while the queue is being served: the
// removed entry never runs.
TEST(SchedulerMapping, CallbackRemovesALaterEntry)
{
    kernel_test::KernelHarness harness;
    LoggingCallback a(harness.log(), "a");
    LoggingCallback b(harness.log(), "b");
    a.then = [&] { harness.scheduler()->removeCallback(&b); };
    harness.scheduler()->addCallback(&a);
    harness.scheduler()->addCallback(&b);
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.log().events(), ElementsAre("a"));
}

TEST(SchedulerMapping, NullCallbackIsIgnored)
{
    kernel_test::KernelHarness harness;
    LoggingCallback a(harness.log(), "a");
    harness.scheduler()->addCallback(nullptr);
    harness.scheduler()->addCallback(&a);
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.log().events(), ElementsAre("a"));
}

TEST(SchedulerMapping, AnswersItsInterfaces)
{
    kernel_test::KernelHarness harness;
    vexal::Plexon* plexon = harness.controller()->get_scheduler();
    EXPECT_EQ(plexon, harness.controller()->get_scheduler());
    std::uint32_t revision = 99;
    EXPECT_EQ(harness.scheduler(), plexon->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, &revision));
    EXPECT_EQ(1u, revision);
    EXPECT_NE(nullptr, plexon->ObtainInterface("vexal.Plexon", 0, nullptr));
    EXPECT_EQ(nullptr, plexon->ObtainInterface("zg.SchedulerInterfaceForComponents", 2, nullptr));
    EXPECT_EQ(nullptr, qor::create_scheduler_mapping(nullptr));
}

TEST(SchedulerMapping, NullBodiesCreateNothing)
{
    kernel_test::KernelHarness harness;
    EXPECT_EQ(nullptr, harness.scheduler()->createThread("t", nullptr));
    EXPECT_EQ(nullptr, harness.scheduler()->createTimer("t", nullptr));
    EXPECT_TRUE(harness.mapping().threads().empty());
    EXPECT_TRUE(harness.mapping().timers().empty());
}

// Scheduler time units are kernel time values: exact to the resolution,
// also beyond what a double holds.
TEST(SchedulerMapping, TimeIsExactToTheTick)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    std::uint64_t const big = (std::uint64_t{1} << 53) + 1;
    std::vector<std::uint64_t> seen;
    spawnThread([&] {
        scheduler->wait(7);
        seen.push_back(scheduler->getCurrentSimulationTime(0));
        scheduler->wait(big);
        seen.push_back(scheduler->getCurrentSimulationTime(0));
    });
    harness.run(sc_core::sc_time::from_value(big + 100));
    EXPECT_THAT(seen, ElementsAre(7u, big + 7));
    EXPECT_DOUBLE_EQ(1e-12, scheduler->getSchedulerTimeUnit());
}

// A null clock (or one without frequency) converts to 0 units: the wait lasts
// one delta cycle, and the clock forms of the quantum setters store 0.
TEST(SchedulerMapping, NullClockMeansZeroTime)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    std::uint64_t timeAfter = 1;
    std::uint64_t deltasBefore = 0;
    std::uint64_t deltasAfter = 0;
    spawnThread([&] {
        scheduler->setGlobalQuantum(1000);
        scheduler->setMinSyncLatency(1000);
        scheduler->setGlobalQuantum(5, nullptr);
        scheduler->setMinSyncLatency(5, nullptr);
        deltasBefore = sc_core::sc_delta_count();
        scheduler->wait(5, nullptr);
        deltasAfter = sc_core::sc_delta_count();
        timeAfter = scheduler->getCurrentSimulationTime(0);
    });
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_EQ(0u, timeAfter);
    EXPECT_EQ(deltasBefore + 1, deltasAfter);
    EXPECT_EQ(0u, scheduler->getGlobalQuantum(0));
    EXPECT_EQ(0u, scheduler->getMinSyncLatency(0));
}

struct SyncCase
{
    char const* name;
    std::uint64_t now;
    std::uint64_t quantum;
    std::uint64_t latency;
    std::uint64_t eventIn;  // 0: no timed event pending
    std::uint64_t next;
};

class NextSyncPoint : public ::testing::TestWithParam<SyncCase>
{};

// The local quantum, moved forward to pending activity when that is at least
// the latency away and leaves the latency before the quantum ends.
TEST_P(NextSyncPoint, FromQuantumLatencyAndPendingActivity)
{
    SyncCase const& c = GetParam();
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    sc_core::sc_event pending("pending");
    std::uint64_t next = 12345;
    std::uint64_t latency = 0;
    std::uint64_t pair = 0;
    spawnThread([&] {
        scheduler->wait(c.now);
        scheduler->setGlobalQuantum(c.quantum);
        scheduler->setMinSyncLatency(c.latency);
        scheduler->setNextSyncPoint(1);
        scheduler->setNextSyncPoint(1, nullptr);
        if (c.eventIn != 0)
            pending.notify(sc_core::sc_time::from_value(c.eventIn));
        next = scheduler->getNextSyncPoint(0);
        scheduler->getMinSyncLatencyAndNextSyncPoint(latency, pair);
    });
    harness.run(sc_core::sc_time::from_value(c.now + 1000));
    EXPECT_EQ(c.next, next);
    EXPECT_EQ(c.next, pair);
    EXPECT_EQ(c.latency, latency);
}

INSTANTIATE_TEST_SUITE_P(SchedulerMapping, NextSyncPoint,
                         ::testing::Values(SyncCase{"NoQuantum", 0, 0, 0, 50, 0},
                                           SyncCase{"LocalQuantumWithoutEvents", 30, 100, 0, 0, 70},
                                           SyncCase{"EventBeforeQuantumEnd", 30, 100, 10, 20, 20},
                                           SyncCase{"EventCloserThanLatency", 30, 100, 25, 20, 70},
                                           SyncCase{"EventLeavesLessThanLatency", 30, 100, 10, 65, 70},
                                           SyncCase{"EventLeavesExactlyLatency", 30, 100, 10, 60, 60},
                                           SyncCase{"LatencyAboveHalfQuantum", 0, 100, 51, 60, 100},
                                           SyncCase{"EventBeyondQuantum", 0, 100, 0, 150, 100}),
                         [](::testing::TestParamInfo<SyncCase> const& info) { return std::string(info.param.name); });

// The mapping acknowledges a stop requested on the simulation thread outside
// any scheduler thread; the controller clears it through the mapping's proxy.
TEST(SchedulerMapping, StopFromTheSimulationThreadIsAcknowledgedByTheMapping)
{
    setenv("QOR_KIV_VERBOSE", "0x100", 1);
    kernel_test::KernelHarness harness(500);
    spawnThread([&] {
        harness.scheduler()->stopRequest();
        harness.scheduler()->stopRequest();
        harness.log().add("requested");
        sc_core::wait(sc_core::sc_time::from_value(5));
        harness.log().add("after");
    });
    // run() while the simulation thread is parked lets it continue.
    auto const resume = harness.resumeAfterStop();
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.log().events(), ElementsAre("requested", "notify_stopped", "notify_running", "after"));
    EXPECT_FALSE(harness.mapping().stop_requested());
    auto const texts = harness.reports().texts(kMappingType);
    EXPECT_THAT(texts, Contains("stopRequest() from simulation thread (sending stop request to scheduler adapter "
                                "itself)"));
    EXPECT_THAT(texts, Contains("stopAcknowledge(runnable->getName()=qor::clear_stop_request_proxy_class) enter "
                                "(pausing (blocking) simulation)"));
    EXPECT_THAT(texts, Contains("clear_stop_request()"));
}

/// A body whose name is a format: the trace prints it verbatim.
class FormatNamedRunnable : public zg::v1_scheduler::SchedulerRunnable
{
public:
    char const* getName() override { return "a%s%n"; }
    void threadProc() override {}
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override { return false; }
    void clearStopRequest() override {}
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    bool getThreadProperty(std::uint32_t, std::uint64_t&) override { return false; }
};

TEST(SchedulerMapping, NamesInTracesAreNeverFormats)
{
    setenv("QOR_KIV_VERBOSE", "0x101", 1);
    kernel_test::KernelHarness harness(500);
    FormatNamedRunnable runnable;
    spawnThread([&] { harness.scheduler()->stopAcknowledge(&runnable); });
    auto const resume = harness.resumeAfterStop();
    harness.run(sc_core::sc_time::from_value(10));
    EXPECT_THAT(harness.reports().texts(kMappingType),
                Contains("stopAcknowledge(runnable->getName()=a%s%n) leave (resuming simulation)"));
}

}  // namespace test_scheduler_mapping
