/*
 * Adapts a 64-bit threaded timer to a 32-bit interface by forwarding calls in both directions.
 * Control calls from the user arrive at timer_control and go out through timerControl_ to the
 * child; expiries come back through timerCallback_ and go out through timer_callback. The object
 * keeps no timer state of its own, so arming, expiry and the thread all belong to the child.
 */
#include "Framework/scheduler/components/ClockTimerThread.h"

#include "Framework/scheduler/components/ClockTimerThread64.h"

#include <iterator>

namespace clock_timer_thread_detail {

// The constructor and serialize address this row by index 0.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"timer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread64_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

constexpr char const kDescription[] =
    "A ClockTimerThread(64) is a drop-in replacement for a ClockTimer(64) component. The main difference to the "
    "ClockTimer component is that the ClockTimerThread runs the signal() callback from a proper scheduler thread. This "
    "mean that the signal() function may directly or indirectly invoke wait() functions to wait for time or events. "
    "This is not allowed for the ClockTimer component which does not use a thread. Components which issue bus "
    "transactions from within the timer signal() callback must use ClockTimerThread(64) rather than ClockTimer(64).";

}  // namespace clock_timer_thread_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__ClockTimerThread::kType = {
    ComponentType::ClockTimerThread,
    "11.23.25",
    clock_timer_thread_detail::kDescription,
    "Clocking",
    nullptr,
    nullptr,
    0,
    clock_timer_thread_detail::kChildren,
    std::size(clock_timer_thread_detail::kChildren),
    nullptr,
};

Component__ClockTimerThread::Component__ClockTimerThread(std::string const& instanceName,
                                                         zg::SimulationContext* context, zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      children_(*this, clock_timer_thread_detail::kChildren)
{
    controlPort().configure.bindMember<&Component__ClockTimerThread::configure>(this);
    children_.bindLifecycle();
    timer_control.cancel.bindMember<&Component__ClockTimerThread::cancel>(this);
    timer_control.set.bindMember<&Component__ClockTimerThread::set>(this);
    timer_control.isSet.bindMember<&Component__ClockTimerThread::isSet>(this);
    timer_control.remaining.bindMember<&Component__ClockTimerThread::remaining>(this);
    // timerCallback_ is the inner port that the child calls; timer_callback, published below, is
    // the outer one that the user implements. Swapping them would break the chain.
    timerCallback_.signal.bindMember<&Component__ClockTimerThread::signal>(this);
    publishPorts(*this, {{"timer_callback", &timer_callback}, {"timer_control", &timer_control}, {"clk_in", &clk_in}});

    zg::ComponentBase* timer = children_.child(0);
    zg::Port::connectToWithResult(&clk_in, timer->getPort("clk_in"));
    // The callback connection starts at the child because the child makes that call; the clock and
    // control connections start on this side.
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &timerCallback_);
    zg::Port::connectToWithResult(&timerControl_, timer->getPort("timer_control"));
    bindGeneratedBehaviours(this);
}

Component__ClockTimerThread::~Component__ClockTimerThread() = default;

// The text comes wholly from the child, which passes the request on to its own clock timer.
void Component__ClockTimerThread::serialize(char const* name, cp::SerializationInterface* serializer)
{
    children_.port(0).serializeState(name, serializer);
}

void Component__ClockTimerThread::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__ClockTimerThread::cancel()
{
    timerControl_.cancel();
}

// Widening keeps the value, so the full range up to 4294967295 ticks reaches the child unchanged.
void Component__ClockTimerThread::set(unsigned int ticks)
{
    timerControl_.set(ticks);
}

bool Component__ClockTimerThread::isSet()
{
    return timerControl_.isSet();
}

// Counts armed through this class come from set or from the user's signal() answer, both 32 bits
// wide, so the cast drops nothing from them.
unsigned int Component__ClockTimerThread::remaining()
{
    return static_cast<unsigned int>(timerControl_.remaining());
}

// Runs inside the child's timerLoop, which takes the answer as the next count: 100 re-arms the
// timer for 100 ticks, 0 leaves it as it is. While the user's code waits in here, that loop does
// not get to a further firing.
unsigned long long Component__ClockTimerThread::signal()
{
    return timer_callback.signal();
}

}  // namespace Meridan_NMS
