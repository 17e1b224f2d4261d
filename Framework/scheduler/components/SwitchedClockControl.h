#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_SWITCHEDCLOCKCONTROL_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_SWITCHEDCLOCKCONTROL_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <string>

namespace Meridan_NMS {

/// One clock out of three inputs: refClk_in as it is, sysClk_in through the
/// divider clkDiv1 (rate on clkDivSys) and xClk_in through clkDiv2 (rate on
/// clkDivExt) feed inputs 0, 1 and 2 of the selector clkSelect (number on
/// clkSel), whose output passes the gate clkGate (clkEnable, halt) to
/// clk_out. Wiring only: the state lives in the children. Built on the
/// elaborating thread, driven on the simulation thread.
class Component__SwitchedClockControl : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__SwitchedClockControl(std::string const& instancePath, zg::SimulationContext* context,
                                    zg::Params const& params);
    ~Component__SwitchedClockControl() override;

    ClockSignal_63 xClk_in;
    ClockSignal_63 sysClk_in;
    ClockSignal_63 refClk_in;
    ClockRateControl_63 clkDivExt;
    ClockRateControl_63 clkDivSys;
    Value_63 clkSel;
    Signal_63 clkEnable;
    ClockSignal_63 clk_out;
    Signal_63 halt;

private:
    void configure(zg::Params const& params);

    CompositionChildren children_;
};

/// Makes switched clock controls; describes the type (no parameters of its
/// own), then its children: the two dividers without "mul" and "div", the
/// selector and the gate.
class SwitchedClockControl_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__SwitchedClockControl>
{};

}  // namespace Meridan_NMS

#endif
