/*
 * Exposes a tick-counting timer as a component: calls arriving on the control port go through
 * bound members to impl_, which does the counting, and an expiry comes back through
 * Impl::signalOwner to the callback port. The work done here is the conversion between Tick and
 * the 64-bit counts of the implementation, plus turning the state into text and back. impl_ is
 * created before any handler is bound, because the handlers dereference it unchecked.
 */
#include "Framework/scheduler/clocks/ClockTimer.h"

#include "Framework/zg/interfaces/SerializationInterface.h"

#include <cstdlib>

namespace zg {

namespace clock_timer {

// Compared with the restored text as well as written, so changing it would make unset timers in
// existing checkpoints be read as a number.
constexpr char kNotSet[] = "None";

}  // namespace clock_timer

template <class CallbackPort, class ControlPort, class Tick>
BasicClockTimer<CallbackPort, ControlPort, Tick>::Impl::Impl(BasicClockTimer& owner)
    : ClockTimer64_Impl(owner.getName(), owner.getScheduler()), owner_(owner)
{
}

template <class CallbackPort, class ControlPort, class Tick>
std::uint64_t BasicClockTimer<CallbackPort, ControlPort, Tick>::Impl::signalOwner()
{
    return static_cast<std::uint64_t>(owner_.timerCallback_.signal());
}

template <class CallbackPort, class ControlPort, class Tick>
BasicClockTimer<CallbackPort, ControlPort, Tick>::BasicClockTimer(std::string const& instancePath,
                                                                  SimulationContext* context)
    : ComponentWithSchedulerAccess(instancePath, context), impl_(std::make_unique<Impl>(*this))
{
    publishPort("clk_in", &clkIn_);
    publishPort("timer_callback", &timerCallback_);
    publishPort("timer_control", &timerControl_);
    clkIn_.setClock.template bindMember<&BasicClockTimer::setClock>(this);
    timerControl_.cancel.template bindMember<&BasicClockTimer::cancel>(this);
    timerControl_.set.template bindMember<&BasicClockTimer::set>(this);
    timerControl_.isSet.template bindMember<&BasicClockTimer::isSet>(this);
    timerControl_.remaining.template bindMember<&BasicClockTimer::remaining>(this);
    getControlPort().serializeState.template bindMember<&BasicClockTimer::serializeState>(this);
}

template <class CallbackPort, class ControlPort, class Tick>
BasicClockTimer<CallbackPort, ControlPort, Tick>::~BasicClockTimer()
{
    clkIn_.disconnectAll();
    // Ends the implementation while timerCallback_ and the base class, which it reaches through
    // owner_, still exist.
    impl_.reset();
}

template <class CallbackPort, class ControlPort, class Tick>
void BasicClockTimer<CallbackPort, ControlPort, Tick>::setClock(v1_scheduler::FrequencySource* source)
{
    impl_->setClock(source);
}

template <class CallbackPort, class ControlPort, class Tick>
void BasicClockTimer<CallbackPort, ControlPort, Tick>::cancel()
{
    impl_->cancel();
}

template <class CallbackPort, class ControlPort, class Tick>
void BasicClockTimer<CallbackPort, ControlPort, Tick>::set(Tick ticks)
{
    impl_->set(static_cast<std::uint64_t>(ticks));
}

template <class CallbackPort, class ControlPort, class Tick>
bool BasicClockTimer<CallbackPort, ControlPort, Tick>::isSet()
{
    return impl_->isSet();
}

template <class CallbackPort, class ControlPort, class Tick>
Tick BasicClockTimer<CallbackPort, ControlPort, Tick>::remaining()
{
    return static_cast<Tick>(impl_->remaining());
}

template <class CallbackPort, class ControlPort, class Tick>
void BasicClockTimer<CallbackPort, ControlPort, Tick>::serializeState(char const* name,
                                                                      cp::SerializationInterface* serializer)
{
    bool const saving = serializer->isSaving();
    std::string value;
    // A set timer with no ticks left is saved as "0", which restores through set(0) and so stays
    // distinct from an unset one.
    if (saving)
        value = isSet() ? std::to_string(remaining()) : clock_timer::kNotSet;
    serializer->field(name, &value);
    if (saving)
        return;
    // Counting restarts from the simulation time of the restore: "150" leads to set(150). If no
    // clock is attached yet, the ticks are deferred until setClock brings a running one.
    if (value == clock_timer::kNotSet)
        cancel();
    else
        set(static_cast<Tick>(std::strtoull(value.c_str(), nullptr, 10)));
}

template <class CallbackPort, class ControlPort, class Tick>
void BasicClockTimer<CallbackPort, ControlPort, Tick>::serialize(char const* name,
                                                                 cp::SerializationInterface* serializer)
{
    serializeState(name, serializer);
}

// The member definitions are visible only here, so the header's extern declarations rely on these
// two lines; another combination of ports and Tick needs its own.
template class BasicClockTimer<TimerCallback64Port, TimerControl64, unsigned long long>;
template class BasicClockTimer<TimerCallbackPort, TimerControl, unsigned int>;

}  // namespace zg
