/*
 * Drives the engine's control ports from the test's own thread, which starts the engine and plays
 * the simulation thread, while extra std::threads play debugger hosts. A request from a host
 * thread is queued and wakes the controller; it runs when the simulation thread handles its queue
 * through processDebug(), notify_debuggable() or the scheduler's callbacks, or at once on the
 * host's thread when the stopped simulation rests. The tests watch the controller's wake counter
 * to know that a request is queued before they go on. What happened is read from the platform's
 * call record, the controller's counters and a log guarded by a mutex. The last tests cover
 * shutdown, the conditions for proxying and the simulation callbacks.
 */
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/Runnable.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine_test::connectToEngine;
using engine_test::controller;
using engine_test::elaborate;
using engine_test::ScopedEnv;
using engine_test::startEngine;
using engine_test::Subsystem;
using R = vexal::VOKAReturn_t;

/// Appends its name and thread to a shared log when it runs.
class LoggingRunnable : public zg::Runnable
{
public:
    // Keeps references to the log and the mutex, so both must outlive the runnable; the tests pass
    // the fixture's members.
    LoggingRunnable(std::string name, std::vector<std::string>& log, std::mutex& mutex)
        : name_(std::move(name)), log_(log), mutex_(mutex)
    {
    }
    void run() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        log_.push_back(name_);
        // Stays 0 if the runnable never ran. The tests read it after joining the requesting
        // thread, so the read needs no lock.
        thread = os_current_thread_id();
    }
    std::uint32_t thread = 0;

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::mutex& mutex_;
};

/// Waits up to 5 s for the condition.
template <class Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more, so a condition that turned true during the last sleep still counts. The
    // condition is thus evaluated twice even when it holds at once, and must not change anything.
    return condition();
}

// The engine pointer is null until start() runs, so each test calls start() before anything else.
class ExecutionControl : public ::testing::Test
{
protected:
    /// An engine with debugging on (a stop leaves the simulation alive) and
    /// the fake platform elaborated; a port connected as a view's.
    void start()
    {
        engine = startEngine();
        // Comes before the subsystem is built and elaborated, so the debug interfaces are already
        // enabled when the platform comes up.
        qor::qor_enable_debug(false, false, true);
        subsystem = std::make_unique<Subsystem>();
        elaborate(*subsystem);
        connectToEngine(exec, engine, "vokaExec");
        connectToEngine(sim, engine, "simExec");
    }

    qor::SimulationEngine* engine = nullptr;
    // Declared before the ports, so it is destroyed after them.
    std::unique_ptr<Subsystem> subsystem;
    zg::VOKAExecutionControlProtocolFennick exec;
    zg::SimExecutionControlProtocolFennick sim;
    // Guards the log while runnables write to it; the onIdle hook also takes it to read the log.
    std::mutex mutex;
    std::vector<std::string> log;
};

TEST_F(ExecutionControl, ResetIsQueuedForTheSimulationThread)
{
    start();
    // Level 1 is refused as an argument, while level 0 below is refused or accepted depending on
    // the controller's state.
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, exec.reset(1));
    controller().running = true;
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, exec.reset(0));
    controller().running = false;
    // Counted after the two refused calls. An equal count after the accepted reset shows that
    // reset() returned OK before the platform saw anything.
    std::size_t const before = subsystem->record->calls().size();
    EXPECT_EQ(vexal::VOKA_STATUS_OK, exec.reset(0));
    EXPECT_EQ(before, subsystem->record->calls().size());
    // This thread now acts as the simulation thread and works off the queue, which is when the
    // reset reaches the platform.
    engine->processDebug(false);
    EXPECT_EQ("reset 0", subsystem->record->calls().back());
    // Nothing more was queued: the level-1 and busy resets left no trace.
    std::size_t const after = subsystem->record->calls().size();
    engine->processDebug(false);
    EXPECT_EQ(after, subsystem->record->calls().size());
}

TEST_F(ExecutionControl, ResetAfterShutdownIsRefused)
{
    start();
    engine->requestShutdown();
    // The same status as for a running simulation, so a caller can't tell the two refusals apart
    // by the result.
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, exec.reset(0));
}

