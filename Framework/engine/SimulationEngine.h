#ifndef FRAMEWORK_ENGINE_SIMULATIONENGINE_H
#define FRAMEWORK_ENGINE_SIMULATIONENGINE_H

#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/engine/DebugQueue.h"
#include "Framework/engine/DebugTargetController.h"
#include "Framework/engine/SimulationContext.h"
#include "Framework/engine/VOKASimulationImpl.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace RUVO {
namespace v1 {
class EventClass;
}  // namespace v1
}  // namespace RUVO

namespace cp {
class CheckpointInterface;
}

class TracePluginInstancesManager;
class TracePluginManagerImpl;
class VOKATaviAdapterManager;
class ZGTraceManager;

namespace tavi {
namespace adapter {
struct CheckpointRun;
}
namespace q0lyn {
class TaviGlobalInstance;
class TaviInstance;
class TaviInstanceEvent;
class TaviInstanceSimulation;
class TaviInstanceSimulationTime;
class TaviValue;
struct TaviResourceEntry;
struct TaviResourceInfo;
struct TaviResourceReadResult;
struct TaviResourceWriteValue;
}  // namespace q0lyn
}  // namespace tavi

namespace VOKA2Logger {
class VOKALoggerSet;
}  // namespace VOKA2Logger

namespace zg {
class AsyncEvent;
class DebuggerWait;
class Runnable;
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

namespace qor {

namespace simulation_engine_debug_detail {
class TaviMessageAsyncEvent;
}
struct CheckpointOwner;

class EngineTaviGate;
class Kivhold;
class QORSimulationEngineCP;
class VOKACallbackObj;

/// A breakpoint to set before the run starts.
struct BreakpointRequest
{
    /// Empty: the platform's only processor.
    std::string instance;
    std::uint64_t address = 0;
    /// The breakpoint applies to threadId only.
    bool threadCondition = false;
    std::uint32_t threadId = 0;
    /// By name or number; empty: the target's program memory.
    std::string memorySpace;
};

/// A program counter to set before the run starts.
struct StartPCRequest
{
    /// Empty: the platform's only processor.
    std::string instance;
    std::uint64_t address = 0;
};

/// A memory range written into a file when the simulation ends.
struct MemoryDumpRequest
{
    /// Empty: the platform's only processor.
    std::string instance;
    std::string file;
    /// By name or number; empty: memory space 0.
    std::string memorySpace;
    std::uint64_t address = 0;
    /// Bytes.
    std::uint64_t size = 0;
};

/// The one simulation engine of the process: the component that carries the
/// execution-control ports "vokaExec" and "simExec", the process's VOKA broker
/// and simulation, the owner of the simulation context and of the debug
/// protocol's global instance, the table of exported subsystems and debug
/// targets, and the simulation controller's callback.
///
/// Threads. The engine is made on the thread that runs the kernel (the
/// simulation thread); registration, the phases and end run there without a
/// lock. Hosts call the broker and simulation operations on their own thread;
/// the simulation callbacks, the error callbacks and the selection count have
/// a mutex each, never two held at once. Debuggers' threads reach model state
/// only through the debug request queue (m_debugQueue, whose recursive mutex
/// runRunnable decides under), directly when they were registered as
/// synchronous threads, or in a direct run (runRunnable while the
/// simulation thread rests), during which the running thread stands in for
/// the simulation thread. No lock is held while a thread waits for another
/// (Framework/zg/support/LockOrder.h). getProxyingOK takes no lock: the
/// synchronous threads are an append-only list published atomically, and
/// the flags it reads are atomic.
///
/// Debug-protocol messages for the engine's instance and the components'
/// reach model state the same way: the proxy queues them for the simulation
/// thread, which serves them also while one of its own calls waits. Once the
/// end's steps are done (finishEnd) a thread of the engine's, "VLM Tavi End",
/// serves the queue in its place until the engine releases the debug
/// protocol.
class SimulationEngine : public zg::ComponentWithPorts,
                         public vexal::VOKASimulation,
                         public vexal::VOKABroker,
                         public zg::CATaviInterface,
                         public tavi::q0lyn::TaviProxyInterface,
                         public qor_simcallback_if
{
public:
    /// Severities of message: -2 fatal error, -1 error, 0 warning, 1
    /// information, 2 debug.
    enum Severity : int
    {
        kFatal = -2,
        kError = -1,
        kWarning = 0,
        kInfo = 1,
        kDebug = 2
    };
    /// Error codes handed to the host's error callbacks: an ERROR or FATAL
    /// ERROR message, a parameter the simulation factory could not set.
    static constexpr std::uint32_t kErrorCodeMessage = 12;
    static constexpr std::uint32_t kErrorCodeParameter = 11;

    /// Makes the process's engine once, then starts the debug-protocol
    /// server the environment asks for (startRequestedTaviServer); a later
    /// call only traces. Simulation thread. A server that cannot start is
    /// reported as an error, which may throw (the kernel's actions decide).
    static void create(std::string const& id, qor_simcontrol_if* controller);
    /// The engine; ends the process with the not-initialised message (status
    /// 1) when there is none.
    static SimulationEngine* getSimulationEngine();
    /// The engine, or null.
    static SimulationEngine* findSimulationEngine();
    /// Tears the engine down once no exported subsystem is registered.
    static void destroy();
    /// The scheduler interface the engine took from the controller.
    static zg::v1_scheduler::SchedulerInterfaceForComponents* schedulerInterface();

    ~SimulationEngine() override;
    SimulationEngine(SimulationEngine const&) = delete;
    SimulationEngine& operator=(SimulationEngine const&) = delete;

    // ---- Interfaces shared by the broker, simulation and Tavi parts ----
    /// Answered from the engine's VOKA-side registry.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;

    // vexal::VOKASimulation: passed to the VOKASimulationImpl member.
    void Release(bool shutdown) override;
    void AddCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    void RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    vexal::VOKAReturn_t GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                       vexal::VOKATargetInfo_t* targetInfos,
                                       uint32_t* actualNumberOfTargetInfos) override;
    vexal::VOKA* GetTarget(uint32_t targetID) override;

