#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

namespace zg {
namespace v1_scheduler {

char const* SchedulerInterfaceForComponents::IFNAME()
{
    return "zg.SchedulerInterfaceForComponents";
}

std::uint32_t SchedulerInterfaceForComponents::IFREVISION()
{
    return 1;
}

SchedulerInterfaceForComponents::~SchedulerInterfaceForComponents() = default;

}  // namespace v1_scheduler
}  // namespace zg