TEST(ExecutionControlWithoutProxying, ResetAfterTheStartIsRefused)
{
    // Set before startEngine(), so the engine runs with proxying disabled from its start.
    ScopedEnv proxying("VLM_QOR_DISABLE_VOKA_PROXYING", "1");
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    zg::VOKAExecutionControlProtocolFennick exec;
    connectToEngine(exec, engine, "vokaExec");
    Subsystem subsystem;
    elaborate(subsystem);
    // The simulation isn't running here, yet the reset is refused: with proxying off and the start
    // done, the engine takes no such request. The fixture's tests get OK in the same state.
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, exec.reset(0));
}

TEST_F(ExecutionControl, TargetInfoOfKnownAndUnknownViews)
{
    start();
    // Filled with recognisable values, such as id 5, so that a refused call can be shown to leave
    // the record alone.
    vexal::VOKATargetInfo_t record(5, "untouched", "", "", "", "", 0, false, 0, "", 0, "", false);
    vexal::VOKATargetInfo_t const before = record;
    TestTarget stranger;
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, exec.getTargetInfo(stranger.view.get(), &record));
    // Compares the bytes of the whole record, so a write to a field not named in this test would
    // show as well.
    EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, exec.getTargetInfo(nullptr, &record));

    EXPECT_EQ(vexal::VOKA_STATUS_OK, exec.getTargetInfo(subsystem->record->platform->cpu.view.get(), &record));
    EXPECT_STREQ("Meridan.cpu", record.instanceName);
    EXPECT_STREQ("FakeCore", record.targetName);
    // The id went from the preset 5 to 1, so the successful call did overwrite the record.
    EXPECT_EQ(1u, record.id);
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, exec.stepCycle(10));
    EXPECT_EQ("", exec.getSystemProperty("anything"));
}

TEST_F(ExecutionControl, RunAndStopGoToTheController)
{
    start();
    // The counters may already have moved during start(), so the test compares differences and not
    // absolute values.
    int const runs = controller().runs;
    int const stops = controller().stops;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, exec.run());
    EXPECT_EQ(vexal::VOKA_STATUS_OK, exec.stop());
    sim.stop();
    EXPECT_EQ(runs + 1, controller().runs.load());
    // Two more, because exec.stop() and sim.stop() end at the same controller and each counts
    // once.
    EXPECT_EQ(stops + 2, controller().stops.load());
    controller().running = true;
    EXPECT_EQ(1u, exec.getExecMode());
    controller().running = false;
    EXPECT_EQ(0u, exec.getExecMode());
}

TEST_F(ExecutionControl, RunnablesOfTwoThreadsRunInSubmissionOrder)
{
    start();
    LoggingRunnable first("first", log, mutex);
    LoggingRunnable second("second", log, mutex);
    // Starts as an error, so the OK expected at the end must come from runRunnable().
    R firstResult = vexal::VOKA_STATUS_GeneralError;
    R secondResult = vexal::VOKA_STATUS_GeneralError;
    int const wakes = controller().wakes;
    std::thread a([&] { firstResult = exec.runRunnable(first); });
    // The wake shows that the first request is in the queue. Without this wait the two threads
    // could queue in either order and the expected log would be a matter of luck.
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 1; }));
    std::thread b([&] { secondResult = exec.runRunnable(second); });
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 2; }));
    // Both requests are queued and both host threads are blocked in runRunnable(), but nothing has
    // handled the queue yet.
    EXPECT_TRUE(log.empty());
    // The scheduler calls the engine back on the simulation thread.
    controller().scheduler.drainCallbacks();
    a.join();
    b.join();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, firstResult);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, secondResult);
    // The work ran on the simulation thread although thread a asked for it.
    EXPECT_EQ(engine->simulationThreadId(), first.thread);
}

