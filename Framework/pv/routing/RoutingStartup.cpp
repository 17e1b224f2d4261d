/*
 * Hands a table of four ranked steps to the load-time startup sequence. Each step calls an
 * accessor for its effect alone, so that the tables, the mutex and the bus map are requested at
 * load and not at first use. The mutex and the bus map also have a release function that detaches
 * them; the two table steps have none.
 */
#include "Framework/pv/routing/RoutingStartup.h"

#include "Framework/pv/routing/BusDiscoveryMutex.h"
#include "Framework/pv/routing/BusLibraryTables.h"
#include "Framework/pv/routing/BusMapSingleton.h"

namespace RoutingStartup_cpp {

constexpr std::uint32_t kRoutingBand = zg::startupBand(6, 2);
constexpr std::uint32_t kRankMonitorTables = kRoutingBand + 10;
constexpr std::uint32_t kRankLoggerTables = kRoutingBand + 20;
constexpr std::uint32_t kRankDiscoveryMutex = kRoutingBand + 30;
constexpr std::uint32_t kRankBusMap = kRoutingBand + 40;

void makeMonitorTables()
{
    pv::exclusiveMonitorTargetInfoEntry();
}

void makeLoggerTables()
{
    pv::busLoggerTargetInfoEntry();
}

void makeDiscoveryMutex()
{
    BusDiscoveryMutex::instance();
}

void releaseDiscoveryMutex()
{
    BusDiscoveryMutex::detach();
}

void makeBusMap()
{
    pv::BusMapSingleton::instance();
}

void releaseBusMap()
{
    pv::BusMapSingleton::detach();
}

zg::StartupStep const steps[] = {
    {kRankMonitorTables, "exclusive monitor tables", &makeMonitorTables, nullptr},
    {kRankLoggerTables, "bus logger tables", &makeLoggerTables, nullptr},
    {kRankDiscoveryMutex, "bus discovery mutex", &makeDiscoveryMutex, &releaseDiscoveryMutex},
    {kRankBusMap, "bus map singleton", &makeBusMap, &releaseBusMap},
};

// A constructor with a priority runs before this binary's initialisers that have none, so the
// steps are registered ahead of ordinary static objects.
__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addRoutingSteps()
{
    zg::StartupSequence::add(pv::routingStartupSteps);
}

}  // namespace RoutingStartup_cpp

namespace pv {

zg::StartupSteps routingStartupSteps{RoutingStartup_cpp::steps};

}  // namespace pv
