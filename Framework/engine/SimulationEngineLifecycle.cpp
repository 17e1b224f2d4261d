#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/engine/Banners.h"
#include "Framework/engine/EngineTaviGate.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/SingletonRegistry.h"
#include "Framework/zg/parameters/ParamsLogger.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace qor {

namespace text = engine_msg;
using Phase = tavi::q0lyn::TaviInstanceSimulation::SimPhase;

void SimulationEngine::emitPhase(std::uint32_t phase)
{
    if (!m_taviSimulation)
        return;
    std::uint64_t const time = m_scheduler != nullptr ? m_scheduler->getCurrentSimulationTime(0) : 0;
    // The end's phases: their followers may still collect what they need,
    // however the run was asked to end.
    std::optional<zg::DebuggerWait::EndPhase> endPhase;
    if (phase >= Phase::TAVI_SIM_PHASE_END_OF_SIMULATION && phase <= Phase::TAVI_SIM_PHASE_TERMINATE_LEAVE)
        endPhase.emplace();
    m_taviSimulation->notifySimPhase(time, phase);
}

bool SimulationEngine::isSimulationThread() const
{
    return os_current_thread_id() == m_simThreadId;
}

// ---- Registration ----

void SimulationEngine::registerSubsystem(Kivhold* kiv)
{
    if (kiv == nullptr)
        return;
    std::string const& name = kiv->getName();
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRegisterSubsystem, name.c_str());
    for (auto const& entry : m_kivs) {
        if (entry.first == name) {
            get_report_handler()->error(text::kKivAlreadyExists, text::kSourceEngine, __LINE__, text::kQuotedName,
                                        name.c_str());
            return;
        }
    }
    if (m_singleKiv && !m_kivs.empty()) {
        get_report_handler()->error(text::kKivAlreadyExists, text::kSourceEngine, __LINE__, text::kSingleKivViolated,
                                    name.c_str());
        return;
    }
    if (m_kivs.empty() && !VLMEnvironmentVariables::is_env_present("VLM_QOR_DISABLE_BANNER")) {
        if (VLMEnvironmentVariables::is_env_present("VLM_QOR_PRINT_VALIDATION_PLATFORM_BANNER")) {
            std::string const banner =
                qor_get_platform_banner(text::kValidationProduct, text::kVersion, true, build_date_text());
            std::fprintf(stdout, "%s\n", banner.c_str());
        } else {
            std::fprintf(stdout, "\n");
            std::fflush(stdout);
            std::fprintf(stdout, "%s\n", qor_get_version_banner().c_str());
        }
        std::fflush(stdout);
    }
    m_kivs.emplace_back(name, kiv);
    for (StartupLoad const& load : m_startupLoads)
        handLoad(*kiv, load);

    std::string const prefix = kiv->instancePrefix();
    std::int32_t const count = kiv->getNumberOfTargetInfos();
    for (std::int32_t index = 0; index < count; ++index) {
        zg::TargetInfoEntry const* entry = kiv->getTargetInfo(static_cast<std::uint32_t>(index));
        if (entry == nullptr || entry->targetInfo == nullptr)
            continue;
        auto* record = new vexal::VOKATargetInfo_t(*entry->targetInfo);
        std::string const instanceName = entry->instancePath.empty() ? name : prefix + entry->instancePath;
        vexal::copyVOKAText(record->instanceName, instanceName.c_str());
        vexal::copyVOKAText(record->systemName, systemName().c_str());
        registerTarget(record, nullptr, false);
    }
}

void SimulationEngine::registerTarget(vexal::VOKATargetInfo_t* record, vexal::VOKA* voka, bool external)
{
    std::string const instanceName = record->instanceName;
    if (m_targetInfoByName.count(instanceName) != 0) {
        get_report_handler()->warning(instanceName.c_str(), text::kSourceEngine, __LINE__, "%s",
                                      text::kTargetAlreadyRegistered);
        if (!external)
            delete record;
        return;
    }
    record->id = static_cast<std::uint32_t>(m_targets.size());
    vexal::copyVOKAText(record->systemName, systemName().c_str());
    m_targets.push_back(record);
    m_targetInfoByName[instanceName] = record;
    m_targetNameById[record->id] = instanceName;
    if (voka != nullptr) {
        m_vokaByName[instanceName] = voka;
        m_nameByVoka[voka] = instanceName;
        if (external)
            m_externalTargets[instanceName] = voka;
    }
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRegisterTarget,
                      static_cast<void*>(record), static_cast<void*>(voka), record->instanceName, record->id,
                      record->targetName, record->componentType, record->version);
}

