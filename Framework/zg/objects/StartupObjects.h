#ifndef FRAMEWORK_ZG_OBJECTS_STARTUPOBJECTS_H
#define FRAMEWORK_ZG_OBJECTS_STARTUPOBJECTS_H

#include "Framework/zg/support/OSSync.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <regex>
#include <thread>

// The framework core's load-time objects. They are made in the library's load
// order (StartupSequence.h) before any export can be called and undone at
// unload; the objects kept in the process-wide singleton table are shared with
// every other framework copy of the process and outlive this one.

/// The simulation controller's two mutexes, one object per process, kept in the
/// singleton table under the undecorated name of this structure.
struct simulation_controller_mutexes
{
    os_mutex_t callbacks;  // guards the controller's callback list
    os_mutex_t status;     // guards the controller's state and resume flag
};

/// The start handshake between the host thread and the SystemC thread.
/// startState is read and written only while startMutex is held: 0 idle,
/// 1 elaborated, 2 start requested, 3 started, 4 stopped, failed or shut down.
struct StartHandshake
{
    std::mutex startMutex;
    std::condition_variable startCondition;
    std::int32_t startState = 0;
    std::thread systemCThread;  // empty while there is no SystemC thread
};

namespace zg {

class Port;

/// The process's null port, made or found at load. Safe on any thread; made on
/// first use when called before the library's load-time objects exist.
Port* loadedNullPort();

/// The start handshake; exists from load to unload. The SystemC thread must
/// have been joined before the library unloads.
StartHandshake& startHandshake();

/// The process's simulation-controller mutexes as this copy found or made them
/// at load.
simulation_controller_mutexes* loadedSimulationControllerMutexes();

}  // namespace zg

namespace qor {

/// The expression "\$<([^>]+)>" (ECMAScript): a parameter name containing a
/// match is a wildcard name, and replacing every match by "$1" gives the bare
/// glob pattern. Exists from load to unload; std::regex matching does not
/// change it, so any thread may use it.
std::regex const& wildcardParameterPattern();

}  // namespace qor

#endif
