/*
 * Publishes clock rate and frequency changes as trace events. The constructor gives both sources
 * their names and fields and adds them to the component trace of a debug view; afterwards
 * emitRate() and emitFrequency() stamp an event with now() and fire it, or do nothing when the
 * source is inactive. The order of the addField calls in each declareSource() has to match the
 * arguments of the corresponding fire().
 */
#include "Framework/scheduler/clocks/ClockTraceSources.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <cmath>
#include <cstring>

namespace clock_trace_sources_detail {

constexpr char const kTimeField[] = "current_time_in_simulator_ticks";
constexpr char const kTimeDescription[] = "The current time in simulator ticks (and not clock ticks).";

}  // namespace clock_trace_sources_detail

void clock_trace_sources_t::rate_t::declareSource()
{
    using namespace clock_trace_sources_detail;
    // A name or description set before this call is kept; the texts here are only defaults.
    if (std::strlen(getName()) == 0)
        setName("rate");
    if (std::strlen(getDescription()) == 0)
        setDescription("Notify when the rate of a ClockDivider has been changed.");
    addField(this, kTimeField, zg::TraceFieldInfo(kTimeDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "mul", zg::TraceFieldInfo("Frequency Multiplier"), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "div", zg::TraceFieldInfo("Frequency Divider"), RUVO::v1::kFieldUnsigned, 8, 0);
}

void clock_trace_sources_t::frequency_base_t::OnEnabledChanged(bool enabled)
{
    // The base class handles the change first, so the callback runs after it.
    trace_source_t::OnEnabledChanged(enabled);
    if (callback_ != nullptr)
        callback_(callbackContext_, enabled);
}

void clock_trace_sources_t::frequency_t::declareSource()
{
    using namespace clock_trace_sources_detail;
    if (std::strlen(getName()) == 0)
        setName("frequency");
    if (std::strlen(getDescription()) == 0)
        setDescription("Notify when changes of frequency occur.");
    addField(this, kTimeField, zg::TraceFieldInfo(kTimeDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "input_frequency_Hz",
             zg::TraceFieldInfo("The input frequency for this clock source (truncated to an integer)."),
             RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "output_frequency_Hz",
             zg::TraceFieldInfo("The output frequency of this clock source (truncated to an integer)."),
             RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "known_invalid_frequency",
             zg::TraceFieldInfo("The input frequency was known to be invalid and so the output frequency is too.\n"
                                "Not all frequency sources will provide information on the validity of the\n"
                                "frequency it advertises."),
             RUVO::v1::kFieldBool, 1, 0);
}

clock_trace_sources_t::clock_trace_sources_t(zg::SimulationContext* context, std::string const& instanceName,
                                             zg::Component* owner,
                                             zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler)
    : stub_(std::make_unique<tq::VOKATraceStub>(context, "ClockDivider", instanceName, owner)), scheduler_(scheduler),
      owner_(owner)
{
    // Declared before they are added, so that the component trace receives the sources with names
    // and fields in place.
    rate_.declareSource();
    frequency_.declareSource();
    stub_->getComponentTrace().addTraceSource(&rate_);
    stub_->getComponentTrace().addTraceSource(&frequency_);
}

clock_trace_sources_t::~clock_trace_sources_t() = default;

std::uint64_t clock_trace_sources_t::now() const
{
    return scheduler_ != nullptr ? scheduler_->getCurrentSimulationTime(0) : 0;
}

void clock_trace_sources_t::emitRate(std::uint64_t mul, std::uint64_t div)
{
    if (!rate_.isActive())
        return;
    rate_.fire(now(), mul, div);
}

void clock_trace_sources_t::emitFrequency(double inputHz, double outputHz, bool knownInvalid)
{
    // Tested first so that an inactive source costs neither a time query nor the conversions.
    if (!frequency_.isActive())
        return;
    frequency_.fire(now(), truncateHz(inputHz), truncateHz(outputHz), knownInvalid);
}

std::uint64_t clock_trace_sources_t::truncateHz(double hertz)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    // NaN fails every comparison below and would otherwise reach the final cast, where converting
    // it is undefined.
    if (std::isnan(hertz))
        return 0;
    // From 2^64 up the conversion to an integer would be undefined, so the result is clamped.
    if (hertz >= kTwoTo64)
        return ~std::uint64_t{0};
    if (hertz >= 0.0)
        return static_cast<std::uint64_t>(hertz);
    // The result is the bit pattern of the smallest signed 64-bit value, at which negative inputs
    // are clamped.
    if (hertz <= -kTwoTo63)
        return std::uint64_t{1} << 63;
    // Going through the signed type gives the wrapped value: -1.5 becomes -1 and then
    // 18446744073709551615. Casting such a negative double straight to unsigned would be
    // undefined.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(hertz));
}