void SimulationEngine::unregisterSubsystem(Kivhold* kiv)
{
    if (kiv == nullptr)
        return;
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceUnregisterSubsystem,
                      kiv->getName().c_str());
    // A subsystem whose registration was refused ends nothing: another one of
    // its name may be running.
    auto const entry = std::find_if(m_kivs.begin(), m_kivs.end(),
                                    [kiv](std::pair<std::string, Kivhold*> const& item) { return item.second == kiv; });
    if (entry == m_kivs.end())
        return;
    end();
    m_kivs.erase(entry);
}

// ---- Connection ----

void SimulationEngine::connect(Kivhold* kiv)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConnect);
    if (!m_kivs.empty())
        connect_impl(kiv);
    else
        connect_impl_all();
}

void SimulationEngine::connect_impl(Kivhold* kiv)
{
    if (!isSimulationThread()) {
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceOtherThread);
        m_simThreadId = os_current_thread_id();
    }
    if (!m_connectBegun) {
        m_connectBegun = true;
        connect_begin();
    }
    if (kiv == nullptr)
        return;
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConnectImplKiv,
                      kiv->getName().c_str());
    ++m_connectCount;
    std::uint64_t const all = m_kivs.size();
    if (!stopRequested())
        kiv->instantiate();
    if (m_connectCount == all) {
        emitPhase(Phase::TAVI_SIM_PHASE_INSTANTIATE_LEAVE);
        if (m_taviSimulation)
            m_taviSimulation->finishInstantiationPhase();
    }
    if (!stopRequested())
        kiv->configure();
    if (m_connectCount == 1) {
        emitPhase(Phase::TAVI_SIM_PHASE_INIT_ENTER);
        emitPhase(Phase::TAVI_SIM_PHASE_INIT);
    }
    if (!stopRequested())
        kiv->init();
    if (m_connectCount == all)
        emitPhase(Phase::TAVI_SIM_PHASE_INIT_LEAVE);
    if (!stopRequested()) {
        kiv->interconnect();
        if (!stopRequested())
            kiv->populateVokaMap();
    }
    if (m_connectCount == all)
        connect_end();
}

void SimulationEngine::connect_impl_all()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConnectImpl);
    if (!isSimulationThread()) {
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceOtherThreadAll);
        m_simThreadId = os_current_thread_id();
    }
    if (m_connectBegun)
        return;
    m_connectBegun = true;
    connect_begin();
    // Each pass stops early once the simulation is stopping.
    auto each = [this](void (Kivhold::*step)()) {
        for (auto const& entry : m_kivs) {
            if (stopRequested())
                break;
            (entry.second->*step)();
        }
    };
    each(&Kivhold::instantiate);
    emitPhase(Phase::TAVI_SIM_PHASE_INSTANTIATE_LEAVE);
    if (m_taviSimulation)
        m_taviSimulation->finishInstantiationPhase();
    each(&Kivhold::configure);
    emitPhase(Phase::TAVI_SIM_PHASE_INIT_ENTER);
    emitPhase(Phase::TAVI_SIM_PHASE_INIT);
    each(&Kivhold::init);
    emitPhase(Phase::TAVI_SIM_PHASE_INIT_LEAVE);
    each(&Kivhold::interconnect);
    each(&Kivhold::populateVokaMap);
    connect_end();
}

void SimulationEngine::connect_begin()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConnectBegin);
    loadPlugins();
    // A plug-in may have waited here for something outside (a trace pipe's
    // reader) until the host's signal ended the wait: the platform is then
    // not built, so that the run ends as soon as at any other stage.
    if (!instantiatePlugins() || interruptRequested()) {
        endRunAsFailed();
        return;
    }
    emitPhase(Phase::TAVI_SIM_PHASE_INITIAL_PLUGIN_LOADING_COMPLETE);
    emitPhase(Phase::TAVI_SIM_PHASE_INSTANTIATE_ENTER);
    emitPhase(Phase::TAVI_SIM_PHASE_INSTANTIATE);
}

