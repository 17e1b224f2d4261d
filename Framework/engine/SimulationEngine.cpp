#include "Framework/engine/SimulationEngine.h"

#include "Framework/engine/EngineTaviGate.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/QORSimulationEngineCP.h"
#include "Framework/engine/VOKACallbackObj.h"
#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/adapter/CheckpointRunner.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace qor {

namespace simulation_engine_detail {

std::atomic<SimulationEngine*> theEngine{nullptr};

/// The debug protocol's objects still there at process exit, reachable from
/// here until the process has gone.
struct KeptToProcessEnd
{
    /// What the delegates of the kept instance reach the engine through, closed.
    std::unique_ptr<EngineTaviGate> gate;
    /// The call loggers, which the adapters and the host may still call.
    std::unique_ptr<VOKA2Logger::VOKALoggerSet> loggers;
    std::unique_ptr<VOKATaviAdapterManager> adapters;
    std::unique_ptr<tavi::q0lyn::TaviInstanceSimulation> simulation;
    std::unique_ptr<tavi::q0lyn::TaviInstanceSimulationTime> simulationTime;
    std::unique_ptr<tavi::q0lyn::TaviInstance> instance;
    std::unique_ptr<tavi::q0lyn::TaviGlobalInstance> global;
};
KeptToProcessEnd* keptToProcessEnd = nullptr;

/// What the router hands messages to once the engine has let it go at
/// process exit: the platform goes, and what of its instances the exit keeps
/// (the components' adapters, the instances that components registered)
/// may no longer be reached, while the debug server's threads still deliver
/// what debuggers send. A message for a peer's instance is only passed on to
/// its connection; one for an instance of this process is delivered only
/// when it is an answer (its caller's pending call takes it): a request is
/// answered E_operation_interrupted at once, a notification dropped. Made
/// once per engine, never destroyed: the router outlives the engine to the
/// process end.
class ClosedAtExit : public tavi::q0lyn::TaviProxyInterface
{
public:
    explicit ClosedAtExit(tavi::q0lyn::TaviGlobalInstance* router) : router_(router) {}
    void forwardMessage(tavi::q0lyn::TaviInterface* sink, uint64_t destInstId, uint64_t const* message) override
    {
        unsigned const type = tavi::q0lyn::u64json::topByte(message[0]);
        if (type == tavi::q0lyn::u64json::topByte(tavi::q0lyn::u64json::kResponse) ||
            !router_->isInProcess(destInstId)) {
            sink->taviHandleMessage(message);
            return;
        }
        if (type != tavi::q0lyn::u64json::topByte(tavi::q0lyn::u64json::kRequest))
            return;
        try {
            tavi::q0lyn::TaviIncomingRequest request(message,
                                                     static_cast<size_t>(message[0] & tavi::q0lyn::u64json::kLow48));
            request.setErrorResponse(tavi::q0lyn::E_operation_interrupted, engine_msg::kTaviSimulationEnded,
                                     std::string());
            router_->taviHandleMessage(request.getResponse().data());
        } catch (tavi::q0lyn::TaviErrorException const&) {
            // A request that cannot be read cannot be answered either.
        }
    }
    int processAsyncMessages(bool) override { return tavi::q0lyn::E_current_thread_does_not_have_a_message_queue; }

private:
    tavi::q0lyn::TaviGlobalInstance* router_;
};

[[noreturn]] void notInitialized()
{
    std::fputs(msg::kNotInitialized, stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace simulation_engine_detail

namespace sed = simulation_engine_detail;
namespace text = engine_msg;

// ---- Creation and access ----

void SimulationEngine::create(std::string const& id, qor_simcontrol_if* controller)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceCreate, id.c_str(),
                      static_cast<void*>(controller));
    if (sed::theEngine.load(std::memory_order_acquire) != nullptr)
        return;
    // Static storage: destroyed at process exit (or when the library unloads).
    static SimulationEngine engine(id, controller);
    sed::theEngine.store(&engine, std::memory_order_release);
    engine.startRequestedTaviServer();
}

SimulationEngine* SimulationEngine::getSimulationEngine()
{
    SimulationEngine* engine = sed::theEngine.load(std::memory_order_acquire);
    if (engine == nullptr)
        sed::notInitialized();
    return engine;
}

SimulationEngine* SimulationEngine::findSimulationEngine()
{
    return sed::theEngine.load(std::memory_order_acquire);
}

zg::v1_scheduler::SchedulerInterfaceForComponents* SimulationEngine::schedulerInterface()
{
    // The binding's hook, which the constructor filled.
    return engine_scheduler();
}

SimulationEngine::SchedulerCallback::SchedulerCallback(SimulationEngine& engine)
    : engine_(engine), name_(engine.getName())
{
}

void SimulationEngine::SchedulerCallback::schedulerCallback()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSchedulerCallback);
    engine_.processDebug(false);
}

