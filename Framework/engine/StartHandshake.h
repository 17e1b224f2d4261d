#ifndef FRAMEWORK_ENGINE_STARTHANDSHAKE_H
#define FRAMEWORK_ENGINE_STARTHANDSHAKE_H

// The start handshake between a host thread and the SystemC thread that a
// host's CreateVOKABroker starts: one mutex, one condition variable and one
// state word, plus the SystemC thread itself. The state word is read and
// written only under the mutex:
//   0 idle (no SystemC thread, or it has been joined)
//   1 elaborated: the platform module exists, the SystemC thread waits
//   2 start requested by the host
//   3 running: the kernel reached the module's start of simulation
//   4 stopped, failed or shut down
// Every store of 1 to 4 is followed by a broadcast after the unlock; every
// wait re-tests its condition after each wake-up. The mutex is a leaf of the
// lock order (zg::LockRank::Leaf): only the handshake's data is touched
// under it, and each wait and join is a zg::ThreadWait.

#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <mutex>
#include <thread>

namespace sc_core {
class sc_module;
}

namespace vexal {
class VOKABroker;
}

namespace qor {

struct StartHandshake
{
    zg::OrderedMutex startMutex{"StartHandshake", zg::LockRank::Leaf};
    zg::OrderedCondition startCondition;
    std::int32_t startState = 0;
    /// Empty while there is no SystemC thread.
    std::thread systemCThread;
    /// Set, under startMutex, when the SystemC thread's body has returned;
    /// cleared when a new thread starts.
    bool threadEnded = false;
    /// Set, under startMutex, when 3 is stored; cleared when 1 or 2 is. A
    /// simulation that started and ended before the host woke has started.
    bool reachedRunning = false;
    /// The SystemC thread's id, under startMutex, from its start on (kept
    /// once it has been joined); empty before the first.
    std::thread::id simulationThreadId;
    /// The thread that runs the process's exit, under startMutex, once one
    /// does (see endSimulationAtExit); empty before.
    std::thread::id exitingThread;
    /// The host's thread, which started the SystemC thread, under
    /// startMutex; empty before.
    std::thread::id hostThread;
    /// Set, under startMutex, while the host's thread stands still in the
    /// handshake: in the waits of startSimulationThread and of the two
    /// callbacks (the join included), or for the end of the process that
    /// another thread's exit ends. Each change is broadcast.
    bool hostStandsStill = false;
};

/// The process's handshake, made at load and kept until unload (a SystemC
/// thread still running then keeps it). Any thread.
StartHandshake& start_handshake();

/// The state word, read under the mutex.
std::int32_t start_state();
/// Stores 1, 2, 3 or 4 and broadcasts. Any thread but while holding no other
/// lock.
void store_start_state(std::int32_t state);

/// Starts the SystemC thread, which enters the kernel's elaboration entry
/// (and so the program's sc_main), and waits until the state is 1 (this and
/// the two callbacks below wait as zg::ThreadWaits: the caller holds no
/// ordered lock). False,
/// with the thread joined, when the thread ended before storing 1, and false
/// at once while an earlier SystemC thread is still held. Throws
/// std::system_error when no thread can be made.
bool startSimulationThread();
/// The broker's start callback (host thread): asks the SystemC thread to run
/// the kernel and returns once it runs or has run (a run may end before the
/// host wakes); throws std::runtime_error "Simulation failed to start." when
/// the simulation stopped before it started.
void resumeSimulationCallback();
/// The broker's shutdown callback (host thread): stores 4, joins the SystemC
/// thread and stores 0. std::system_error when there is no SystemC thread
/// (invalid argument) or when called on it (deadlock). This, the start
/// callback and startSimulationThread never return once another thread runs
/// the process's exit (awaitProcessEndIfExiting).
void stopSimulationCallback();

/// The process's exit handler (os_add_exit_handler), registered before the
/// SystemC thread starts, once the platform module exists and once the
/// kernel's start has stored 3: it runs before the destructors of the static
/// objects made until then, the engine's among them (what a first use makes
/// later is destroyed before it). Every exit while the SystemC thread lives
/// ends the run as a shutdown does (the statistics, the dumps, the files the
/// end writes), with every wait for a debugger given up, the end's phases'
/// included, and the process then ends with `status`:
/// - On any other thread (the host's, a plug-in's own, a debugger
///   connection's, "VLM Tavi End"): asks the engine to shut down (and a
///   module that waits for the host's start not to start) and waits for the
///   SystemC thread to end.
/// - On the SystemC thread itself (a model, a plug-in's request served
///   there), which no thread can end for it: runs the end there
///   (SimulationEngine::endRunAtExit), then waits for the host's thread to
///   stand still in the handshake (hostStandsStill: told of the end, the
///   host releases the simulation), so that no destructor runs beside it.
/// Either wait lasts kExitBoundSeconds at most; past the bound the handler
/// ends the process at once with `status` and without the static
/// destructors, rather than run them beside a thread still in the run. A
/// later registration reached by the same exit returns at once; an exit of
/// another thread meanwhile waits for the first to end the process, whose
/// status holds.
void endSimulationAtExit(int status, void* unused);
/// How long endSimulationAtExit waits for the SystemC thread, or for the
/// host's thread.
constexpr int kExitBoundSeconds = 5;
/// Never returns once another thread runs the process's exit: a host thread
/// that would go on beside the static destructors (and reach an exit of its
/// own) waits for the process to end instead. Returns at once otherwise. Any
/// thread that holds no ordered lock.
void awaitProcessEndIfExiting();
/// Whether `thread` runs the process's exit (endSimulationAtExit): a thread
/// that waits for it would wait for the SystemC thread's end, which may be
/// this wait's own. Any thread that holds no ordered lock.
bool isExitingThread(std::thread::id thread);

/// Makes the platform module with the given name, on the SystemC thread; the
/// caller deletes it there.
using PlatformModuleMaker = sc_core::sc_module* (*)(char const* name);

/// A platform module as run_exported_platform makes it: Module (an exported
/// subsystem's SystemC module) that also tells the start handshake when the
/// simulation starts (3) and ends (4), after Module's own phase callbacks.
template <class Module>
class HostEntryModule : public Module
{
public:
    using Module::Module;

protected:
    void start_of_simulation() override
    {
        Module::start_of_simulation();
        store_start_state(3);
    }
    void end_of_simulation() override
    {
        Module::end_of_simulation();
        store_start_state(4);
    }
};

/// The body of a platform's sc_main for hosts that come through
/// CreateVOKABroker: sets the environment, initialises the export runtime
/// with the library's simulation controller, builds the module, stores 1 and
/// waits for the host; on a start request runs the kernel. Returns 0, or 1
/// when an exception left the kernel. SystemC thread.
int run_exported_platform(char const* name, PlatformModuleMaker make);

/// The body of CreateVOKABroker: starts the SystemC thread, configures the
/// global system attributes and creates the broker of the simulation name.
/// Null when the SystemC thread could not elaborate, when one is still held,
/// or when making the broker failed (its message on standard error).
vexal::VOKABroker* create_host_broker(char const* name);

}  // namespace qor

#endif
