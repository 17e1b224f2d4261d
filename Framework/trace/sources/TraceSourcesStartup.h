#ifndef FRAMEWORK_TRACE_SOURCES_TRACESOURCESSTARTUP_H
#define FRAMEWORK_TRACE_SOURCES_TRACESOURCESSTARTUP_H

#include "Framework/zg/support/StartupSequence.h"

namespace zg {

/// The trace sources' load-time steps, in band startupBand(5, 0): the bypass
/// printer (made on demand, deleted at unload), the list of kept texts (room
/// for 4,000, released before the printer) and the checkpoint trace factory.
/// Named here so that a program that needs the steps without calling into
/// their object file can make the linker keep it.
extern StartupSteps traceSourcesStartupSteps;

}  // namespace zg

#endif
