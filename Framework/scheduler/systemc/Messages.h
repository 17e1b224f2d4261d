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

// Scheduler mapping.

// Threads, thread signals and timers.

}  // namespace msg
}  // namespace qor

#endif
