#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_RUNTIMEHOOKS_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_RUNTIMEHOOKS_H

// What the simulation engine hands the binding when it initialises: the
// process report handler taken from the controller, and the engine's
// scheduler interface, which stop requests go to. Set once before the
// simulation runs; read from any thread afterwards.

namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

namespace qor {

class qor_report_handler_if;

void set_process_report_handler(qor_report_handler_if* handler);
/// The handler set at initialisation. Without one the process ends with
/// status 1 after saying so on standard error.
qor_report_handler_if* get_report_handler();

void set_engine_scheduler(zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler);
/// The engine's scheduler interface; ends the process like get_report_handler
/// when the engine has not initialised.
zg::v1_scheduler::SchedulerInterfaceForComponents* engine_scheduler();

/// Whether a kernel with nothing left to do waits for host requests
/// (callbacks, stop requests, a shutdown) instead of ending its run. The
/// party that runs the kernel until a shutdown (sc_start() without a
/// duration) turns it on before it starts the run. While it is off, a run
/// ends when nothing is left to do before its end, as SystemC's own do:
/// sc_start(duration) returns at its end time, scheduled activity or not,
/// and host requests made while no run is under way wait in the kernel for
/// the next run. Off at first; the controller's shutdown turns it off. Any
/// thread; a change reaches a kernel that already waits with the next host
/// request.
void keep_kernel_alive(bool on);

}  // namespace qor

#endif
