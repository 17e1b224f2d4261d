#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_SCHEDULERMAPPING_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_SCHEDULERMAPPING_H

// The scheduler interface on the SystemC kernel. Scheduler threads are SystemC
// thread processes, timers method processes, thread signals events; scheduler
// time units are kernel time values (exact to the resolution); the global
// quantum is the TLM global quantum. Host threads reach the simulation thread
// only through addCallback, removeCallback and stopRequest, which two
// primitive channels carry to the kernel process "qor__async_thread".
//
// During a run until a shutdown while the kernel is kept alive
// (run_until_shutdown and keep_kernel_alive, RuntimeHooks.h) those channels
// make a kernel without activity wait for the next host request instead of
// ending its run, so that the run returns only after sc_stop (or sc_pause).
// Every other run ends as SystemC's do: sc_start(duration) at its end time,
// and requests made between runs wait for the next one.
//
// This header names no SystemC type beyond forward declarations, so callers
// of the mapping do not pay for the kernel's headers.

#include "Framework/scheduler/systemc/Trace.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace sc_core {
class sc_process_b;
class sc_process_handle;
}  // namespace sc_core

namespace qor {

class qor_simcontrol_if;
class async_request;
class clear_stop_request_proxy_class;

// The objects the mapping hands out and the records of their kernel
// processes (SchedulerObjectsSc.h).
class scheduler_mapping_Thread;
class scheduler_mapping_sc_thread;
class scheduler_mapping_sc_method;
class scheduler_mapping_Timer;
class scheduler_mapping_ThreadSignal;

/// One per simulation controller, made by create_scheduler_mapping during
/// elaboration (the kernel takes new primitive channels only then) on the
/// thread that will run the kernel. Threads: see the scheduler interface;
/// the helpers below the interface are for the thread, signal and timer
/// objects and run on the simulation thread.
class scheduler_mapping : public zg::v1_scheduler::SchedulerInterfaceForComponents
{
public:
    explicit scheduler_mapping(qor_simcontrol_if* controller);
    ~scheduler_mapping() override;
    scheduler_mapping(scheduler_mapping const&) = delete;
    scheduler_mapping& operator=(scheduler_mapping const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;
    zg::v1_scheduler::Timer* createTimer(char const* name, zg::v1_scheduler::TimerCallback* callback) override;
    zg::v1_scheduler::ThreadSignal* createThreadSignal(char const* name) override;
    void wait(zg::v1_scheduler::ThreadSignal* signal) override;
    void wait(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override;
    void wait(std::uint64_t time) override;
    void setGlobalQuantum(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override;
    void setGlobalQuantum(std::uint64_t time) override;
    double getGlobalQuantumSeconds() override;
    std::uint64_t getGlobalQuantum(std::uint64_t ignored) override;
    void setMinSyncLatency(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override;
    void setMinSyncLatency(std::uint64_t time) override;
    double getMinSyncLatencySeconds() override;
    std::uint64_t getMinSyncLatency(std::uint64_t ignored) override;
    void setNextSyncPoint(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override;
    void setNextSyncPoint(std::uint64_t time) override;
    double getNextSyncPointSeconds() override;
    std::uint64_t getNextSyncPoint(std::uint64_t ignored) override;
    void getMinSyncLatencyAndNextSyncPoint(std::uint64_t& latency, std::uint64_t& next) override;
    void getMinSyncLatencyAndNextSyncPointSeconds(double& latency, double& next) override;
    void addCallback(zg::v1_scheduler::SchedulerCallback* callback) override;
    void removeCallback(zg::v1_scheduler::SchedulerCallback* callback) override;
    double getCurrentSimulationTimeSeconds() override;
    std::uint64_t getCurrentSimulationTime(std::uint64_t ignored) override;
    double getSchedulerTimeUnit() override;
    void setSchedulerTimeUnit(double seconds) override;
    zg::v1_scheduler::SchedulerThread* getCurrentThread() override;
    zg::v1_scheduler::SchedulerThread* createThread(char const* name,
                                                    zg::v1_scheduler::SchedulerRunnable* runnable) override;
    void stopRequest() override;
    void stopAcknowledge(zg::v1_scheduler::SchedulerRunnable* runnable) override;

    /// True on the thread that runs the kernel. Any thread.
    bool is_simulation_thread() const;
    /// The gate of every trace message of the mapping and its objects,
    /// opened by QOR_KIV_VERBOSE.
    trace_gate const& trace() const { return trace_; }
    /// True when TOVARO_DISABLE_TA is exactly "1": waits set the next quantum
    /// size of the waiting thread.
    bool scheduler_managed_quanta() const { return managedQuanta_; }
    qor_simcontrol_if* controller() const { return controller_; }

    /// Records of the kernel processes, keyed by process. A record is entered
    /// when its process is spawned and erased before the record goes away.
    void enter_thread(sc_core::sc_process_b* process, scheduler_mapping_sc_thread* record);
    void erase_thread(sc_core::sc_process_b* process);
    void enter_method(sc_core::sc_process_b* process, scheduler_mapping_sc_method* record);
    void erase_method(sc_core::sc_process_b* process);
    /// The record of the running kernel process, or null when it is not a
    /// scheduler thread (or the kernel does not run).
    scheduler_mapping_sc_thread* current_thread_record() const;
    std::size_t thread_record_count() const { return threadRecords_.size(); }
    std::size_t method_record_count() const { return methodRecords_.size(); }

    /// Live objects, in creation order; not owned. Each object adds itself
    /// when made and removes itself when destroyed.
    void add_object(scheduler_mapping_Thread* thread);
    void remove_object(scheduler_mapping_Thread* thread);
    void add_object(scheduler_mapping_Timer* timer);
    void remove_object(scheduler_mapping_Timer* timer);
    void add_object(scheduler_mapping_ThreadSignal* signal);
    void remove_object(scheduler_mapping_ThreadSignal* signal);
    std::vector<scheduler_mapping_Thread*> const& threads() const { return threads_; }
    std::vector<scheduler_mapping_Timer*> const& timers() const { return timers_; }
    std::vector<scheduler_mapping_ThreadSignal*> const& thread_signals() const { return threadSignals_; }

    /// In scheduler-managed-quanta mode, after a wait: tells the current
    /// thread its next quantum size.
    void set_next_quantum_size_of_current();

    /// Clears a pending stop request; called through the stop proxy while
    /// the controller holds the simulation stopped.
    void clear_stop_request();
    bool stop_requested() const;

private:
    void asyncThreadProc();
    void pushStopRequest();
    void acknowledgeStop(zg::v1_scheduler::SchedulerRunnable* runnable);
    void afterWait();

    trace_gate trace_;
    std::vector<scheduler_mapping_Timer*> timers_;
    std::vector<scheduler_mapping_Thread*> threads_;
    std::vector<scheduler_mapping_ThreadSignal*> threadSignals_;
    std::unordered_map<sc_core::sc_process_b*, scheduler_mapping_sc_thread*> threadRecords_;
    std::unordered_map<sc_core::sc_process_b*, scheduler_mapping_sc_method*> methodRecords_;
    // Guarded by callbacksMutex_: callbacks_ from callbackHead_ on are queued.
    std::vector<zg::v1_scheduler::SchedulerCallback*> callbacks_;
    std::size_t callbackHead_ = 0;
    std::mutex callbacksMutex_;
    qor_simcontrol_if* controller_;
    std::unique_ptr<async_request> stopChannel_;
    std::unique_ptr<clear_stop_request_proxy_class> stopProxy_;
    std::unique_ptr<async_request> callbackChannel_;
    std::unique_ptr<sc_core::sc_process_handle> asyncProcess_;
    std::atomic<std::uint32_t> simulationThread_;
    vexal::PlexonRegistry registry_;
    bool managedQuanta_ = false;
    std::uint64_t minSyncLatency_ = 0;
};

/// A new mapping for controller, or null when controller is null. The
/// controller owns the result.
vexal::Plexon* create_scheduler_mapping(qor_simcontrol_if* controller);

// Made with the thread, signal and timer objects (SchedulerMappingCreate.cpp).
// The mapping calls them on the simulation thread with a non-null runnable or
// callback; a null name gets the object's default name. The caller owns the
// result.
zg::v1_scheduler::SchedulerThread* create_thread(scheduler_mapping& mapping, char const* name,
                                                 zg::v1_scheduler::SchedulerRunnable* runnable);
zg::v1_scheduler::ThreadSignal* create_thread_signal(scheduler_mapping& mapping, char const* name);
zg::v1_scheduler::Timer* create_timer(scheduler_mapping& mapping, char const* name,
                                      zg::v1_scheduler::TimerCallback* callback);
/// The stack in bytes for a thread running runnable: its TP_STACK_SIZE
/// answer rounded up to 4096, at least 131072.
std::size_t thread_stack_size(zg::v1_scheduler::SchedulerRunnable* runnable);
// The steps of getCurrentThread, wait and set_next_quantum_size_of_current
// that look into the objects; the mapping defines those members and calls
// these on the simulation thread.
/// The thread that record runs; null once the thread was destroyed or its
/// body has returned.
zg::v1_scheduler::SchedulerThread* thread_of(scheduler_mapping_sc_thread* record);
/// Tells the thread of record its next quantum size.
void set_next_quantum_size(scheduler_mapping_sc_thread* record);
/// Blocks the calling kernel thread process until signal (made by
/// create_thread_signal, not null) is notified.
void wait_for_thread_signal(zg::v1_scheduler::ThreadSignal* signal);

}  // namespace qor

#endif
