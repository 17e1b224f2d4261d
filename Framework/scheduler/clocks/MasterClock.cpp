/*
 * Offers a constant 1 Hz clock to whatever is connected to clk_out. The consumer can ask for the
 * clock, its rate or the tick count through the bound behaviours, and interconnect and reset also
 * push the clock to it.
 */
#include "Framework/scheduler/clocks/MasterClock.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"

namespace zg {

MasterClock::MasterClock(std::string const& name, SimulationContext* context)
    : ComponentWithSchedulerAccess(name, context)
{
    publishPort("clk_out", &clk_out);
    clk_out.rateInHz.bindMember<&MasterClock::rateInHz>(this);
    clk_out.getClock.bindMember<&MasterClock::getClockBehaviour>(this);
    clk_out.currentTicks.bindMember<&MasterClock::currentTicks>(this);
    getControlPort().interconnect.bindMember<&MasterClock::interconnect>(this);
    getControlPort().reset.bindMember<&MasterClock::reset>(this);
    clock_ = std::make_unique<FrequencyConstant1Hz>(getName());
}

MasterClock::~MasterClock()
{
    clk_out.disconnectAll();
    clock_.reset();
}

double MasterClock::rateInHz()
{
    return 1.0;
}

v1_scheduler::FrequencySource* MasterClock::getClockBehaviour()
{
    // Ownership stays with clock_; the pointer lives no longer than this component.
    return clock_.get();
}

unsigned long long MasterClock::currentTicks()
{
    v1_scheduler::SchedulerInterfaceForComponents& scheduler = getScheduler();
    return schedulerTimeToClockTicks(scheduler.getCurrentSimulationTime(0), 1.0, &scheduler);
}

void MasterClock::interconnect()
{
    // Null goes first, so that a reset hands over the clock anew although the pointer is the same.
    clk_out.setClock(nullptr);
    clk_out.setClock(clock_.get());
}

void MasterClock::reset(int)
{
    interconnect();
}

}  // namespace zg
