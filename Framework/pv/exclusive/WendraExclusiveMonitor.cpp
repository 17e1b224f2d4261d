#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"

#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"

namespace pv {

WendraExclusiveMonitor::WendraExclusiveMonitor(std::string const& instanceName, zg::SimulationContext* context,
                                               zg::Params const& params)
    : zg::Component(instanceName, context, &params)
{
    engine_ = std::make_unique<ExclusiveMonitor::Impl>(readSettings(params), this);
}

WendraExclusiveMonitor::~WendraExclusiveMonitor() = default;

void WendraExclusiveMonitor::exclusiveCleared(std::uint32_t, std::uint64_t, std::int32_t, bool, bool)
{
    excl_cleared_.setValue(zg::Signal::Set);
    excl_cleared_.setValue(zg::Signal::Clear);
}

void WendraExclusiveMonitor::exclusiveClearedOther(std::uint32_t, std::uint64_t, std::int32_t, bool, bool)
{
    excl_cleared_.setValue(zg::Signal::Set);
    excl_cleared_.setValue(zg::Signal::Clear);
}

ExclusiveMonitor::Settings WendraExclusiveMonitor::readSettings(zg::Params const&)
{
    return ExclusiveMonitor::Settings();
}

unsigned WendraExclusiveMonitor::remap(RemapRequest&)
{
    return 0;
}

void WendraExclusiveMonitor::reset()
{
    engine_->resetAll();
}

}  // namespace pv
