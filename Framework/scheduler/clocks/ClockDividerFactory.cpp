#include "Framework/scheduler/clocks/ClockDividerFactory.h"

#include "Framework/scheduler/clocks/ClockDivider.h"

namespace zg {

namespace clock_divider_factory_detail {

constexpr char const kDescription[] =
    "A ClockDivider is a library component that takes a ClockSignal on its input port (which could come from the "
    "output of a MasterClock, or from another ClockDivider), and generates a new ClockSignal on its output port, "
    "representing a clock frequency that is related to the input clock by the ratio of the multiply and divide "
    "parameters.";

}  // namespace clock_divider_factory_detail

ClockDividerFactory::ThisTargetInfo& ClockDividerFactory::ThisTargetInfo::instance()
{
    static ThisTargetInfo info;
    return info;
}

void ClockDividerFactory::ThisTargetInfo::describe()
{
    setTargetInfo("ClockDivider", clock_divider_factory_detail::kDescription, nullptr);
    // Minimum 0, maximum all 64 bits set: an unsigned 64-bit range.
    addIntParameter("mul", 0, -1, 1, false,
                    "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta");
    addIntParameter("div", 0, -1, 1, false,
                    "Clock Rate Divider. This parameter is not exposed via VOKA and can only be set in Quenta");
}

ClockDividerFactory::ClockDividerFactory()
{
    addTargetInfo(ThisTargetInfo::instance().getTargetInfoEntry(), "");
}

ClockDividerFactory::~ClockDividerFactory() = default;

void ClockDividerFactory::dereference()
{
    delete this;
}

ComponentBase* ClockDividerFactory::instantiate(std::string const& instanceName, SimulationContext* context,
                                                Params const& params)
{
    return new ClockDivider(instanceName, context, params);
}

}  // namespace zg
