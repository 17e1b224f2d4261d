#ifndef TESTS_PLATFORM_SECURE_ENCLAVE_SUPPORT_SEENGINEMAIN_H
#define TESTS_PLATFORM_SECURE_ENCLAVE_SUPPORT_SEENGINEMAIN_H

// The secure enclave's test top run through the engine as a host runs the
// platform; the program's sc_main is defined with this file. One session per
// process.

#include "tests/support/kernel/EngineSession.h"

namespace se_engine {

/// Before the session: the benchmark's floor (kernel_test::ClockTimerOnlyTop)
/// instead of the enclave's top.
void useClockTimerOnlyTop(bool value);

using Session = kernel_test::EngineSession;

}  // namespace se_engine

#endif