SimulationEngine::SimulationEngine(std::string const& id, qor_simcontrol_if* controller)
    : zg::ComponentWithPorts(id), m_vokaSimulationInterfaceRegistry(text::kRegistryVokaSimulation, true),
      m_ruvoInterfaceRegistry(text::kRegistryRuvo, true), m_schedulerInterfaceRegistry(text::kRegistryScheduler, true),
      m_controller(controller), m_taviGlobalInstance(std::make_unique<tavi::q0lyn::TaviGlobalInstance>()),
      m_simThreadId(os_current_thread_id()), m_schedulerCallback(*this),
      m_validation(VLMEnvironmentVariables::is_env_present("TOVARO_VALIDATION")),
      m_vokaSimulation(m_simulationCallbacks, m_simulationCallbacksMutex, m_selectCount, m_selectCountMutex,
                       m_platformShutdown, m_targets, m_singleKiv, m_targetNameById, m_vokaByName)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceConstruct, id.c_str(),
                      static_cast<void*>(controller));
    m_vokaLoggers = std::make_unique<VOKA2Logger::VOKALoggerSet>();
    VOKA2Logger::VOKALoggerSet::share(m_vokaLoggers.get());
    m_context.setOwner(this);

    vexal::Plexon* schedulerPlexon = controller->get_scheduler();
    if (schedulerPlexon == nullptr) {
        get_report_handler()->error(text::kGetSchedulerFailed, text::kSourceEngine, __LINE__,
                                    text::kNullPointerReturned, getName().c_str());
        return;
    }
    m_scheduler = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(
        schedulerPlexon->ObtainInterface(text::kSchedulerInterface, 1, nullptr));
    if (m_scheduler == nullptr) {
        get_report_handler()->error(text::kGetSchedulerFailed, text::kSourceEngine, __LINE__, text::kInterfaceNotFound,
                                    getName().c_str(), text::kSchedulerInterface, 1u);
        return;
    }
    set_engine_scheduler(m_scheduler);

    registerInterfaces();
    makeCheckpoint();
    controller->add_callback(this);
    bindMethods();
    publishPort(text::kPortVokaExec, &m_vokaExecPort);
    publishPort(text::kPortSimExec, &m_simExecPort);

    std::string proxying;
    if (VLMEnvironmentVariables::get_env_if_present("VLM_QOR_DISABLE_VOKA_PROXYING", proxying, true) &&
        zg::parseBool(proxying)) {
        m_vokaProxying.store(false, std::memory_order_release);
        get_report_handler()->warning(text::kDisablingMarshalling, text::kSourceEngine, __LINE__, "%s",
                                      text::kMarshallingDisabled);
    }
    registerSynchronousThread(m_simThreadId);
    // A new run: no wait for a debugger is given up yet.
    zg::DebuggerWait::beginRun();
    initTavi();
    m_singleThreaded = VLMEnvironmentVariables::is_env_present("ORVAN_VALIDATION_DSO_SINGLE_THREADED");
    // The router hands messages to the engine only once it is whole: until
    // then they are delivered at once on the thread that routes them, here
    // the constructing one, which is the simulation thread. A constructor
    // that throws before this line leaves nothing routed into its parts as
    // they go.
    m_taviGlobalInstance->setProxyInterface(this);
}

SimulationEngine::~SimulationEngine()
{
    detachTaviAtExit();
    destructSimulationEngine(true);
    sed::theEngine.store(nullptr, std::memory_order_release);
    keepTaviToProcessEnd();
}

