#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKTIMERTHREAD64_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKTIMERTHREAD64_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"

#include <string>

namespace Meridan_NMS {

/// A clock timer whose user callback runs on a scheduler thread, so that
/// signal() may wait and issue bus transactions. Children: a zg::ClockTimer64
/// "timer", a SchedulerThread "thread" and a SchedulerThreadEvent
/// "thread_event". The timer's expiry only marks a signal pending and wakes
/// the thread; the thread's loop calls the user's signal() and re-arms the
/// timer with its answer, counted from the moment signal() returned.
///
/// Simulation thread only: the expiry runs in the kernel's timer event, the
/// loop on its co-routine; neither runs while the other does.
class Component__ClockTimerThread64 : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__ClockTimerThread64(std::string const& instanceName, zg::SimulationContext* context,
                                  zg::Params const& params);
    ~Component__ClockTimerThread64() override;

    /// The checkpoint state of the inner clock timer: one text under
    /// `name`, "None" when it is not set, else the ticks that remain.
    void serialize(char const* name, cp::SerializationInterface* serializer) override;

    TimerCallback64_63 timer_callback;
    TimerControl64_63 timer_control;
    ClockSignal_63 clk_in;

private:
    void configure(zg::Params const& params);
    void cancel();
    void set(unsigned long long ticks);
    bool isSet();
    unsigned long long remaining();
    unsigned long long fired();
    [[noreturn]] void timerLoop(unsigned int value, void* data);

    CompositionChildren children_;
    SchedulerThreadControl_63 threadControl_;
    SchedulerThreadEventControl_63 threadEventControl_;
    TimerCallback64_63 timerCallback_;
    TimerControl64_63 timerControl_;
    bool signalPending_ = false;
};

class ClockTimerThread64_ComponentFactoryClass final : public GeneratedComponentFactory<Component__ClockTimerThread64>
{};

}  // namespace Meridan_NMS

#endif
