#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/engine/VOKAHostObjects.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SimController.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <systemc>
#include <thread>
#include <tlm>

namespace qor {

namespace text = engine_msg;

namespace host_entry_detail {

bool startedOrStopped(std::int32_t state)
{
    return state == 3 || state == 4;
}

/// The SystemC thread: the kernel's elaboration entry, which calls sc_main.
void runSystemCMain()
{
    if (sc_core::sc_elab_and_sim(0, nullptr) != 0)
        std::fputs(text::kSimulationNotSuccessful, stderr);
}

void simulationThreadEntry()
{
    {
        // Before anything of this thread may reach an exit.
        StartHandshake& handshake = start_handshake();
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        handshake.simulationThreadId = std::this_thread::get_id();
    }
    runSystemCMain();
    StartHandshake& handshake = start_handshake();
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        handshake.threadEnded = true;
        // A kernel that ended before the module's hooks stored 3 or 4 leaves
        // the host's start callback without an answer: the start failed.
        if (handshake.startState == 2)
            handshake.startState = 4;
    }
    handshake.startCondition.notify_all();
}

/// Registers endSimulationAtExit once more; each registration runs before
/// the static destructors registered until then.
void registerExitHandler()
{
    os_add_exit_handler(&endSimulationAtExit, nullptr);
}

/// Marks, for the scope's lifetime, that the host's thread stands still in
/// the handshake, when the calling thread is the host's; nothing otherwise.
/// The caller holds no handshake lock.
class HostStandsStill
{
public:
    HostStandsStill() : host_(mark(true)) {}
    ~HostStandsStill()
    {
        if (host_)
            mark(false);
    }
    HostStandsStill(HostStandsStill const&) = delete;
    HostStandsStill& operator=(HostStandsStill const&) = delete;

private:
    /// Whether the calling thread is the host's (and `value` was stored).
    static bool mark(bool value)
    {
        StartHandshake& handshake = start_handshake();
        {
            std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
            if (handshake.hostThread != std::this_thread::get_id())
                return false;
            handshake.hostStandsStill = value;
        }
        handshake.startCondition.notify_all();
        return true;
    }

