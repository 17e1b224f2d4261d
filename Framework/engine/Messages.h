/*
 * Keeps the printed texts as constexpr character arrays, ready without any set-up at run time.
 * Many are printf-style formats, whose conversions fix the number, order and types of the
 * arguments a caller passes; changing a conversion means changing the calls that use it. Others
 * are fragments that callers join or stream, where a leading or trailing blank, colon or newline
 * is part of what the caller relies on. Some texts bring their own line end and others leave it to
 * the printing side, so that has to be looked up before a text is used in a new place.
 */
#ifndef FRAMEWORK_ENGINE_MESSAGES_H
#define FRAMEWORK_ENGINE_MESSAGES_H

// Message texts of the simulation engine and the export runtime, each exactly
// as the system prints it. Names and values are always arguments. The texts the
// engine shares with the SystemC binding (the not-initialised message, the
// unknown source) are that library's.

namespace qor {
namespace engine_msg {

// Call-trace classes and sources (report type and file of the level-500 trace).
constexpr char const kClassEngine[] = "SimulationEngine";
// The kSource texts carry no file extension. A report sets such a text beside a line number:
// KivholdParameters.cpp passes kSourceKivhold together with __LINE__, so the number counts lines
// of the reporting .cpp file while the path shown is the constant.
constexpr char const kSourceEngine[] = "Framework/Engine/QORSimulationEngine";
constexpr char const kSourceVOKASimulationImpl[] = "Framework/qor/QORVOKASimulationImpl";
constexpr char const kSourceDebugTargetController[] = "Framework/qor/QORDebugTargetController";
constexpr char const kClassInitialize[] = "qor_initialize()";
constexpr char const kSourceSimconfig[] = "Framework/Runtime/qor_simconfig";
constexpr char const kSourceFactory[] = "Framework/Runtime/QORVOKAFactory";
constexpr char const kClassBroker[] = "VOKABroker";
constexpr char const kClassFactory[] = "VOKASimulationFactory";
constexpr char const kClassSimulation[] = "VOKASimulation";
constexpr char const kClassCreateBroker[] = "CreateVOKABroker()";
constexpr char const kClassKivBase[] = "qor_kiv_base";
constexpr char const kSourceKivBase[] = "Framework/Runtime/qor_kiv_base";
constexpr char const kClassModuleBase[] = "qor_module_base";
constexpr char const kSourceModuleBase[] = "Framework/Runtime/qor_module_base";
constexpr char const kClassKivhold[] = "Kivhold";
constexpr char const kSourceKivhold[] = "Framework/qor/QORKivhold";
constexpr char const kClassCallbackObj[] = "VOKACallbackObj";
constexpr char const kSourceCallbackObj[] = "Framework/qor/QORVOKACallbackObj";
constexpr char const kClassUtils[] = "VOKAUtils";
constexpr char const kSourceUtils[] = "Framework/qor/QORVOKAUtils";

// Fatal start-up texts of qor_initialize, written one after the other.
constexpr char const kFatalPrefix[] = "\nFatal: ";
constexpr char const kNullController[] = "simulation control pointer must not be NULL";
// Opens a bracket that kFatalSuffix closes. With the pieces put together the text reads, for
// example, "Fatal: initialize(simulation control pointer must not be NULL)" on a line of its own;
// leaving out the suffix would lose both the bracket and the line end.
constexpr char const kInitializeCall[] = "initialize(";
constexpr char const kNoReportHandler[] = "get report handler failed";
constexpr char const kQorInitializeCall[] = "qor_initialize(";
constexpr char const kFatalSuffix[] = ")\n";

// qor_initialize.
constexpr char const kTraceInitializeId[] = "id=%s";
// The banner goes in as an argument, so a per cent sign inside it is printed as it stands instead
// of being read as a conversion. The two newlines leave an empty line before it when the output is
// at the end of a line.
constexpr char const kTraceBanner[] = "\n\n%s";
constexpr char const kNotSet[] = "<not set>";
constexpr char const kInstPrefetchEntry[] = "InstPrefetch=<<internal><InstPrefetch>>";

// Banners.
constexpr char const kVersion[] = "11.23.25";
constexpr char const kProductName[] = "Velmont";
constexpr char const kValidationProduct[] = "Korvel Target Model";
constexpr char const kPlatformSuffix[] = " - Win32";
constexpr char const kOwnershipNotice[] = "Part of the Meridan virtual platform.";
constexpr char const kRightsNotice[] = "All rights reserved.";
constexpr char const kDefaultDate[] = "default";

// The engine.
constexpr char const kSystemNamePrefix[] = "Fennick:";
// This and the next three texts spell a class member as plain characters. The compiler doesn't tie
// them to that member, so renaming it leaves the text as it was.
constexpr char const kRegistryVokaSimulation[] = "qor::SimulationEngine::m_vokaSimulationInterfaceRegistry";
constexpr char const kRegistryRuvo[] = "qor::SimulationEngine::m_ruvoInterfaceRegistry";
constexpr char const kRegistryScheduler[] = "qor::SimulationEngine::m_schedulerInterfaceRegistry";
constexpr char const kRegistryContext[] = "qor::SimulationContext::m_interfaceRegistry";
constexpr char const kRegistryStreamInterface[] = "QORStreamInterface";
constexpr char const kComponentScheduler[] = "scheduler";
constexpr char const kComponentVokaSimulation[] = "vokaSimulation";
constexpr char const kComponentRuvo[] = "ruvoRegistry";
constexpr char const kSchedulerInterface[] = "zg.SchedulerInterfaceForComponents";
constexpr char const kPortVokaExec[] = "vokaExec";
constexpr char const kPortSimExec[] = "simExec";
constexpr char const kGetSchedulerFailed[] = "get scheduler failed";
constexpr char const kNullPointerReturned[] = "%s: null pointer returned";
constexpr char const kInterfaceNotFound[] = "%s: %s:%u: interface not found";
constexpr char const kDisablingMarshalling[] = "disabling thread marshalling";
// The compiler joins the adjacent literals into one text, so a line break appears just where a
// piece ends in a newline escape; a piece added without one would run into the next. The last
// piece has none, which leaves the final line end to whoever prints the text. The variable's name
// is spelt out here and has to be kept in step with the one that is read.
constexpr char const kMarshallingDisabled[] =
    "Marshalling Tavi and VOKA function calls onto the simulation thread is globally\n"
    "disabled because VLM_QOR_DISABLE_VOKA_PROXYING is set to 1.\n"
    "This is only safe when calling Tavi or VOKA functions from threads which are\n"
    "inherently synchronized with the simulation thread (e.g. while the simulation\n"
    "thread is blocked by a surrounding tool).\n"
    "Calling Tavi or VOKA functions from threads without any additional\n"
    "synchronization will lead to random crashes or other misbehavior.\n"
    "The intended way is to not set this environment variable and instead declare\n"
    "each thread that is inherently synchronous with the simulation thread by\n"
    "calling qor_register_synchronous_thread(). For these threads the marshalling is\n"
    "then disabled.";
constexpr char const kKivAlreadyExists[] = "KIV already exists";
// Lets a bare name be reported through a format. setRunTimeParam uses it with
// kTargetInstanceNotFound as the message type; passing the name itself as the format would make a
// per cent sign in it a conversion.
constexpr char const kQuotedName[] = "'%s'";
constexpr char const kSingleKivViolated[] =
    "qor::qor_set_single_kiv() called but multiple KIVes are attempting to be registered.(%s)";
constexpr char const kTargetAlreadyRegistered[] = "target already registered";
constexpr char const kStoppingReason[] = "Simulation is stopping. Reason";
constexpr char const kCycleLimitExceeded[] = "Cycle limit has been exceeded.";
constexpr char const kKernelEndedRun[] = "The simulation kernel ended the run without the engine asking.";
constexpr char const kStartupLoadFailed[] = "A start-up load failed.";
constexpr char const kStartupDumpRefused[] = "A memory dump request was refused.";
constexpr char const kSeverityFatal[] = "FATAL ERROR";
constexpr char const kSeverityError[] = "ERROR";
constexpr char const kSeverityWarning[] = "WARNING";
constexpr char const kSeverityInfo[] = "INFO";
constexpr char const kSeverityDebug[] = "DEBUG";
// Written with an underscore where kSeverityFatal has a blank, so the two can't stand in for each
// other where output is compared or parsed.
constexpr char const kSeverityFatalName[] = "FATAL_ERROR";
constexpr char const kSeparator[] = ": ";
// Brings its own newline; kVOKAServerStarted has none, so the line end there has to come from the
// printing side.
constexpr char const kSimulationStarted[] = "Simulation is started\n";
constexpr char const kVOKAServerStarted[] = "VOKA Debug Server started for Orvan Models...";
constexpr char const kAddCallbackFailed[] = "add callback failed";
constexpr char const kTaviInstanceName[] = "framework.SimulationEngine";
constexpr char const kComponentNameProperty[] = "componentName";
// The value that goes with kComponentNameProperty. kEngineComponentName holds the same characters
// as a separate constant, so a changed name has to be changed in both.
constexpr char const kComponentNameValue[] = "qor::SimulationEngine";

// The engine's debug-protocol services, its server and call logging.
constexpr char const kResourceGroupSimulation[] = "Simulation";
constexpr char const kResourceGroupSimulationDescription[] =
    "Internal state of the simulation engine. This is mainly for debugging purposes and the interface may change "
    "any time.";
constexpr char const kResourceThreadIdSimulation[] = "ThreadIdSimulation";
constexpr char const kResourceThreadIdSimulationDescription[] =
    "Thread id (as in std::this_thread::get_id() of the simulation thread.";
// Companion of kResourceThreadIdSimulation: reading both and finding equal ids shows that the read
// was served on the simulation thread. The description below spells ThreadIdSimulation out, so
// renaming that resource means editing the sentence too.
constexpr char const kResourceThreadIdResourceRd[] = "ThreadIdResourceRd";
constexpr char const kResourceThreadIdResourceRdDescription[] =
    "Thread id (as in std::this_thread::get_id() of the thread which read this register. This should be identical "
    "to ThreadIdSimulation.";
constexpr char const kInvalidParameterType[] = "\"%s\" has invalid parameter type";
constexpr char const kTaviGetPortFailed[] = "Tavi tcpServer_getPort() failed";
constexpr char const kTaviServerHelp[] = "TCP server not started because \"help\" was specified";
constexpr char const kTaviServerStartFailed[] = "Starting Tavi TCP server failed";
constexpr char const kTaviServerListening[] = "Tavi server started listening to port %d\n";
constexpr char const kTraceStartTaviServer[] = "startTaviServer(%s)";
// Answer to a peer's request beyond what its connection may have queued.
constexpr char const kTaviPeerBacklogFull[] =
    "a connection may have at most 4096 messages (32 MiB) waiting for the simulation thread";
// Answer to a peer's request beyond what all connections together may have
// queued, and the line the first such refusal of a run prints.
constexpr char const kTaviAllBacklogsFull[] = "debuggers may have at most 8192 messages (64 MiB) waiting for the "
                                              "simulation thread, all connections together";
// The joint bound is twice what one connection may have: 2 x 4096 = 8192 messages and 2 x 32 = 64
// MiB, so two connections with full queues use it up. 32 MiB over 4096 messages is 8 KiB a
// message, so messages that are larger on average reach the byte bound first. The figures are
// literal characters here and in the two texts above; they don't follow a changed limit.
constexpr char const kTaviAllBacklogsFullLine[] =
    "The simulation thread holds as many debuggers' messages as it keeps for all connections together (8192 "
    "messages, 64 MiB): their further requests are refused until it has served some\n";
// The peer's address, then kTaviPeerBacklogFull or kTaviAllBacklogsFull.
constexpr char const kTaviPeerNotificationDropped[] = "Dropping notification from peer %s: %s\n";
// Why a debugger's request to start, stop or reset the simulation, or to
// reach what the end takes down, is refused (E_operation_interrupted).
constexpr char const kTaviSimulationEnded[] = "The simulation has ended";
constexpr char const kTaviSimulationShuttingDown[] = "The simulation is shutting down";
// Why a debugger's request that must wait until the simulation thread's
// operation is over (a reset, run or stop, or whatever asks another
// debugger) is refused instead, while that thread waits for this very
// connection's answer to its synchronous callback: deferred, the request
// would keep its debugger waiting for itself
// (E_not_supported_while_instance_is_blocked).
constexpr char const kTaviAnswerCallbackFirst[] =
    "The simulation waits for this connection's answer to its synchronous callback: answer your synchronous "
    "callback first, then ask again";
// Why a debugger's request is refused while the thread that would serve it
// is deep in the waits of requests nested in one another
// (E_not_supported_while_instance_is_blocked); a safety net only: nothing
// that waits is served inside a wait.
constexpr char const kTaviServingTooDeep[] =
    "The simulation is busy: its thread serves requests nested too deeply in one another's waits; ask again "
    "once they are answered";
// What a debugger's call to a component (a debug view's runnable) is called
// when the lock discipline reports it served inside a wait.
constexpr char const kServingComponentCall[] = "a debug view's call to a component";
// The thread that serves debuggers' requests once the end's steps are done.
constexpr char const kAfterEndThreadName[] = "VLM Tavi End";
// What an exception thrown while it served a message said.
constexpr char const kTaviAfterEndFailure[] = "A debug-protocol message served after the end failed: %s\n";
// What the engine's threads wait for, when the lock discipline ends the process.
constexpr char const kTaviWaitForMessage[] = "a debug-protocol message for the simulation thread";
// The wait texts from here on are phrases without a capital or a full stop, so they can be set
// into a sentence about what a thread waits for. A new one has to read well after "waits for".
constexpr char const kTaviWaitForDirectRun[] = "another thread's direct run to end";
constexpr char const kTaviWaitForAfterEnd[] = "the thread serving debuggers after the end to end";
constexpr char const kTaviWaitForDelegates[] = "the debug-protocol calls inside the engine";
// The same for the run-time limit thread, the host's start handshake with the
// SystemC thread and the host objects.
constexpr char const kWaitForLimitThread[] = "the run-time limit thread to end";
constexpr char const kWaitForRunEnd[] = "the end of the run or its time limit";
constexpr char const kWaitForElaboration[] = "the SystemC thread to elaborate the platform";
constexpr char const kWaitForKernelStart[] = "the SystemC thread to start the simulation";
constexpr char const kWaitForHostStart[] = "the host to start the simulation";
constexpr char const kWaitForSystemCThread[] = "the SystemC thread to end";
constexpr char const kWaitForSimulationStart[] = "the simulation to start";
constexpr char const kWaitForSystemCThreadAtExit[] = "the SystemC thread to end before the process's exit goes on";
constexpr char const kWaitForProcessEnd[] = "another thread's exit to end the process";
constexpr char const kWaitForHostAtExit[] = "the host's thread to stand still before the process's exit goes on";

// Engine call traces.
constexpr char const kTraceCreate[] = "create('%s', %p)";
// Takes the same pair as kTraceCreate, a name and then a pointer. %p reads a void pointer, and how
// a pointer looks in print, null included, is up to the C library, so traces holding one can
// differ from run to run.
constexpr char const kTraceConstruct[] = "SimulationEngine('%s', %p)";
constexpr char const kTraceRelease[] = "Release()";
constexpr char const kTraceGetSimulationFactories[] = "GetSimulationFactories()";
constexpr char const kTraceGetSimulationInfos[] = "GetSimulationInfos()";
constexpr char const kTraceSelectSimulation[] = "SelectSimulation(simulationId=%u)";
constexpr char const kTraceAddErrorCallback[] = "AddErrorCallbackObject(errorCallbackObj=%p)";
constexpr char const kTraceObtainInterface[] = "ObtainInterface()";
constexpr char const kTraceRegisterSubsystem[] = "registerSubsystem(): kivPtr->getName()='%s'";
// Seven arguments in this order: two pointers, the instance name, the id as an unsigned number,
// then target name, component type and version. The strings can be swapped without a type
// mismatch, so a check of the format against the argument types won't catch a wrong order.
constexpr char const kTraceRegisterTarget[] =
    "registerTarget(%p, %p): instanceName='%s', id=%u, targetName='%s', componentType='%s', version='%s'";
constexpr char const kTraceUnregisterSubsystem[] = "unregisterSubsystem(): kivPtr->getName()='%s'";
constexpr char const kTraceConnect[] = "connect()";
constexpr char const kTraceConnectImpl[] = "connect_impl()";
constexpr char const kTraceConnectImplKiv[] = "connect_impl(%s)";
constexpr char const kTraceOtherThread[] =
    "connect_impl(): simulation started in a thread different from where qor_initialize() was called";
constexpr char const kTraceOtherThreadAll[] =
    "connect_impl():simulation started in a thread different from where qor_initialize() was called";
constexpr char const kTraceConnectBegin[] = "connect_begin()";
constexpr char const kTraceConnectEnd[] = "connect_end()";
constexpr char const kTraceReset[] = "reset()";
constexpr char const kTraceResetImplKiv[] = "reset_impl(%p)";
constexpr char const kTraceResetImpl[] = "reset_impl()";
// %llu reads an unsigned long long. Where a 64-bit value has another type, such as unsigned long
// on 64-bit Linux, the caller casts it, since the two are different types even at equal size.
constexpr char const kTraceGlobalQuantum[] = "reset(): getGlobalQuantum()=%llu";
constexpr char const kTraceMinSyncLatency[] = "reset(): getMinSyncLatency()=%llu";
constexpr char const kTraceNotifyRunning[] = "notify_running()";
constexpr char const kTraceNotifyStopped[] = "notify_stopped()";
constexpr char const kTraceMessage[] = "message('%s')";
constexpr char const kTraceEnd[] = "end()";
constexpr char const kTraceReleasePlugins[] = "releasePlugins()";
constexpr char const kTraceEndTrace[] = "endTrace()";
constexpr char const kTraceUnregisterExitCodeTrace[] = "unregisterExitCodeTrace()";
constexpr char const kExitCodeSource[] = "Ravlen.Error.exit_code";
// The names of the fields looked for in the trace source kExitCodeSource start here. EXITCODE and
// KIND are also spelt out in the messages below, so a renamed field has to be changed there as
// well. REASON has no message for its absence.
constexpr char const kExitCodeField[] = "EXITCODE";
constexpr char const kKindField[] = "KIND";
constexpr char const kReasonField[] = "REASON";
constexpr char const kNoComponentTrace[] =
    "registerExitCodeTrace(): cannot get ComponentTraceInterface of component %s";
// The source comes first and the component second, here and in the later texts that name both. The
// texts about a failed call have no newline, while those that end in "skipping" bring one, so
// printing both kinds in the same way would double or lose a line end.
constexpr char const kExitCodeClassFailed[] =
    "registerExitCodeTrace(): failed to create event class for trace source %s of component %s";
constexpr char const kExitCodeNoExitCode[] =
    "registerExitCodeTrace(): trace source %s of component %s field EXITCODE not present -> skipping\n";
constexpr char const kExitCodeNotInteger[] =
    "registerExitCodeTrace(): trace source %s of component %s - EXITCODE is not an integer type -> skipping\n";
constexpr char const kExitCodeNoKind[] =
    "registerExitCodeTrace(): trace source %s of component %s field KIND not present -> skipping\n";
// A KIND field has to be present and of string type, as EXITCODE has to be present and of integer
// type; a source failing one of these four tests is skipped.
constexpr char const kExitCodeKindNotString[] =
    "registerExitCodeTrace(): trace source %s of component %s - KIND is not a string type -> skipping\n";
constexpr char const kExitCodeCallbackFailed[] =
    "registerExitCodeTrace(): failed to register event class callback for trace source %s of component %s";
constexpr char const kTraceExitCodeRegistered[] = "registerExitCodeTrace(): registering exit code for component %s\n";
constexpr char const kTraceDestroy[] = "destroy()";
constexpr char const kTraceDestruct[] = "destructSimulationEngine()";
constexpr char const kTraceDeletePlugins[] = "deletePlugins()";
constexpr char const kTraceSchedulerCallback[] = "schedulerCallback()";
constexpr char const kTraceBindMethods[] = "bindMethods()";
constexpr char const kTraceExecRun[] = "vokaExecPortRun()";
constexpr char const kTraceExecStepCycle[] = "vokaExecPortStepCycle()";
constexpr char const kTraceExecStop[] = "vokaExecPortStop()";
constexpr char const kTraceExecReset[] = "vokaExecPortReset(level=%u)";
constexpr char const kTraceExecGetTargetInfo[] = "vokaExecPortGetTargetInfo(voka=%p, targetInfo=%p)";
constexpr char const kTraceExecRunRunnable[] = "vokaExecPortRunRunnable(%s)";
// A bool can't be given to %s, where a char pointer is read, so the flag is turned into a word
// first, such as those of kYes, kNo, kTrue and kFalse. The same goes for the m_debugEnabled and
// m_statEnabled traces.
constexpr char const kTraceProcessDebug[] = "processDebug(reject=%s)";
constexpr char const kTraceSimStop[] = "simExecPortStop()";
constexpr char const kTraceSimShutdown[] = "simExecPortSimShutdown()";
constexpr char const kTraceSimMessage[] = "simExecPortSimMessage()";
constexpr char const kTraceSimKilled[] = "simExecPortSimKilled()";
constexpr char const kTraceEnableDebug[] = "enableDebug(vokaServer=%s, runSimulation=%s, debugOnly=%s)";
constexpr char const kTraceInitDebug[] = "initDebug(): m_debugEnabled=%s";
constexpr char const kTraceStartDebug[] = "startDebug(): m_debugEnabled=%s";
constexpr char const kTraceEndDebug[] = "endDebug(): m_debugEnabled=%s";
constexpr char const kTraceLoadPlugin[] = "loadPlugin('%s')";
constexpr char const kTraceLoadPluginResult[] = "loadPlugin('%s'): VLM_PLUGINS='%s'";
// Shows the values of two environment variables. getenv yields a null pointer for an unset one,
// and null given to %s is undefined behaviour, so kNullText takes its place. The names are spelt
// out here as well as in kPluginsVariable and kTracePluginsVariable.
constexpr char const kTraceLoadPlugins[] = "loadPlugins(): VLM_PLUGINS='%s', VLM_TRACE_PLUGINS='%s'";
constexpr char const kTraceInstantiatePlugins[] = "instantiatePlugins()";
constexpr char const kTraceInit[] = "init()";
constexpr char const kTraceInitSkipping[] = "init(): skipping '%s'";
constexpr char const kTraceInitTrace[] = "initTrace()";
constexpr char const kTraceRegisterPlugins[] = "registerPlugins()";
constexpr char const kTraceGetTargetInfos[] = "GetTargetInfos(desiredNumberOfTargetInfos=%u)";
// Shares several fields with kTraceRegisterTarget but in another make-up: one pointer instead of
// two, a word for executesSoftware before the component type, and no version. An argument list
// can't be carried over from one to the other.
constexpr char const kTraceGetTargetInfosRecord[] =
    "GetTargetInfos(%p): instanceName='%s', id=%u, targetName='%s', executesSoftware=%s, componentType='%s'";
constexpr char const kTraceImplRelease[] = "Release(shutdown=%s)";
constexpr char const kTraceImplAddCallback[] = "AddCallbackObject(callbackObj=%p, simCallbackEnableFlags=%p)";
constexpr char const kTraceImplRemoveCallback[] = "RemoveCallbackObject(callbackObj=%p)";
constexpr char const kTraceImplGetTarget[] = "GetTarget(id=%u)";
constexpr char const kYes[] = "yes";
constexpr char const kNo[] = "no";
constexpr char const kTrue[] = "true";
constexpr char const kFalse[] = "false";

// Plug-ins.
constexpr char const kVOKAServerEntry[] = "VOKAServer=<<internal><VOKAIPCRemoteConnection>>";
// The name before the equals sign and the one in the inner brackets are equal here and in
// kInstPrefetchEntry. In kVOKAServerEntry they are VOKAServer and VOKAIPCRemoteConnection, so the
// second can't be derived from the first.
constexpr char const kUnpredRavlenEntry[] = "UnpredRavlen=<<internal><UnpredRavlen>>";
constexpr char const kPluginsVariable[] = "VLM_PLUGINS";
constexpr char const kTracePluginsVariable[] = "VLM_TRACE_PLUGINS";
/// How the trace shows a variable that is not set.
constexpr char const kNullText[] = "(null)";
// Points at a rule of order: plug-ins are loaded before the first call that gets or sets a
// parameter, and a later load is turned down.
constexpr char const kPluginNotLoaded[] =
    "plug-in not loaded: qor_get_parameter() or qor_set_parameter() already called?";
constexpr char const kLoadPluginsFailed[] = "load plug-ins failed";
// Concerns a variable that is set but empty, which getenv returns as an empty string and not as
// null; an unset variable is another case, shown as kNullText in the traces.
constexpr char const kEmptyPluginList[] = "Warning: VLM_PLUGINS environment variable set with empty string\n";
constexpr char const kParameterError[] = "parameter error";
// Takes the parameter's name and the rejected value. The text announces that the default takes the
// place of that value, so it fits just where the code then goes on with the default.
constexpr char const kInvalidPluginValue[] = "'%s': invalid parameter value: '%s', default value will be used instead";
constexpr char const kRemoteConnectionPrefix[] = "REMOTE_CONNECTION.VOKAServer";
constexpr char const kInstPrefetchPrefix[] = "InstPrefetch.InstPrefetch";
constexpr char const kRegisteringPlugin[] = "Registering plug-in '%s'.\n";
constexpr char const kAddingPluginTarget[] = "Adding plug-in '%s' as target.\n";
constexpr char const kPluginComponentType[] = "Plugin";
constexpr char const kRegisterPluginsFailed[] = "register plug-ins failed";
// Wraps a message that is already complete: "x failed" becomes "x failed (during
// INITIAL_PLUGIN_LOADING_COMPLETE)". The next two do the same for their phase, so equal inner
// texts can be told apart by their endings.
constexpr char const kDuringInitialLoading[] = "%s (during INITIAL_PLUGIN_LOADING_COMPLETE)";
constexpr char const kDuringConnect[] = "%s (during PLUGINS_CONNECT_TO_PLUGINS)";
constexpr char const kDuringRegisterInstances[] = "%s (during RegisterInstances)";
constexpr char const kSystemTraceInterface[] = "SystemTraceInterface1";

// Parameters.
constexpr char const kParameterNotFound[] = "'%s': parameter not found";
constexpr char const kParameterNotSet[] = "'%s': parameter not set";
// Name, reason, value: with "cpu0.size", "out of range" and "-1" it reads "'cpu0.size': out of
// range: '-1'". setParameter puts in the name as given, setRunTimeParam the name with the instance
// prefix.
constexpr char const kParameterInvalid[] = "'%s': %s: '%s'";
constexpr char const kTargetInstanceNotFound[] = "target instance not found";
constexpr char const kInternalError[] = "internal error";
// Streamed, not formatted: getStaticParameterInfos writes the name and a newline after it, so the
// trailing blank is needed to part the two.
constexpr char const kStaticParameterNotFound[] = "static parameter not found: ";
constexpr char const kStaticParameter[] = "static parameter: ";
/// A parameter with this description is settable but not listed.
constexpr char const kNullDescription[] = "null";
// Sent by setParameter once m_configured is set; run-time parameters have been passed to
// setRunTimeParam before that test and don't meet it.
constexpr char const kCannotSetInitTimeParameter[] = "'%s': cannot set init-time parameter";
constexpr char const kTraceSetExternalParameter[] = "setExternalParameter('%s', '%s')";
constexpr char const kCannotRetrieveParameterInfo[] = "'%s': cannot retrieve parameter information";
constexpr char const kCannotRetrieveTargetInfo[] = "'%s': cannot retrieve target information";
constexpr char const kWildcardWithoutGenerator[] =
    "a TargetInfo with a wildcard parameter must have an associated dependent parameter generator.";

// Application and data loads of an exported subsystem.
constexpr char const kLoadAppCommand[] = "LoadApp:";
constexpr char const kUnknownError[] = "Unknown Error";
// The first two strings are joined by a dot into one full instance name: "sub" and "cpu0" give
// 'sub.cpu0'. The load messages below that say "instance" build it in the same way, so the halves
// are passed apart.
constexpr char const kApplicationTarget[] = "'%s.%s' (application: '%s')";
constexpr char const kDataTarget[] = "'%s.%s' (data: '%s')";
constexpr char const kLoadApplicationFailed[] = "load application failed";
constexpr char const kApplicationBypassFailed[] = "'%s' (instance '%s.%s'):\n%s";
constexpr char const kNoPCRegister[] = "'%s' (instance '%s.%s'): cannot retrieve PC register";
constexpr char const kCannotReadPC[] = "'%s' (instance '%s.%s'): cannot read PC";
constexpr char const kCannotWritePC[] = "'%s' (instance '%s.%s'): cannot write PC";
constexpr char const kLoadDataFailed[] = "load data failed";
constexpr char const kDataInstanceNotFound[] = "'%s': instance not found: '%s.%s'";
constexpr char const kDataNoMemory[] = "'%s': instance '%s.%s' has no memory";
constexpr char const kDataNoMemorySpaces[] = "'%s': instance '%s.%s' has no memory spaces";
// The number reported comes before the number expected. Both are %u, so swapping them goes
// unnoticed by the compiler and turns the message round: 2 and 3 read "reported 2 memory spaces
// while 3 was expected".
constexpr char const kDataSpaceCount[] = "'%s': instance '%s.%s' reported %u memory spaces while %u was expected";
constexpr char const kDataSpaceNotFound[] = "'%s': instance '%s.%s': memory space not found: '%s'";
constexpr char const kDataCannotOpen[] = "'%s': cannot open file";
// 0x%08llX pads to eight upper-case digits and widens beyond them: 0x1000 prints as 0x00001000,
// and 0x123456789 in full with nine digits. The address is an unsigned long long.
constexpr char const kDataWriteFailed[] = "'%s': instance '%s.%s': error writing to memory at address 0x%08llX";
constexpr char const kTraceLoadApplication[] = "loadApplication('%s.%s', '%s')";
constexpr char const kTraceLoadApplicationDone[] = "loadApplication(): '%s' on '%s.%s' done";
constexpr char const kTracePCSet[] = "loadApplication(): PC set to 0x%08llX on '%s.%s'";
constexpr char const kTraceLoadData[] = "loadData('%s.%s', '%s', '%s')";
constexpr char const kTraceLoadDataDone[] = "loadData(): VOKAMemWrite on '%s.%s' done";

// Start-up actions: memory spaces, breakpoints, start addresses, dumps.
constexpr char const kNoTargetFeatures[] = "Failed to get target features from instance '%s'";
constexpr char const kInstanceHasNoMemory[] = "'%s': instance does not have any memory\n";
constexpr char const kNoMemorySpaceFor[] = "No memory space for instance '%s'";
constexpr char const kMemorySpaceCount[] =
    "Failed for instance '%s': VOKAMemGetSpaces() reported '%u' memory spaces while '%u' is expected \n";
constexpr char const kMemorySpaceNotFound[] = "Failed for instance '%s': memory space '%s' is not found\n";
constexpr char const kBreakpointError[] = "breakpoint error";
constexpr char const kBreakpointNoCore[] = "platform has no core to set breakpoint";
// Covers the case where an address without an instance is ambiguous: one core leaves no doubt,
// none is the case of kBreakpointNoCore, and with several the user has to name one. The start
// address and dump texts split their cases in the same way.
constexpr char const kBreakpointMultipleCores[] =
    "platform has multiple cores, to set a breakpoint into a specific core instance use option '-b INST=ADDRESS'";
constexpr char const kBreakpointInstanceNotFound[] = "target instance %s not found, did you mean %s?";
// %#llx adds the 0x prefix without padding, so 0x8000 prints as 0x8000 and not with eight digits.
// Zero prints as a plain 0, because the # flag gives no prefix to a zero value.
constexpr char const kBreakpointFailed[] = "failed to set breakpoint at %#llx on target instance %s: %s";
constexpr char const kStartPCError[] = "set start PC error";
constexpr char const kStartPCNoCore[] = "platform has no core to set PC";
constexpr char const kStartPCMultipleCores[] =
    "platform has multiple cores, to set PC for a specific core instance, use option '--start INST=ADDRESS'";
constexpr char const kStartPCInstanceNotFound[] = "target instance %s not found";
constexpr char const kStartPCFailed[] = "failed to set PC at %#llx on target instance %s: %s";
constexpr char const kDumpError[] = "memory dump error";
constexpr char const kDumpNoCore[] = "--dump: model has no core";
constexpr char const kDumpMultipleCores[] =
    "--dump: model has multiple cores. Specify exact instance INST=SPEC to dump memory\n";
constexpr char const kDumpInstanceNotFound[] = "target instance '%s' not found";
constexpr char const kDumpCannotCreate[] = "file '%s' cannot be opened for writing\n";
constexpr char const kDumpCannotOpen[] = "Cannot open file '%s' to dump memory from instance '%s'\n";
// Instance, file, bytes in the file, bytes asked for.
constexpr char const kDumpReadFailed[] = "Failed to dump memory from instance '%s': file '%s' holds the first %llu of "
                                         "%llu bytes";
// File, the system's reason.
constexpr char const kDumpWriteFailed[] = "Failed to write memory dump to file '%s': %s\n";
// After a request refused before its file was made.
constexpr char const kDumpFileKept[] = "file '%s' is not written; an older file of that name is left as it was";
// File, bytes written before the interruption.
constexpr char const kDumpInterrupted[] = "Memory dump to file '%s' interrupted after %llu bytes";

// Checkpoints.
constexpr char const kEngineCheckpointPrefix[] = "SIMULATIONENGINE";
constexpr char const kEngineComponentName[] = "qor::SimulationEngine";
constexpr char const kCheckpointRootStream[] = "root";
constexpr char const kCheckpointScheduler[] = "qor::Scheduler";
constexpr char const kCheckpointGlobalQuantum[] = "global_quantum";
constexpr char const kCheckpointMinSyncLatency[] = "min_sync_latency";
constexpr char const kCheckpointSimulatedTime[] = "current_simulated_time";
constexpr char const kRestoreFailed[] = "restore command failed";
constexpr char const kSaveFailed[] = "save command failed";
constexpr char const kTargetNotRestored[] = "Target %s checkpoint did not restore correctly.\n";
constexpr char const kTargetNotSaved[] = "Target %s checkpoint did not save correctly.\n";
constexpr char const kEngineNotRestored[] = "Simulation engine checkpoint did not restore correctly.\n";
constexpr char const kEngineNotSaved[] = "Simulation engine checkpoint did not save correctly.\n";
// A stream file's failure, printed after the file's name: the system's reason.
constexpr char const kStreamCannotOpen[] = "cannot be opened: %s";
// Gets formatted twice: the system's reason goes in first, and the result becomes the last
// argument of kCheckpointFileFailure. Owner cpu0, file a.bin and "No space left on device" end as
// "cpu0: 'a.bin' cannot be created: No space left on device". That is why the text starts in lower
// case with a verb and has no line end.
constexpr char const kStreamCannotCreate[] = "cannot be created: %s";
constexpr char const kStreamNotRegular[] = "is not a regular file";
constexpr char const kStreamCannotRead[] = "cannot be read: %s";
constexpr char const kStreamCannotWrite[] = "cannot be written: %s";
constexpr char const kStreamCannotClose[] = "cannot be closed: %s";
// An owner's own reason, printed after the file it concerns.
constexpr char const kOwnerNotRestored[] = "does not restore: %s";
constexpr char const kOwnerNotSaved[] = "was not saved: %s";
// One failure of an owner (an instance name, or SIMULATIONENGINE): the owner,
// the file and the reason; or the owner and a reason that names no file.
constexpr char const kCheckpointFileFailure[] = "%s: '%s' %s";
constexpr char const kCheckpointOwnerFailure[] = "%s: %s";
// An owner's failure without a text of its own.
constexpr char const kCheckpointUnknownException[] = "unknown exception";
// Fills the reason when a failure comes with no text, so that the line doesn't break off after its
// colon.
constexpr char const kCheckpointNoReason[] = "no reason given";
// Failures joined into one answer of the debug protocol.
constexpr char const kCheckpointFailureSeparator[] = "; ";
// Folders: the folder, the system's reason.
constexpr char const kSaveFolderRefused[] = "the checkpoint folder '%s' cannot be written: %s";
constexpr char const kRestoreFolderRefused[] = "the checkpoint folder '%s' cannot be read: %s";
constexpr char const kRestoreFolderEmpty[] = "the checkpoint folder '%s' holds no checkpoint file";
// An owner restored from a folder without a file of it: the folder.
constexpr char const kRestoreOwnerAbsent[] = "the checkpoint folder '%s' holds no file of it";
// Owners left as they are by a restore at the start (message type, then the
// folder and their names).
constexpr char const kCheckpointRestore[] = "checkpoint restore";
// The second argument is one string, the names already joined with kOwnerNameSeparator: cpu0 and
// cpu1 read "holds no file of cpu0, cpu1; they are left as they are".
constexpr char const kRestoreOwnersAbsent[] =
    "the checkpoint folder '%s' holds no file of %s; they are left as they are";
constexpr char const kOwnerNameSeparator[] = ", ";
constexpr char const kStartupCheckpointFolderRefused[] = "A checkpoint folder was refused.";
constexpr char const kStartupCheckpointNotRestored[] = "The checkpoint was not restored whole.";
// The save folder of a run whose start-up failed.
constexpr char const kSaveSkipped[] = "nothing is saved into '%s': the run did not start";

// Host objects of the broker.
constexpr char const kTraceCreateBroker[] = "name='%s', resume=%p, join=%p";
constexpr char const kTraceBrokerConstruct[] = "VOKABroker(name='%s')";
constexpr char const kTraceBrokerDestruct[] = "~VOKABroker()";
constexpr char const kTraceHostGetFactories[] = "GetSimulationFactories(desiredNumberOfFactories=%u)";
constexpr char const kTraceHostGetInfos[] = "GetSimulationInfos(desiredNumberOfSimulations=%u)";
constexpr char const kTraceFactoryConstruct[] = "VOKASimulationFactory(name='%s', engine=%p, resume=%p)";
constexpr char const kTraceFactoryGetParameterInfos[] = "GetParameterInfos(desiredNumberOfParameterInfos=%u)";
constexpr char const kTraceFactoryInstantiate[] = "Instantiate()";
constexpr char const kTraceFactorySetSimulation[] = "setSimulation(engine=%p)";
constexpr char const kTraceSimulationConstruct[] = "VOKASimulation(engine=%p, resume=%p)";
constexpr char const kTraceSimulationAddCallback[] = "AddCallbackObject(callbackObject=%p)";
constexpr char const kTraceSimulationRemoveCallback[] = "RemoveCallbackObject(callbackObject=%p)";
constexpr char const kTraceSimulationGetTarget[] = "GetTarget(targetID=%u)";

// Module base.
constexpr char const kTraceBeforeEndOfElaboration[] = "before_end_of_elaboration('%s')";
constexpr char const kTraceStartOfSimulation[] = "start_of_simulation('%s')";
constexpr char const kTraceEndOfElaboration[] = "end_of_elaboration('%s')";
constexpr char const kTraceEndOfSimulation[] = "end_of_simulation('%s')";

// Kivhold.
constexpr char const kTraceKivholdConstruct[] = "Kivhold(name='%s')";
constexpr char const kTraceKivholdDestruct[] = "~Kivhold('%s')";
constexpr char const kTraceKivholdInstantiate[] = "instantiate('%s')";
constexpr char const kTraceKivholdConfigure[] = "configure('%s')";
constexpr char const kTraceKivholdInit[] = "init('%s')";
constexpr char const kTraceKivholdInterconnect[] = "interconnect('%s')";
constexpr char const kTraceKivholdPopulate[] = "populateVokaMap('%s')";
constexpr char const kTraceKivholdPopulateEntry[] = "populateVokaMap('%s'): '%s'=%p";
constexpr char const kTraceKivholdReset[] = "reset('%s')";
constexpr char const kTraceKivholdInterrupt[] = "interrupt('%s')";
constexpr char const kTraceKivholdDisconnect[] = "disconnect('%s')";
constexpr char const kTraceKivholdTerminate[] = "terminate('%s')";
constexpr char const kTraceKivholdQuit[] = "controlPortQuit('%s')";
constexpr char const kTraceKivholdMessage[] = "controlPortMessage('%s')";
constexpr char const kTraceKivholdLoadPending[] = "loadPendingApplicationsAndData('%s')";
// setRunTimeParam reports this before it checks anything, so a refused value leaves this trace as
// well. The name is the one without the instance prefix, whereas the warnings of that method show
// the full name.
constexpr char const kTraceKivholdRunTimeParam[] = "setRunTimeParam('%s', '%s')";
constexpr char const kFactoryMissing[] = "factory pointer must not be NULL";
constexpr char const kInstantiateFailed[] = "instantiate() failed";
constexpr char const kControlPortName[] = "$control";

// Debug callback object, target utilities, debug-target controller.
constexpr char const kRegistryCallbackObj[] = "qor::VOKACallbackObj";
constexpr char const kModeStop[] = "modeChange('%s', newMode=VOKA_EXECMODE_Stop)";
constexpr char const kModeRun[] = "modeChange('%s', newMode=VOKA_EXECMODE_Run)";
// The one mode text with a second argument, the breakpoint number as unsigned. A shared call that
// passes just the name would leave %u without a value, which is undefined behaviour, so this mode
// needs its own call.
constexpr char const kModeBpt[] = "modeChange('%s', newMode=VOKA_EXECMODE_Bpt, bptNumber=%u)";
constexpr char const kModeError[] = "modeChange('%s', newMode=VOKA_EXECMODE_Error)";
constexpr char const kModeResetDone[] = "modeChange('%s', newMode=VOKA_EXECMODE_ResetDone)";
constexpr char const kModeUnknown[] = "modeChange('%s', newMode=(unknown))";
constexpr char const kTraceUtilsDefault[] = "VOKAUtils()";
constexpr char const kTraceUtilsConstruct[] = "VOKAUtils(if_=%p)";
constexpr char const kTraceUtilsAssign[] = "assign(if_=%p)";
constexpr char const kTraceBptSet[] = "bptSet(addr_=%#llx, condThreadID_=%s, threadID_=%u)";
constexpr char const kTraceBptNoVoka[] = "bptSet(): target has no VOKA";
constexpr char const kTraceBptCannotHandle[] = "bptSet(): %p: target cannot handle breakpoints";
constexpr char const kTraceBptNoSpaces[] = "bptSet(): %p: error retrieving memory spaces";
constexpr char const kTraceBptNoProgramMemory[] = "bptSet(): %p: program memory not found";
constexpr char const kTraceBptFailed[] = "bptSet(): %p: error setting breakpoint";
constexpr char const kTraceSetPC[] = "setPC(addr_=%#llx)";
constexpr char const kTraceSetPCNoVoka[] = "setPC(): target has no VOKA";
constexpr char const kTraceSetPCNoRegister[] = "setPC(): %p: target has no PC register";
constexpr char const kTraceSetPCFailed[] = "setPC(): %p: error writing PC register";
constexpr char const kTraceGetError[] = "getError()";
constexpr char const kErrorNoVoka[] = "target has no VOKA";
constexpr char const kErrorUnknown[] = "unknown error";
// Ends in a blank and has no conversion, so what the target returned is appended to it, whereas
// kErrorNoVoka and kErrorUnknown are complete as they stand.
constexpr char const kErrorTargetReturned[] = "target returned error ";
constexpr char const kStopModeOne[] = "Using stop_mode=QOR_STOP_ONE_DEBUGGABLE.";
constexpr char const kStopModeAll[] = "Using stop_mode=QOR_STOP_ALL_DEBUGGABLE.";
constexpr char const kTraceResetStopTimer[] = "resetStopTimer():set reset_event";

// Limits and statistics.
constexpr char const kLimitThreadName[] = "VLM CPUTimeLimit";
constexpr char const kSingleThreadedVariable[] = "ORVAN_VALIDATION_DSO_SINGLE_THREADED";
constexpr char const kCpuTimeExceeded[] = "CPU time has been exceeded.";
constexpr char const kRunTimeExceeded[] = "Run time has been exceeded.";
// The nine blanks after the first newline set the second line under the word that follows
// "Warning: ", which is nine characters long.
constexpr char const kCycleLimitNoTarget[] =
    "Warning: --cycle-limit: target not found.\n         simulation will run with unlimited cycles.\n";
constexpr char const kCycleLimitBypassPrefix[] = "Tovaro-Step64:";
// The bound lies at 2^32 = 4294967296: by this text 4294967295, the largest value of 32 bits, is
// the largest limit such a model takes.
constexpr char const kCycleLimitUnsupported[] = "Model does not support cyclelimit >= 2^32.\n";
constexpr char const kCycleLimitBypassFailed[] = "Fatal Error: VOKAXfaceBypass(..) returned error.\n";
constexpr char const kCycleLimitStepFailed[] = "Fatal Error: VOKAExecSingleStep(..) returned error.\n";
constexpr char const kTraceInitCpuTimeLimits[] = "initCpuTimeLimits()";
constexpr char const kTraceEndCpuTimeLimits[] = "endCpuTimeLimits()";
// %g drops trailing zeros and changes to an exponent at a million: 10 prints as 10, 0.5 as 0.5 and
// 1000000 as 1e+06.
constexpr char const kTraceRunThread[] = "runThread(): CPU time=%g, Run time=%g";
constexpr char const kTraceInitStatistics[] = "initStatistics(): m_statEnabled=%s";
constexpr char const kTraceCollectStatistics[] = "collectStatistics(): m_statEnabled=%s";
constexpr char const kTracePrintStatistics[] = "printStatistics(): m_statEnabled=%s";
constexpr char const kStatHeader[] = "\n--- %s statistics: ";
// %-40s pads the label on its right to 40 columns, so the colons of the lines stand in one column;
// a longer label isn't cut but pushes its colon out. "Wall time" with 1.5 gives 9 characters, 31
// blanks and ": 1.500000s", where the last s is the unit and not a conversion.
constexpr char const kStatTimeLine[] = "%-40s: %.6fs\n";
constexpr char const kStatSimulatedTime[] = "Simulated time";
constexpr char const kStatUserTime[] = "User time";
constexpr char const kStatSystemTime[] = "System time";
constexpr char const kStatWallTime[] = "Wall time";
constexpr char const kStatIndexLine[] = "%-40s: %.2f\n";
constexpr char const kStatPerformanceIndex[] = "Performance index";
constexpr char const kStatMipsLine[] = "%-40s: %6.2f MIPS (%12llu Inst)\n";
// Same layout with a smaller unit, for rates that two decimals of MIPS would flatten: 50,000
// instructions a second read 0.05 in MIPS and 50.00 here. The caller scales the rate to suit the
// text; the instruction count stays a whole number in both.
constexpr char const kStatKipsLine[] = "%-40s: %6.2f KIPS (%12llu Inst)\n";
constexpr char const kStatTotal[] = "Total";
// Shows a size in two units, so it takes two arguments of different type: an unsigned long long
// for the hexadecimal bytes and a double already scaled to GB. Passing the integer for both would
// be undefined behaviour.
constexpr char const kStatMemoryLine[] = "%-40s: 0x%llx bytes ( %.3f GB )\n";
constexpr char const kStatMemoryHighwater[] = "Memory highwater mark";

// Listings.
constexpr char const kListInstanceError[] = "list instance error";
constexpr char const kListMemoryError[] = "list memory error";
constexpr char const kListRegisterError[] = "list register error";
constexpr char const kListOpenFailed[] = "Fatal Error: Failed to open output stream %s";
constexpr char const kListWriteFailed[] = "Fatal Error: Failed to write output stream %s";
constexpr char const kTopLevelComponent[] = "<top level component>";
// The legend for the instance lines, written in their column order. A column added to or moved in
// those lines has to be changed here too. The same holds for kListMemoryHeader and the memory
// space lines.
constexpr char const kListInstancesHeader[] =
    "# Instances:\n# Instance id: instance name (SW: y/n, component, type, version) : description\n";
constexpr char const kListMemoryHeader[] =
    "## Memory space 'name' (id, DWARF id, canonical id) [minAddress..maxAdress], MAU in bits, flags, "
    "endianness : description\n";
constexpr char const kListMemoryInfoFailed[] = "Fatal error: Failed to get memory info from instance '%s'";
constexpr char const kListMemorySpaceCount[] =
    "Fatal error: Failed to get memory info from instance '%s': VOKAMemGetSpaces() reported '%u' memory spaces "
    "while '%u' is expected \n";
constexpr char const kListRegisterInfoFailed[] = "Failed to get register info from instance '%s'\n";
constexpr char const kListGroupInfoFailed[] = "Failed to get register group info from instance '%s'\n";
constexpr char const kListGroupCount[] =
    "Failed to get register group info from instance '%s': VOKARegGetGroups() reported '%u' register groups while "
    "'%u' is expected \n";
constexpr char const kListGroupFetchFailed[] = "VOKARegGetGroups(index=%d, 1) failed status %d\n";
// Belongs to a cross-check: a group fetched on its own is compared with the list fetched in one
// call, and a difference is reported with the index at which it was found. kListMapInconsistent
// does this for registers within a group.
constexpr char const kListGroupInconsistent[] =
    "VOKARegGetGroups(index=%d, 1) is inconsistent with getting all groups at once\n";
constexpr char const kListMapFailed[] = "Failed to get register map info from instance '%s'";
constexpr char const kListMapCount[] =
    "Failed to get register map info from instance '%s': VOKARegGetMap() reported '%u' registers while '%u' is "
    "expected \n";
constexpr char const kListMapFetchFailed[] = "VOKARegGetMap(groupID=%d, index=%d, 1) failed status %d\n";
constexpr char const kListMapInconsistent[] =
    "VOKARegGetMap(groupID=%d, index=%d, 1) is inconsistent with getting all reg infos at once\n";
constexpr char const kListCompoundCount[] =
    "Fatal error: Failed to get register compound info from instance '%s': VOKARegGetCompound() reported '%u' "
    "registers while '%u' is expected \n";
constexpr char const kListCompoundMemberMissing[] = "Fatal error: Register with id %d not found (in compound reg)\n";

// Start handshake and host entry.
constexpr char const kSimulationFailedToStart[] = "Simulation failed to start.";
constexpr char const kSimulationNotSuccessful[] = "ERROR: Simulation was not successful\n";
// Announces the message that follows and ends in a colon without a newline, so the break between
// the two is up to the caller. kUncaughtUnknown is the counterpart for an exception that brings no
// message, and so it is complete in itself.
constexpr char const kUncaughtException[] = "ERROR: uncaught exception occurred. Exception message follows:";
constexpr char const kUncaughtUnknown[] = "ERROR: uncaught exception occurred. Terminating program!";
constexpr char const kCaughtUnknown[] = "Caught unknown exception\n";

}  // namespace engine_msg
}  // namespace qor

#endif