TEST_F(ExecutionControl, CancelledRunnableReportsBusy)
{
    start();
    LoggingRunnable work("work", log, mutex);
    // Starts as OK, so the refusal must be written by the call.
    R result = vexal::VOKA_STATUS_OK;
    int const wakes = controller().wakes;
    std::thread host([&] { result = exec.runRunnable(work); });
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 1; }));
    // With true the queued request is dropped instead of run, and its waiting caller is released
    // with TargetBusy. With false, as in the reset test, the queue is carried out.
    engine->processDebug(true);
    host.join();
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, result);
    EXPECT_TRUE(log.empty());
}

TEST_F(ExecutionControl, StoppedSimulationRunsRequestsOnTheCallersThread)
{
    start();
    // The stop alone isn't enough for direct execution; the engine must also have reported itself
    // debuggable.
    engine->notify_stopped();
    // The simulation thread rests once it handled what waited at its stop.
    engine->notify_debuggable();
    LoggingRunnable work("direct", log, mutex);
    std::uint32_t hostThread = 0;
    R result = vexal::VOKA_STATUS_GeneralError;
    std::thread host([&] {
        hostThread = os_current_thread_id();
        result = exec.runRunnable(work);
    });
    // Returns although this thread handles no events in the meantime, so the request can't have
    // been waiting for it.
    host.join();
    EXPECT_EQ(vexal::VOKA_STATUS_OK, result);
    EXPECT_EQ(hostThread, work.thread);

    // Once the engine asked to run, requests travel to the simulation thread.
    exec.run();
    LoggingRunnable queued("queued", log, mutex);
    int const wakes = controller().wakes;
    std::thread later([&] { result = exec.runRunnable(queued); });
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 1; }));
    // Handles the queued request on this thread; joining first would block forever, as the host
    // waits for exactly this.
    engine->notify_debuggable();
    later.join();
    EXPECT_EQ(engine->simulationThreadId(), queued.thread);
}

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why these tests
// have a fixture name of their own.
class ExecutionControlDeathTest : public ExecutionControl
{};

// A runnable is waited for when it is queued: with a lock held the call ends
// the process, also when the runnable runs at once on the caller's thread.
TEST_F(ExecutionControlDeathTest, ARunnableWithALockHeldEndsTheProcessAlsoWhenRunAtOnce)
{
    // Without the checks the call would simply succeed and the expected death would not come.
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    // In this style the child process executes the test from its beginning instead of continuing
    // from a bare fork, which suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start();
    engine->notify_stopped();
    engine->notify_debuggable();
    LoggingRunnable work("direct", log, mutex);
    EXPECT_DEATH(
        {
            std::thread host([&] {
                // Outermost: nothing the call takes ranks before it.
                zg::OrderedMutex held("the view's lock", zg::LockRank::TaviPlugins);
                // Taken on the host thread itself, since it is the thread making the call that
                // must not hold a lock.
                std::lock_guard<zg::OrderedMutex> lock(held);
                exec.runRunnable(work);
            });
            host.join();
        },
        "FATAL ERROR: the thread waits for the simulation thread to run a queued event while it holds lock "
        "\"the view's lock\"");
}

TEST_F(ExecutionControl, StoppedSimulationKeepsRequestsBehindQueuedWork)
{
    start();
    // No notify_debuggable() follows, so the simulation thread doesn't count as resting and the
    // queue stays untouched.
    engine->notify_stopped();
    // A reset waits in the queue for the simulation thread.
    ASSERT_EQ(vexal::VOKA_STATUS_OK, exec.reset(0));
    LoggingRunnable work("after the reset", log, mutex);
    int const wakes = controller().wakes;
    std::thread host([&] { exec.runRunnable(work); });
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 1; }));
    EXPECT_TRUE(log.empty());
    // Also the index of the next call to be recorded: with 6 calls so far, at(6) below is the
    // first one made by processDebug().
    std::size_t const calls = subsystem->record->calls().size();
    engine->processDebug(false);
    host.join();
    // The reset ran first, then the request, both on the simulation thread.
    EXPECT_EQ("reset 0", subsystem->record->calls().at(calls));
    EXPECT_EQ((std::vector<std::string>{"after the reset"}), log);
    EXPECT_EQ(engine->simulationThreadId(), work.thread);
}

