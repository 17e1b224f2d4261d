/*
 * Forwards clearStopRequest to the owning mapping; the proxy keeps no stop state of its own.
 */
#include "Framework/scheduler/systemc/StopProxy.h"

#include "Framework/scheduler/systemc/SchedulerMapping.h"

namespace qor {

char const* clear_stop_request_proxy_class::getName()
{
    return "qor::clear_stop_request_proxy_class";
}

void clear_stop_request_proxy_class::clearStopRequest()
{
    mapping_.clear_stop_request();
}

}  // namespace qor
