#ifndef FRAMEWORK_SCHEDULER_CLOCKS_MASTERCLOCK_H
#define FRAMEWORK_SCHEDULER_CLOCKS_MASTERCLOCK_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/scheduler/clocks/FrequencyConstant1Hz.h"
#include "Framework/zg/ports/ClockSignal.h"

#include <memory>
#include <string>

namespace zg {

/// The root of a clock tree: a constant 1 Hz clock on the port "clk_out",
/// pushed to the consumer at interconnect and again at reset. No parameters,
/// no checkpoint state. Simulation thread only.
class MasterClock : public ComponentWithSchedulerAccess
{
public:
    MasterClock(std::string const& name, SimulationContext* context);
    /// Disconnects clk_out before its clock goes away.
    ~MasterClock() override;

    FrequencyConstant1Hz* getClock() { return clock_.get(); }

    ClockSignal clk_out;

private:
    double rateInHz();
    v1_scheduler::FrequencySource* getClockBehaviour();
    unsigned long long currentTicks();
    void interconnect();
    void reset(int level);

    std::unique_ptr<FrequencyConstant1Hz> clock_;
};

}  // namespace zg

#endif
