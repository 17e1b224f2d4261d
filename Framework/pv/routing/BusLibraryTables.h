#ifndef FRAMEWORK_PV_ROUTING_BUSLIBRARYTABLES_H
#define FRAMEWORK_PV_ROUTING_BUSLIBRARYTABLES_H

#include "Framework/components/runtime/TargetInfoEntry.h"

namespace pv {

/// The factory entries of the bus library's hand-written components: target
/// information and parameter table of the global exclusive monitor
/// ("WendraExclusiveMonitor", eleven parameters) and of the bus logger
/// ("WendraLogger", two). The components read their parameters by the names
/// in these tables. Built at load (and on first use before that, from any
/// thread); never changed afterwards; live until the process ends.
zg::TargetInfoEntry const& exclusiveMonitorTargetInfoEntry();
zg::TargetInfoEntry const& busLoggerTargetInfoEntry();

}  // namespace pv

#endif
