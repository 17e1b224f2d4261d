#include "Framework/scheduler/systemc/QorReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SimController.h"
#include "Framework/scheduler/systemc/SimControllerMutexes.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/SingletonTable.h"

#include "tests/Framework/components/runtime/FakeScheduler.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <systemc>
#include <thread>
#include <utility>
#include <vector>

// Each case elaborates and runs the kernel once: run the cases one process
// each (ctest does), never the whole program at once.
namespace {

std::mutex stopCallsLock;
std::vector<std::uint32_t> stopCallThreads;

}  // namespace

// Every call of the kernel's stop, with the thread it came from, before the
// kernel's own stop runs.
namespace sc_core {
void sc_stop()
{
    {
        std::lock_guard<std::mutex> guard(stopCallsLock);
        stopCallThreads.push_back(os_current_thread_id());
    }
    static auto* const kernelStop = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "_ZN7sc_core7sc_stopEv"));
    kernelStop();
}
}  // namespace sc_core

namespace {

// The engine's scheduler interface: counts stop requests.
class EngineScheduler : public runtime_test::FakeScheduler
{
public:
    void stopRequest() override { ++stopRequests; }
    std::atomic<int> stopRequests{0};
};

// Notifications with the thread each arrived on. Any thread.
class RecordingCallbacks : public qor::qor_simcallback_if
{
public:
    struct Entry
    {
        std::string what;
        std::uint32_t thread;
    };

    void notify_running() override { add("notify_running"); }
    void notify_stopped() override
    {
        add("notify_stopped");
        stopped.set_value();
    }
    void notify_debuggable() override { add("notify_debuggable"); }
    void notify_idle() override { add("notify_idle"); }

    std::vector<Entry> entries()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return entries_;
    }
    /// The notifications in order, a run of notify_debuggable as one. A park
    /// that lasts longer than the stop period also reports idle; tests that
    /// wait inside the park leave those out.
    std::vector<std::string> sequence(bool withIdle = true)
    {
        std::vector<std::string> names;
        for (Entry const& entry : entries()) {
            if (!withIdle && entry.what == "notify_idle")
                continue;
            if (names.empty() || names.back() != entry.what || entry.what != "notify_debuggable")
                names.push_back(entry.what);
        }
        return names;
    }
    int count(std::string const& what)
    {
        int found = 0;
        for (Entry const& entry : entries())
            found += entry.what == what ? 1 : 0;
        return found;
    }

    std::promise<void> stopped;

    /// Waits until the parked simulation thread has served its first debug
    /// callback: a host that acts right after notify_stopped may end the park
    /// before that.
    void waitUntilDebuggable()
    {
        stopped.get_future().wait();
        while (count("notify_debuggable") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void add(char const* what)
    {
        std::lock_guard<std::mutex> guard(lock_);
        entries_.push_back({what, os_current_thread_id()});
    }

    std::mutex lock_;
    std::vector<Entry> entries_;
};

// Runs a test body as a kernel thread process.
class Body : public sc_core::sc_module
{
public:
    SC_HAS_PROCESS(Body);
    Body(sc_core::sc_module_name const& name, std::function<void()> body) : sc_core::sc_module(name), body_(body)
    {
        SC_THREAD(run);
    }
    std::uint32_t thread = 0;

private:
    void run()
    {
        thread = os_current_thread_id();
        body_();
    }
    std::function<void()> body_;
};

class SimControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qor::set_process_report_handler(qor::report_handler_instance());
        qor::set_engine_scheduler(&engine_);
        // The cases run the kernel until a shutdown, as the engine does.
        qor::keep_kernel_alive(true);
    }
    void TearDown() override { qor::set_engine_scheduler(nullptr); }

    std::vector<std::uint32_t> stopThreads()
    {
        std::lock_guard<std::mutex> guard(stopCallsLock);
        return stopCallThreads;
    }

    EngineScheduler engine_;
    RecordingCallbacks callbacks_;
};

enum class HostShutdown
{
    WhileRunning,  // a process keeps simulated time moving
    WhileParked,   // the simulation thread waits in stop_acknowledge
    WhileIdle      // no process has anything to do
};

std::string shutdownName(::testing::TestParamInfo<HostShutdown> const& info)
{
    switch (info.param) {
    case HostShutdown::WhileRunning:
        return "WhileRunning";
    case HostShutdown::WhileParked:
        return "WhileParked";
    case HostShutdown::WhileIdle:
        break;
    }
    return "WhileIdle";
}