void SimulationEngine::detachTaviAtExit()
{
    // What a debugger asks from now on is refused: the platform goes.
    m_endDone.store(true, std::memory_order_release);
    // First what waits for debuggers is given up: the calls the router's
    // replacement below waits for may be waiting for a debugger's answer (a
    // synchronous callback sent by a request that "VLM Tavi End" or the
    // simulation thread serves, by the engine's instance or by instance 0
    // inside it), which would otherwise hold the exit for its whole time-out.
    // Their calls made from now on are answered at once; the other instances
    // of this process wait a bounded time.
    if (m_taviInstance)
        m_taviInstance->getPendingRequests().closeAllDestinations();
    if (m_taviGlobalInstance) {
        m_taviGlobalInstance->getInstance().getPendingRequests().closeAllDestinations();
        m_taviGlobalInstance->beginTeardown();
    }
    notifyDebugWaiters();
    // Once the router has let go of the engine (waiting for the calls of
    // other threads in it), nothing is queued any more, and nothing reaches
    // what of the platform's instances is kept to the process end.
    if (m_taviGlobalInstance && !m_closedAtExit) {
        m_closedAtExit = true;
        m_taviGlobalInstance->setProxyInterface(new sed::ClosedAtExit(m_taviGlobalInstance.get()));
    }
    stopServingAfterEnd();
    // Answered while the router that carries the answers is still here.
    for (zg::AsyncEvent* event : m_debugQueue.takeAll())
        event->cancel();
    if (m_taviGate)
        m_taviGate->close();
}

void SimulationEngine::releaseTavi()
{
    m_vokaTaviAdapterManager.reset();
    // Debuggers hear of the shutdown and their connections close while the
    // engine's instance still answers them: none meets it gone.
    if (m_taviGlobalInstance)
        m_taviGlobalInstance->shutDown();
    // Its channel goes once no other thread delivers to it: once it has left,
    // no request runs the engine's delegates or the functions of the add-ons
    // destroyed after it.
    if (m_taviInstance)
        m_taviInstance->unregister();
    // The router lets go of the engine once no call is in it; "VLM Tavi End"
    // then answers what was queued (to instances that are gone) and ends.
    if (m_taviGlobalInstance)
        m_taviGlobalInstance->setProxyInterface(nullptr);
    stopServingAfterEnd();
    if (m_taviGate)
        m_taviGate->close();
    // Nothing of the engine reaches the router from here on; it goes below.
    m_router = nullptr;
    m_taviSimulation.reset();
    m_taviSimulationTime.reset();
    m_taviEventAddOn = nullptr;
    m_taviInstance.reset();
    m_taviGlobalInstance.reset();
}

void SimulationEngine::keepTaviToProcessEnd()
{
    if (!m_taviGlobalInstance && !m_vokaTaviAdapterManager && (!m_vokaLoggers || m_vokaLoggers->empty()))
        return;
    // The router outlives the engine and delivers by itself from now on (it
    // let go of the engine in detachTaviAtExit). The engine's instance stays
    // registered, its delegates answering without the engine: at the
    // process's exit its unregistration would route through thread-local
    // state already gone.
    sed::keptToProcessEnd = new sed::KeptToProcessEnd{
        std::move(m_taviGate),          std::move(m_vokaLoggers),        std::move(m_vokaTaviAdapterManager),
        std::move(m_taviSimulation),    std::move(m_taviSimulationTime), std::move(m_taviInstance),
        std::move(m_taviGlobalInstance)};
    m_taviEventAddOn = nullptr;
}

vexal::PlexonRegistryIF* SimulationEngine::globalRegistry()
{
    vexal::PlexonRegistry* global = m_context.getGlobalInterface();
    return static_cast<vexal::PlexonRegistryIF*>(
        global->ObtainInterface(vexal::PlexonRegistryIF::IFNAME(), 0, nullptr));
}

void SimulationEngine::registerInterfaces()
{
    zg::SimpleComponentRegistry& components = m_context.componentRegistry();
    components.registerComponent(text::kComponentScheduler, &m_schedulerInterfaceRegistry);
    m_schedulerInterfaceRegistry.RegisterInterface(text::kSchedulerInterface, 1, m_scheduler);
    components.registerComponent(text::kComponentVokaSimulation, &m_vokaSimulationInterfaceRegistry);
    components.registerComponent(text::kComponentRuvo, &m_ruvoInterfaceRegistry);
    m_vokaSimulationInterfaceRegistry.RegisterInterface(vexal::VOKASimulation::IFNAME(), 0,
                                                        static_cast<vexal::VOKASimulation*>(this));
    m_vokaSimulationInterfaceRegistry.RegisterInterface(vexal::VOKABroker::IFNAME(), 0,
                                                        static_cast<vexal::VOKABroker*>(this));
    m_vokaSimulationInterfaceRegistry.RegisterInterface(zg::CATaviInterface::IFNAME(), 0,
                                                        static_cast<zg::CATaviInterface*>(this));
    if (vexal::PlexonRegistryIF* global = globalRegistry())
        global->RegisterInterface(zg::CATaviInterface::IFNAME(), 0, static_cast<zg::CATaviInterface*>(this));
}