void SimulationEngine::connect_end()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConnectEnd);
    emitPhase(Phase::TAVI_SIM_PHASE_BEFORE_END_OF_ELABORATION);
    ParamsLogger::writeLog(zg::GlobalData::parameterLog());
}

// ---- Initial reset and start ----

void SimulationEngine::reset(Kivhold* kiv)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceReset);
    if (!m_kivs.empty())
        reset_impl(kiv);
    else
        reset_impl_none();
}

void SimulationEngine::reset_impl(Kivhold* kiv)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceResetImplKiv,
                      static_cast<void*>(kiv));
    if (!m_resetBegun) {
        m_resetBegun = true;
        reset_begin();
    }
    if (kiv == nullptr)
        return;
    ++m_resetCount;
    if (!stopRequested())
        kiv->reset();
    if (m_resetCount == m_kivs.size())
        startSimulation();
}

void SimulationEngine::reset_impl_none()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceResetImpl);
    if (m_resetBegun)
        return;
    m_resetBegun = true;
    reset_begin();
    startSimulation();
}

void SimulationEngine::reset_begin()
{
    if (!m_kivs.empty() && m_scheduler != nullptr) {
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceGlobalQuantum,
                          static_cast<unsigned long long>(m_scheduler->getGlobalQuantum(0)));
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceMinSyncLatency,
                          static_cast<unsigned long long>(m_scheduler->getMinSyncLatency(0)));
    }
    emitPhase(Phase::TAVI_SIM_PHASE_INITIAL_RESET_ENTER);
    emitPhase(Phase::TAVI_SIM_PHASE_INITIAL_RESET);
}

void SimulationEngine::startSimulation()
{
    emitPhase(Phase::TAVI_SIM_PHASE_INITIAL_RESET_LEAVE);
    emitPhase(Phase::TAVI_SIM_PHASE_START_OF_SIMULATION);
    // A checkpoint folder that cannot serve, a load the host asked for that
    // did not happen, a checkpoint not restored whole (each reported) leave
    // nothing worth running: the run ends before it starts, its statistics
    // counted from here.
    bool ready = checkCheckpointFolders();
    if (ready) {
        bool loaded = true;
        for (auto const& entry : m_kivs) {
            if (stopRequested())
                break;
            loaded = entry.second->loadPendingApplicationsAndData() && loaded;
        }
        if (!loaded)
            get_report_handler()->error(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s",
                                        text::kStartupLoadFailed);
        ready = loaded;
    }
    if (ready && !m_restoreDirectory.empty())
        ready = restoreCheckpointAtStart();
    if (ready) {
        setStartBreakpoints();
        setStartPC();
    } else {
        m_startRefused.store(true, std::memory_order_release);
        endRunAsFailed();
    }
    startDebug();
    initCpuTimeLimits();
    initStatistics();
    // A run that already ended (a failed step of its set-up, reported) is
    // neither started nor announced.
    if (!ready || stopRequested() || (m_debugEnabled && !m_runSimulation))
        return;
    if (m_cycleLimit != 0)
        runWithCycleLimit();
    else
        vokaExecPortRun();
    if (!m_quiet && m_validation) {
        std::fputs(text::kSimulationStarted, stdout);
        std::fflush(stdout);
    }
}

void SimulationEngine::requestShutdown()
{
    stopOnce();
}

void SimulationEngine::endRunAsFailed()
{
    // Stored before the shutdown, so that a host woken by it reads it.
    m_runFailed.store(true, std::memory_order_release);
    requestShutdown();
}

void SimulationEngine::kernelRunReturned()
{
    if (stopRequested())
        return;
    markEndedUnasked();
    requestShutdown();
}

