#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_MESSAGES_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_MESSAGES_H

// Message texts of the SystemC binding, each exactly as the system prints it.
// Names and values are always arguments, never part of a format.

namespace qor {
namespace msg {

// Initialisation.
constexpr char const kNotInitialized[] =
    "Fatal: simulation not properly initialized: did you forget to call qor_initialize()?\n";

// Report handler and simulation controller.
constexpr char const kDeprecationSummary[] =
    "You can turn off warnings about\n"
    "              Velmont deprecated features by placing this method call\n"
    "              as the first statement in your sc_main() function:\n"
    "\n"
    "  sc_core::sc_report_handler::set_actions(qor::QOR_ID_VLM_DEPRECATION, sc_core::SC_DO_NOTHING);\n";
constexpr char const kUnknownFile[] = "(unknown)";
constexpr char const kReportWorkerName[] = "VLM ActiveObject";
constexpr char const kControllerType[] = "qor_simcontroller";
constexpr char const kControllerRun[] = "run()";
constexpr char const kControllerStop[] = "stop()";
constexpr char const kControllerStopAcknowledge[] = "stop_acknowledge(runnable=%p)";
constexpr char const kControllerStopped[] = "stopped";
constexpr char const kControllerDebuggable[] = "debuggable";
constexpr char const kControllerRunning[] = "running";
constexpr char const kControllerShutdown[] = "shutdown";
constexpr char const kControllerShutdownCall[] = "shutdown()";
constexpr char const kControllerIdleDisabled[] = "process_idle() disabled as VLM_QOR_DISABLE_IDLE was defined";
constexpr char const kControllerStopChannel[] = "qor_simcontroller_stop";
// The kernel's own message type for a repeated sc_stop.
constexpr char const kKernelStopCalledTwice[] = "sc_stop has already been called";

// Scheduler mapping.
constexpr char const kMappingType[] = "qor::scheduler_mapping";
constexpr char const kFromValueType[] = "qor::qor_report_sc_time_has_from_value()";
constexpr char const kEnabledVerbose[] = "scheduler_mapping(): enabled verbose messages (flags 0x%04X)";
constexpr char const kHasFromValue[] = "SystemC implementation has sc_core::sc_time::from_value(sc_dt::uint64)";
constexpr char const kCreatedAsyncThread[] = "scheduler_mapping(): created async_thread...";
constexpr char const kStopAcknowledgeFromAsync[] = "stop_acknowledge_from_async_stop_thread()";
constexpr char const kProcessAsyncCallbacks[] = "process_async_callbacks()";
constexpr char const kClearPendingAsyncCallbacks[] = "clear_pending_async_callbacks()";
constexpr char const kWaitingForAsyncRequest[] = "async_thread_proc(): waiting for async request...";
constexpr char const kAddCallback[] = "addCallback()";
constexpr char const kSettingPendingCallbacks[] = "addCallback(): setting pending_callbacks...";
constexpr char const kRemoveCallback[] = "removeCallback()";
constexpr char const kStopRequestForeign[] = "stopRequest() from non-simulation thread";
constexpr char const kStopRequestSimulation[] = "stopRequest() from simulation thread (sending stop request to %s)";
constexpr char const kToCurrentRunnable[] = "current runnable";
constexpr char const kToSchedulerItself[] = "scheduler adapter itself";
constexpr char const kPushStopRequest[] = "push_stop_request(): setting stop_request...";
constexpr char const kStopAcknowledgeEnter[] =
    "stopAcknowledge(runnable->getName()=%s) enter (pausing (blocking) simulation)";
constexpr char const kStopAcknowledgeLeave[] = "stopAcknowledge(runnable->getName()=%s) leave (resuming simulation)";
constexpr char const kClearStopRequest[] = "clear_stop_request()";
constexpr char const kSetGlobalQuantum[] = "setGlobalQuantum(ticks=%llu)";
constexpr char const kSetMinSyncLatency[] = "setMinSyncLatency(ticks=%llu)";
constexpr char const kLocalQuantum[] =
    "getNextSyncPoint(): tlm::tlm_global_quantum::instance().compute_local_quantum()=%llu";
constexpr char const kNextSyncPoint[] = "getNextSyncPoint(): %llu";
constexpr char const kWaitSignal[] = "wait(threadSignal=%s, thread='%s')";
constexpr char const kWaitSignalKernel[] = "wait(): sc_core::wait(thread_signal_event)";
constexpr char const kNoQuantumOutsideThreads[] =
    "wait(): not setting next quantum size because not in one of our sc_threads";
constexpr char const kWaitTime[] = "wait(%llu, thread='%s')";
constexpr char const kWaitTimeKernel[] = "wait(): sc_core::wait(%llu)";
constexpr char const kNullName[] = "(NULL)";
constexpr char const kUnknownThread[] = "(unkown)";

// Threads, thread signals and timers.
constexpr char const kTypeThread[] = "qor::scheduler_mapping_Thread";
constexpr char const kTypeTimer[] = "qor::scheduler_mapping_Timer";
constexpr char const kTypeThreadSignal[] = "qor::scheduler_mapping_ThreadSignal";
constexpr char const kTypeScThread[] = "qor::scheduler_mapping_sc_thread";
constexpr char const kTypeScMethod[] = "qor::scheduler_mapping_sc_method";
constexpr char const kTypeScEvent[] = "qor::scheduler_mapping_sc_event";
constexpr char const kTypeSignalRemoval[] = "scheduler_mapping";
constexpr char const kAnonymousThread[] = "_anonymous_thread_";
constexpr char const kAnonymousThreadSignal[] = "_anonymous_thread_signal_";
constexpr char const kAnonymousTimer[] = "_anonymous_timer_";
constexpr char const kThreadSignalEvent[] = "thread_signal";
constexpr char const kTimerLoopEvent[] = "timer_loop_event";
constexpr char const kCreateThread[] = "createThread(name=%s, runnable=%s)";
constexpr char const kThreadStart[] = "start() name=%s";
constexpr char const kThreadStartReturned[] = "start() name=%s returned";
constexpr char const kGlobalQuantumForThread[] =
    "set_default_quantum_size() name=%s: tlm::tlm_global_quantum::instance().get()=%.9fs";
constexpr char const kScThreadCreate[] = "scheduler_mapping_sc_thread() name=%s";
constexpr char const kScThreadSpawn[] =
    "scheduler_mapping_sc_thread('%s'): sc_core::sc_spawn(thread_proc, stack_size=%d)";
constexpr char const kAddScThread[] = "add_sc_thread(): sc_thread_map[%p] -> %p";
constexpr char const kThreadProcEnter[] = "thread_proc() name=%s: enter";
constexpr char const kThreadProcReturned[] =
    "thread_proc() name=%s: thread terminated because thread function returned";
constexpr char const kUncaughtThread[] = "Uncaught exception, thread terminated - %s";
constexpr char const kUncaughtThreadUnknown[] = "Uncaught exception, thread terminated";
constexpr char const kThreadTerminate[] = "terminate() name=%s";
constexpr char const kRemoveScThread[] = "remove_sc_thread(): erasing sc_thread_map[%p] -> %p";
constexpr char const kSetDefaultQuantum[] =
    "set_default_quantum_size(%.9fs) name=%s: runnable->setThreadProperty(TP_DEFAULT_QUANTUM_SIZE, ticks=%llu)";
constexpr char const kBreakQuantum[] = "break_quantum(%.9fs) name=%s: runnable->breakQuantum(ticks=%llu)";
constexpr char const kSetNextQuantum[] =
    "set_next_quantum_size(%.9fs) name=%s: runnable->setThreadProperty(TP_BREAK_QUANTUM, ticks=%llu)";
constexpr char const kNextSyncPointForThread[] =
    "set_next_quantum_size() name=%s: scheduler_mapping::getNextSyncPoint()=%.9fs";
constexpr char const kThreadSetFrequencyUnsupported[] = "%s: zg::SchedulerThread::setFrequency() is not supported";
constexpr char const kThreadSetFrequency[] = "setFrequency(%s:%.1fHz) name=%s";
constexpr char const kThreadFrequencyChanged[] = "notifyFrequencyChanged(%s:%.1fHz) name=%s";
constexpr char const kThreadFrequencySourceDestroyed[] = "notifyFrequencySourceDestroyed(%s:%.1fHz) name=%s";
constexpr char const kThreadDestroy[] = "~scheduler_mapping_Thread() name=%s";
constexpr char const kRemoveThread[] = "remove_thread()";
constexpr char const kScThreadDestroy[] = "~scheduler_mapping_sc_thread() name=%s";
constexpr char const kCreateThreadSignal[] = "createThreadSignal(name=%s)";
constexpr char const kThreadSignalNotify[] = "notify() name=%s";
constexpr char const kEventNotifyNow[] = "notify('%s'): sc_event::notify()";
constexpr char const kEventNotifyAfter[] = "notify('%s'): sc_event::notify(%llu)";
constexpr char const kThreadSignalDestroy[] = "~scheduler_mapping_ThreadSignal() name=%s";
constexpr char const kRemoveThreadSignal[] = "remove_thread_signal()";
constexpr char const kCreateTimer[] = "createTimer(name=%s)";
constexpr char const kTimerCreate[] = "scheduler_mapping_Timer() name=%s";
constexpr char const kScMethodCreate[] = "scheduler_mapping_sc_method() name=%s";
constexpr char const kScMethodSpawn[] =
    "scheduler_mapping_sc_method('%s'): sc_core::sc_spawn(method_proc, stack_size=%d)";
constexpr char const kAddScMethod[] = "add_sc_method(): sc_method_map[%p] -> %p";
constexpr char const kTimerSet[] = "set(ticks=%llu)=%d name=%s";
constexpr char const kTimerCancel[] = "cancel() name=%s";
constexpr char const kTimerIsSet[] = "isSet()=%d name=%s (timer_interval=%llu)";
constexpr char const kTimerRemaining[] = "remaining()=%llu name=%s current=%llu";
constexpr char const kTimerSetFrequencyUnsupported[] = "%s: zg::Timer::setFrequency() is not supported";
constexpr char const kMethodProcEnter[] = "method_proc() name=%s: enter";
constexpr char const kMethodProcLeave[] = "method_proc() name=%s: leave";
constexpr char const kUncaughtMethod[] = "Uncaught exception, method terminated - %s";
constexpr char const kUncaughtMethodUnknown[] = "Uncaught exception, method terminated";
constexpr char const kRemoveScMethod[] = "remove_sc_method(): erasing sc_method_map[%p] -> %p";
constexpr char const kTimerDestroy[] = "~scheduler_mapping_Timer() name=%s";
constexpr char const kRemoveTimer[] = "remove_timer()";

}  // namespace msg
}  // namespace qor

#endif
