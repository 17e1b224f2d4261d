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

}  // namespace qor

#endif