void SimulationEngine::markEndedUnasked()
{
    if (m_runFailed.exchange(true, std::memory_order_acq_rel))
        return;
    get_report_handler()->error(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s", text::kKernelEndedRun);
}

bool SimulationEngine::stopOnce()
{
    // One exchange: of the threads that may ask at once (the simulation
    // thread, a limit thread, a debugger's) exactly one does the work.
    if (m_stopRequested.exchange(true, std::memory_order_acq_rel))
        return false;
    // From now on nothing waits for a debugger that holds its answer: the
    // waits in progress (a reset's, a stop's, the time event's callbacks)
    // are over, as their time-outs would make them, later ones end as they
    // begin, and the requests deferred behind them are answered. The end's
    // own phases still wait for their followers.
    zg::DebuggerWait::runEnds();
    notifyDebugWaiters();
    answerDeferredRequests();
    for (auto const& entry : m_kivs)
        entry.second->interrupt();
    if (m_controller != nullptr)
        m_controller->shutdown();
    return true;
}

// ---- Debugger reset ----

void SimulationEngine::resetSimulation()
{
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_simulationStarted.store(false, std::memory_order_release);
    }
    emitPhase(Phase::TAVI_SIM_PHASE_RESET_ENTER);
    emitPhase(Phase::TAVI_SIM_PHASE_RESET);
    for (auto const& entry : m_kivs) {
        if (stopRequested())
            break;
        entry.second->reset();
    }
    emitPhase(Phase::TAVI_SIM_PHASE_RESET_LEAVE);
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_simulationStarted.store(true, std::memory_order_release);
    }
    if (!m_vokaExecPort.callbackReset.isUnbound())
        m_vokaExecPort.callbackReset(0);
}

// ---- Running and stopping ----

void SimulationEngine::notify_running()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceNotifyRunning);
    leaveStopped();
    if (!m_vokaExecPort.callbackModeChangeRun.isUnbound())
        m_vokaExecPort.callbackModeChangeRun();
    if (m_taviSimulationTime)
        m_taviSimulationTime->notifyStateChanged(tavi::q0lyn::TaviInstanceSimulationTime::REASON_UNKNOWN);
}

void SimulationEngine::notify_stopped()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceNotifyStopped);
    if (!m_vokaExecPort.callbackModeChangeStop.isUnbound())
        m_vokaExecPort.callbackModeChangeStop();
    if (m_taviSimulationTime)
        m_taviSimulationTime->notifyStateChanged(tavi::q0lyn::TaviInstanceSimulationTime::REASON_UNKNOWN);
    {
        // The simulation thread stands still until it is asked to run; it
        // rests between the stop point's callbacks, where debuggers' requests
        // may run on their own threads (see m_parked).
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_stopped = true;
    }
    if (m_debugEnabled)
        return;
    if (selectCount() != 0)
        return;
    qor_report_handler_if* handler = get_report_handler();
    if (m_cycleLimit > 0 && handler->get_verbosity_level() >= 200)
        handler->info(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s", text::kCycleLimitExceeded);
    requestShutdown();
}

// ---- Messages ----

void SimulationEngine::message(std::string const& messageText, int severity)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceMessage, getName().c_str());
    qor_report_handler_if* handler = m_controller->get_report_handler();
    char const* const type = getName().c_str();
    char const* const body = messageText.c_str();
    bool const fromControlPort = m_singleKiv && m_messageFromControlPort;
    char const* word = text::kSeverityInfo;
    switch (severity) {
    case kWarning:
        handler->warning(type, msg::kUnknownFile, 0, "%s", body);
        word = text::kSeverityWarning;
        break;
    case kDebug:
        handler->info(fromControlPort ? 0 : 500, type, msg::kUnknownFile, 0, "%s", body);
        word = text::kSeverityDebug;
        break;
    case kError:
        ++m_errorCount;
        handler->error(type, msg::kUnknownFile, 0, "%s", body);
        word = text::kSeverityError;
        break;
    case kFatal:
        ++m_errorCount;
        handler->fatal(type, msg::kUnknownFile, 0, "%s", body);
        word = text::kSeverityFatal;
        break;
    default:
        if (fromControlPort)
            handler->info(0, type, msg::kUnknownFile, 0, "%s", body);
        else
            handler->info(type, msg::kUnknownFile, 0, "%s", body);
        break;
    }
    if (severity == kError || severity == kFatal) {
        std::vector<vexal::VOKAErrorCallback*> callbacks;
        {
            std::lock_guard<zg::OrderedMutex> guard(m_errorCallbacksMutex);
            callbacks = m_errorCallbacks;
        }
        std::string const errorText = std::string(word) + text::kSeparator + messageText;
        for (vexal::VOKAErrorCallback* callback : callbacks)
            callback->Error(vexal::VOKAFACT_SEVERITY_ERROR, kErrorCodeMessage, 0, errorText.c_str());
    }
    if (m_taviGlobalInstance)
        m_taviGlobalInstance->emitLogMessage(messageText, word);
    if (severity == kFatal)
        endRunAsFailed();
}

