#ifndef FRAMEWORK_ENGINE_QORAPI_H
#define FRAMEWORK_ENGINE_QORAPI_H

// The export runtime's procedural API, through which a SystemC main brings
// the simulation engine up and tunes it before the kernel runs. qor_initialize
// comes first; every other function here ends the process with the
// not-initialised message (status 1) before it.

#include "Framework/engine/Banners.h"
#include "Framework/zg/support/Export.h"

#include <string>

namespace qor {

class qor_simcontrol_if;

/// Keeps the controller's report handler as the process report handler,
/// reports the environment, creates the one simulation engine named id and
/// loads the built-in instruction prefetch plug-in unless TOVARO_DISABLE_TA
/// reads as true. A null controller, or one without a report handler, ends the
/// process with status 1. On the thread that will run the kernel, once.
KELVANE_EXPORT void qor_initialize(std::string const& id, qor_simcontrol_if* controller);
/// The engine's setParameter: false when the value was not applied (the
/// engine reports why).
KELVANE_EXPORT bool qor_set_parameter(std::string const& name, std::string const& value);
/// The engine then takes one exported subsystem only and names targets
/// without the subsystem's name. Before the subsystem registers.
KELVANE_EXPORT void qor_set_single_kiv();
/// Appends a plug-in list entry; refused once the plug-in manager exists.
KELVANE_EXPORT void qor_load_plugin(std::string const& entry);
KELVANE_EXPORT void qor_enable_debug(bool vokaServer, bool runSimulation, bool debugOnly);
/// The scheduler's minimum synchronisation latency, from seconds.
KELVANE_EXPORT void qor_set_min_sync_latency(double seconds);

}  // namespace qor

#endif
