#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKSELECTOR_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKSELECTOR_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace zg {
class ClockDivider;
}

namespace Meridan_NMS {

/// The clock selector: eleven clock inputs, one output. The output is input
/// 0 through the divider child "clkdivider"; selecting input n sets that
/// divider's ratio to (rate of n) / (rate of 0), both read at the moment of
/// selection and truncated to whole hertz. So a later change of input n is
/// not followed, while a change of input 0 scales the output. The selection
/// lives only in that ratio; until the first one the output is input 0.
/// Built on the elaborating thread, driven on the simulation thread.
class Component__ClockSelector : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr std::uint32_t kSourceCount = 11;

    Component__ClockSelector(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__ClockSelector() override;

    /// The parameter "diagnostics": above 0 every selection prints its lines.
    /// Read and written through the debug view.
    std::uint32_t diagnostics = 0;
    /// The divider child "clkdivider", whose ratio is the selection.
    zg::ClockDivider& outputDivider() const;

    ClockSignal_63 clk_in[kSourceCount];
    ClockSignal_63 clk_out;
    /// Set selects input 0, any other state input 1.
    Signal_63 clk_sel;
    /// Selects the input by number, 0 to 10.
    Value_63 clk_sel_num;

private:
    void configure(zg::Params const& params);
    void selectBySignal(zg::Signal::State state);
    void selectByNumber(std::uint32_t number);
    /// The rate of input k in whole hertz, through its pass-through divider.
    std::uint64_t sourceRate(std::uint32_t k);

    ClockRateControl_63 rate_;
    ClockSignal_63 monitors_[kSourceCount];
    CompositionChildren children_;
};

/// Makes clock selectors; describes the selector (one parameter,
/// "diagnostics") and then its twelve dividers, each without "mul" and "div".
class ClockSelector_ComponentFactoryClass final : public GeneratedComponentFactory<Component__ClockSelector>
{};

}  // namespace Meridan_NMS

#endif