TEST_F(ExecutionControl, RequestsWaitWhileTheStoppedSimulationThreadIsBusy)
{
    // Between the stop and the first rest, and while the stop point's idle
    // work runs (the platform's idle reaches its models), a request of
    // another thread waits for the simulation thread instead of running
    // beside it.
    start();
    engine->notify_stopped();
    LoggingRunnable early("early", log, mutex);
    int wakes = controller().wakes;
    std::thread first([&] { exec.runRunnable(early); });
    ASSERT_TRUE(eventually([&] { return controller().wakes == wakes + 1; }));
    EXPECT_TRUE(log.empty());
    // First rest after the stop: the waiting request is handled here, on this thread, before the
    // engine counts as resting.
    engine->notify_debuggable();
    first.join();
    EXPECT_EQ(engine->simulationThreadId(), early.thread);

    LoggingRunnable duringIdle("during idle", log, mutex);
    std::thread second;
    // Stays false if the hook never runs, so a missing idle call fails the test too.
    bool queuedDuringIdle = false;
    subsystem->record->onIdle = [&] {
        int const before = controller().wakes;
        second = std::thread([&] { exec.runRunnable(duringIdle); });
        // Waits inside the idle work, so the request is proven to be queued while the simulation
        // thread is still busy in the hook.
        queuedDuringIdle = eventually([&] { return controller().wakes == before + 1; });
        // Released when the hook returns. The queued runnable later takes the same non-recursive
        // mutex on this thread.
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_EQ((std::vector<std::string>{"early"}), log);
    };
    engine->notify_idle();
    // The hook refers to locals of this test and assigns to a thread that is still joinable; a
    // second run would terminate the process.
    subsystem->record->onIdle = nullptr;
    EXPECT_TRUE(queuedDuringIdle);
    engine->notify_debuggable();
    second.join();
    EXPECT_EQ(engine->simulationThreadId(), duringIdle.thread);

    // At rest again: requests run on their own threads.
    LoggingRunnable resting("resting", log, mutex);
    std::uint32_t hostThread = 0;
    std::thread third([&] {
        hostThread = os_current_thread_id();
        exec.runRunnable(resting);
    });
    third.join();
    EXPECT_EQ(hostThread, resting.thread);
}

TEST_F(ExecutionControl, ShutdownRequestedFromManyThreadsActsOnce)
{
    start();
    // Holds all eight threads back until each exists, so that their requests overlap as much as
    // possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            engine->requestShutdown();
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, controller().shutdowns.load());
    // A copy, so begin() and end() below belong to the same vector.
    auto const calls = subsystem->record->calls();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "interrupt"));
}

TEST_F(ExecutionControl, RunnableAfterShutdownIsRefused)
{
    start();
    engine->requestShutdown();
    LoggingRunnable work("late", log, mutex);
    // Called on this very thread and returns at once: after the shutdown request the runnable is
    // neither queued nor run.
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, exec.runRunnable(work));
    EXPECT_TRUE(log.empty());
}

struct ProxyingCase
{
    // Also becomes the test's name suffix, so it must be unique and made of characters GoogleTest
    // allows in names.
    char const* what;
    // True asks on the thread that started the engine, false on a freshly created one.
    bool synchronousThread;
    bool proxying;
    bool started;
    int after;  ///< 0 nothing, 1 shutdown requested, 2 end done
    bool expected;

    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the
    // struct's raw bytes.
    friend void PrintTo(ProxyingCase const& c, std::ostream* out) { *out << c.what; }
};

class ProxyingOK : public ::testing::TestWithParam<ProxyingCase>
{};

TEST_P(ProxyingOK, DependsOnTheThreadAndTheFlags)
{
    ProxyingCase const& c = GetParam();
    // The variable disables proxying, hence the inverted values: "0" leaves it on, "1" turns it
    // off.
    ScopedEnv proxying("VLM_QOR_DISABLE_VOKA_PROXYING", c.proxying ? "0" : "1");
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    Subsystem subsystem;
    if (c.started)
        elaborate(subsystem);
    if (c.after == 1)
        engine->requestShutdown();
    if (c.after == 2)
        engine->end();
    bool answer = false;
    if (c.synchronousThread) {
        answer = engine->getProxyingOK();
    } else {
        std::thread other([&] { answer = engine->getProxyingOK(); });
        other.join();
    }
    EXPECT_EQ(c.expected, answer);
}

