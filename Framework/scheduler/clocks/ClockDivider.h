#ifndef FRAMEWORK_SCHEDULER_CLOCKS_CLOCKDIVIDER_H
#define FRAMEWORK_SCHEDULER_CLOCKS_CLOCKDIVIDER_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/scheduler/clocks/ClockTraceSources.h"
#include "Framework/scheduler/clocks/FrequencyMultiplier.h"
#include "Framework/zg/ports/ClockRateControl.h"
#include "Framework/zg/ports/ClockSignal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {

class Params;

/// A clock derived from the clock on "clk_in" by the ratio mul / div
/// (parameters "mul" and "div", both 1 when absent; at run time through the
/// port "rate"). The derived clock goes out on "clk_out", pushed to the
/// consumer at interconnect and again at reset. Its "rate" and "frequency"
/// trace sources sit on a debug view named after the divider.
///
/// Simulation thread only: every change reaches every downstream clock and
/// consumer before the call that caused it returns. No checkpoint state.
class ClockDivider : public ComponentWithSchedulerAccess
{
public:
    ClockDivider(std::string const& name, SimulationContext* context, Params const& params);
    /// Disconnects both clock ports, then lets the output clock go (its
    /// observers are told), then the trace sources.
    ~ClockDivider() override;

    /// div 0 prints a warning and continues with mul 0, div 1 (a 0 Hz clock);
    /// a "rate" event follows; an unchanged ratio notifies nobody.
    void setRate(std::uint64_t mul, std::uint64_t div);

    FrequencyMultiplier* getClock() { return clock_.get(); }
    /// The live trace sources; null after terminate.
    clock_trace_sources_t* getTraceSources() { return traceSources_.get(); }

    ClockSignal clk_in;
    ClockSignal clk_out;
    ClockRateControl rate;

private:
    void setInputClock(v1_scheduler::FrequencySource* source);
    double rateInHz();
    v1_scheduler::FrequencySource* getOutputClock();
    unsigned long long currentTicks();
    void set32(unsigned int mul, unsigned int div);
    void set64(unsigned long long mul, unsigned long long div);
    void interconnect();
    void reset(int level);
    void terminate();
    static void frequencyEnabledChanged(void* divider, bool enabled);

    std::unique_ptr<clock_trace_sources_t> retiredTraceSources_;
    std::unique_ptr<clock_trace_sources_t> traceSources_;
    std::unique_ptr<FrequencyMultiplier> clock_;
};

}  // namespace zg

#endif
