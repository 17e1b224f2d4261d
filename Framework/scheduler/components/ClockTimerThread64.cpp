/*
 * Moves timer expiries from the clock timer's callback onto a scheduler thread, so that the user's
 * signal() may wait. The timer child calls fired, which records the expiry in signalPending_ and
 * notifies the event child; timerLoop, running on the thread child, wakes up, calls the user and
 * re-arms the timer with the answer. signalPending_ is the state shared by the two sides, and the
 * order in which each side touches it keeps firings from being lost or delivered twice. The
 * control calls bypass the thread and go straight to the timer.
 */
#include "Framework/scheduler/components/ClockTimerThread64.h"

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/SchedulerThread.h"
#include "Framework/scheduler/components/SchedulerThreadEvent.h"

#include <iterator>

namespace clock_timer_thread64_detail {

// These indices must match the row order of kChildren, since children are looked up by position
// and not by name.
constexpr std::size_t kTimer = 0;
constexpr std::size_t kThread = 1;
constexpr std::size_t kThreadEvent = 2;

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"timer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr, nullptr},
    {"thread", &Meridan_NMS::makeFactory<Meridan_NMS::SchedulerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
    {"thread_event", &Meridan_NMS::makeFactory<Meridan_NMS::SchedulerThreadEvent_ComponentFactoryClass>, nullptr,
     nullptr, nullptr},
};

constexpr char const kDescription[] =
    "A ClockTimerThread64 is a drop-in replacement for ClockTimer64. The main difference to the ClockTimer component "
    "is that the ClockTimerThread runs the signal() callback from a proper scheduler thread. This mean that the "
    "signal() function may directly or indirectly invoke wait() functions to wait for time or events. This is not "
    "allowed for the ClockTimer component which does not use a thread. Components which issue bus transactions from "
    "within the timer signal() callback must use ClockTimerThread(64) rather than ClockTimer(64).";

}  // namespace clock_timer_thread64_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__ClockTimerThread64::kType = {
    ComponentType::ClockTimerThread64,
    "11.23.25",
    clock_timer_thread64_detail::kDescription,
    "Clocking",
    nullptr,
    nullptr,
    0,
    clock_timer_thread64_detail::kChildren,
    std::size(clock_timer_thread64_detail::kChildren),
    nullptr,
};

Component__ClockTimerThread64::Component__ClockTimerThread64(std::string const& instanceName,
                                                             zg::SimulationContext* context, zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      children_(*this, clock_timer_thread64_detail::kChildren)
{
    using namespace clock_timer_thread64_detail;
    controlPort().configure.bindMember<&Component__ClockTimerThread64::configure>(this);
    children_.bindLifecycle();
    timer_control.cancel.bindMember<&Component__ClockTimerThread64::cancel>(this);
    timer_control.set.bindMember<&Component__ClockTimerThread64::set>(this);
    timer_control.isSet.bindMember<&Component__ClockTimerThread64::isSet>(this);
    timer_control.remaining.bindMember<&Component__ClockTimerThread64::remaining>(this);
    // The timer's expiry ends in fired and not at the user's port; only timerLoop calls
    // timer_callback.
    timerCallback_.signal.bindMember<&Component__ClockTimerThread64::fired>(this);
    threadControl_.threadProc.bindMember<&Component__ClockTimerThread64::timerLoop>(this);
    publishPorts(*this, {{"timer_callback", &timer_callback}, {"timer_control", &timer_control}, {"clk_in", &clk_in}});

    zg::ComponentBase* timer = children_.child(kTimer);
    zg::ComponentBase* thread = children_.child(kThread);
    zg::ComponentBase* threadEvent = children_.child(kThreadEvent);
    // Thread and timer share clk_in, so both run from the same clock.
    zg::Port::connectToWithResult(&clk_in, thread->getPort("clk_in"));
    zg::Port::connectToWithResult(&clk_in, timer->getPort("clk_in"));
    // Through this connection the thread child reaches threadProc, bound above to timerLoop.
    zg::Port::connectToWithResult(&threadControl_, thread->getPort("control"));
    zg::Port::connectToWithResult(&threadEventControl_, threadEvent->getPort("control"));
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &timerCallback_);
    zg::Port::connectToWithResult(&timerControl_, timer->getPort("timer_control"));
    bindGeneratedBehaviours(this);
}

Component__ClockTimerThread64::~Component__ClockTimerThread64() = default;

// Delegates to the timer child alone; the thread and event children add nothing to the text.
void Component__ClockTimerThread64::serialize(char const* name, cp::SerializationInterface* serializer)
{
    children_.port(clock_timer_thread64_detail::kTimer).serializeState(name, serializer);
}

void Component__ClockTimerThread64::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Acts on the timer only. A firing already recorded in signalPending_ is still delivered by
// timerLoop.
void Component__ClockTimerThread64::cancel()
{
    timerControl_.cancel();
}

void Component__ClockTimerThread64::set(unsigned long long ticks)
{
    timerControl_.set(ticks);
}

bool Component__ClockTimerThread64::isSet()
{
    return timerControl_.isSet();
}

unsigned long long Component__ClockTimerThread64::remaining()
{
    return timerControl_.remaining();
}

// The timer stays unset (0): the loop re-arms it once signal() has answered.
unsigned long long Component__ClockTimerThread64::fired()
{
    // Set before the notify: the loop clears the flag after waking, so a flag raised later could
    // outlast that wake-up and bring a second signal() for the same firing.
    signalPending_ = true;
    threadEventControl_.notify();
    return 0;
}

// A notify finds no waiter while the loop is inside signal(); the pending
// flag carries such a firing to the next turn.
void Component__ClockTimerThread64::timerLoop(unsigned int /*value*/, void* /*data*/)
{
    // Never returns; the thread spends its life here, blocked in wait() between firings.
    for (;;) {
        // When a firing came during the last signal(), its notify has already passed, so waiting
        // now would sleep through it. The flag skips the wait.
        if (!signalPending_)
            threadEventControl_.wait();
        // Cleared before the call, so that a firing during signal() can raise it again; clearing
        // it afterwards would erase that firing. As it is a flag and not a count, several firings
        // during one signal() lead to one further call.
        signalPending_ = false;
        // The next count starts only after this returns, so time waited inside adds to the period:
        // 3 ticks of waiting and an answer of 10 put the next expiry about 13 ticks after this
        // call began.
        unsigned long long const next = timer_callback.signal();
        // Skipped for 0, so a set() that the user made from within signal() stays in force.
        if (next != 0)
            timerControl_.set(next);
    }
}

}  // namespace Meridan_NMS
