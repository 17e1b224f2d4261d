#ifndef FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTRACESOURCES_H
#define FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTRACESOURCES_H

#include "Framework/components/TraceSource.h"
#include "Framework/components/VOKATraceStub.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Component;
class SimulationContext;
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

/// What makes one clock divider visible to tools: its "rate" and "frequency"
/// trace sources on a debug view of component type "ClockDivider" named after
/// the divider. Owned by the divider; simulation thread only.
///
/// A tool may keep pointers to the sources after the divider terminates, so
/// the divider keeps a retired set alive until it is itself destroyed.
class clock_trace_sources_t
{
public:
    /// "rate": time in scheduler units, mul, div.
    class rate_t : public trace_source_t<void(std::uint64_t, std::uint64_t, std::uint64_t)>
    {
    public:
        void declareSource() override;
    };

    /// A "frequency"-shaped source that runs a replaceable callback whenever
    /// its enabled state changes.
    class frequency_base_t : public trace_source_t<void(std::uint64_t, std::uint64_t, std::uint64_t, bool)>
    {
    public:
        using EnabledCallback = void (*)(void* context, bool enabled);

        /// Replaces the callback; a null function removes it.
        void setEnabledCallback(EnabledCallback callback, void* context)
        {
            callback_ = callback;
            callbackContext_ = context;
        }
        void OnEnabledChanged(bool enabled) override;

    private:
        EnabledCallback callback_ = nullptr;
        void* callbackContext_ = nullptr;
    };

    /// "frequency": time in scheduler units, input and output frequency in
    /// hertz (truncated), and whether the input is known to be invalid.
    class frequency_t : public frequency_base_t
    {
    public:
        void declareSource() override;
    };

    /// Builds the debug view under instanceName (registered on owner as its
    /// debug interface) and adds both declared sources to its component trace.
    /// scheduler (may be null: time 0) gives the time of every event.
    clock_trace_sources_t(zg::SimulationContext* context, std::string const& instanceName, zg::Component* owner,
                          zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler);
    ~clock_trace_sources_t();
    clock_trace_sources_t(clock_trace_sources_t const&) = delete;
    clock_trace_sources_t& operator=(clock_trace_sources_t const&) = delete;

    /// A "rate" event, when the source is active.
    void emitRate(std::uint64_t mul, std::uint64_t div);
    /// A "frequency" event, when the source is active.
    void emitFrequency(double inputHz, double outputHz, bool knownInvalid);

    rate_t& rate() { return rate_; }
    frequency_t& frequency() { return frequency_; }
    tq::VOKATraceStub& stub() { return *stub_; }
    zg::Component* owner() const { return owner_; }

    /// A frequency in hertz as a trace field: truncated toward zero, values
    /// from 2^63 up kept as unsigned, negative ones wrapped as two's
    /// complement, beyond 2^64 the largest value, not a number 0.
    static std::uint64_t truncateHz(double hertz);

private:
    std::uint64_t now() const;

    // The view goes last: the sources leave its component trace as they die.
    std::unique_ptr<tq::VOKATraceStub> stub_;
    rate_t rate_;
    frequency_t frequency_;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_;
    zg::Component* owner_;
};

#endif