void SimulationEngine::registerSynchronousThread(std::uint32_t threadId)
{
    std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
    ThreadList const* current = m_synchronousThreads.load(std::memory_order_relaxed);
    auto next = std::make_unique<ThreadList>(current != nullptr ? *current : ThreadList());
    next->push_back(threadId);
    m_synchronousThreads.store(next.get(), std::memory_order_release);
    // Readers may still walk the older lists: they stay until the engine goes.
    m_threadLists.push_back(std::move(next));
}

bool SimulationEngine::isSynchronousThread(std::uint32_t threadId) const
{
    ThreadList const* list = m_synchronousThreads.load(std::memory_order_acquire);
    if (list == nullptr)
        return false;
    for (std::uint32_t id : *list)
        if (id == threadId)
            return true;
    return false;
}

bool SimulationEngine::actsAsSimulationThread(std::uint32_t threadId) const
{
    return isSynchronousThread(threadId) || threadId == m_directRunner.load(std::memory_order_acquire);
}

bool SimulationEngine::servesDebugQueue(std::uint32_t threadId) const
{
    if (m_ended.load(std::memory_order_acquire)) {
        std::uint32_t const server = m_afterEndThreadId.load(std::memory_order_acquire);
        return server == kEveryThreadServes || threadId == server;
    }
    return actsAsSimulationThread(threadId);
}

std::string SimulationEngine::systemName() const
{
    return std::string(text::kSystemNamePrefix) + getName();
}

std::uint32_t SimulationEngine::countSoftwareTargets() const
{
    return static_cast<std::uint32_t>(std::count_if(m_targets.begin(), m_targets.end(),
                                                    [](auto const* record) { return record->executesSoftware != 0; }));
}

std::int32_t SimulationEngine::selectCount()
{
    std::lock_guard<zg::OrderedMutex> guard(m_selectCountMutex);
    return m_selectCount;
}

// ---- Interfaces shared by the broker, simulation and Tavi parts ----

vexal::Plexon* SimulationEngine::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceObtainInterface);
    return m_vokaSimulationInterfaceRegistry.ObtainInterface(name, minRevision, actualRevision);
}

void SimulationEngine::Release(bool shutdown)
{
    m_vokaSimulation.Release(shutdown);
}

void SimulationEngine::AddCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    m_vokaSimulation.AddCallbackObject(callbackObject);
}

void SimulationEngine::RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    m_vokaSimulation.RemoveCallbackObject(callbackObject);
}

vexal::VOKAReturn_t SimulationEngine::GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                                     vexal::VOKATargetInfo_t* targetInfos,
                                                     uint32_t* actualNumberOfTargetInfos)
{
    return m_vokaSimulation.GetTargetInfos(startIndex, desiredNumberOfTargetInfos, targetInfos,
                                           actualNumberOfTargetInfos);
}

vexal::VOKA* SimulationEngine::GetTarget(uint32_t targetID)
{
    vexal::VOKA* const target = m_vokaSimulation.GetTarget(targetID);
    if (target == nullptr || !m_vokaLogEnabled)
        return target;
    // The host, the Tavi adapters and the engine's own listings reach the
    // target here: through the same logger as the debug set-up.
    auto const name = m_targetNameById.find(targetID);
    return name != m_targetNameById.end() ? loggedTarget(target, name->second) : target;
}

void SimulationEngine::Release()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRelease);
    {
        std::lock_guard<zg::OrderedMutex> guard(m_simulationCallbacksMutex);
        m_simulationCallbacks.clear();
    }
    {
        std::lock_guard<zg::OrderedMutex> guard(m_errorCallbacksMutex);
        m_errorCallbacks.clear();
    }
    std::lock_guard<zg::OrderedMutex> guard(m_selectCountMutex);
    m_selectCount = 0;
}

