#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"

namespace pv {

WendraExclusiveMonitorVOKA::WendraExclusiveMonitorVOKA(std::string const& instanceName, zg::ComponentBase* engine,
                                                       std::int32_t numberOfMonitors, std::uint64_t granuleSize)
    : tq::VOKAInterface(instanceName, engine), numberOfMonitors_(numberOfMonitors), granuleSize_(granuleSize)
{
}

WendraExclusiveMonitorVOKA::~WendraExclusiveMonitorVOKA() = default;

std::uint64_t WendraExclusiveMonitorVOKA::registerValue(std::uint32_t) const
{
    return 0;
}

std::uint32_t WendraExclusiveMonitorVOKA::registerReadHook(std::uint32_t, void*, std::uint32_t, bool)
{
    return 0;
}

std::uint32_t WendraExclusiveMonitorVOKA::registerWriteHook(std::uint32_t, void const*, bool)
{
    return 0;
}

}  // namespace pv
