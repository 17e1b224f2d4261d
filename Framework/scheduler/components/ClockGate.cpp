#include "Framework/scheduler/components/ClockGate.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/Messages.h"

#include <cstdio>

namespace clock_gate_detail {

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"divider", &Meridan_NMS::makeClockDividerFactory, nullptr, nullptr, nullptr},
};

char const* stateName(zg::Signal::State state)
{
    return state == zg::Signal::Set ? zg::msg::clock_components::kStateSet : zg::msg::clock_components::kStateClear;
}

}  // namespace clock_gate_detail

namespace Meridan_NMS {

Component__ClockGate::Component__ClockGate(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params), children_(*this, clock_gate_detail::kChildren)
{
    diagnostics_ = static_cast<std::uint32_t>(getIntParameter("diagnostics", 0, 0, 4));
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__ClockGate::configure>(this);
    children_.bindLifecycle();
    bindDefaultBehaviours();
    clk_enable.setValue.bindMember<&Component__ClockGate::setEnable>(this);

    publishPort("clk_in", &clk_in);
    publishPort("clk_enable", &clk_enable);
    publishPort("clk_out", &clk_out);
    publishPort("halt", &halt);
    zg::ComponentBase* divider = children_.child(0);
    zg::Port::connectToWithResult(&clk_in, divider->getPort("clk_in"));
    zg::Port::connectToWithResult(divider->getPort("clk_out"), &clk_out);
    zg::Port::connectToWithResult(&rate_, divider->getPort("rate"));
}

Component__ClockGate::~Component__ClockGate() = default;

zg::ClockDivider& Component__ClockGate::divider() const
{
    return *static_cast<zg::ClockDivider*>(children_.child(0));
}

void Component__ClockGate::configure(zg::Params const& params)
{
    children_.configure(params);
    createDebugView<Component__ClockGate_VOKA>(this);
}

void Component__ClockGate::setEnable(zg::Signal::State state)
{
    namespace msg = zg::msg::clock_components;
    std::string const path = diagnostics_ > 0 ? zg::instancePathBelowRoot(this) : std::string();
    if (diagnostics_ > 0)
        std::printf(msg::kGateEnableState, path.c_str(), clock_gate_detail::stateName(state));
    rate_.set(1, 1);
    zg::Signal::State drive = zg::Signal::Set;
    if (state == zg::Signal::Set) {
        rate_.set(1, 1);
        if (diagnostics_ > 0)
            std::printf(msg::kGateLoweringHalt, path.c_str());
        drive = zg::Signal::Clear;
    } else if (diagnostics_ > 0) {
        std::printf(msg::kGateRaisingHalt, path.c_str());
    }
    if (halt.setValue.reachesImplementation())
        halt.setValue(drive);
}

void ClockGate_ComponentFactoryClass::dereference()
{
    delete this;
}

zg::ComponentBase* ClockGate_ComponentFactoryClass::instantiate(std::string const& instanceName,
                                                                zg::SimulationContext* context,
                                                                zg::Params const& params)
{
    return new Component__ClockGate(instanceName, context, params);
}

void ClockGate_ComponentFactoryClass::describe()
{
    // Own entry: pending the shared declaration of generated components.
    CompositionChildren::publishChildren(*this, clock_gate_detail::kChildren,
                                         sizeof clock_gate_detail::kChildren / sizeof clock_gate_detail::kChildren[0]);
}

}  // namespace Meridan_NMS