vexal::VOKAReturn_t SimulationEngine::GetSimulationFactories(uint32_t /*startIndex*/,
                                                             uint32_t /*desiredNumberOfFactories*/,
                                                             vexal::VOKASimulationFactory** factories,
                                                             uint32_t* actualNumberOfFactories)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceGetSimulationFactories);
    return factories != nullptr && actualNumberOfFactories != nullptr ? vexal::VOKA_STATUS_CmdNotSupported
                                                                      : vexal::VOKA_STATUS_IllegalArgument;
}

vexal::VOKAReturn_t SimulationEngine::GetSimulationInfos(uint32_t startIndex, uint32_t desiredNumberOfSimulations,
                                                         vexal::VOKASimulationInfo_t* simulationInfos,
                                                         uint32_t* actualNumberOfSimulations)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceGetSimulationInfos);
    if (simulationInfos == nullptr || actualNumberOfSimulations == nullptr || desiredNumberOfSimulations == 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (startIndex != 0) {
        *actualNumberOfSimulations = 0;
        return vexal::VOKA_STATUS_OK;
    }
    simulationInfos[0].id = 0;
    vexal::copyVOKAText(simulationInfos[0].name, getName().c_str());
    vexal::copyVOKAText(simulationInfos[0].description, getName().c_str());
    *actualNumberOfSimulations = 1;
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKASimulation* SimulationEngine::SelectSimulation(uint32_t simulationId,
                                                          vexal::VOKAErrorCallback* errorCallback,
                                                          vexal::VOKASimulationCallback* simulationCallback,
                                                          uint8_t const* enable)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSelectSimulation, simulationId);
    if (simulationId != 0)
        return nullptr;
    if (simulationCallback != nullptr)
        addSimulationCallback(simulationCallback, enable);
    if (errorCallback != nullptr)
        AddErrorCallbackObject(errorCallback);
    {
        std::lock_guard<zg::OrderedMutex> guard(m_selectCountMutex);
        ++m_selectCount;
    }
    return static_cast<vexal::VOKASimulation*>(this);
}

void SimulationEngine::AddErrorCallbackObject(vexal::VOKAErrorCallback* errorCallback)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceAddErrorCallback,
                      static_cast<void*>(errorCallback));
    if (errorCallback == nullptr)
        return;
    std::lock_guard<zg::OrderedMutex> guard(m_errorCallbacksMutex);
    m_errorCallbacks.push_back(errorCallback);
}

void SimulationEngine::addSimulationCallback(vexal::VOKASimulationCallback* callback, uint8_t const* enable)
{
    m_vokaSimulation.AddCallbackObject(callback, enable);
}

tavi::q0lyn::TaviConnectionInterface* SimulationEngine::getTaviConnectionInterface()
{
    return m_taviGlobalInstance.get();
}

// ---- Teardown ----

void SimulationEngine::destroy()
{
    SimulationEngine* engine = sed::theEngine.load(std::memory_order_acquire);
    if (engine == nullptr || !engine->m_kivs.empty())
        return;
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceDestroy);
    engine->destructSimulationEngine(false);
}

void SimulationEngine::destructSimulationEngine(bool atExit)
{
    if (m_destructed)
        return;
    m_destructed = true;
    if (sed::theEngine.load(std::memory_order_acquire) == nullptr)
        return;
    if (!atExit) {
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceDestruct);
        m_debugTargetController.stopTimerThread();
        end();
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceDeletePlugins);
    } else {
        m_debugTargetController.stopTimerThread();
        endCpuTimeLimits(true);
    }
    deletePlugins();
    tavi::adapter::setCheckpointRunner(nullptr);
    if (!atExit) {
        releaseTavi();
        // Nothing reaches the targets through their loggers any more.
        m_vokaLoggers = std::make_unique<VOKA2Logger::VOKALoggerSet>();
        VOKA2Logger::VOKALoggerSet::share(m_vokaLoggers.get());
    }
    while (!m_targets.empty()) {
        vexal::VOKATargetInfo_t* record = m_targets.front();
        m_targets.erase(m_targets.begin());
        if (m_externalTargets.count(record->instanceName) == 0)
            delete record;
    }
    // The records and the debug interfaces they named are gone: no lookup may
    // reach them any more.
    m_targetInfoByName.clear();
    m_targetNameById.clear();
    m_vokaByName.clear();
    m_nameByVoka.clear();
}

}  // namespace qor
