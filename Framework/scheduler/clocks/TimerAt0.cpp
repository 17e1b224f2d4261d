/*
 * Arms a scheduler timer for time 0 during construction and passes its expiry on to an optional
 * callback.
 */
#include "Framework/scheduler/clocks/TimerAt0.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

namespace zg {

TimerAt0::Time0Callback::~Time0Callback() = default;

// name_ is declared before timer_, so the string already exists when createTimer takes its
// c_str().
TimerAt0::TimerAt0(std::string const& ownerName, v1_scheduler::SchedulerInterfaceForComponents& scheduler,
                   Time0Callback* callback)
    : name_(ownerName + "_at_0"), callback_(callback), timer_(scheduler.createTimer(name_.c_str(), this))
{
    if (timer_)
        timer_->set(0);
}

TimerAt0::~TimerAt0() = default;

std::uint64_t TimerAt0::signal()
{
    if (callback_ != nullptr)
        callback_->timeZero();
    // 0 leaves the timer unset.
    return 0;
}

}  // namespace zg
