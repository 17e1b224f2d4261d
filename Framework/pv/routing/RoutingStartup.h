#ifndef FRAMEWORK_PV_ROUTING_ROUTINGSTARTUP_H
#define FRAMEWORK_PV_ROUTING_ROUTINGSTARTUP_H

#include "Framework/zg/support/StartupSequence.h"

namespace pv {

/// The routing library's load-time steps, in band startupBand(6, 2): the
/// exclusive-monitor and bus-logger tables, the process-wide bus discovery
/// mutex and the bus map registry (found or made at load; at unload only this
/// copy's references go). Named here so that a program that needs the steps
/// without calling into their object file can make the linker keep it.
extern zg::StartupSteps routingStartupSteps;

}  // namespace pv

#endif