// ---- End ----

void SimulationEngine::finishEnd()
{
    // What debuggers ask of the ended simulation from now on may wait for
    // their answers again: nothing of the end is left to hold up.
    zg::DebuggerWait::endStepsDone();
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_ended.store(true, std::memory_order_release);
        if (m_router != nullptr) {
            try {
                m_afterEndThread = std::thread(&SimulationEngine::serveAfterEnd, this);
                return;
            } catch (std::system_error const&) {
                // Below.
            }
        }
    }
    // Without a thread to serve it, what the queue holds is answered now and
    // every message is handed on at once from here on (m_ended without
    // "VLM Tavi End": no thread serves the queue).
    m_afterEndThreadId.store(kEveryThreadServes, std::memory_order_release);
    processDebug(true);
}

void SimulationEngine::serveAfterEnd()
{
    os_set_thread_name(nullptr, text::kAfterEndThreadName);
    m_afterEndThreadId.store(os_current_thread_id(), std::memory_order_release);
    for (;;) {
        {
            zg::ThreadWait waiting(text::kTaviWaitForMessage);
            std::unique_lock<zg::OrderedRecursiveMutex> lock(m_debugQueue.mutex());
            m_debugQueue.condition().wait(lock, [this] { return m_debugQueue.hasWorkLocked() || m_afterEndStop; });
            if (!m_debugQueue.hasWorkLocked())
                return;
        }
        try {
            processDebug(true);
        } catch (std::exception const& e) {
            // The thread goes on serving: one message's failure is its own.
            m_router->getLogger().logError(text::kTaviAfterEndFailure, e.what());
        }
    }
}

void SimulationEngine::stopServingAfterEnd()
{
    if (!m_afterEndThread.joinable())
        return;
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_afterEndStop = true;
    }
    m_debugQueue.condition().notify_all();
    // "VLM Tavi End" itself stops the engine when a request it serves ends
    // the process: it never returns to its loop, and would wait for itself.
    // So does a process exit it runs, which waits for this thread's end.
    if (m_afterEndThread.get_id() == std::this_thread::get_id() || isExitingThread(m_afterEndThread.get_id())) {
        m_afterEndThread.detach();
        return;
    }
    zg::ThreadWait waiting(text::kTaviWaitForAfterEnd);
    m_afterEndThread.join();
}

void SimulationEngine::end()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEnd);
    if (m_endDone.exchange(true, std::memory_order_acq_rel))
        return;
    runEndSteps();
}

void SimulationEngine::giveUpEveryWait()
{
    zg::DebuggerWait::giveUpEveryWait();
    // A serving thread's wait looks at its condition again.
    notifyDebugWaiters();
}

void SimulationEngine::endRunAtExit()
{
    // Before the platform is made nothing of a run is there to end.
    if (!m_connectBegun)
        return;
    // Nothing waits for a debugger from here on, the end's phases included:
    // the process ends once the end's steps are done. The exit asks for the
    // end: the run did not end unasked.
    giveUpEveryWait();
    requestShutdown();
    if (!m_endDone.exchange(true, std::memory_order_acq_rel))
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEnd);
    runEndSteps();
    // The platform module is never destroyed, so nothing releases the debug
    // protocol before the static destructors: debuggers are let go now, and
    // "VLM Tavi End" stopped, so that nothing of theirs is served while what
    // they would reach is destroyed.
    detachTaviAtExit();
}