void PrintTo(HostShutdown shutdown, std::ostream* out)
{
    *out << shutdownName(::testing::TestParamInfo<HostShutdown>(shutdown, 0));
}

class SimControllerShutdown : public SimControllerTest, public ::testing::WithParamInterface<HostShutdown>
{};

// A shutdown from a host thread stops the kernel, and only on the simulation
// thread; sc_start ends even when the kernel had nothing to do.
TEST_P(SimControllerShutdown, FromAHostThreadStopsOnTheSimulationThread)
{
    qor::qor_simcontroller controller;
    controller.add_callback(&callbacks_);
    std::promise<void> started;
    std::function<void()> body;
    switch (GetParam()) {
    case HostShutdown::WhileRunning:
        body = [&started] {
            started.set_value();
            for (;;)
                sc_core::wait(1, sc_core::SC_MS);
        };
        break;
    case HostShutdown::WhileParked:
        body = [&controller] {
            controller.stop();
            controller.stop_acknowledge(nullptr);
        };
        break;
    case HostShutdown::WhileIdle:
        body = [&started] { started.set_value(); };
        break;
    }
    Body process("process", body);
    std::thread host([&] {
        if (GetParam() == HostShutdown::WhileParked)
            callbacks_.waitUntilDebuggable();
        else
            started.get_future().wait();
        if (GetParam() == HostShutdown::WhileIdle)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        controller.shutdown();
    });
    std::uint32_t const simulation = os_current_thread_id();
    qor::run_until_shutdown();
    host.join();

    EXPECT_EQ(process.thread, simulation);
    EXPECT_EQ(stopThreads(), std::vector<std::uint32_t>{simulation});
    EXPECT_EQ(engine_.stopRequests, 1);
    EXPECT_FALSE(controller.is_running());
    for (auto const& entry : callbacks_.entries())
        EXPECT_EQ(entry.thread, simulation) << entry.what;
    if (GetParam() == HostShutdown::WhileParked)
        EXPECT_EQ(callbacks_.sequence(false), (std::vector<std::string>{"notify_stopped", "notify_debuggable"}));
    else
        EXPECT_TRUE(callbacks_.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(SimController, SimControllerShutdown,
                         ::testing::Values(HostShutdown::WhileRunning, HostShutdown::WhileParked,
                                           HostShutdown::WhileIdle),
                         shutdownName);

// The stop runnable whose clearStopRequest calls are counted.
class CountingRunnable : public zg::v1_scheduler::SchedulerRunnable
{
public:
    char const* getName() override { return "runnable"; }
    void threadProc() override {}
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override { return true; }
    void clearStopRequest() override { ++cleared; }
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    bool getThreadProperty(std::uint32_t, std::uint64_t&) override { return false; }
    int cleared = 0;
};

// A run between the stop request and its acknowledgement cancels the stop:
// the acknowledgement returns at once with notify_running alone.
TEST_F(SimControllerTest, RunBetweenStopAndAcknowledgeOnlyNotifiesRunning)
{
    qor::qor_simcontroller controller;
    controller.add_callback(&callbacks_);
    CountingRunnable runnable;
    bool runningAfter = false;
    Body process("process", [&] {
        controller.stop();
        controller.run();
        controller.stop_acknowledge(&runnable);
        runningAfter = controller.is_running();
        controller.shutdown();
    });
    qor::run_until_shutdown();

    EXPECT_EQ(callbacks_.sequence(), std::vector<std::string>{"notify_running"});
    EXPECT_EQ(runnable.cleared, 1);
    EXPECT_TRUE(runningAfter);
    EXPECT_EQ(engine_.stopRequests, 2);
    EXPECT_EQ(stopThreads(), std::vector<std::uint32_t>{process.thread});
}

// A stopped simulation stays parked, serving debug callbacks, until a host
// thread lets it run; every notification arrives on the simulation thread.
TEST_F(SimControllerTest, ParkedUntilAHostThreadRuns)
{
    qor::qor_simcontroller controller;
    controller.add_callback(&callbacks_);
    bool runningAfter = false;
    Body process("process", [&] {
        controller.stop();
        controller.stop_acknowledge(nullptr);
        runningAfter = controller.is_running();
        controller.shutdown();
    });
    bool runningWhileParked = true;
    std::thread host([&] {
        callbacks_.waitUntilDebuggable();
        runningWhileParked = controller.is_running();
        controller.run();
    });
    qor::run_until_shutdown();
    host.join();

    EXPECT_EQ(callbacks_.sequence(false),
              (std::vector<std::string>{"notify_stopped", "notify_debuggable", "notify_running"}));
    for (auto const& entry : callbacks_.entries())
        EXPECT_EQ(entry.thread, process.thread) << entry.what;
    EXPECT_FALSE(runningWhileParked);
    EXPECT_TRUE(runningAfter);
    EXPECT_EQ(engine_.stopRequests, 2);
}

struct IdleCase
{
    char const* name;
    char const* disableIdle;  // VLM_QOR_DISABLE_IDLE; null: unset
    bool idleNotified;
    int disabledMessages;
};

std::vector<std::string> reportTexts;

void recordReport(sc_core::sc_report const& report, sc_core::sc_actions const&)
{
    reportTexts.push_back(std::string(report.get_msg_type()) + ": " + report.get_msg());
}

void PrintTo(IdleCase const& idle, std::ostream* out)
{
    *out << idle.name;
}

std::string idleName(::testing::TestParamInfo<IdleCase> const& info)
{
    return info.param.name;
}

class SimControllerIdle : public SimControllerTest, public ::testing::WithParamInterface<IdleCase>
{};

// While parked with a period of 1 ms the idle callbacks come unless idle
// processing is disabled; then an explicit process_idle says so once.
TEST_P(SimControllerIdle, WhileParkedUnlessDisabled)
{
    IdleCase const& idle = GetParam();
    setenv("VLM_QOR_STOP_PERIOD", "1", 1);
    if (idle.disableIdle == nullptr)
        unsetenv("VLM_QOR_DISABLE_IDLE");
    else
        setenv("VLM_QOR_DISABLE_IDLE", idle.disableIdle, 1);
    qor::qor_simcontroller controller;
    controller.add_callback(&callbacks_);
    sc_core::sc_report_handler::set_handler(&recordReport);
    Body process("process", [&] {
        controller.stop();
        controller.stop_acknowledge(nullptr);
        controller.process_idle();
        controller.process_idle();
        controller.shutdown();
    });
    std::thread host([&] {
        callbacks_.stopped.get_future().wait();
        while (callbacks_.count("notify_debuggable") < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller.run();
    });
    qor::run_until_shutdown();
    host.join();
    sc_core::sc_report_handler::set_handler(&sc_core::sc_report_handler::default_handler);

    EXPECT_EQ(callbacks_.count("notify_idle") > 0, idle.idleNotified);
    int messages = 0;
    for (std::string const& text : reportTexts)
        messages += text == "qor_simcontroller: process_idle() disabled as VLM_QOR_DISABLE_IDLE was defined" ? 1 : 0;
    EXPECT_EQ(messages, idle.disabledMessages);
}

INSTANTIATE_TEST_SUITE_P(SimController, SimControllerIdle,
                         ::testing::Values(IdleCase{"Enabled", nullptr, true, 0},
                                           IdleCase{"DisabledByZero", "0", false, 1},
                                           IdleCase{"DisabledByEmpty", "", false, 1}),
                         idleName);

struct StopPeriodCase
{
    char const* name;
    char const* setting;  // VLM_QOR_STOP_PERIOD; null: unset
    std::int32_t milliseconds;
};

void PrintTo(StopPeriodCase const& period, std::ostream* out)
{
    *out << period.name;
}

std::string stopPeriodName(::testing::TestParamInfo<StopPeriodCase> const& info)
{
    return info.param.name;
}

class SimControllerStopPeriod : public ::testing::TestWithParam<StopPeriodCase>
{};

TEST_P(SimControllerStopPeriod, ComesFromTheEnvironment)
{
    if (GetParam().setting == nullptr)
        unsetenv("VLM_QOR_STOP_PERIOD");
    else
        setenv("VLM_QOR_STOP_PERIOD", GetParam().setting, 1);
    qor::qor_simcontroller controller;
    EXPECT_EQ(controller.stop_period(), GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(SimController, SimControllerStopPeriod,
                         ::testing::Values(StopPeriodCase{"Unset", nullptr, 20}, StopPeriodCase{"Zero", "0", 1},
                                           StopPeriodCase{"One", "1", 1}, StopPeriodCase{"Negative", "-5", 1},
                                           StopPeriodCase{"Two", "2", 2}, StopPeriodCase{"Fifty", "50", 50},
                                           StopPeriodCase{"Text", "abc", 1}),
                         stopPeriodName);

// At verbosity 500 every step is an information report of the controller.
TEST_F(SimControllerTest, TracesItsStepsAtVerbosity500)
{
    qor::qor_simcontroller controller;
    sc_core::sc_report_handler::set_verbosity_level(500);
    sc_core::sc_report_handler::set_handler(&recordReport);
    Body process("process", [&] {
        controller.stop();
        controller.run();
        controller.stop_acknowledge(nullptr);
        controller.shutdown();
    });
    qor::run_until_shutdown();
    sc_core::sc_report_handler::set_handler(&sc_core::sc_report_handler::default_handler);

    std::vector<std::string> own;
    for (std::string const& text : reportTexts)
        if (text.rfind("qor_simcontroller: ", 0) == 0)
            own.push_back(text);
    EXPECT_EQ(own, (std::vector<std::string>{"qor_simcontroller: stop()", "qor_simcontroller: run()",
                                             "qor_simcontroller: stop_acknowledge(runnable=(nil))",
                                             "qor_simcontroller: shutdown()"}));
}

// Once shut down, stop, run and a second shutdown change nothing.
TEST_F(SimControllerTest, AfterShutdownNothingChanges)
{
    qor::qor_simcontroller controller;
    controller.add_callback(&callbacks_);
    Body process("process", [&] {
        controller.shutdown();
        controller.stop();
        controller.run();
        controller.shutdown();
    });
    qor::run_until_shutdown();

    EXPECT_EQ(engine_.stopRequests, 1);
    EXPECT_EQ(stopThreads().size(), 1u);
    EXPECT_TRUE(callbacks_.entries().empty());
}

// Changes to the list during a notification count from the next one.
class ListChanger : public RecordingCallbacks
{
public:
    void notify_debuggable() override
    {
        RecordingCallbacks::notify_debuggable();
        if (change)
            change();
    }
    std::function<void()> change;
};

TEST_F(SimControllerTest, CallbackListChanges)
{
    qor::qor_simcontroller controller;
    RecordingCallbacks other;
    ListChanger changer;

    controller.add_callback(nullptr);
    controller.add_callback(&callbacks_);
    controller.add_callback(&callbacks_);
    controller.notify_debuggable_all();
    EXPECT_EQ(callbacks_.count("notify_debuggable"), 2);

    controller.remove_callback(&callbacks_);
    controller.notify_debuggable_all();
    EXPECT_EQ(callbacks_.count("notify_debuggable"), 2);

    changer.change = [&] {
        controller.add_callback(&other);
        controller.remove_callback(&changer);
    };
    controller.add_callback(&changer);
    controller.notify_debuggable_all();
    EXPECT_EQ(changer.count("notify_debuggable"), 1);
    EXPECT_EQ(other.count("notify_debuggable"), 0);
    changer.change = nullptr;
    controller.notify_debuggable_all();
    EXPECT_EQ(changer.count("notify_debuggable"), 1);
    EXPECT_EQ(other.count("notify_debuggable"), 1);
}

}  // namespace

namespace {

// The mapping is made once and answers for the scheduler interface; the
// library's controller is one object.
TEST_F(SimControllerTest, SchedulerMappingIsMadeOnce)
{
    qor::qor_simcontrol_if* controller = qor::get_simcontroller();
    EXPECT_EQ(qor::get_simcontroller(), controller);
    EXPECT_EQ(controller->get_report_handler(), qor::report_handler_instance());
    vexal::Plexon* mapping = controller->get_scheduler();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(controller->get_scheduler(), mapping);
    std::uint32_t revision = 0;
    EXPECT_NE(mapping->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, &revision), nullptr);
    EXPECT_EQ(revision, 1u);
}

}  // namespace

namespace {

// Every copy of the framework finds the controller's mutexes in the process
// singleton table under the record's type name; this copy entered them when
// it was loaded, before any controller existed.
TEST(SimControllerMutexes, AreTheProcessRecordMadeAtLoad)
{
    void* const atLoad = ProcessSingleton::findEntry("simulation_controller_mutexes", false);
    ASSERT_NE(atLoad, nullptr);
    simulation_controller_mutexes* const record = qor::controller_mutexes();
    EXPECT_EQ(record, atLoad);
    EXPECT_NE(record->callbacks, record->status);
}

}  // namespace
