#ifndef TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_PLATFORMMAIN_H
#define TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_PLATFORMMAIN_H

// The sc_main of the kernel tests: the host entry's platform main with a
// module on the fake platform, which tells the start handshake when the
// simulation starts and ends as the library's own module does. A test picks
// how the module behaves before it starts the SystemC thread.

#include "tests/support/FakePlatform.h"

#include <chrono>
#include <memory>
#include <thread>

namespace kernel_platform {

enum class Scenario
{
    Normal,
    ThrowInConstruction,  ///< the module's constructor throws
    ThrowInElaboration,   ///< its end of elaboration throws inside the kernel
    ThrowInProcess,       ///< a method process of its throws when it first runs
    StopInProcess,        ///< a method process of its calls sc_stop when it first runs
    ExitInProcess,        ///< a method process of its calls std::exit(7) once simulated time has begun and the
                          ///< host allowed it (allowExit)
    HangInProcess,        ///< a method process of its never returns once simulated time has begun
};

/// Before the SystemC thread starts.
void setScenario(Scenario scenario);
/// What the fake platform of the module saw.
std::shared_ptr<fake_platform::Record> record();
/// The kind() of the module made, or "" before it exists.
char const* moduleKind();
/// The thread that made the module (the SystemC thread); empty before.
std::thread::id moduleThread();
/// An ExitInProcess model ends the process from now on. Any thread.
void allowExit();
/// Waits at most `bound` until a HangInProcess model holds the simulation
/// thread for good; whether it does.
bool waitUntilHeld(std::chrono::seconds bound);

}  // namespace kernel_platform

#endif