void SimulationEngine::runEndSteps()
{
    // Each step once, in this order, on the simulation thread. A process
    // exit reached inside one of them (a request served while a phase waits
    // for its followers, a model's terminate) runs the steps after it from
    // the exit (endRunAtExit): the step it left never resumes.
    using Step = void (*)(SimulationEngine&);
    static Step const steps[] = {
        [](SimulationEngine& engine) {
            // No direct run begins from here on (runRunnable looks at
            // m_endDone under the lock); one in progress ends before the end
            // moves on.
            std::unique_lock<zg::OrderedRecursiveMutex> lock(engine.m_debugQueue.mutex());
            engine.awaitDirectRun(lock);
        },
        [](SimulationEngine& engine) {
            // A model's sc_stop ends the simulation before the engine hears
            // of it.
            if (engine.m_runsUntilShutdown && !engine.stopRequested())
                engine.markEndedUnasked();
        },
        [](SimulationEngine& engine) {
            if (!engine.m_taviGlobalInstance)
                return;
            // Calls into the simulation that wait from now on wait a bounded
            // time. The engine's proxy stays: debuggers' messages still reach
            // this thread, which serves them while it waits for a phase's
            // callbacks and at the end's drains, until finishEnd.
            engine.m_taviGlobalInstance->beginTeardown();
            std::uint64_t ticks = 0;
            std::uint64_t tickHz = 0;
            engine.currentTime(ticks, tickHz);
            engine.m_taviGate->noteEndTime(ticks, tickHz);
            // A host's thread waiting for a call's answer through the queue
            // looks at its bounded wait now.
            engine.notifyDebugWaiters();
        },
        [](SimulationEngine& engine) { engine.emitPhase(Phase::TAVI_SIM_PHASE_END_OF_SIMULATION); },
        [](SimulationEngine& engine) {
            if (!engine.m_vokaExecPort.callbackModeChangeStop.isUnbound())
                engine.m_vokaExecPort.callbackModeChangeStop();
        },
        [](SimulationEngine& engine) { engine.simExecPortSimShutdown(); },
        [](SimulationEngine& engine) { engine.requestShutdown(); },
        [](SimulationEngine& engine) {
            if (engine.m_controller != nullptr)
                engine.m_controller->remove_callback(&engine);
        },
        [](SimulationEngine& engine) { engine.collectStatistics(); },
        [](SimulationEngine& engine) { engine.endCpuTimeLimits(false); },
        [](SimulationEngine& engine) { engine.endDebug(); },
        [](SimulationEngine& engine) { engine.dumpMemory(); },
        [](SimulationEngine& engine) {
            // A checkpoint not saved whole (each missing file reported)
            // fails the run.
            if (!engine.m_saveDirectory.empty() && !engine.saveCheckpointAtEnd())
                engine.endRunAsFailed();
        },
        [](SimulationEngine& engine) {
            for (auto const& entry : engine.m_kivs)
                entry.second->disconnect();
        },
        [](SimulationEngine& engine) { engine.emitPhase(Phase::TAVI_SIM_PHASE_TERMINATE_ENTER); },
        [](SimulationEngine& engine) { engine.emitPhase(Phase::TAVI_SIM_PHASE_TERMINATE); },
        [](SimulationEngine& engine) {
            kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceReleasePlugins);
            engine.releasePlugins();
        },
        [](SimulationEngine& engine) {
            kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEndTrace);
            engine.unregisterExitCodeTrace();
        },
        [](SimulationEngine& engine) {
            for (auto const& entry : engine.m_kivs)
                entry.second->terminate();
        },
        [](SimulationEngine& engine) { engine.emitPhase(Phase::TAVI_SIM_PHASE_TERMINATE_LEAVE); },
        [](SimulationEngine& engine) { engine.printStatistics(); },
        [](SimulationEngine& engine) { zg::releaseSingletonRegistry(&engine.m_context); },
        // Last: what this thread did in the end happens before anything "VLM
        // Tavi End" does, a process exit from one of its requests included.
        [](SimulationEngine& engine) { engine.finishEnd(); },
    };
    while (m_endSteps < std::size(steps))
        steps[m_endSteps++](*this);
}

}  // namespace qor