    bool host_;
};

[[noreturn]] void awaitProcessEnd()
{
    zg::ThreadWait waiting(text::kWaitForProcessEnd);
    HostStandsStill still;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

/// The SystemC thread's exit, once the run has ended on it: waits until the
/// host's thread stands still in the handshake (told of the end, the host
/// releases the simulation), kExitBoundSeconds at most; past the bound the
/// process ends with `status` at once, without the static destructors,
/// rather than destroy what the host may still be using.
void awaitHostAtExit(int status)
{
    zg::ThreadWait waiting(text::kWaitForHostAtExit);
    StartHandshake& handshake = start_handshake();
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kExitBoundSeconds);
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    if (handshake.startCondition.wait_until(lock, deadline, [&handshake] {
            return handshake.hostThread == std::thread::id() || handshake.hostStandsStill;
        }))
        return;
    lock.unlock();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace host_entry_detail

namespace hed = host_entry_detail;

void endSimulationAtExit(int status, void*)
{
    std::thread::id const self = std::this_thread::get_id();
    StartHandshake& handshake = start_handshake();
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    if (handshake.exitingThread != std::thread::id()) {
        // This thread's exit reaches a later registration; another thread's
        // exit waits for the first to end the process.
        if (handshake.exitingThread == self)
            return;
        lock.unlock();
        hed::awaitProcessEnd();
    }
    handshake.exitingThread = self;
    if (handshake.simulationThreadId == std::thread::id() || handshake.threadEnded)
        return;
    bool const onSystemCThread = handshake.simulationThreadId == self;
    lock.unlock();
    SimulationEngine* const engine = SimulationEngine::findSimulationEngine();
    if (onSystemCThread) {
        // No thread can end this one for it: the run ends here, from
        // wherever the exit came (a model, a request served here, a step of
        // the end itself).
        if (engine != nullptr)
            engine->endRunAtExit();
        hed::awaitHostAtExit(status);
        return;
    }
    if (engine != nullptr) {
        // The end waits for no debugger, its phases' followers included:
        // the process ends once the end's steps are done, with what they
        // write.
        engine->giveUpEveryWait();
        engine->requestShutdown();
    }

    zg::ThreadWait waiting(text::kWaitForSystemCThreadAtExit);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kExitBoundSeconds);
    lock.lock();
    for (;;) {
        bool const woken = handshake.startCondition.wait_until(
            lock, deadline, [&handshake] { return handshake.threadEnded || handshake.startState == 1; });
        if (!woken || handshake.threadEnded)
            break;
        // A module waiting for the host's start (also one that has reached
        // that wait since) is told that none comes.
        handshake.startState = 4;
        lock.unlock();
        handshake.startCondition.notify_all();
        lock.lock();
    }
    if (handshake.threadEnded)
        return;
    lock.unlock();
    // The simulation did not end in time: the destructors would run beside it.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

void awaitProcessEndIfExiting()
{
    StartHandshake& handshake = start_handshake();
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    if (handshake.exitingThread == std::thread::id() || handshake.exitingThread == std::this_thread::get_id())
        return;
    lock.unlock();
    hed::awaitProcessEnd();
}

bool isExitingThread(std::thread::id thread)
{
    StartHandshake& handshake = start_handshake();
    std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
    return handshake.exitingThread == thread;
}

std::int32_t start_state()
{
    StartHandshake& handshake = start_handshake();
    std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
    return handshake.startState;
}

void store_start_state(std::int32_t state)
{
    StartHandshake& handshake = start_handshake();
    bool started = false;
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        handshake.startState = state;
        started = state == 3 && handshake.simulationThreadId == std::this_thread::get_id();
        if (state == 3)
            handshake.reachedRunning = true;
        else if (state == 1 || state == 2)
            handshake.reachedRunning = false;
    }
    handshake.startCondition.notify_all();
    // The kernel's start has made what the run uses: the exit's handler runs
    // before their destructors too.
    if (started)
        hed::registerExitHandler();
}

bool startSimulationThread()
{
    awaitProcessEndIfExiting();
    zg::ThreadWait waiting(text::kWaitForElaboration);
    // Before the SystemC thread makes anything.
    hed::registerExitHandler();
    StartHandshake& handshake = start_handshake();
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        // One SystemC thread at a time: a second one would elaborate a second
        // platform into the same kernel.
        if (handshake.systemCThread.joinable())
            return false;
        handshake.threadEnded = false;
        handshake.hostThread = std::this_thread::get_id();
    }
    std::thread thread(&hed::simulationThreadEntry);
    hed::HostStandsStill still;
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    handshake.simulationThreadId = thread.get_id();
    handshake.systemCThread = std::move(thread);
    handshake.startCondition.wait(lock, [&handshake] { return handshake.startState == 1 || handshake.threadEnded; });
    if (handshake.startState == 1)
        return true;
    // The thread ended before the platform module existed.
    std::thread ended = std::move(handshake.systemCThread);
    lock.unlock();
    ended.join();
    return false;
}

void resumeSimulationCallback()
{
    awaitProcessEndIfExiting();
    zg::ThreadWait waiting(text::kWaitForKernelStart);
    store_start_state(2);
    StartHandshake& handshake = start_handshake();
    hed::HostStandsStill still;
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    handshake.startCondition.wait(lock, [&handshake] { return hed::startedOrStopped(handshake.startState); });
    if (!handshake.reachedRunning)
        throw std::runtime_error(text::kSimulationFailedToStart);
}

void stopSimulationCallback()
{
    awaitProcessEndIfExiting();
    zg::ThreadWait waiting(text::kWaitForSystemCThread);
    store_start_state(4);
    StartHandshake& handshake = start_handshake();
    std::thread thread;
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        if (!handshake.systemCThread.joinable())
            throw std::system_error(std::make_error_code(std::errc::invalid_argument));
        if (handshake.systemCThread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        thread = std::move(handshake.systemCThread);
    }
    {
        // A SystemC thread that runs the process's exit never ends: its exit
        // goes on meanwhile.
        hed::HostStandsStill still;
        thread.join();
    }
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        handshake.startState = 0;
    }
    // An exit that began meanwhile on another thread ends the process: the
    // host does not go on beside its destructors.
    awaitProcessEndIfExiting();
}

