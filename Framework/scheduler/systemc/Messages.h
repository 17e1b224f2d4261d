/*
 * Holds the message texts of the binding as constant character arrays, some plain and some printf
 * formats. A caller picks a text and supplies arguments that must match its conversions in number,
 * order and type. The report handler formats them into a buffer before the kernel sees them. Being
 * constexpr at namespace scope, the arrays have internal linkage, so several source files can
 * include this header without clashing definitions.
 */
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
// Stands in for a null file name in the report handler, so the kernel is handed a real string.
constexpr char const kUnknownFile[] = "(unknown)";
// Name given to the worker that shows reports when asynchronous reporting is on.
constexpr char const kReportWorkerName[] = "VLM ActiveObject";
constexpr char const kControllerType[] = "qor_simcontroller";
constexpr char const kControllerRun[] = "run()";
constexpr char const kControllerStop[] = "stop()";
// The %p conversion takes a void pointer, so an object pointer has to be cast for a strictly
// matching call.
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
// Prints the flags as at least four upper-case hex digits padded with zeros: 0x1a appears as
// 0x001A. The argument must be an unsigned int; a wider type does not match %X.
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
// This text and the next one fit the %s of kStopRequestSimulation, giving for example "sending
// stop request to current runnable".
constexpr char const kToCurrentRunnable[] = "current runnable";
constexpr char const kToSchedulerItself[] = "scheduler adapter itself";
constexpr char const kPushStopRequest[] = "push_stop_request(): setting stop_request...";
constexpr char const kStopAcknowledgeEnter[] =
    "stopAcknowledge(runnable->getName()=%s) enter (pausing (blocking) simulation)";
constexpr char const kStopAcknowledgeLeave[] = "stopAcknowledge(runnable->getName()=%s) leave (resuming simulation)";
constexpr char const kClearStopRequest[] = "clear_stop_request()";
// The %llu here and in the texts below needs an unsigned long long. On 64-bit Linux std::uint64_t
// is unsigned long, so such a value needs a cast to match. With 1000 ticks the line reads
// "setGlobalQuantum(ticks=1000)".
constexpr char const kSetGlobalQuantum[] = "setGlobalQuantum(ticks=%llu)";
constexpr char const kSetMinSyncLatency[] = "setMinSyncLatency(ticks=%llu)";
constexpr char const kLocalQuantum[] =
    "getNextSyncPoint(): tlm::tlm_global_quantum::instance().compute_local_quantum()=%llu";
constexpr char const kNextSyncPoint[] = "getNextSyncPoint(): %llu";
// Takes the signal's name first and the thread's name second; both are strings, so swapping them
// would compile and print a misleading line.
constexpr char const kWaitSignal[] = "wait(threadSignal=%s, thread='%s')";
constexpr char const kWaitSignalKernel[] = "wait(): sc_core::wait(thread_signal_event)";
constexpr char const kNoQuantumOutsideThreads[] =
    "wait(): not setting next quantum size because not in one of our sc_threads";
// Mixes types: the number comes first, then the thread name. Swapped arguments would make printf
// read a number as a string pointer.
constexpr char const kWaitTime[] = "wait(%llu, thread='%s')";
constexpr char const kWaitTimeKernel[] = "wait(): sc_core::wait(%llu)";
// A null pointer must not be passed for %s, which is undefined behaviour; a text like this can be
// passed in its place.
constexpr char const kNullName[] = "(NULL)";
constexpr char const kUnknownThread[] = "(unkown)";

// Threads, thread signals and timers.

}  // namespace msg
}  // namespace qor

#endif
