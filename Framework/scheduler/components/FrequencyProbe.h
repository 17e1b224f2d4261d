#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_FREQUENCYPROBE_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_FREQUENCYPROBE_H

#include "Framework/components/generated/ComponentFactoryBase.h"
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

    static constexpr std::uint32_t kDiagnosticsId = 0x10000000u;

    Component__FrequencyProbe(char const* instancePath, zg::SimulationContext* context, zg::Params const& params);
    /// Stops observing the clock.
    ~Component__FrequencyProbe() override;

    /// The parameter records of the type: "diagnostics", then an empty record.
    static vexal::VOKAParameterInfo_t const* parameterRecords();

    /// Debug-view access to the parameter by id (the zg::VOKAParameterAccessor
    /// functions, with the probe as object).
    static zg::AccessFuncResult readParameter(void* probe, std::uint32_t id, std::int64_t* value);
    static zg::AccessFuncResult writeParameter(void* probe, std::uint32_t id, std::int64_t* value);

    /// The frequency last seen, whole hertz truncated to the low 32 bits (0
    /// for one that is not a number or is beyond the 64-bit range).
    static std::uint32_t lowWordOfHertz(double hertz);

    std::uint32_t diagnostics = 0;
    FreqObserver observer;

    ClockSignal_63 clk_in;
    ValueState_63 freq_changed;

private:
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void setClock(zg::v1_scheduler::FrequencySource* source);
    std::uint32_t getValue();
    void report(double hertz);
    static void registerTable(FennickComponent* component);
};

/// The factory of Component__FrequencyProbe: one entry with one parameter.
class FrequencyProbe_ComponentFactoryClass : public ComponentFactoryBase
{
public:
    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

protected:
    void describe() override;
};

}  // namespace Meridan_NMS

#endif
