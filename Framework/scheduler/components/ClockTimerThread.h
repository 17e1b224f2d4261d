#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKTIMERTHREAD_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKTIMERTHREAD_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"

#include <string>

namespace Meridan_NMS {

/// The 32-bit face of Component__ClockTimerThread64, its one child "timer":
/// set widens the count without sign, remaining gives the low 32 bits, and
/// the user's 32-bit signal() answer is widened without sign. The callback
/// runs on the child's scheduler thread and may wait.
///
/// Simulation thread only.
class Component__ClockTimerThread : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__ClockTimerThread(std::string const& instanceName, zg::SimulationContext* context,
                                zg::Params const& params);
    ~Component__ClockTimerThread() override;

    /// The checkpoint state of the inner clock timer: one text under
    /// `name`, "None" when it is not set, else the ticks that remain.
    void serialize(char const* name, cp::SerializationInterface* serializer) override;

    TimerCallback_63 timer_callback;
    TimerControl_63 timer_control;
    ClockSignal_63 clk_in;

private:
    void configure(zg::Params const& params);
    void cancel();
    void set(unsigned int ticks);
    bool isSet();
    unsigned int remaining();
    unsigned long long signal();

    CompositionChildren children_;
    TimerCallback64_63 timerCallback_;
    /// Reaches the child's timer_control.
    TimerControl64_63 timerControl_;
};

class ClockTimerThread_ComponentFactoryClass final : public GeneratedComponentFactory<Component__ClockTimerThread>
{};

}  // namespace Meridan_NMS

#endif
