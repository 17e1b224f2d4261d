#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_FREQUENCYPROBE_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_FREQUENCYPROBE_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/scheduler/FrequencySource.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// Watches the clock on "clk_in": whenever its frequency changes, and at
/// every reset, publishes the frequency in whole hertz on "freq_changed" and,
/// with "diagnostics" above 0, reports it in megahertz as an information
/// message. Changes before the first reset are recorded, not reported.
/// Simulation thread only.
class Component__FrequencyProbe : public FennickComponent
{
public:
    /// Follows one clock for the probe.
    class FreqObserver : public zg::v1_scheduler::FrequencyObserver
    {
    public:
        /// The probe's instance path below the top component; valid while the
        /// probe lives.
        char const* getName() override;
        void notifyFrequencyChanged(zg::v1_scheduler::FrequencySource* source) override;
        void notifyFrequencySourceDestroyed(zg::v1_scheduler::FrequencySource* source) override;

        zg::v1_scheduler::FrequencySource* clock = nullptr;
        /// Hertz, the frequency last seen.
        double frequency = 0.0;
        /// Set at the first reset; until then changes are only recorded.
        Component__FrequencyProbe* probe = nullptr;
        std::string name;
    };

    static GeneratedTypeDescription const kType;

    Component__FrequencyProbe(std::string const& instanceName, zg::SimulationContext* context,
                              zg::Params const& params);
    /// Stops observing the clock.
    ~Component__FrequencyProbe() override;

    /// What freq_changed carries for a frequency: whole hertz, truncated
    /// toward zero, its low 32 bits; 0 for one that is not a number or lies
    /// outside the 64-bit range.
    static std::uint32_t lowWordOfHertz(double hertz);

    /// Parameter "diagnostics", 0 to 4: any value but 0 turns the reports on.
    std::uint32_t diagnostics = 0;
    FreqObserver observer;

    ClockSignal_63 clk_in;
    ValueState_63 freq_changed;

private:
    void reset(int level);
    void setClock(zg::v1_scheduler::FrequencySource* source);
    std::uint32_t getValue();
    void report(double hertz);
};

/// The factory of Component__FrequencyProbe: one entry with its parameter.
class FrequencyProbe_ComponentFactoryClass final : public GeneratedComponentFactory<Component__FrequencyProbe>
{};

}  // namespace Meridan_NMS

#endif
