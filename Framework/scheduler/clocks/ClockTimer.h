#ifndef FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTIMER_H
#define FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTIMER_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/scheduler/clocks/ClockTimer64Impl.h"
#include "Framework/zg/interfaces/Serializable.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {

/// A component that counts ticks of the clock on "clk_in": a model arms it
/// through "timer_control" and is called back through "timer_callback" when
/// the interval has passed; the callback's answer re-arms it (0: stays unset).
/// Tick is the width of the ticks on both ports. The timer learns its clock
/// only from setClock on clk_in. The callback runs directly from the
/// scheduler's timer expiry and must not wait.
///
/// Checkpoint state: one text under the name passed to serializeState, "None"
/// when the timer is not set, else the decimal ticks of remaining.
///
/// Everything runs on the simulation thread; another thread hands its request
/// to the simulation thread first.
template <class CallbackPort, class ControlPort, class Tick>
class BasicClockTimer : public ComponentWithSchedulerAccess, public cp::Serializable
{
public:
    /// The shared implementation with the call of this component's timer_callback.
    class Impl : public ClockTimer64_Impl
    {
    public:
        explicit Impl(BasicClockTimer& owner);
        /// The 32-bit answer is widened without sign.
        std::uint64_t signalOwner() override;

    private:
        BasicClockTimer& owner_;
    };

    /// Needs the context's scheduler: without one, construction ends the
    /// process with the component runtime's fatal message.
    BasicClockTimer(std::string const& instancePath, SimulationContext* context);
    /// Disconnects clk_in first, so that no clock reaches the timer while it goes.
    ~BasicClockTimer() override;

    void serialize(char const* name, cp::SerializationInterface* serializer) override;

private:
    void setClock(v1_scheduler::FrequencySource* source);
    void cancel();
    void set(Tick ticks);
    bool isSet();
    Tick remaining();
    void serializeState(char const* name, cp::SerializationInterface* serializer);

    ClockSignal clkIn_;
    CallbackPort timerCallback_;
    ControlPort timerControl_;
    std::unique_ptr<Impl> impl_;
};

/// A clock timer counting in unsigned 64-bit ticks.
class ClockTimer64 : public BasicClockTimer<TimerCallback64Port, TimerControl64, unsigned long long>
{
public:
    using BasicClockTimer::BasicClockTimer;
};

/// A clock timer counting in unsigned 32-bit ticks: set widens its value
/// without sign, remaining and the checkpoint give the low 32 bits of the count.
class ClockTimer : public BasicClockTimer<TimerCallbackPort, TimerControl, unsigned int>
{
public:
    using BasicClockTimer::BasicClockTimer;
};

extern template class BasicClockTimer<TimerCallback64Port, TimerControl64, unsigned long long>;
extern template class BasicClockTimer<TimerCallbackPort, TimerControl, unsigned int>;

}  // namespace zg

#endif
