#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROLLER_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROLLER_H

#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/support/Export.h"
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct simulation_controller_mutexes;

namespace qor {

/// Decides whether the simulation runs or stands still (state 1 running,
/// 3 stopped, 2 resuming, 0 shut down). Stop requests become stops when a
/// process reaches stop_acknowledge; the simulation thread stays parked there
/// while the simulation is stopped, serving debug work and idle callbacks.
///
/// The simulation thread is the thread that runs sc_start. The kernel is only
/// ever stopped there: a shutdown from another thread is handed over through
/// a primitive channel of the controller with async_request_update, whose
/// update stops the kernel. In a run until a shutdown while the kernel is kept
/// alive (RuntimeHooks.h) a kernel without activity waits for such requests
/// instead of ending its run, and a shutdown still ends it. The channel can only be made during
/// elaboration: a controller made later hands a host thread's shutdown over
/// through the stop request and the next stop_acknowledge only.
///
/// Construction reads VLM_QOR_DISABLE_IDLE (present: no idle callbacks) and
/// VLM_QOR_STOP_PERIOD (milliseconds of the parked loop, like atoi, values
/// below 2 giving 1; 20 when unset).
class KELVANE_EXPORT qor_simcontroller : public qor_simcontrol_if
{
public:
    qor_simcontroller();
    ~qor_simcontroller() override;
    qor_simcontroller(qor_simcontroller const&) = delete;
    qor_simcontroller& operator=(qor_simcontroller const&) = delete;

    vexal::Plexon* get_scheduler() override;
    qor_report_handler_if* get_report_handler() override;
    void run() override;
    void stop() override;
    bool is_running() override;
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable* runnable) override;
    void notify_debuggable_all() override;
    void wake_up() override;
    void process_idle() override;
    void shutdown() override;
    void add_callback(qor_simcallback_if* callback) override;
    void remove_callback(qor_simcallback_if* callback) override;

    /// Milliseconds between two rounds of the parked loop.
    std::int32_t stop_period() const { return stopPeriod_; }
    bool idle_disabled() const { return idleDisabled_; }

    /// The primitive channel that stops the kernel on the simulation thread.
    class kernel_stop_channel;

private:
    void notify_all(void (qor_simcallback_if::*notification)());
    bool on_simulation_thread() const;
    /// Simulation thread only; the first call stops the kernel, later ones
    /// do nothing.
    void stop_kernel();

    os_event_t wake_;
    std::int32_t state_ = 1;
    std::vector<qor_simcallback_if*> callbacks_;
    std::unique_ptr<vexal::Plexon> scheduler_;
    bool resume_ = false;
    // A stop asked for while the simulation thread was on its way back to
    // running; it asks for it again once it runs.
    bool stopAgain_ = false;
    std::int32_t stopPeriod_;
    bool idleDisabled_;
    bool idleReported_ = false;
    simulation_controller_mutexes* mutexes_;
    std::unique_ptr<kernel_stop_channel> stopChannel_;
    // The thread that made the controller (the SystemC thread, during
    // elaboration), then the one that starts the simulation.
    std::atomic<std::uint32_t> simulationThread_;
    std::atomic<bool> kernelStopped_{false};

    friend class kernel_stop_channel;
};

/// The library's one controller, made on the first call (thread-safe) and
/// destroyed at process exit. Called by sc_main during elaboration.
KELVANE_EXPORT qor_simcontrol_if* get_simcontroller();

}  // namespace qor

#endif