    // vexal::VOKABroker.
    /// Empties the simulation and error callbacks and the selection count.
    void Release() override;
    vexal::VOKAReturn_t GetSimulationFactories(uint32_t startIndex, uint32_t desiredNumberOfFactories,
                                               vexal::VOKASimulationFactory** factories,
                                               uint32_t* actualNumberOfFactories) override;
    vexal::VOKAReturn_t GetSimulationInfos(uint32_t startIndex, uint32_t desiredNumberOfSimulations,
                                           vexal::VOKASimulationInfo_t* simulationInfos,
                                           uint32_t* actualNumberOfSimulations) override;
    vexal::VOKASimulation* SelectSimulation(uint32_t simulationId, vexal::VOKAErrorCallback* errorCallback,
                                            vexal::VOKASimulationCallback* simulationCallback,
                                            uint8_t const* enable) override;
    void AddErrorCallbackObject(vexal::VOKAErrorCallback* errorCallback);
    void addSimulationCallback(vexal::VOKASimulationCallback* callback, uint8_t const* enable);

    // zg::CATaviInterface: the global instance, or null.
    tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface() override;

    // tavi::q0lyn::TaviProxyInterface.
    /// Hands the message to the sink at once on a synchronous thread, with
    /// proxying off or single-threaded; otherwise queues a copy for the
    /// simulation thread and returns.
    void forwardMessage(tavi::q0lyn::TaviInterface* sink, uint64_t destInstId, uint64_t const* message) override;
    /// On the thread that serves the debug queue (see servesDebugQueue):
    /// optionally waits for a queued request (once the teardown has begun,
    /// at most a moment), then processes the queue;
    /// E_current_thread_does_not_have_a_message_queue elsewhere.
    int processAsyncMessages(bool waitForMessage) override;
    /// Takes the departed peer's own requests out of the debug queue.
    void dropRequestsOfChannel(uint64_t channelId) override;

    // qor_simcallback_if (simulation thread).
    void notify_running() override;
    void notify_stopped() override;
    void notify_debuggable() override;
    void notify_idle() override;

    // ---- Registration and lifecycle (simulation thread) ----
    /// Appends a thread whose VOKA and Tavi calls run directly. Any thread.
    void registerSynchronousThread(std::uint32_t threadId);
    void registerSubsystem(Kivhold* kiv);
    /// record: owned by the engine from here on unless external; a refused
    /// record is freed unless external.
    void registerTarget(vexal::VOKATargetInfo_t* record, vexal::VOKA* voka, bool external);
    void unregisterSubsystem(Kivhold* kiv);
    void connect(Kivhold* kiv);
    void init();
    void reset(Kivhold* kiv);
    /// The debugger's reset: phases 13 to 15 around every subsystem's reset.
    void resetSimulation();
    /// A message of a component or debugger, by severity; any thread.
    void message(std::string const& text, int severity);
    void end();
    /// A process exit on the simulation thread (the host entry's exit
    /// handler): once the platform is being made, ends the run there as the
    /// end of the simulation would, every wait for a debugger given up, the
    /// end's phases' included; an end in progress further up this thread's
    /// stack goes on with its next step. Then the debug protocol is let go
    /// as at the engine's destruction (detachTaviAtExit). Nothing before the
    /// connection.
    void endRunAtExit();
    /// Every wait for a debugger is over at once, now and from now on, the
    /// end's phases' too (an exit of the process). Any thread.
    void giveUpEveryWait();
    /// Once: marks the stop, interrupts every subsystem and shuts the
    /// controller down. Any thread; the first caller alone does the work.
    void requestShutdown();
    /// Records that the run ended as failed (a fatal error, a cycle limit the
    /// first processor refused, plug-ins that could not be set up), then
    /// requests the shutdown. Any thread. A limit or a request to end is no
    /// failure.
    void endRunAsFailed();
    /// Whether the run ended as failed; stays set until the process ends.
    bool runFailed() const { return m_runFailed.load(std::memory_order_acquire); }
    /// The engine's own platform main runs the kernel until the engine shuts
    /// it down: an end the engine did not ask for (a model's sc_stop, an
    /// exception in a process, a kernel with nothing left to do) then ends
    /// the run as failed, reported, before the host hears of the end.
    /// Simulation thread, before the run.
    void setRunsUntilShutdown() { m_runsUntilShutdown = true; }
    /// The kernel's run returned (normally or by an exception): ends the run
    /// as failed when the engine had not asked for the end. Simulation thread.
    void kernelRunReturned();