int run_exported_platform(char const* name, PlatformModuleMaker make)
{
    VLMEnvironmentVariables::set_env_nonempty("VLM_QOR_DISABLE_BANNER", "1");
    std::string validation;
    if (!VLMEnvironmentVariables::get_env_if_present("TOVARO_VALIDATION", validation, true) || validation.empty())
        VLMEnvironmentVariables::set_env_nonempty("TOVARO_VALIDATION", "1");
    VLMEnvironmentVariables::set_env_nonempty("TOVARO_AUTO_SYNC", "0");
    VLMEnvironmentVariables::set_env_nonempty("TOVARO_DISABLE_NON_DMI_AUTO_SYNC", "1");
    VLMEnvironmentVariables::set_env_nonempty("TOVARO_DISABLE_GENERIC_TIMERS_AUTO_SYNC", "1");
    VLMEnvironmentVariables::set_env_nonempty("TOVARO_DISABLE_BARRIER_AUTO_SYNC", "1");

    sc_core::sc_report_handler::force(sc_core::SC_DISPLAY);
    // The platform does not start without the debug server the environment
    // asks for: a server that cannot start is an error report, shown, which
    // throws under the kernel's actions of this moment (a failure of the
    // engine's construction likewise). Either ends the start-up here, with
    // the engine whole, before any model is made.
    try {
        qor_initialize(name, get_simcontroller());
    } catch (sc_core::sc_report const&) {
        return 1;
    }
    SimulationEngine const* const made = SimulationEngine::findSimulationEngine();
    if (made == nullptr || made->requestedTaviServerFailed())
        return 1;
    qor_set_single_kiv();
    if (!VLMEnvironmentVariables::is_env_present("VLM_QOR_DISABLE_NON_DEFAULT_SYSC_ACTIONS")) {
        // Errors and fatal errors are then shown and logged but neither throw
        // nor abort.
        sc_core::sc_actions errorActions = 0;
        for (sc_core::sc_severity severity : {sc_core::SC_FATAL, sc_core::SC_ERROR}) {
            sc_core::sc_actions const actions = sc_core::sc_report_handler::set_actions(severity, 0);
            sc_core::sc_actions const kept = actions & ~(sc_core::SC_THROW | sc_core::SC_ABORT);
            sc_core::sc_report_handler::set_actions(severity, kept);
            if (severity == sc_core::SC_ERROR)
                errorActions = kept;
        }
        // An exception that left a model's process then no longer ends the
        // kernel's run; its report stops the kernel instead, and the engine
        // ends the run as failed.
        sc_core::sc_report_handler::set_actions(sc_core::SC_ID_SIMULATION_UNCAUGHT_EXCEPTION_, sc_core::SC_ERROR,
                                                errorActions | sc_core::SC_STOP);
    }

    std::unique_ptr<sc_core::sc_module> module(make(name));
    tlm::tlm_global_quantum::instance().set(sc_core::sc_time(1e-8, sc_core::SC_SEC));
    qor_set_min_sync_latency(1e-6);
    qor_enable_debug(false, false, true);
    // The engine and the platform exist: an exit while the module waits for
    // the host, or runs, goes through the handler before their destructors.
    hed::registerExitHandler();

    store_start_state(1);
    StartHandshake& handshake = start_handshake();
    std::int32_t state;
    {
        zg::ThreadWait waiting(text::kWaitForHostStart);
        std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
        handshake.startCondition.wait(lock,
                                      [&handshake] { return handshake.startState == 2 || handshake.startState == 4; });
        state = handshake.startState;
    }
    if (state != 2)
        return 0;

    int result = 0;
    SimulationEngine* const engine = SimulationEngine::findSimulationEngine();
    if (engine != nullptr)
        engine->setRunsUntilShutdown();
    try {
        run_until_shutdown();
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s\n%s\n", text::kUncaughtException, error.what());
        std::fflush(stderr);
        result = 1;
    } catch (...) {
        std::fprintf(stderr, "%s\n", text::kUncaughtUnknown);
        std::fflush(stderr);
        result = 1;
    }
    // Only the engine ends this run; any other end (an exception in a model's
    // process, which the kernel reports and stops on, a kernel with nothing
    // left to do) fails it and tells the host.
    if (engine != nullptr)
        engine->kernelRunReturned();
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        if (handshake.startState == 2)
            handshake.startState = 4;
    }
    handshake.startCondition.notify_all();
    return result;
}

vexal::VOKABroker* create_host_broker(char const* name)
{
    if (!startSimulationThread())
        return nullptr;
    try {
        if (GlobalSystemAttributes* attributes = GlobalSystemAttributes::getInstance())
            attributes->configure();
        return CreateVOKABroker(name, &resumeSimulationCallback, &stopSimulationCallback);
    } catch (std::runtime_error const& error) {
        std::fputs(error.what(), stderr);
    } catch (...) {
        std::fputs(text::kCaughtUnknown, stderr);
    }
    return nullptr;
}

}  // namespace qor
