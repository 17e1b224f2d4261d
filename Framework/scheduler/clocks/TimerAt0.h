#ifndef FRAMEWORK_SCHEDULER_CLOCKS_TIMERAT0_H
#define FRAMEWORK_SCHEDULER_CLOCKS_TIMERAT0_H

#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {

namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}

/// A one-shot scheduler timer armed for time 0 at construction, so that it
/// expires once when the simulation starts and tells its Time0Callback. Its
/// expiry never re-arms it. Created, used and destroyed on the simulation
/// thread (or during construction of the model).
class TimerAt0 : public v1_scheduler::TimerCallback
{
public:
    /// Told when the timer of a TimerAt0 expires.
    class Time0Callback
    {
    public:
        virtual ~Time0Callback();
        virtual void timeZero() = 0;
    };

    /// The name is ownerName + "_at_0". The scheduler must outlive this
    /// object; the callback (may be null) is not owned and must outlive it too.
    TimerAt0(std::string const& ownerName, v1_scheduler::SchedulerInterfaceForComponents& scheduler,
             Time0Callback* callback);
    /// Deletes the scheduler timer, so a pending expiry never arrives.
    ~TimerAt0() override;
    TimerAt0(TimerAt0 const&) = delete;
    TimerAt0& operator=(TimerAt0 const&) = delete;

    char const* getName() override { return name_.c_str(); }
    /// Tells the callback and leaves the timer unset.
    std::uint64_t signal() override;

private:
    std::string name_;
    Time0Callback* callback_;
    std::unique_ptr<v1_scheduler::Timer> timer_;
};

}  // namespace zg

#endif
