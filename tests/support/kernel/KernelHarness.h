#ifndef TESTS_SUPPORT_KERNEL_KERNELHARNESS_H
#define TESTS_SUPPORT_KERNEL_KERNELHARNESS_H

// What the simulation engine does before a simulation runs, for tests that
// run the SystemC kernel: the library's simulation controller, a recording
// process report handler (what the mapping reports goes there, so that tests
// can read it; the controller's own traces go to the library's handler), the
// scheduler mapping published as the component "scheduler", and the
// controller's callbacks recorded. One harness per process (the kernel
// elaborates once); it is built on the test's thread, which then runs the
// kernel and so is the simulation thread.
//
// Kernel warnings and errors fail the running test.

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/scheduler/systemc/SimController.h"
#include "Framework/zg/support/OSSync.h"

#include "tests/support/RecordingReportHandler.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <systemc>
#include <thread>
#include <utility>
#include <vector>

namespace kernel_test {

/// One line of a log that several threads append to: what happened and on
/// which operating-system thread.
struct LogEntry
{
    std::string event;
    std::uint32_t thread;
};

/// A log that host threads and the simulation thread append to.
class ThreadLog
{
public:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back({std::move(event), os_current_thread_id()});
    }
    std::vector<LogEntry> entries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> result;
        for (LogEntry const& entry : entries())
            result.push_back(entry.event);
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

/// Waits up to 5 s of host time until the log holds count entries of event;
/// false when they did not come.
inline bool waitFor(ThreadLog const& log, std::string const& event, std::size_t count = 1)
{
    for (int i = 0; i < 5000; ++i) {
        auto const events = log.events();
        if (static_cast<std::size_t>(std::count(events.begin(), events.end(), event)) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

/// A host thread running body, joined when this object goes away (declare it
/// after the harness, so that it is joined first).
class HostThread
{
public:
    explicit HostThread(std::function<void()> body) : thread_(std::move(body)) {}
    ~HostThread() { thread_.join(); }
    HostThread(HostThread const&) = delete;
    HostThread& operator=(HostThread const&) = delete;

private:
    std::thread thread_;
};

/// Appends its name to a log when the simulation thread runs it, then runs
/// then (when set).
class LoggingCallback : public zg::v1_scheduler::SchedulerCallback
{
public:
    LoggingCallback(ThreadLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    char const* getName() override { return name_.c_str(); }
    void schedulerCallback() override
    {
        log_.add(name_);
        if (then)
            then();
    }
    std::function<void()> then;

private:
    ThreadLog& log_;
    std::string name_;
};

/// Records the controller's notifications with their threads.
class RecordingSimCallback : public qor::qor_simcallback_if
{
public:
    explicit RecordingSimCallback(ThreadLog& log) : log_(log) {}
    void notify_running() override { log_.add("notify_running"); }
    void notify_stopped() override { log_.add("notify_stopped"); }
    void notify_idle() override {}

private:
    ThreadLog& log_;
};

using zg_test::RecordingReportHandler;

class KernelHarness
{
public:
    /// verbosity: the report handler's level while the mapping is made and
    /// afterwards.
    explicit KernelHarness(int verbosity = 200)
        : simulationThread_(os_current_thread_id()), controller_(*qor::get_simcontroller()), callbacks_(log_)
    {
        reports_.set_verbosity_level(verbosity);
        static bool made = false;
        if (made) {
            ADD_FAILURE() << "one kernel per process: run a single case";
            throw std::logic_error("one kernel per process: run a single case");
        }
        made = true;
        sc_core::sc_report_handler::set_handler(&KernelHarness::kernelReport);
        qor::set_process_report_handler(&reports_);
        auto* plexon = controller_.get_scheduler();
        scheduler_ = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(
            plexon->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
        qor::set_engine_scheduler(scheduler_);
        context_.components().registerComponent("scheduler", scheduler_);
        controller_.add_callback(&callbacks_);
    }
    ~KernelHarness() { controller_.remove_callback(&callbacks_); }
    KernelHarness(KernelHarness const&) = delete;
    KernelHarness& operator=(KernelHarness const&) = delete;

    qor::qor_simcontrol_if* controller() { return &controller_; }
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler() { return scheduler_; }
    qor::scheduler_mapping& mapping() { return *static_cast<qor::scheduler_mapping*>(scheduler_); }
    zg::SimulationContext* context() { return &context_; }
    RecordingReportHandler& reports() { return reports_; }
    /// The controller's notifications; tests may add their own events.
    ThreadLog& log() { return log_; }
    /// The thread that built the harness and runs the kernel.
    std::uint32_t simulationThread() const { return simulationThread_; }

    /// Runs the kernel for duration of simulated time; the run ends then
    /// whether or not anything is scheduled.
    void run(sc_core::sc_time const& duration) { sc_core::sc_start(duration); }
    /// Runs the kernel until something stops it (shutdown, sc_stop); while
    /// it has nothing to do it waits for host requests, as the engine's run.
    void runUntilShutdown()
    {
        qor::keep_kernel_alive(true);
        qor::run_until_shutdown();
    }
    /// A host thread that waits until the simulation has stopped count times
    /// and then lets it run again; when the stop does not come it fails the
    /// test and shuts the simulation down so that the kernel returns.
    std::unique_ptr<HostThread> resumeAfterStop(std::size_t count = 1)
    {
        return std::make_unique<HostThread>([this, count] {
            if (waitFor(log_, "notify_stopped", count)) {
                controller_.run();
                return;
            }
            ADD_FAILURE() << "the simulation did not stop";
            controller_.shutdown();
        });
    }

private:
    static void kernelReport(sc_core::sc_report const& report, sc_core::sc_actions const& actions)
    {
        if (report.get_severity() >= sc_core::SC_WARNING)
            ADD_FAILURE() << "kernel report: " << report.get_msg_type() << ": " << report.get_msg();
        sc_core::sc_report_handler::default_handler(report, actions & ~sc_core::SC_THROW & ~sc_core::SC_ABORT);
    }

    std::uint32_t simulationThread_;
    RecordingReportHandler reports_;
    ThreadLog log_;
    qor::qor_simcontrol_if& controller_;
    RecordingSimCallback callbacks_;
    zg_test::TestSimulationContext context_;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_ = nullptr;
};

}  // namespace kernel_test

#endif
