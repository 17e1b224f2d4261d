/*
 * Wraps one clock divider so that an enable signal turns into an inverted halt signal while the
 * clock keeps running. The constructor routes clk_in through the divider to clk_out and keeps
 * rate_ as the handle on the divider's ratio. After that, setEnable does the work on each
 * clk_enable event: it sets the ratio to 1:1 and then drives halt.
 */
#include "Framework/scheduler/components/ClockGate.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/Messages.h"

#include <cstdio>

namespace clock_gate_detail {

// The constructor and divider() both reach this row as child 0, so the divider must stay first.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"divider", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, nullptr},
};

FennickComponent::PropertyEntry const kProperties[] = {
    {"component_name", "ClockGate", 0},
    {"default_view", "auto", 0},
    {"deprecated", "0", 0},
    {"description", "Clock gate for dis/enabling the clock", 0},
    {"dso_safe", "0", 0},
    {"executes_software", "0", 0},
    {"expose_extern_sub_component_voka", "1", 0},
    {"has_voka", "1", 0},
    {"has_implicit_clk_in", "1", 0},
    {"hidden", "0", 0},
    {"is_single_stepped", "0", 0},
    {"resources_are_public", "0", 0},
    {"version", "unreleased", 0},
    {nullptr, nullptr, 0},
};

// Any state other than Set is named as clear, the same split that setEnable makes.
char const* stateName(zg::Signal::State state)
{
    return state == zg::Signal::Set ? zg::msg::scheduler_components::kStateSet
                                    : zg::msg::scheduler_components::kStateClear;
}

}  // namespace clock_gate_detail

namespace Meridan_NMS {

GeneratedParameterRow const kClockGateParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__ClockGate::diagnostics>},
};

GeneratedTypeDescription const Component__ClockGate::kType = {
    ComponentType::ClockGate,
    "unreleased",
    "Clock gate for dis/enabling the clock",
    "",
    clock_gate_detail::kProperties,
    kClockGateParameters,
    1,
    clock_gate_detail::kChildren,
    1,
    nullptr,
};

Component__ClockGate::Component__ClockGate(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, clock_gate_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__ClockGate::configure>(this);
    children_.bindLifecycle();
    clk_enable.setValue.bindMember<&Component__ClockGate::setEnable>(this);

    publishPorts(*this, {{"clk_in", &clk_in}, {"clk_enable", &clk_enable}, {"clk_out", &clk_out}, {"halt", &halt}});
    zg::ComponentBase* divider = children_.child(0);
    // The clock path is clk_in, divider, clk_out. The third connection runs from rate_ to the
    // divider, which is what lets setEnable change the ratio.
    zg::Port::connectToWithResult(&clk_in, divider->getPort("clk_in"));
    zg::Port::connectToWithResult(divider->getPort("clk_out"), &clk_out);
    zg::Port::connectToWithResult(&rate_, divider->getPort("rate"));
    bindGeneratedBehaviours(this);
}

Component__ClockGate::~Component__ClockGate() = default;

// The unchecked cast holds because row 0 of kChildren is made by ClockDividerFactory.
zg::ClockDivider& Component__ClockGate::divider() const
{
    return *static_cast<zg::ClockDivider*>(children_.child(0));
}

// Hands the parameters to the divider child first, then configures the gate's own view.
void Component__ClockGate::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Set gives halt Clear, so the driven component runs; any other state gives halt Set. The ratio is
// written before halt is driven, so a component released by halt already has the 1:1 clock.
void Component__ClockGate::setEnable(zg::Signal::State state)
{
    namespace msg = zg::msg::scheduler_components;
    // The path is built only when a line will be printed; with diagnostics at 0 it stays empty and
    // unused.
    std::string const path = diagnostics > 0 ? zg::instancePathBelowRoot(this) : std::string();
    if (diagnostics > 0)
        std::printf(msg::kGateEnableState, path.c_str(), clock_gate_detail::stateName(state));
    rate_.set(1, 1);
    // Starts from halted, so that only an explicit Set releases the consumer.
    zg::Signal::State drive = zg::Signal::Set;
    if (state == zg::Signal::Set) {
        rate_.set(1, 1);
        if (diagnostics > 0)
            std::printf(msg::kGateLoweringHalt, path.c_str());
        drive = zg::Signal::Clear;
    } else if (diagnostics > 0) {
        std::printf(msg::kGateRaisingHalt, path.c_str());
    }
    // halt may have nothing connected that implements setValue; the event then ends here without a
    // call.
    if (halt.setValue.reachesImplementation())
        halt.setValue(drive);
}

}  // namespace Meridan_NMS
