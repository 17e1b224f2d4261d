#include "Framework/zg/interfaces/VOKASimulation.h"

namespace vexal {

char const* VOKASimulationCallback::IFNAME()
{
    return "vexal.VOKASimulationCallback2";
}
uint32_t VOKASimulationCallback::IFREVISION()
{
    return 0;
}
VOKASimulationCallback::~VOKASimulationCallback() = default;

char const* VOKAErrorCallback::IFNAME()
{
    return "vexal.VOKAErrorCallback2";
}
uint32_t VOKAErrorCallback::IFREVISION()
{
    return 0;
}
VOKAErrorCallback::~VOKAErrorCallback() = default;

char const* VOKASimulation::IFNAME()
{
    return "vexal.VOKASimulation2";
}
uint32_t VOKASimulation::IFREVISION()
{
    return 0;
}
VOKASimulation::~VOKASimulation() = default;

char const* VOKASimulationFactory::IFNAME()
{
    return "vexal.VOKASimulationFactory2";
}
uint32_t VOKASimulationFactory::IFREVISION()
{
    return 0;
}
VOKASimulationFactory::~VOKASimulationFactory() = default;

char const* VOKABroker::IFNAME()
{
    return "vexal.VOKABroker2";
}
uint32_t VOKABroker::IFREVISION()
{
    return 0;
}
VOKABroker::~VOKABroker() = default;

}  // namespace vexal
