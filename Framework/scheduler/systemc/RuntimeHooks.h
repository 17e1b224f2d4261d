#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_RUNTIMEHOOKS_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_RUNTIMEHOOKS_H

// What the simulation engine hands the binding when it initialises: the
// process report handler taken from the controller, and the engine's
// scheduler interface, which stop requests go to. Set once before the
// simulation runs; read from any thread afterwards. And how the kernel is run
// until a shutdown.

#include "Framework/zg/support/Export.h"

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

/// Whether a run until a shutdown (run_until_shutdown) that has nothing left
/// to do waits for host requests (callbacks, stop requests, a shutdown)
/// instead of ending. Every other run ends as SystemC's own do, kept alive or
/// not: sc_start(duration) returns at its end time, scheduled activity or not,
/// serving the host requests that reach the kernel while it runs, and a
/// request made while no run is under way waits in the kernel for the next
/// run. The kernel cannot tell a timed run from one until a shutdown, so only
/// the party that runs it so may ask for the wait. Off at first; the
/// controller's shutdown turns it off. Any thread; a change reaches a kernel
/// that already waits with the next host request.
void keep_kernel_alive(bool on);

/// sc_start() without a duration, waiting for host requests whenever nothing
/// is left to do while the kernel is kept alive; returns once the kernel has
/// been stopped (a shutdown, sc_stop), or, while not kept alive, once nothing
/// is left to do. Exceptions of the kernel pass through. Simulation thread.
KELVANE_EXPORT void run_until_shutdown();

}  // namespace qor

#endif