    // ---- Execution control ----
    /// Serves the debug request queue on the calling thread, one round, by
    /// the rules of DebugQueue (what it serves inside a wait for a debugger,
    /// in what order, what it defers and refuses). When reject, once the end
    /// has begun or after the stop, it cancels the events that do not run
    /// while ending (runsWhileEnding). Outside a wait it first sends the state
    /// notice kept during the waits before.
    void processDebug(bool reject);
    /// Whether a VOKA call on the calling thread must go through runRunnable.
    bool getProxyingOK() const;

    // ---- Debugging ----
    void enableDebug(bool vokaServer, bool runSimulation, bool debugOnly);

    // ---- Plug-ins and parameters ----
    /// Appends a plug-in list entry to VLM_PLUGINS; refused with a warning
    /// once the plug-in manager exists.
    void loadPlugin(std::string const& entry);
    /// Sets a parameter of a plug-in, an external target or an exported
    /// subsystem by its full name ("*." for every subsystem); false,
    /// reported, when it was not taken.
    bool setParameter(std::string const& name, std::string const& value);
    /// A parameter of an external target: "<instance>.<parameter>", split at
    /// the last point.
    bool setExternalParameter(std::string const& name, std::string const& value);
    /// The debug protocol's form of setParameter: E_ok,
    /// E_unsupported_argument_value when the value was refused, the
    /// conversion's error code, or E_data_size_error for a value that is not
    /// one word.
    tavi::q0lyn::TaviErrorCode setInstantiationParameterValue(std::string const& name,
                                                              tavi::q0lyn::TaviValue const& value);
    /// Adds the parameters of the external targets not known yet, with their
    /// defaults; values already set stay.
    void collectTargetParameters();
    /// Every parameter of the simulation, as collectParameterInfos lists them.
    std::vector<vexal::VOKAParameterInfo_t> getParameterInfos();
    std::vector<vexal::VOKAParameterInfo_t>& collectParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& list,
                                                                   std::ostream& errors,
                                                                   std::map<std::string, std::string>& overrides);

    // ---- Start-up actions: requests given before the simulation starts ----
    void addBreakpointRequest(BreakpointRequest const& request) { m_breakpointRequests.push_back(request); }
    void addStartPCRequest(StartPCRequest const& request) { m_startPCRequests.push_back(request); }
    void addMemoryDumpRequest(MemoryDumpRequest const& request) { m_dumpRequests.push_back(request); }
    /// The id of the target's memory space named `space` (by name, or by
    /// number in C notation); -1, reported, when there is none.
    std::int64_t findMemorySpaceId(vexal::VOKA* voka, std::string const& instance, std::string const& space);

    // ---- Checkpoints (simulation thread) ----
    /// Directories every target and the engine are restored from when the
    /// simulation starts, and saved into when it ends; empty: none.
    void setRestoreDirectory(std::string const& directory) { m_restoreDirectory = directory; }
    void setSaveDirectory(std::string const& directory) { m_saveDirectory = directory; }
    /// The engine's own state into, or from, a checkpoint directory: E_ok, or
    /// E_error_saving_checkpoint / E_error_restoring_checkpoint after a
    /// warning, with the files and reasons in *reason when it is given.
    tavi::q0lyn::TaviErrorCode saveEngineCheckpoint(std::string const& directory, std::string* reason = nullptr);
    tavi::q0lyn::TaviErrorCode restoreEngineCheckpoint(std::string const& directory, std::string* reason = nullptr);

    // ---- Access ----
    /// "Fennick:" followed by the engine's name.
    std::string systemName() const;
    std::uint32_t countSoftwareTargets() const;
    SimulationContext& context() { return m_context; }
    qor_simcontrol_if* controller() const { return m_controller; }
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler() const { return m_scheduler; }
    bool singleKiv() const { return m_singleKiv; }
    void setSingleKiv() { m_singleKiv = true; }
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    bool debugEnabled() const { return m_debugEnabled; }
    bool runSimulation() const { return m_runSimulation; }
    bool initDone() const { return m_initDone; }
    std::uint64_t errorCount() const { return m_errorCount; }
    void setMessageFromControlPort(bool value) { m_messageFromControlPort = value; }
    std::uint32_t simulationThreadId() const { return m_simThreadId; }
    std::int32_t selectCount();
    std::vector<vexal::VOKATargetInfo_t*> const& targets() const { return m_targets; }
    std::map<std::string, vexal::VOKA*> const& vokaByName() const { return m_vokaByName; }
    std::vector<std::pair<std::string, Kivhold*>> const& subsystems() const { return m_kivs; }
    tavi::q0lyn::TaviGlobalInstance* taviGlobalInstance() const { return m_taviGlobalInstance.get(); }
    tavi::q0lyn::TaviInstanceSimulation* taviSimulation() const { return m_taviSimulation.get(); }
    tavi::q0lyn::TaviInstanceSimulationTime* taviSimulationTime() const { return m_taviSimulationTime.get(); }
    zg::VOKAExecutionControlProtocolFennick& vokaExecPort() { return m_vokaExecPort; }
    zg::SimExecutionControlProtocolFennick& simExecPort() { return m_simExecPort; }
    DebugTargetController const& debugTargetController() const { return m_debugTargetController; }
    /// The callback objects of the debug set-up, in the order made.
    std::vector<std::unique_ptr<VOKACallbackObj>> const& vokaCallbackObjs() const { return m_vokaCallbackObjs; }

