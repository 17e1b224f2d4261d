// Scheduler threads on the kernel: stack sizes, starting once, bodies that
// throw, clocks and quantum sizes, and a thread deleted while its process
// still waits.
#include "Framework/scheduler/systemc/SchedulerObjectsSc.h"

#include "tests/Framework/scheduler/systemc/kernel/ObjectsKernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test_scheduler_threads {

using objects_kernel::Kernel;
using objects_kernel::LambdaRunnable;
using objects_kernel::LambdaTimerCallback;
using objects_kernel::ManualClock;
using zg::v1_scheduler::SchedulerThread;
using zg::v1_scheduler::ThreadSignal;
using zg::v1_scheduler::Timer;

// One request and the size it must yield. Both are in bytes, and the granted size is never below
// 131072.
struct StackCase
{
    std::uint64_t asked;  // 0: the body does not answer
    std::size_t granted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing case would be shown as raw bytes.
void PrintTo(StackCase const& c, std::ostream* os)
{
    *os << c.asked;
}

class SchedulerThreadsStackSize : public ::testing::TestWithParam<StackCase>
{};

TEST_P(SchedulerThreadsStackSize, FloorAndPageRounding)
{
    LambdaRunnable body([] {});
    body.stackSize = GetParam().asked;
    EXPECT_EQ(qor::thread_stack_size(&body), GetParam().granted);
}

// Requests up to 131072 get that floor, and larger ones go up to the next multiple of 4096. So
// 131073 needs 33 pages, 135168 bytes, and 200000 needs 49 pages, 200704 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, SchedulerThreadsStackSize,
                         ::testing::Values(StackCase{0, 131072}, StackCase{100000, 131072}, StackCase{131072, 131072},
                                           StackCase{131073, 135168}, StackCase{200000, 200704}),
                         [](auto const& info) { return "asked" + std::to_string(info.param.asked); });

TEST(SchedulerThreads, ABodyGetsTheStackItAsksFor)
{
    Kernel kernel;
    unsigned sum = 0;
    LambdaRunnable body([&] {
        // More than the default stack holds.
        volatile unsigned char frame[180000];
        // Writing the whole array makes the process really use its stack, and the volatile reads
        // below keep the compiler from dropping it. Each byte is 1, so the sum equals the array
        // size.
        std::memset(const_cast<unsigned char*>(frame), 1, sizeof frame);
        for (unsigned char const c : frame)
            sum += c;
    });
    // Must be set before createThread(). The request is granted 200704 bytes, which holds the
    // 180000 byte array with about 20000 to spare for the calls around it.
    body.stackSize = 200000;
    std::unique_ptr<SchedulerThread> thread(kernel.mapping->createThread("big", &body));
    thread->start();
    kernel.run(10);
    EXPECT_EQ(sum, 180000u);
}

TEST(SchedulerThreads, StartsOnceAndNeverAfterItsBodyReturned)
{
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    SchedulerThread* current = nullptr;
    LambdaRunnable body([&] { current = scheduler->getCurrentThread(); });
    std::unique_ptr<SchedulerThread> thread(scheduler->createThread("t", &body));
    EXPECT_EQ(thread->getRunnable(), &body);
    thread->start();
    // The second start comes before the process has run at all, so it must not queue a second run
    // of the body.
    thread->start();
    kernel.run(10);
    EXPECT_EQ(body.runs, 1);
    EXPECT_EQ(current, thread.get());
    // Here the body has already returned. The kernel gets another 10 units in which a wrongly
    // restarted process would raise the run count to 2.
    thread->start();
    kernel.run(10);
    EXPECT_EQ(body.runs, 1);
    EXPECT_EQ(scheduler->createThread("none", nullptr), nullptr);
}

struct DetachCase
{
    char const* label;
    bool runBeforeDelete;
    int runs;
};

