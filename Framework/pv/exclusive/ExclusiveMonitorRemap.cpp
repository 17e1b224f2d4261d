#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

namespace pv {
namespace ExclusiveMonitor {

void Impl::remap(RemapRequest& request)
{
    (void)request;
}

}  // namespace ExclusiveMonitor
}  // namespace pv