// The simulation thread gets false in both of its cases. Another thread gets true with proxying
// on; with it off, it gets false only between the start and the end. For example, {false, false,
// true, 0} gives false, while the same flags with after = 1 give true.
INSTANTIATE_TEST_SUITE_P(Cases, ProxyingOK,
                         ::testing::Values(ProxyingCase{"SimulationThread", true, true, false, 0, false},
                                           ProxyingCase{"SimulationThreadAfterTheStart", true, true, true, 0, false},
                                           ProxyingCase{"ProxyingOn", false, true, true, 0, true},
                                           ProxyingCase{"ProxyingOffBeforeTheStart", false, false, false, 0, true},
                                           ProxyingCase{"ProxyingOffAfterTheStart", false, false, true, 0, false},
                                           ProxyingCase{"ProxyingOffShuttingDown", false, false, true, 1, true},
                                           ProxyingCase{"ProxyingOffEnded", false, false, true, 2, true}),
                         [](auto const& info) { return std::string(info.param.what); });

TEST(SimulationPort, KilledSimulationForgetsItsCallbacks)
{
    qor::SimulationEngine* engine = startEngine();
    zg::SimExecutionControlProtocolFennick sim;
    connectToEngine(sim, engine, "simExec");
    engine_test::RecordingSimulationCallback enabled;
    engine_test::RecordingSimulationCallback disabled;
    // The callback registered with this array still gets the message but not the kill; the one
    // registered with nullptr gets both.
    std::uint8_t const noKill[3] = {1, 1, 0};
    engine->addSimulationCallback(&enabled, nullptr);
    engine->addSimulationCallback(&disabled, noKill);
    sim.simMessage("to both");
    sim.simKilled();
    EXPECT_EQ(1, enabled.kills);
    EXPECT_EQ(0, disabled.kills);
    EXPECT_EQ(1, controller().shutdowns.load());
    ::testing::internal::CaptureStdout();
    // The kill removed both callbacks, even the one that wasn't told of it, so the text goes to
    // standard output between two line feeds.
    sim.simMessage("nobody listens");
    EXPECT_EQ("\nnobody listens\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"to both"}), enabled.messages);
    EXPECT_EQ(enabled.messages, disabled.messages);
}

TEST(SimulationPort, ShutdownWithoutCallbacksStopsOnce)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    subsystem.base->before_end_of_elaboration();
    zg::SimExecutionControlProtocolFennick sim;
    connectToEngine(sim, engine, "simExec");
    sim.simShutdown();
    // The second request finds the stop already under way and adds neither a controller shutdown
    // nor an interrupt.
    sim.simShutdown();
    EXPECT_TRUE(engine->stopRequested());
    EXPECT_EQ(1, controller().shutdowns.load());
    auto const calls = subsystem.record->calls();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "interrupt"));
    EXPECT_EQ(engine->context().getGlobalInterface(), sim.getGlobalInterface());
}

TEST(SimulationPort, ShutdownWithCallbacksLeavesTheDecisionToTheHost)
{
    qor::SimulationEngine* engine = startEngine();
    zg::SimExecutionControlProtocolFennick sim;
    connectToEngine(sim, engine, "simExec");
    engine_test::RecordingSimulationCallback host;
    engine->SelectSimulation(0, nullptr, &host, nullptr);
    sim.simShutdown();
    EXPECT_EQ(1, host.shutdowns);
    // With a callback selected, simShutdown() just informs the host; without one, as in the test
    // before, it stops the engine itself.
    EXPECT_FALSE(engine->stopRequested());
    // The platform asked: the host's release of its last selection shuts down.
    engine->Release(false);
    EXPECT_TRUE(engine->stopRequested());
}

TEST(SimulationPort, IdleReachesEverySubsystem)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    subsystem.base->before_end_of_elaboration();
    engine->notify_idle();
    EXPECT_EQ("idle", subsystem.record->calls().back());
}

}  // namespace
