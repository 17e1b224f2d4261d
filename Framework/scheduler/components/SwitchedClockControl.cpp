/*
 * Builds a clock path from four child components and the wires between them. A static table names
 * the children and their factories, the constructor has them created from it and then connects
 * their ports to each other and to the component's own ports. Clocks enter at the own inputs, pass
 * a divider or go straight to the selector, and leave through the gate. After construction the
 * only code of its own that runs is configure.
 */
#include "Framework/scheduler/components/SwitchedClockControl.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/ClockGate.h"
#include "Framework/scheduler/components/ClockSelector.h"

namespace Meridan_NMS {

// Each divider gets a filter type of its own, though both take their whole behaviour from
// ClockDividerRateFilter.
class ParameterFilter_clkDiv1_of_ClockDivider_to_SwitchedClockControl final : public ClockDividerRateFilter
{};
class ParameterFilter_clkDiv2_of_ClockDivider_to_SwitchedClockControl final : public ClockDividerRateFilter
{};

}  // namespace Meridan_NMS

namespace switched_clock_control_detail {

using namespace Meridan_NMS;

// Indexes into kChildren, used by the constructor to fetch each child. The order must match the
// rows of the table: kClkSelect is 2 and the third row is "clkSelect". A row inserted in only one
// of the two places would wire up the wrong component.
enum Child : std::size_t
{
    kClkDiv1,
    kClkDiv2,
    kClkSelect,
    kClkGate
};

// Only the divider rows carry a parameter filter and the unit rate defaults, because their rate
// comes in through a port here; the selector and the gate need neither.
CompositionChildRow const kChildren[] = {
    {"clkDiv1", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>,
     &makeParameterFilter<ParameterFilter_clkDiv1_of_ClockDivider_to_SwitchedClockControl>, nullptr,
     kClockDividerUnitRate},
    {"clkDiv2", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>,
     &makeParameterFilter<ParameterFilter_clkDiv2_of_ClockDivider_to_SwitchedClockControl>, nullptr,
     kClockDividerUnitRate},
    {"clkSelect", &makeFactory<ClockSelector_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"clkGate", &makeFactory<ClockGate_ComponentFactoryClass>, nullptr, nullptr, nullptr},
};

}  // namespace switched_clock_control_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__SwitchedClockControl::kType = {
    ComponentType::SwitchedClockControl,
    "unreleased",
    "Clock control allows input selection, rate control and gating",
    "",
    nullptr,
    nullptr,
    0,
    switched_clock_control_detail::kChildren,
    sizeof switched_clock_control_detail::kChildren / sizeof switched_clock_control_detail::kChildren[0],
    nullptr,
};

// The ports are declared before children_ in the class, so they exist before the children are
// built and are destroyed after them.
Component__SwitchedClockControl::Component__SwitchedClockControl(std::string const& instancePath,
                                                                 zg::SimulationContext* context,
                                                                 zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params),
      children_(*this, switched_clock_control_detail::kChildren)
{
    using namespace switched_clock_control_detail;
    // Configure is bound to a method of this class because it has to set up the generated view as
    // well as the children.
    controlPort().configure.bindMember<&Component__SwitchedClockControl::configure>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"xClk_in", &xClk_in},
                         {"sysClk_in", &sysClk_in},
                         {"refClk_in", &refClk_in},
                         {"clkDivExt", &clkDivExt},
                         {"clkDivSys", &clkDivSys},
                         {"clkSel", &clkSel},
                         {"clkEnable", &clkEnable},
                         {"clk_out", &clk_out},
                         {"halt", &halt}});

    zg::ComponentBase* div1 = children_.child(kClkDiv1);
    zg::ComponentBase* div2 = children_.child(kClkDiv2);
    zg::ComponentBase* select = children_.child(kClkSelect);
    zg::ComponentBase* gate = children_.child(kClkGate);
    // The selector's input index decides which clock a selection number means: 0 is refClk_in
    // undivided, 1 is sysClk_in behind div1, 2 is xClk_in behind div2. Changing an index here
    // changes the meaning of clkSel for users.
    zg::Port::connectToWithResult(&refClk_in, select->getIndexedPort("clk_in", 0));
    zg::Port::connectToWithResult(&sysClk_in, div1->getPort("clk_in"));
    zg::Port::connectToWithResult(&clkDivSys, div1->getPort("rate"));
    zg::Port::connectToWithResult(div1->getPort("clk_out"), select->getIndexedPort("clk_in", 1));
    zg::Port::connectToWithResult(&xClk_in, div2->getPort("clk_in"));
    zg::Port::connectToWithResult(&clkDivExt, div2->getPort("rate"));
    zg::Port::connectToWithResult(div2->getPort("clk_out"), select->getIndexedPort("clk_in", 2));
    zg::Port::connectToWithResult(&clkSel, select->getPort("clk_sel_num"));
    zg::Port::connectToWithResult(select->getPort("clk_out"), gate->getPort("clk_in"));
    zg::Port::connectToWithResult(&clkEnable, gate->getPort("clk_enable"));
    // For outputs the child's port comes first and the own port second, the reverse of the input
    // connections above.
    zg::Port::connectToWithResult(gate->getPort("clk_out"), &clk_out);
    zg::Port::connectToWithResult(gate->getPort("halt"), &halt);
    bindGeneratedBehaviours(this);
}

Component__SwitchedClockControl::~Component__SwitchedClockControl() = default;

void Component__SwitchedClockControl::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

}  // namespace Meridan_NMS
