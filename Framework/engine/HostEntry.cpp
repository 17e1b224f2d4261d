#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/engine/VOKAHostObjects.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SimController.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <systemc>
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

}  // namespace host_entry_detail

namespace hed = host_entry_detail;

std::int32_t start_state()
{
    StartHandshake& handshake = start_handshake();
    std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
    return handshake.startState;
}

void store_start_state(std::int32_t state)
{
    StartHandshake& handshake = start_handshake();
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        handshake.startState = state;
        if (state == 3)
            handshake.reachedRunning = true;
        else if (state == 1 || state == 2)
            handshake.reachedRunning = false;
    }
    handshake.startCondition.notify_all();
}

bool startSimulationThread()
{
    zg::ThreadWait waiting(text::kWaitForElaboration);
    StartHandshake& handshake = start_handshake();
    {
        std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
        // One SystemC thread at a time: a second one would elaborate a second
        // platform into the same kernel.
        if (handshake.systemCThread.joinable())
            return false;
        handshake.threadEnded = false;
    }
    std::thread thread(&hed::simulationThreadEntry);
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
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
    zg::ThreadWait waiting(text::kWaitForKernelStart);
    store_start_state(2);
    StartHandshake& handshake = start_handshake();
    std::unique_lock<zg::OrderedMutex> lock(handshake.startMutex);
    handshake.startCondition.wait(lock, [&handshake] { return hed::startedOrStopped(handshake.startState); });
    if (!handshake.reachedRunning)
        throw std::runtime_error(text::kSimulationFailedToStart);
}

void stopSimulationCallback()
{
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
    thread.join();
    std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
    handshake.startState = 0;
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
