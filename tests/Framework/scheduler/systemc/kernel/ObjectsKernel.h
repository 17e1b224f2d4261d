#ifndef TESTS_FRAMEWORK_SCHEDULER_SYSTEMC_KERNEL_OBJECTSKERNEL_H
#define TESTS_FRAMEWORK_SCHEDULER_SYSTEMC_KERNEL_OBJECTSKERNEL_H

// What the tests of scheduler threads, thread signals and timers share: a
// report handler that records warnings, a frequency source the test sets by
// hand, and runnables and callbacks built from lambdas. Every name lives in
// namespace objects_kernel so that unity builds keep the files apart.

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <systemc>
#include <vector>

namespace objects_kernel {

/// Keeps every warning, and information up to the verbosity level, as
/// "<type>|<text>".
class RecordingReportHandler : public qor::qor_report_handler_if
{
public:
    int set_verbosity_level(int level) override
    {
        int const previous = verbosity_;
        verbosity_ = level;
        return previous;
    }
    int get_verbosity_level() override { return verbosity_; }
    void info(char const*, char const*, int, char const*, ...) override {}
    void info(int level, char const* type, char const*, int, char const* format, ...) override
    {
        if (level > verbosity_)
            return;
        va_list args;
        va_start(args, format);
        record(infos, type, format, args);
        va_end(args);
    }
    void warning(char const* type, char const*, int, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        record(warnings, type, format, args);
        va_end(args);
    }
    void error(char const* type, char const*, int, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        record(warnings, type, format, args);
        va_end(args);
    }
    void fatal(char const* type, char const*, int, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        record(warnings, type, format, args);
        va_end(args);
    }

    std::vector<std::string> warnings;
    /// Information at a level up to the verbosity.
    std::vector<std::string> infos;

private:
    static void record(std::vector<std::string>& into, char const* type, char const* format, va_list args)
        __attribute__((format(printf, 3, 0)))
    {
        char text[2048];
        std::vsnprintf(text, sizeof text, format, args);
        into.push_back(std::string(type) + "|" + text);
    }

    int verbosity_ = 200;
};

/// A clock whose frequency the test sets; keeps its observers in order.
class ManualClock : public zg::v1_scheduler::FrequencySource
{
public:
    char const* getName() override { return "clk"; }
    void addObserver(zg::v1_scheduler::FrequencyObserver* observer) override { observers.push_back(observer); }
    void removeObserver(zg::v1_scheduler::FrequencyObserver* observer) override
    {
        for (auto it = observers.begin(); it != observers.end(); ++it)
            if (*it == observer) {
                observers.erase(it);
                return;
            }
    }
    double getFrequency() override { return hertz; }
    double getValidFrequency() override { return hertz; }
    char const* getClockPath() override { return "clk"; }
    void notifyObservers() override
    {
        for (auto* observer : observers)
            observer->notifyFrequencyChanged(this);
    }

    double hertz = 0.0;
    std::vector<zg::v1_scheduler::FrequencyObserver*> observers;
};

/// A thread body running body(); optionally answers the stack-size query and
/// records the properties it is given.
class LambdaRunnable : public zg::v1_scheduler::SchedulerRunnable
{
public:
    explicit LambdaRunnable(std::function<void()> run) : run_(std::move(run)) {}

    char const* getName() override { return "body"; }
    void threadProc() override
    {
        ++runs;
        run_();
    }
    void breakQuantum(std::uint64_t ticks) override { breaks.push_back(ticks); }
    bool stopRequest() override { return false; }
    void clearStopRequest() override {}
    bool setThreadProperty(std::uint32_t property, std::uint64_t value) override
    {
        properties.emplace_back(property, value);
        return true;
    }
    bool getThreadProperty(std::uint32_t property, std::uint64_t& value) override
    {
        if (property != zg::v1_scheduler::TP_STACK_SIZE || stackSize == 0)
            return false;
        value = stackSize;
        return true;
    }

    int runs = 0;
    std::uint64_t stackSize = 0;
    std::vector<std::uint64_t> breaks;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> properties;

private:
    std::function<void()> run_;
};

/// A timer callback returning what next() gives.
class LambdaTimerCallback : public zg::v1_scheduler::TimerCallback
{
public:
    explicit LambdaTimerCallback(std::function<std::uint64_t()> next) : next_(std::move(next)) {}

    char const* getName() override { return "callback"; }
    std::uint64_t signal() override { return next_(); }

private:
    std::function<std::uint64_t()> next_;
};

/// A controller that is never stopped: only the mapping's owner here.
class IdleController : public qor::qor_simcontrol_if
{
public:
    vexal::Plexon* get_scheduler() override { return nullptr; }
    qor::qor_report_handler_if* get_report_handler() override { return nullptr; }
    void run() override {}
    void stop() override {}
    bool is_running() override { return true; }
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}
    void process_idle() override {}
    void shutdown() override {}
    void add_callback(qor::qor_simcallback_if*) override {}
    void remove_callback(qor::qor_simcallback_if*) override {}
};

/// The kernel of one test case: the report handler in place and a mapping
/// made during elaboration. One per process; the mapping lives until exit,
/// like the kernel objects it created.
class Kernel
{
public:
    Kernel()
    {
        sc_core::sc_report_handler::set_handler(&Kernel::kernelReport);
        qor::set_process_report_handler(&reports);
        mapping = dynamic_cast<qor::scheduler_mapping*>(qor::create_scheduler_mapping(&controller));
    }

    /// Runs the kernel for units scheduler time units (picoseconds). The
    /// mapping keeps a kernel without activity waiting for host requests, so
    /// a marker one unit past the end lets sc_start return.
    void run(std::uint64_t units)
    {
        endMarker_.cancel();
        endMarker_.notify(sc_core::sc_time::from_value(units + 1));
        sc_core::sc_start(sc_core::sc_time::from_value(units));
    }
    static std::uint64_t now() { return sc_core::sc_time_stamp().value(); }

    RecordingReportHandler reports;
    IdleController controller;
    qor::scheduler_mapping* mapping = nullptr;

private:
    /// Kernel warnings and errors fail the running test.
    static void kernelReport(sc_core::sc_report const& report, sc_core::sc_actions const& actions)
    {
        if (report.get_severity() >= sc_core::SC_WARNING)
            ADD_FAILURE() << "kernel report: " << report.get_msg_type() << ": " << report.get_msg();
        sc_core::sc_report_handler::default_handler(report, actions & ~sc_core::SC_THROW & ~sc_core::SC_ABORT);
    }

    sc_core::sc_event endMarker_;
};

}  // namespace objects_kernel

#endif
