#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H

// The external system's test top run through the engine as a host runs the
// platform: the broker starts the SystemC thread, whose sc_main (defined
// with this file) builds the top's module; the simulation factory
// instantiates it and lists its targets. One session per process.

#include "tests/platform/external_system/support/ExtsysTestTop.h"
#include "tests/support/kernel/EngineSession.h"

namespace extsys_engine {

/// Before the session: the top without the external system and harness.
void useQuantumOnlyTop(bool value);

/// The session over the top chosen above.
using Session = kernel_test::EngineSession;

}  // namespace extsys_engine

#endif