    // ---- The engine's debug-protocol services and its server ----
    /// Starts the debug protocol's TCP server: an empty connection text takes
    /// the first free port of the engine's range. Failures are reported and
    /// leave the engine without a server; a help request ends the process
    /// (status 1) after printing the help. With TAVI_PRINT_PORT_NUMBER set to
    /// a number other than 0 the port is printed. Before init it turns
    /// debugging on.
    void startTaviServer(std::string const& connectionSpec);
    /// Whether the server that TAVI_START_SERVER (else
    /// TAVI_ALLOW_REMOTE_CONNECTION) asked for could not start (reported):
    /// a host that gave the environment ends its start-up.
    bool requestedTaviServerFailed() const { return m_requestedTaviServerFailed; }
    /// The port the server listens on; 0 until known.
    std::uint16_t taviPort() const { return m_taviPort; }
    /// Whether the engine started the debug-protocol server (its option, the
    /// environment, or a server found running). Any thread, never blocks: the
    /// host polls it while the engine may be tearing the server down.
    bool taviServerRunning() const { return m_taviServerStarted.load(std::memory_order_acquire); }
    /// The call loggers of the targets, one per target reached while call
    /// logging is on; they live until the engine has released its targets.
    VOKA2Logger::VOKALoggerSet const& vokaLoggers() const { return *m_vokaLoggers; }

private:
    class SchedulerCallback : public zg::v1_scheduler::SchedulerCallback
    {
    public:
        explicit SchedulerCallback(SimulationEngine& engine);
        char const* getName() override { return name_.c_str(); }
        void schedulerCallback() override;

    private:
        SimulationEngine& engine_;
        std::string name_;
    };

    /// Thread ids, never changed once published.
    using ThreadList = std::vector<std::uint32_t>;

    SimulationEngine(std::string const& id, qor_simcontrol_if* controller);

    // Construction (SimulationEngine.cpp).
    void registerInterfaces();
    vexal::PlexonRegistryIF* globalRegistry();
    void publishInVokaRegistry(char const* name, vexal::Plexon* object);

    // Lifecycle (SimulationEngineLifecycle.cpp).
    void connect_impl(Kivhold* kiv);
    void connect_impl_all();
    void connect_begin();
    void connect_end();
    void reset_impl(Kivhold* kiv);
    void reset_impl_none();
    void reset_begin();
    void startSimulation();
    void emitPhase(std::uint32_t phase);
    void destructSimulationEngine(bool atExit);
    /// The engine's debug-protocol participants and the global instance go,
    /// those that publish the platform's components first.
    void releaseTavi();
    /// At process exit the runtime has already destroyed the thread-local
    /// state through which debug-protocol messages travel: whatever of the
    /// debug protocol is still here is kept, untouched, until the process
    /// ends.
    void keepTaviToProcessEnd();
    bool isSimulationThread() const;

    // Execution control (SimulationEngineExec.cpp).
    void bindMethods();
    vexal::VOKAReturn_t vokaExecPortRun();
    vexal::VOKAReturn_t vokaExecPortStepCycle(unsigned long long cycles);
    vexal::VOKAReturn_t vokaExecPortStop();
    vexal::VOKAReturn_t vokaExecPortReset(unsigned int level);
    vexal::VOKAReturn_t vokaExecPortGetTargetInfo(vexal::VOKA* voka, vexal::VOKATargetInfo_t* targetInfo);
    unsigned int vokaExecPortGetExecMode();
    vexal::VOKAReturn_t vokaExecPortRunRunnable(zg::Runnable& runnable);
    bool vokaExecPortGetProxyingOK();
    void simExecPortStop();
    void simExecPortStopAndFatalError(std::string const& text);
    void simExecPortSimShutdown();
    void simExecPortSimMessage(char const* text);
    void simExecPortSimKilled();
    vexal::Plexon* simExecPortGetGlobalInterface();
    bool isSynchronousThread(std::uint32_t threadId) const;
    /// Whether VOKA calls on the thread run at once rather than through
    /// runRunnable: a synchronous thread, or the thread of a direct run.
    bool actsAsSimulationThread(std::uint32_t threadId) const;
    /// Whether the thread serves the debug queue: debug-protocol messages it
    /// sends to this process's instances are handled at once, and its calls
    /// serve the queue while they wait. Until the end is done, as
    /// actsAsSimulationThread; then only "VLM Tavi End".
    bool servesDebugQueue(std::uint32_t threadId) const;
    /// Waits, with `lock` (on the debug queue's mutex, held once) given up meanwhile,
    /// until no other thread runs a direct run: the simulation thread may
    /// not move beside one.
    void awaitDirectRun(std::unique_lock<zg::OrderedRecursiveMutex>& lock);
    /// The scheduler's current time in ticks and their rate in hertz (0, 0
    /// without scheduler); on the simulation thread.
    void currentTime(std::uint64_t& ticks, std::uint64_t& hertz) const;
    /// Stops the simulation for good once: the stop flag, every subsystem's
    /// interrupt and the controller's shutdown.
    bool stopOnce();
    std::vector<SimulationCallbackEntry> copySimulationCallbacks();

    // Debugging (SimulationEngineDebug.cpp).
    void initTavi();
    void initDebug();
    void startDebug();
    void endDebug();

