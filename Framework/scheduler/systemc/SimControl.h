#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROL_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROL_H

// The simulation controller's interface and the callbacks it notifies. Both
// cross library boundaries: the order of the virtual operations must not
// change.

#include "Framework/zg/support/Export.h"

namespace vexal {
class Plexon;
}
namespace zg {
namespace v1_scheduler {
class SchedulerRunnable;
}
}  // namespace zg

namespace qor {

class qor_report_handler_if;

/// Told when the simulation starts or stops running, when debuggers may look
/// at it, and periodically while it stands still. The controller does not own
/// its callbacks.
class KELVANE_EXPORT qor_simcallback_if
{
public:
    virtual void notify_running() = 0;
    virtual void notify_stopped() = 0;
    virtual void notify_debuggable() {}
    virtual void notify_idle() = 0;
    virtual ~qor_simcallback_if();
};

class KELVANE_EXPORT qor_simcontrol_if
{
public:
    /// The scheduler mapping, made on the first call; ask it for
    /// "zg.SchedulerInterfaceForComponents" revision 1.
    virtual vexal::Plexon* get_scheduler() = 0;
    virtual qor_report_handler_if* get_report_handler() = 0;
    /// Lets a stopped simulation continue. Any thread.
    virtual void run() = 0;
    /// Asks a running simulation to stop at its next safe point. Any thread.
    virtual void stop() = 0;
    virtual bool is_running() = 0;
    /// The stop point: simulation thread only; returns when the simulation
    /// is to continue. runnable may be null.
    virtual void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable* runnable) = 0;
    virtual void notify_debuggable_all() {}
    /// Wakes a simulation thread parked in stop_acknowledge.
    virtual void wake_up() {}
    virtual void process_idle() = 0;
    /// Ends the simulation for good. Any thread.
    virtual void shutdown() = 0;
    /// Appends callback; null is ignored, duplicates are kept.
    virtual void add_callback(qor_simcallback_if* callback) = 0;
    /// Removes every entry of callback.
    virtual void remove_callback(qor_simcallback_if* callback) = 0;
    virtual ~qor_simcontrol_if();
};

}  // namespace qor

#endif
