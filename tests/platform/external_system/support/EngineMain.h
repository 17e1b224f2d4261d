#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H

// The external system's test top run through the engine as a host runs the
// platform: the broker starts the SystemC thread, whose sc_main (defined
// with this file) builds the top's module; the simulation factory
// instantiates it and lists its targets. One session per process.

#include "tests/platform/external_system/support/ExtsysTestTop.h"
#include "tests/support/kernel/EngineSession.h"

namespace extsys_engine {

/// An instantiation parameter by its published name ("extsys.uart0.baud_rate")
/// and its value as text ("true", "0x10", "file.txt").
using Setting = std::pair<std::string, std::string>;

enum class Top
{
    /// The external system and its harness (the default).
    Extsys,
    /// The floor of the idle top: one clock timer re-armed every 100 cycles
    /// at the external system's core rate.
    ClockTimerOnly,
    /// The external system's top with two clock timers expiring every
    /// microsecond beside it.
    TimerFloor,
};

/// Before the session: the top the engine builds.
void useTop(Top top);

/// The session over the top chosen above.
using Session = kernel_test::EngineSession;

}  // namespace extsys_engine

#endif
