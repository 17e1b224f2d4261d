#include "Framework/scheduler/clocks/ClockDivider.h"

#include "Framework/scheduler/clocks/Messages.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"

#include <ostream>

namespace zg {

namespace clock_divider_detail {

std::uint64_t factor(Params const& params, char const* name)
{
    std::uint64_t value = 1;
    Params::ConstEntry(params, name).getUint64(value);
    return value;
}

}  // namespace clock_divider_detail

ClockDivider::ClockDivider(std::string const& name, SimulationContext* context, Params const& params)
    : ComponentWithSchedulerAccess(name, context)
{
    publishPort("clk_in", &clk_in);
    publishPort("clk_out", &clk_out);
    publishPort("rate", &rate);
    clk_in.setClock.bindMember<&ClockDivider::setInputClock>(this);
    clk_out.rateInHz.bindMember<&ClockDivider::rateInHz>(this);
    clk_out.getClock.bindMember<&ClockDivider::getOutputClock>(this);
    clk_out.currentTicks.bindMember<&ClockDivider::currentTicks>(this);
    rate.set.bindMember<&ClockDivider::set32>(this);
    rate.set64.bindMember<&ClockDivider::set64>(this);
    getControlPort().interconnect.bindMember<&ClockDivider::interconnect>(this);
    getControlPort().reset.bindMember<&ClockDivider::reset>(this);
    getControlPort().terminate.bindMember<&ClockDivider::terminate>(this);
    traceSources_ =
        std::make_unique<clock_trace_sources_t>(context, getHierarchicalName(), this, getSchedulerInterfaceOrNull());
    clock_ = std::make_unique<FrequencyMultiplier>(getName());
    clock_->setTraceSources(traceSources_.get());
    traceSources_->frequency().setEnabledCallback(&ClockDivider::frequencyEnabledChanged, this);
    setRate(clock_divider_detail::factor(params, "mul"), clock_divider_detail::factor(params, "div"));
}

ClockDivider::~ClockDivider()
{
    clk_in.disconnectAll();
    clk_out.disconnectAll();
    clock_.reset();
    traceSources_.reset();
    retiredTraceSources_.reset();
}

void ClockDivider::setRate(std::uint64_t mul, std::uint64_t div)
{
    if (div == 0) {
        if (mul != 0)
            printMessage(kSeverityWarning, msg::clocks::kDividerInfiniteRate, getName().c_str(),
                         static_cast<unsigned long long>(mul));
        else
            printMessage(kSeverityWarning, msg::clocks::kDividerUndefinedRate, getName().c_str());
        mul = 0;
        div = 1;
    }
    if (traceSources_ != nullptr)
        traceSources_->emitRate(mul, div);
    clock_->setRatio(mul, div);
}

void ClockDivider::setInputClock(v1_scheduler::FrequencySource* source)
{
    clock_->setParent(source);
}

double ClockDivider::rateInHz()
{
    return clock_->getFrequency();
}

v1_scheduler::FrequencySource* ClockDivider::getOutputClock()
{
    // A consumer may ask before interconnect: pull the chain from upstream.
    // A not-a-number output counts as above 0.
    if (clock_->getFrequency() <= 0.0)
        setInputClock(clk_in.getClock());
    double const hertz = clock_->getFrequency();
    if (hertz < 0.0) {
        warningStream() << msg::clocks::kNegativeClockBegin << clk_in.getHierarchicalName()
                        << msg::clocks::kNegativeClockMiddle << hertz << msg::clocks::kNegativeClockEnd << std::endl;
    }
    return clock_.get();
}

unsigned long long ClockDivider::currentTicks()
{
    v1_scheduler::SchedulerInterfaceForComponents& scheduler = getScheduler();
    return schedulerTimeToClockTicks(scheduler.getCurrentSimulationTime(0), clock_->getFrequency(), &scheduler);
}

void ClockDivider::set32(unsigned int mul, unsigned int div)
{
    setRate(mul, div);
}

void ClockDivider::set64(unsigned long long mul, unsigned long long div)
{
    setRate(mul, div);
}

void ClockDivider::interconnect()
{
    clk_out.setClock(nullptr);
    clk_out.setClock(clock_.get());
}

void ClockDivider::reset(int)
{
    interconnect();
    clock_->emitFrequencyEvent();
}

void ClockDivider::terminate()
{
    if (traceSources_ == nullptr)
        return;
    traceSources_->frequency().setEnabledCallback(nullptr, nullptr);
    clock_->setTraceSources(nullptr);
    retiredTraceSources_ = std::move(traceSources_);
}

void ClockDivider::frequencyEnabledChanged(void* divider, bool)
{
    static_cast<ClockDivider*>(divider)->clock_->emitFrequencyEvent();
}

}  // namespace zg