    // Debug-protocol services (SimulationEngineTavi.cpp): the resources, the
    // parameter functions and the checkpoint functions, the end of initTavi;
    // the server start by the environment.
    void initTaviServices();
    /// Starts the server when TAVI_START_SERVER, else
    /// TAVI_ALLOW_REMOTE_CONNECTION, reads as true; sets
    /// m_requestedTaviServerFailed until it has started. Only once the engine
    /// is whole: its first debugger may ask at once, and a failure's report
    /// may throw.
    void startRequestedTaviServer();
    tavi::q0lyn::TaviErrorCode taviGetInstantiationParameterInfo(std::vector<tavi::q0lyn::TaviResourceInfo>& list);
    tavi::q0lyn::TaviErrorCode taviReadResource(tavi::q0lyn::TaviResourceEntry const& resource,
                                                tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode taviWriteResource(tavi::q0lyn::TaviResourceEntry const& resource,
                                                 tavi::q0lyn::TaviResourceWriteValue const& value);
    /// The interface through which every path reaches a target: `target`
    /// itself, or, when call logging is on, the target's one call logger.
    vexal::VOKA* loggedTarget(vexal::VOKA* target, std::string const& instanceName);

    // Plug-ins (SimulationEnginePlugins.cpp).
    void loadPlugins();
    bool instantiatePlugins();
    void initTrace();
    void registerPlugins();
    void releasePlugins();
    void deletePlugins();
    /// Listens to every component's exit-code trace source; part of init.
    void registerExitCodeTrace();
    /// Stops listening, last source first, and deletes the system trace
    /// interface; part of end.
    void unregisterExitCodeTrace();
    /// An exit-code event: `source` is the ExitCodeSource registered with
    /// the class. Simulation thread.
    static void exitCodeCallback(void* source, RUVO::v1::EventClass* eventClass, void const* record);

    // Checkpoints (SimulationEngineCheckpoint.cpp).
    /// Makes and publishes the engine's checkpoint object and installs the
    /// runner of the debug protocol's component checkpoints.
    void makeCheckpoint();
    /// Every target with a checkpoint interface, in registration order, then
    /// the engine; a failure is reported and the walk goes on. False when
    /// any owner failed.
    bool walkCheckpoints(std::string const& directory, bool restoring);
    std::vector<CheckpointOwner> checkpointOwners();
    /// The debug protocol's component checkpoints (tavi::adapter::CheckpointRunner).
    static tavi::adapter::CheckpointRun runComponentCheckpoint(cp::CheckpointInterface& checkpoint, bool restoring,
                                                               std::string const& directory,
                                                               std::string const& registeredName);
    /// The save and restore directories, before the run: false, reported.
    bool checkCheckpointFolders();
    bool restoreCheckpointAtStart();
    bool saveCheckpointAtEnd();

    // Parameters (SimulationEngineParameters.cpp).
    Kivhold* subsystemOfParameter(std::string const& name, std::string& rest);

    // Start-up actions (SimulationEngineStartup.cpp).
    /// Breakpoints, then program counters, as requested; at the start of the
    /// run, after the queued loads.
    void setStartBreakpoints();
    void setStartPC();
    /// The requested memory dumps; at the end, after debugging has ended.
    /// Every request runs; when any failed, the run ends as failed.
    void dumpMemory();
    /// At the end of elaboration, before the run: reports each dump request
    /// that names no instance or memory space of the platform (as the dump
    /// would at the end) and drops it; false, with the run's stopping reason
    /// reported, when any was refused. SystemC thread.
    bool checkMemoryDumpRequests();
    /// One dump, reported; false when it failed. A request refused before
    /// its file is made leaves any older file of that name as it was; one
    /// that fails later keeps the bytes read so far.
    bool dumpMemoryRange(MemoryDumpRequest const& request);
    /// Where a dump reads: the instance, its debug interface, the memory
    /// space's id.
    struct DumpSource
    {
        std::string instance;
        vexal::VOKA* voka = nullptr;
        std::int64_t space = 0;
    };
    /// The source `request` names; false after reporting why there is none
    /// and that its file is left as it was.
    bool findDumpSource(MemoryDumpRequest const& request, DumpSource& source);
    /// The instance a start-up request names: the target of its own name
    /// (targetNameOf), or the only processor's; false after reporting `none`
    /// or `multiple` as `type`.
    bool chooseInstance(std::string const& given, char const* type, char const* none, char const* multiple,
                        std::string& instance);
    /// The first registered target that executes software, or null.
    vexal::VOKATargetInfo_t const* firstSoftwareTarget() const;
    /// The registered target `given` names, either as listed
    /// ("Meridan.cluster.cpu0") or without its exported subsystem's name
    /// ("cluster.cpu0"); `given` itself when it names none.
    std::string targetNameOf(std::string const& given) const;

    SimulationContext m_context;
    vexal::PlexonRegistry m_vokaSimulationInterfaceRegistry;
    vexal::PlexonRegistry m_ruvoInterfaceRegistry;
    vexal::PlexonRegistry m_schedulerInterfaceRegistry;
    qor_simcontrol_if* m_controller;
    zg::v1_scheduler::SchedulerInterfaceForComponents* m_scheduler = nullptr;

    std::vector<std::pair<std::string, Kivhold*>> m_kivs;
    std::vector<vexal::VOKATargetInfo_t*> m_targets;
    std::unordered_map<std::string, vexal::VOKATargetInfo_t*> m_targetInfoByName;
    std::unordered_map<std::uint32_t, std::string> m_targetNameById;
    std::map<std::string, vexal::VOKA*> m_vokaByName;
    std::unordered_map<vexal::VOKA*, std::string> m_nameByVoka;
    std::map<std::string, vexal::VOKA*> m_externalTargets;

    // Each under its lock, a leaf: callbacks are called on copies, unlocked.
    std::vector<SimulationCallbackEntry> m_simulationCallbacks;
    zg::OrderedMutex m_simulationCallbacksMutex{"SimulationEngine simulation callbacks", zg::LockRank::Leaf};
    std::vector<vexal::VOKAErrorCallback*> m_errorCallbacks;
    zg::OrderedMutex m_errorCallbacksMutex{"SimulationEngine error callbacks", zg::LockRank::Leaf};
    std::int32_t m_selectCount = 0;
    zg::OrderedMutex m_selectCountMutex{"SimulationEngine selection count", zg::LockRank::Leaf};

    zg::VOKAExecutionControlProtocolFennick m_vokaExecPort;
    zg::SimExecutionControlProtocolFennick m_simExecPort;

    std::unique_ptr<TracePluginManagerImpl> m_pluginManager;
    std::unique_ptr<TracePluginInstancesManager> m_pluginInstances;
    std::unique_ptr<ZGTraceManager> m_traceManager;

    /// An exit code a component reported through its trace.
    struct ExitCodeRecord
    {
        std::int32_t exitCode;
        /// The component's trace path.
        std::string path;
        std::string kind;
        /// Empty when the event has no text field "REASON".
        std::string reason;
    };
    /// What an exit-code callback is registered with.
    struct ExitCodeSource
    {
        SimulationEngine* engine;
        /// The component's index in the system trace interface.
        std::uint32_t component;
    };
    std::vector<ExitCodeRecord> m_exitCodeRecords;
    std::vector<std::pair<RUVO::v1::EventClass*, std::unique_ptr<ExitCodeSource>>> m_exitCodeCallbacks;
    std::map<std::string, vexal::VOKAParameterInfo_t> m_pluginParamInfos;
    zg::Params m_pluginParams;
    /// Parameters of external targets, by "<instance>.<parameter>".
    zg::Params m_targetParams;
    std::map<std::string, vexal::VOKAParameterInfo_t> m_targetParamInfos;

    std::unique_ptr<QORSimulationEngineCP> m_checkpoint;
    std::string m_restoreDirectory;
    std::string m_saveDirectory;
    /// The start-up refused the run (a failed load or checkpoint); set at the
    /// start, read by the end, whatever thread runs it.
    std::atomic<bool> m_startRefused{false};

    // Start-up requests, in the order given.
    std::vector<BreakpointRequest> m_breakpointRequests;
    std::vector<StartPCRequest> m_startPCRequests;
    std::vector<MemoryDumpRequest> m_dumpRequests;

    std::unique_ptr<tavi::q0lyn::TaviGlobalInstance> m_taviGlobalInstance;
    std::unique_ptr<tavi::q0lyn::TaviInstance> m_taviInstance;
    tavi::q0lyn::TaviInstanceEvent* m_taviEventAddOn = nullptr;
    std::unique_ptr<tavi::q0lyn::TaviInstanceSimulationTime> m_taviSimulationTime;
    std::unique_ptr<tavi::q0lyn::TaviInstanceSimulation> m_taviSimulation;
    std::unique_ptr<VOKATaviAdapterManager> m_vokaTaviAdapterManager;
    std::vector<std::unique_ptr<VOKACallbackObj>> m_vokaCallbackObjs;

    std::uint32_t m_simThreadId;
    std::atomic<ThreadList const*> m_synchronousThreads{nullptr};
    // Every list ever published; readers may still hold an older one.
    std::vector<std::unique_ptr<ThreadList const>> m_threadLists;

    /// What the debug queue asks of the engine about the items it serves:
    /// debug-protocol messages (TaviMessageAsyncEvent) are judged by their
    /// destinations, other events by themselves.
    class DebugDispatcher : public DebugQueue::Dispatcher
    {
    public:
        explicit DebugDispatcher(SimulationEngine& engine) : engine_(engine) {}
        bool neverWaits(zg::AsyncEvent& item) override;
        bool endsTheRun(zg::AsyncEvent& item) override;
        bool fromConnectionOf(zg::AsyncEvent const& item, std::uint64_t instId) override;
        void refuse(zg::AsyncEvent& item, tavi::q0lyn::TaviErrorCode code, char const* text) override;
        std::string_view nameOf(zg::AsyncEvent const& item) override;
        void awaitTurn(std::unique_lock<DebugQueue::Mutex>& lock) override;
        DebugQueue::Stage stage() const override;

    private:
        SimulationEngine& engine_;
    };
    DebugDispatcher m_debugDispatcher{*this};
    /// What debuggers and host threads send the simulation; its mutex also
    /// guards the direct run, m_stopped, m_parked and the flags of the end
    /// that say so.
    DebugQueue m_debugQueue{m_debugDispatcher};
    /// Answers the deferred requests of debuggers once the run is asked to
    /// end (E_operation_interrupted, on the calling thread); the rest stays
    /// deferred for the serving thread. Any thread holding no engine lock.
    void answerDeferredRequests();
    /// Makes the thread that serves the queue come round soon: what was
    /// queued or deferred, or a kept state notice, waits for it. Any thread.
    void wakeServingThread();
    /// Wakes every thread that waits on the queue's condition for a change
    /// made outside its mutex (a flag of the end or of the teardown). Any
    /// thread that may take the queue's mutex.
    void notifyDebugWaiters();
    /// The first refusal beyond the bound of all connections together has
    /// been reported on the standard error stream.
    std::atomic<bool> m_allFullReported{false};
    friend class simulation_engine_debug_detail::TaviMessageAsyncEvent;
    // The thread of the direct run in progress (runRunnable while the
    // simulation thread rests), 0 without one; changed under the debug queue's mutex.
    // It stands in for the simulation thread meanwhile: its calls serve the
    // queue, and the simulation thread waits before it moves (awaitDirectRun).
    std::atomic<std::uint32_t> m_directRunner{0};
    SchedulerCallback m_schedulerCallback;
    DebugTargetController m_debugTargetController;

    std::atomic<bool> m_vokaProxying{true};
    bool m_validation = false;
    bool m_singleThreaded = false;
    bool m_singleKiv = false;
    bool m_messageFromControlPort = false;
    bool m_connectBegun = false;
    bool m_initDone = false;
    bool m_resetBegun = false;
    // The simulation thread leaves the stop point's rest, or returns to it,
    // around each of the engine's callbacks there (see m_parked).
    void leaveParked();
    void returnToParked();
    // A run is asked for or reported: requests stop running directly.
    void leaveStopped();

    std::atomic<bool> m_endDone{false};
    /// The end's steps, in order, from m_endSteps on (simulation thread).
    void runEndSteps();
    std::size_t m_endSteps = 0;
    // The end's steps are done (finishEnd): "VLM Tavi End" serves the debug
    // queue from then on. Set under the debug queue's mutex.
    std::atomic<bool> m_ended{false};
    /// The end's last step: hands the debug queue to "VLM Tavi End".
    void finishEnd();
    /// The body of "VLM Tavi End": serves the debug queue as the simulation
    /// thread did, cancelling what does not run while ending, until
    /// stopServingAfterEnd and the queue is empty.
    void serveAfterEnd();
    /// Stops "VLM Tavi End" once the queue is empty and joins it; nothing
    /// without it. The engine's thread, once no message is queued any more
    /// (the proxy has been removed); on "VLM Tavi End" itself (a request it
    /// serves ends the process) it only lets the thread go.
    void stopServingAfterEnd();
    std::thread m_afterEndThread;
    /// Its thread id once it serves; kEveryThreadServes when it could not be
    /// started: every thread then hands messages on at once.
    std::atomic<std::uint32_t> m_afterEndThreadId{0};
    static constexpr std::uint32_t kEveryThreadServes = ~0u;
    // Asks "VLM Tavi End" to end; under the debug queue's mutex.
    bool m_afterEndStop = false;
    /// Refuses a debugger's request to start, stop or reset the simulation
    /// (or to reach what the end takes down) by raising E_operation_interrupted
    /// with the reason: once the end has begun, and with `shutdownToo` once a
    /// shutdown has been requested.
    void refuseWhenEnding(bool shutdownToo) const;
    /// What the debug-protocol delegates reach the engine through; kept to
    /// the process end with the instance that calls them (see
    /// keepTaviToProcessEnd).
    std::unique_ptr<EngineTaviGate> m_taviGate;
    /// The router of the engine's messages, for as long as the proxy is
    /// installed: the global instance, at a fixed address; null once the
    /// engine has released it (releaseTavi).
    tavi::q0lyn::TaviGlobalInstance* m_router = nullptr;
    /// The engine's side of the debug protocol at process exit: what waits
    /// for debuggers is given up first (the pending calls of its instance and
    /// of instance 0, every other wait bounded by the teardown), the router
    /// stops calling the engine (waiting for the calls of other threads in
    /// it), "VLM Tavi End" stops, what is still queued is cancelled, and the
    /// delegates stop reaching the engine (waiting for those of other threads
    /// in it).
    /// Runnables are refused from then on. In the destructor, on whichever
    /// thread ends the process (one inside a request included).
    void detachTaviAtExit();
    /// The router hands this process's instances nothing more (ClosedAtExit).
    bool m_closedAtExit = false;
    bool m_destructed = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_simulationStarted{false};
    std::atomic<bool> m_platformShutdown{false};
    // The controller reported the simulation stopped (notify_stopped) and no
    // run was asked for or reported since; under the debug queue's mutex.
    bool m_stopped = false;
    // The simulation thread stands still in the controller's stop point and
    // runs nothing of its own: set when one of the engine's callbacks of the
    // stop point (notify_debuggable, notify_idle) returns while m_stopped,
    // cleared as each of them begins, by notify_running and by a run request;
    // always under the debug queue's mutex; the simulation thread waits for a direct
    // run in progress before it does anything else (awaitDirectRun).
    std::atomic<bool> m_parked{false};
    std::uint64_t m_cycleLimit = 0;
    std::uint64_t m_connectCount = 0;
    std::uint64_t m_resetCount = 0;
    std::atomic<std::uint64_t> m_errorCount{0};
    std::atomic<bool> m_runFailed{false};
    bool m_runsUntilShutdown = false;
    /// Reports that the kernel ended the run unasked, once, and marks the run
    /// failed.
    void markEndedUnasked();
    bool m_debugEnabled = false;
    bool m_runSimulation = true;
    bool m_vokaServer = false;
    bool m_quiet = false;

    VOKASimulationImpl m_vokaSimulation;

    // Debug-protocol services and call logging.
    /// ZG_ENABLE_VOKA_LOG was set, whatever its value, at construction.
    bool m_vokaLogEnabled = false;
    /// Held by pointer: kept to the process end with the adapters that use
    /// them when the engine goes at exit.
    std::unique_ptr<VOKA2Logger::VOKALoggerSet> m_vokaLoggers;
    /// Lowest and highest port of the server's range.
    std::uint16_t m_taviPortRange[2] = {7100, 7163};
    std::uint16_t m_taviPort = 0;
    std::atomic<bool> m_taviServerStarted{false};
    bool m_requestedTaviServerFailed = false;

    // ---- Limits, statistics and listings ----
public:
    /// Start-up settings, read when the run starts (limits, statistics) or
    /// at the end of elaboration (listings). Seconds below zero: no limit;
    /// cycles 0: no limit. An empty file name: the standard output; listings
    /// that name the same file follow one another in it, the file replaced
    /// once per run.
    void setCpuTimeLimit(double seconds) { m_cpuTimeLimit = seconds; }
    void setRunTimeLimit(double seconds) { m_runTimeLimit = seconds; }
    void setCycleLimit(std::uint64_t cycles) { m_cycleLimit = cycles; }
    void setStatistics(bool enabled) { m_statEnabled = enabled; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void setListInstances(bool enabled, std::string const& file = std::string());
    void setListMemory(bool enabled, std::string const& file = std::string());
    void setListRegisters(bool enabled, bool check, std::string const& file = std::string());

    /// The listings of the registered targets; simulation thread.
    void listInstances(std::ostream& out);
    void listMemory(std::ostream& out);
    void listRegisters(std::ostream& out);

    /// The end sample and every processor's instruction count, then the
    /// table on the standard output, at most once. Simulation thread.
    void collectStatistics();
    void printStatistics();

private:
    /// Starts the limit thread "VLM CPUTimeLimit".
    void initCpuTimeLimits();
    /// Wakes the limit thread and joins it; the thread never outlives this.
    void endCpuTimeLimits(bool quiet);
    /// The limit thread's body: reads and writes only the two time limits,
    /// waits on m_limitEvent, and at most requests shutdown.
    void runThread();
    void runWithCycleLimit();
    void initStatistics();
    enum class ListingOutcome
    {
        None,     // no listing was requested
        Printed,  // every requested listing was written
        Failed    // a listing's file could not be opened or written (reported)
    };
    /// The requested listings in order.
    ListingOutcome printListings();
    void listRegisterMap(std::uint32_t group, std::uint32_t count, vexal::VOKA* voka, std::string const& instance,
                         std::ostream& out);
    /// `path`: the compound registers above this one, outermost first; a
    /// member already on it is printed without its members.
    void printRegister(vexal::VOKARegInfo_t const& reg, std::string const& indent, vexal::VOKA* voka,
                       std::string const& instance, std::ostream& out, std::vector<std::uint32_t>& path);

    double m_cpuTimeLimit = -1.0;
    double m_runTimeLimit = -1.0;
    bool m_statEnabled = false;
    bool m_statHasSubsystem = false;
    std::uint64_t m_statStart[3] = {0, 0, 0};  ///< user, kernel, wall-clock microseconds
    std::uint64_t m_statEnd[3] = {0, 0, 0};
    std::map<std::string, std::uint64_t> m_instructionCounts;
    os_event_t m_limitEvent = nullptr;
    std::thread m_limitThread;

    bool m_listInstances = false;
    std::string m_listInstancesFile;
    bool m_listMemory = false;
    std::string m_listMemoryFile;
    bool m_listRegisters = false;
    bool m_checkRegisters = false;
    std::string m_listRegistersFile;
    /// The latest all-groups register map and the members met under compounds.
    std::vector<vexal::VOKARegInfo_t> m_allRegisters;
    std::set<std::uint32_t> m_compoundMembers;

    // ---- Loads named by the start-up settings ----
public:
    /// An application ("INST=FILE") or data ("INST=FILE@ADDRESS") load named
    /// before the instantiation: handed to every subsystem registered and to
    /// every one that registers later, which holds it until the first reset.
    /// INST as the listings name it ("<subsystem>.<path>") or relative to the
    /// subsystem's top. A load that fails when the simulation starts ends the
    /// run as failed before it runs. Host thread, before the instantiation.
    void addApplicationLoad(std::string const& pattern, std::string const& file);
    void addDataLoad(std::string const& pattern, std::string const& file, std::string const& address);

private:
    struct StartupLoad
    {
        std::string pattern;
        std::string file;
        std::string address;
        bool data = false;
    };
    std::vector<StartupLoad> m_startupLoads;
    void handLoad(Kivhold& kiv, StartupLoad const& load);
};

}  // namespace qor

#endif