void PrintTo(DetachCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerThreadsDetach : public ::testing::TestWithParam<DetachCase>
{};

// The process of a deleted thread may still resume: it must find its record
// detached, never the deleted thread, and free the record when it ends.
TEST_P(SchedulerThreadsDetach, DestroyedThreadLetsItsProcessFinish)
{
    DetachCase const& c = GetParam();
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    std::unique_ptr<ThreadSignal> signal(scheduler->createThreadSignal("s"));
    // An address that belongs to no thread, used only for comparison and never dereferenced. It
    // tells a body that never got past its wait from one that was given null as the current
    // thread.
    auto* marker = reinterpret_cast<SchedulerThread*>(&kernel);
    SchedulerThread* currentAfterWake = marker;
    bool returned = false;
    // The body uses the signal and the locals after the thread object is gone, so all of them are
    // declared outside and live until the kernel has finished the process.
    LambdaRunnable body([&] {
        scheduler->wait(signal.get());
        currentAfterWake = scheduler->getCurrentThread();
        returned = true;
    });
    LambdaTimerCallback wake([&] {
        signal->notify();
        return std::uint64_t{0};
    });
    std::unique_ptr<Timer> timer(scheduler->createTimer("wake", &wake));

    // A raw pointer, because the deletion in the middle of the test is the event under test.
    SchedulerThread* thread = scheduler->createThread("t", &body);
    thread->start();
    // Running first takes the body into its wait on the signal. Otherwise the process has been
    // started but has not yet entered the body when the thread is deleted.
    if (c.runBeforeDelete)
        kernel.run(10);
    delete thread;
    // Deleting the thread leaves its record alive in both cases, since the process still has to
    // find it.
    EXPECT_EQ(qor::scheduler_mapping_sc_thread::live_records(), 1u);

    // The wake-up is armed only after the deletion, so a waiting body certainly resumes without
    // its thread. In the other case nobody waits and the notification has no effect.
    timer->set(20);
    kernel.run(100);
    EXPECT_EQ(body.runs, c.runs);
    EXPECT_EQ(returned, c.runs == 1);
    // A body that resumed must see null, not the deleted thread. One that never ran leaves the
    // marker untouched.
    EXPECT_EQ(currentAfterWake, c.runs == 1 ? nullptr : marker);
    EXPECT_EQ(qor::scheduler_mapping_sc_thread::live_records(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Moments, SchedulerThreadsDetach,
                         ::testing::Values(DetachCase{"whileWaiting", true, 1},
                                           DetachCase{"beforeItsFirstRun", false, 0}),
                         [](auto const& info) { return std::string(info.param.label); });

struct ThrowCase
{
    char const* label;
    std::function<void()> raise;
    // The expected report as message type, a bar and the text. The type here is the name of the
    // thread, "t".
    char const* warning;
};

void PrintTo(ThrowCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerThreadsThrow : public ::testing::TestWithParam<ThrowCase>
{};

TEST_P(SchedulerThreadsThrow, AnEscapingExceptionEndsTheThreadWithAWarning)
{
    ThrowCase const& c = GetParam();
    Kernel kernel;
    LambdaRunnable body([&] { c.raise(); });
    bool simulationWentOn = false;
    // Fires at 50, well after the body has thrown, and so shows that the exception ended one
    // thread and not the simulation.
    LambdaTimerCallback later([&] {
        simulationWentOn = true;
        return std::uint64_t{0};
    });
    std::unique_ptr<Timer> timer(kernel.mapping->createTimer("later", &later));
    std::unique_ptr<SchedulerThread> thread(kernel.mapping->createThread("t", &body));
    thread->start();
    timer->set(50);
    kernel.run(100);
    EXPECT_EQ(kernel.warnings(), (std::vector<std::string>{c.warning}));
    EXPECT_TRUE(simulationWentOn);
    // A thread ended by an exception counts as finished, just like one whose body returned:
    // starting it again does nothing.
    thread->start();
    kernel.run(10);
    EXPECT_EQ(body.runs, 1);
}

// The thrown int does not derive from std::exception and has no what() to quote, so its warning
// ends without a reason.
INSTANTIATE_TEST_SUITE_P(Exceptions, SchedulerThreadsThrow,
                         ::testing::Values(ThrowCase{"standard", [] { throw std::runtime_error("boom"); },
                                                     "t|Uncaught exception, thread terminated - boom"},
                                           ThrowCase{"other", [] { throw 7; },
                                                     "t|Uncaught exception, thread terminated"}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(SchedulerThreads, FollowsItsClockUntilTheClockGoesAway)
{
    Kernel kernel;
    ManualClock first;
    ManualClock second;
    first.hertz = 1e6;
    LambdaRunnable body([] {});
    // The cast gives access to quantum_ticks(), which the interface type used elsewhere here does
    // not offer. The test owns the pointer and deletes it at the end.
    auto* thread = static_cast<qor::scheduler_mapping_Thread*>(kernel.mapping->createThread("t", &body));
    thread->setFrequency(&first);
    EXPECT_EQ(kernel.warnings(),
              (std::vector<std::string>{
                  "/Orvan/Velmont/deprecated|t: zg::SchedulerThread::setFrequency() is not supported"}));
    EXPECT_EQ(thread->quantum_ticks(1e-5), 10u);
    first.hertz = 2e6;
    // The thread follows a changed frequency once the clock notifies its observers: 1e-5 s is 10
    // ticks at 1 MHz and 20 at 2 MHz.
    first.notifyObservers();
    EXPECT_EQ(thread->quantum_ticks(1e-5), 20u);

    // Switching clocks has to deregister from the old one, or that clock would go on notifying a
    // thread that no longer follows it.
    thread->setFrequency(&second);
    EXPECT_TRUE(first.observers.empty());
    ASSERT_EQ(second.observers.size(), 1u);
    // Once told that its clock is gone, the thread counts as having none, and any quantum above
    // zero becomes a single tick.
    thread->notifyFrequencySourceDestroyed(&second);
    EXPECT_EQ(thread->quantum_ticks(1e-5), 1u);

    // Attached again so that the destructor has a registration to undo. A pointer left in the
    // clock's observer list would dangle.
    thread->setFrequency(&first);
    delete thread;
    EXPECT_TRUE(first.observers.empty());
}

struct TicksCase
{
    char const* label;
    double hertz;
    double seconds;
    std::uint64_t ticks;
};

void PrintTo(TicksCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerThreadsQuantumTicks : public ::testing::TestWithParam<TicksCase>
{};

TEST_P(SchedulerThreadsQuantumTicks, SecondsBecomeWholeTicks)
{
    Kernel kernel;
    ManualClock clock;
    clock.hertz = GetParam().hertz;
    LambdaRunnable body([] {});
    std::unique_ptr<qor::scheduler_mapping_Thread> thread(
        static_cast<qor::scheduler_mapping_Thread*>(kernel.mapping->createThread("t", &body)));
    // A frequency of 0 in the table means that the thread gets no clock at all, not a clock that
    // reports 0.
    if (clock.hertz > 0)
        thread->setFrequency(&clock);
    EXPECT_EQ(thread->quantum_ticks(GetParam().seconds), GetParam().ticks);
}

// Any part of a tick rounds up: 2.5e-6 s at 1 MHz is 2.5 ticks and gives 3, and 1e-9 s gives 1.
// Zero seconds stays 0, and without a clock even 5 s is just 1 tick.
INSTANTIATE_TEST_SUITE_P(Table, SchedulerThreadsQuantumTicks,
                         ::testing::Values(TicksCase{"noClockZero", 0, 0.0, 0}, TicksCase{"noClockTiny", 0, 1e-12, 1},
                                           TicksCase{"noClockLong", 0, 5.0, 1}, TicksCase{"zero", 1e6, 0.0, 0},
                                           TicksCase{"belowOneTick", 1e6, 1e-9, 1},
                                           TicksCase{"roundsUp", 1e6, 2.5e-6, 3}, TicksCase{"whole", 1e6, 1e-5, 10}),
                         [](auto const& info) { return std::string(info.param.label); });

// With scheduler-managed quanta the body learns its quantum in ticks when it
// is started and again when its process begins.
TEST(SchedulerThreads, ManagedQuantaReachTheBody)
{
    ::setenv("TOVARO_DISABLE_TA", "1", 1);
    // The mapping is made here, so the variable has to be set before this line. It is unset right
    // after to keep it from later code in the process.
    Kernel kernel;
    ::unsetenv("TOVARO_DISABLE_TA");
    ManualClock clock;
    clock.hertz = 1e6;
    kernel.mapping->setGlobalQuantum(2500000);  // 2.5 us in picoseconds
    LambdaRunnable body([] {});
    std::unique_ptr<SchedulerThread> thread(kernel.mapping->createThread("t", &body));
    thread->setFrequency(&clock);
    // With managed quanta setFrequency() is a supported call, so the deprecation warning seen
    // without them must not appear.
    EXPECT_TRUE(kernel.warnings().empty());
    thread->start();
    kernel.run(10);
    using Property = std::pair<std::uint32_t, std::uint64_t>;
    // Stops the test here if entries are missing, as the next lines index the vector. The value 3
    // is 2.5 us at 1 MHz, rounded up.
    ASSERT_GE(body.properties.size(), 2u);
    EXPECT_EQ(body.properties[0], (Property{zg::v1_scheduler::TP_DEFAULT_QUANTUM_SIZE, 3}));
    EXPECT_EQ(body.properties[1], (Property{zg::v1_scheduler::TP_DEFAULT_QUANTUM_SIZE, 3}));
}

// Names travel as arguments of the trace formats, never as formats.
TEST(SchedulerThreads, NamesInTraceMessagesStayVerbatim)
{
    ::setenv("QOR_KIV_VERBOSE", "0x21", 1);
    Kernel kernel;
    ::unsetenv("QOR_KIV_VERBOSE");
    kernel.harness.reports().set_verbosity_level(500);
    LambdaRunnable body([] {});
    // Used as a format, this name would make the trace read arguments that do not exist, and %n
    // would even write through one.
    std::unique_ptr<SchedulerThread> thread(kernel.mapping->createThread("a%s%n", &body));
    thread->start();
    kernel.run(10);
    auto const infos = kernel.reports("info");
    for (char const* expected : {"qor::scheduler_mapping|createThread(name=a%s%n, runnable=body)",
                                 "qor::scheduler_mapping_Thread|start() name=a%s%n",
                                 "qor::scheduler_mapping_sc_thread|thread_proc() name=a%s%n: enter"}) {
        SCOPED_TRACE(expected);
        // Searches instead of comparing the whole list, because flag 0x1 opens every trace group
        // and other messages appear too.
        EXPECT_NE(std::find(infos.begin(), infos.end(), expected), infos.end());
    }
}

/// A body that answers stop requests with answer and counts them.
class AnsweringRunnable : public LambdaRunnable
{
public:
    AnsweringRunnable(bool answer, std::function<void()> run) : LambdaRunnable(std::move(run)), answer_(answer) {}
    bool stopRequest() override
    {
        ++stopRequests;
        return answer_;
    }

    int stopRequests = 0;

private:
    bool answer_;
};

struct StopCase
{
    char const* label;
    bool bodyTakesIt;
    std::vector<std::string> events;
};

void PrintTo(StopCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerThreadsStopRequest : public ::testing::TestWithParam<StopCase>
{};

// A stop requested inside a scheduler thread goes to that thread's body first;
// only when the body does not take it does the mapping stop the simulation.
TEST_P(SchedulerThreadsStopRequest, GoesToTheCurrentBodyFirst)
{
    StopCase const& c = GetParam();
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    kernel_test::ThreadLog& log = kernel.harness.log();
    // The stop does not take effect inside stopRequest(): the body still logs "requested" and is
    // held only once it gives up control in wait().
    AnsweringRunnable body(c.bodyTakesIt, [&] {
        scheduler->stopRequest();
        log.add("requested");
        scheduler->wait(std::uint64_t{5});
        log.add("after");
    });
    std::unique_ptr<SchedulerThread> thread(scheduler->createThread("t", &body));
    thread->start();
    std::unique_ptr<kernel_test::HostThread> resume;
    // Only a declined request brings the simulation to a halt and needs a host thread to let it go
    // on. The pointer is declared outside the condition so that this thread outlives the run.
    if (!c.bodyTakesIt)
        resume = kernel.harness.resumeAfterStop();
    kernel.run(10);
    EXPECT_EQ(body.stopRequests, 1);
    EXPECT_EQ(log.events(), c.events);
    // Holds for both answers: a request taken by the body never becomes pending in the mapping,
    // and a declined one has been cleared by the time the run ends.
    EXPECT_FALSE(kernel.mapping->stop_requested());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SchedulerThreadsStopRequest,
    ::testing::Values(StopCase{"BodyTakesIt", true, {"requested", "after"}},
                      StopCase{"BodyDeclines", false, {"requested", "notify_stopped", "notify_running", "after"}}),
    [](::testing::TestParamInfo<StopCase> const& info) { return std::string(info.param.label); });

}  // namespace test_scheduler_threads
