#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitorSnooper.h"
#include "Framework/pv/exclusive/Messages.h"

namespace pv {
namespace ExclusiveMonitor {

char const* Impl::checkSettings(Settings const& settings)
{
    return settings.numberOfMonitors == 0 ? msg::exclusive::kNoMonitors : nullptr;
}

Impl::Impl(Settings const& settings, ExternalInterface* external)
    : settings_(settings), entries_(settings.numberOfMonitors == 0 ? 1 : settings.numberOfMonitors),
      external_(external), clearingEnabled_{}
{
    for (auto& e : entries_)
        e.owner = this;
}

Impl::~Impl() = default;

void Impl::serialize(char const*, cp::SerializationInterface*) {}
void Impl::addTraceSources(zg::ComponentTrace*) {}
void Impl::remap(RemapRequest&) {}
void Impl::traceMonitorChange(std::uint32_t, std::uint8_t, std::uint64_t, std::uint8_t, std::int32_t, std::uint8_t) {}
void Impl::resetAll() {}
ExclusiveMonitorCheckpointInterface* Impl::getCheckpointInterface(vexal::Plexon*)
{
    return nullptr;
}
std::uint64_t Impl::getAddress(std::uint32_t) const
{
    return 0;
}
bool Impl::isNonSecure(std::uint32_t) const
{
    return false;
}
bool Impl::isNSE(std::uint32_t) const
{
    return false;
}
bool Impl::isExclusive(std::uint32_t) const
{
    return false;
}
std::uint32_t Impl::getMasterId(std::uint32_t) const
{
    return 0;
}
std::uint64_t Impl::granuleSize() const
{
    return 0;
}

}  // namespace ExclusiveMonitor
}  // namespace pv
