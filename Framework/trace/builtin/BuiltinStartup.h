#ifndef FRAMEWORK_TRACE_BUILTIN_BUILTINSTARTUP_H
#define FRAMEWORK_TRACE_BUILTIN_BUILTINSTARTUP_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/support/StartupSequence.h"

/// The entries of the built-in "InstPrefetch" and "DataPrefetch" plug-ins:
/// the Plexon of their static factories.
vexal::Plexon* InstPrefetch_GetPlexon();
vexal::Plexon* DataPrefetch_GetPlexon();

namespace zg {

/// The built-in plug-ins' load-time steps, in band startupBand(5, 4), in this
/// order: the instruction-prefetch factory (no parameters), the data-prefetch
/// factory (its three binding parameters), the "UnpredRavlen" factory and the
/// Ravlen trace's own factory. Each built-in one enters its name in the
/// process's table of built-in plug-ins. At unload, in reverse order, the
/// Ravlen factories lose their registries and tables and the prefetch
/// factories their lists, and the table's entries are cleared. Named here so
/// that a program that needs the steps without calling into their object file
/// can make the linker keep it.
extern StartupSteps traceBuiltinStartupSteps;

}  // namespace zg

#endif
