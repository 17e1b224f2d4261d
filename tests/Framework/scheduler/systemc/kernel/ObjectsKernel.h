#ifndef TESTS_FRAMEWORK_SCHEDULER_SYSTEMC_KERNEL_OBJECTSKERNEL_H
#define TESTS_FRAMEWORK_SCHEDULER_SYSTEMC_KERNEL_OBJECTSKERNEL_H

// What the tests of scheduler threads, thread signals and timers share: the
// kernel harness, a frequency source the test sets by hand, and runnables and
// callbacks built from lambdas. Every name lives in
// namespace objects_kernel so that unity builds keep the files apart.

#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <systemc>
#include <vector>

namespace objects_kernel {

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

/// The kernel of one test case (one per process): the test harness with its
/// controller, report handler and mapping, made during elaboration.
class Kernel
{
public:
    /// Runs the kernel for units scheduler time units (picoseconds).
    void run(std::uint64_t units) { harness.run(sc_core::sc_time::from_value(units)); }
    static std::uint64_t now() { return sc_core::sc_time_stamp().value(); }

    /// Reports of kind as "<type>|<text>", in order.
    std::vector<std::string> reports(std::string const& kind)
    {
        std::vector<std::string> result;
        for (auto const& report : harness.reports().reports())
            if (report.kind == kind)
                result.push_back(report.type + "|" + report.text);
        return result;
    }
    std::vector<std::string> warnings() { return reports("warning"); }

    kernel_test::KernelHarness harness;
    qor::scheduler_mapping* mapping = &harness.mapping();
};

}  // namespace objects_kernel

#endif
