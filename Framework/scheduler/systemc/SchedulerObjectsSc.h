#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_SCHEDULEROBJECTSSC_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_SCHEDULEROBJECTSSC_H

// The objects that the scheduler mapping hands out, on the SystemC kernel:
// a scheduler thread is a thread process running its body as a co-routine, a
// thread signal is an event notified immediately, a timer is a method process
// statically sensitive to an event notified after the timer's interval.
//
// Every operation runs on the simulation thread. The handed-out objects are
// owned by whoever created them; the process records belong to their objects
// and outlive them only while the kernel may still run their process.

#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <systemc>

namespace qor {

/// A kernel event with the name that trace messages give it.
class scheduler_mapping_sc_event
{
public:
    /// name must outlive the event (the callers pass literals).
    scheduler_mapping_sc_event(scheduler_mapping& mapping, char const* name);

    scheduler_mapping_sc_event(scheduler_mapping_sc_event const&) = delete;
    scheduler_mapping_sc_event& operator=(scheduler_mapping_sc_event const&) = delete;

    char const* name() const { return name_; }
    sc_core::sc_event& event() { return event_; }

    /// Wakes the processes waiting now, in the current evaluation phase.
    void notify();
    /// Fires after units scheduler time units, replacing no earlier timed
    /// notification (cancel first).
    void notify(std::uint64_t units);
    void cancel();

private:
    scheduler_mapping& mapping_;
    char const* name_;
    sc_core::sc_event event_;
};

/// How a thread's process record drives its thread. The order of the
/// operations is that of the thread's interface towards its record.
class scheduler_mapping_sc_thread_runnable
{
public:
    virtual char const* thread_name() = 0;
    /// Runs the body's threadProc.
    virtual void run_thread_proc() = 0;
    virtual void set_default_quantum_size(double seconds) = 0;
    virtual void break_quantum(double seconds) = 0;
    virtual void set_next_quantum_size(double seconds) = 0;
    /// The body's stopRequest.
    virtual bool forward_stop_request() = 0;
    /// The body has returned (or its record went away): the thread cannot be
    /// started again.
    virtual void set_terminated() = 0;
    virtual zg::v1_scheduler::SchedulerRunnable* body() = 0;
    virtual ~scheduler_mapping_sc_thread_runnable();
};

/// The process record of a started thread: spawns the thread process and is
/// entered in the mapping's thread process map while that process runs.
///
/// Lifetime: owned by its thread. When the thread is deleted while its
/// process can still run, the record is detached (thread() becomes null, the
/// body is not called back) and deletes itself when the process ends, so a
/// process that resumes later never reaches freed memory.
class scheduler_mapping_sc_thread
{
public:
    scheduler_mapping_sc_thread(scheduler_mapping& mapping, scheduler_mapping_sc_thread_runnable* thread);

    scheduler_mapping_sc_thread(scheduler_mapping_sc_thread const&) = delete;
    scheduler_mapping_sc_thread& operator=(scheduler_mapping_sc_thread const&) = delete;

    /// The thread, or null once the body has returned or the thread is gone.
    scheduler_mapping_Thread* thread() const;
    /// Hands the body the distance to the next synchronisation point; does
    /// nothing once the body has returned. Called after every wait.
    void set_next_quantum_size();
    /// The body has returned or the thread is being deleted: detaches the
    /// thread and leaves the process map (unless the kernel has ended).
    void terminate();

    /// Called by the thread's destructor instead of delete.
    static void release(scheduler_mapping_sc_thread* record);

    /// Records alive in this process, detached ones included.
    static std::size_t live_records();

private:
    ~scheduler_mapping_sc_thread();
    void thread_proc();

    scheduler_mapping& mapping_;
    scheduler_mapping_sc_thread_runnable* thread_;
    sc_core::sc_process_handle process_;
    sc_core::sc_process_b* process_key_ = nullptr;
    bool finished_ = false;
    bool released_ = false;
};

/// A scheduler thread.
class scheduler_mapping_Thread : public zg::v1_scheduler::SchedulerThread,
                                 public zg::v1_scheduler::FrequencyObserver,
                                 public scheduler_mapping_sc_thread_runnable
{
public:
    scheduler_mapping_Thread(scheduler_mapping& mapping, char const* name,
                             zg::v1_scheduler::SchedulerRunnable* runnable);
    ~scheduler_mapping_Thread() override;

    scheduler_mapping_Thread(scheduler_mapping_Thread const&) = delete;
    scheduler_mapping_Thread& operator=(scheduler_mapping_Thread const&) = delete;

    char const* getName() override { return name_.c_str(); }

    void setFrequency(zg::v1_scheduler::FrequencySource* clock) override;
    void start() override;
    zg::v1_scheduler::SchedulerRunnable* getRunnable() override { return runnable_; }

    void notifyFrequencyChanged(zg::v1_scheduler::FrequencySource* source) override;
    void notifyFrequencySourceDestroyed(zg::v1_scheduler::FrequencySource* source) override;

    char const* thread_name() override { return name_.c_str(); }
    void run_thread_proc() override;
    void set_default_quantum_size(double seconds) override;
    void break_quantum(double seconds) override;
    void set_next_quantum_size(double seconds) override;
    bool forward_stop_request() override;
    void set_terminated() override;
    zg::v1_scheduler::SchedulerRunnable* body() override { return runnable_; }

    /// Ticks of the thread's clock in seconds: 0 for 0 seconds, otherwise
    /// at least 1.
    std::uint64_t quantum_ticks(double seconds) const;

private:
    void detach_clock();

    std::string name_;
    scheduler_mapping& mapping_;
    zg::v1_scheduler::FrequencySource* clock_ = nullptr;
    double frequency_ = 0.0;
    zg::v1_scheduler::SchedulerRunnable* runnable_;
    scheduler_mapping_sc_thread* record_ = nullptr;
    bool terminated_ = false;
};

/// How a timer's process record drives its timer.
class scheduler_mapping_sc_method_runnable
{
public:
    virtual char const* method_name() = 0;
    /// Cancels the event, unarms and marks the timer disabled for good.
    virtual void disable() = 0;
    virtual void handle_expiry() = 0;
    virtual ~scheduler_mapping_sc_method_runnable();
};

/// The process record of a timer: its method process, spawned with the
/// timer, statically sensitive to the timer's event and not initialised.
/// Deleted by the timer, or by its own process when the timer is deleted
/// from inside its callback.
class scheduler_mapping_sc_method
{
public:
    scheduler_mapping_sc_method(scheduler_mapping& mapping, scheduler_mapping_sc_event& event,
                                scheduler_mapping_sc_method_runnable* timer);

    scheduler_mapping_sc_method(scheduler_mapping_sc_method const&) = delete;
    scheduler_mapping_sc_method& operator=(scheduler_mapping_sc_method const&) = delete;

    /// Disables the timer and leaves the method process map.
    void disable_and_erase();
    /// Called by the timer's destructor instead of delete.
    static void release(scheduler_mapping_sc_method* record);

private:
    ~scheduler_mapping_sc_method();
    void method_proc();

    scheduler_mapping& mapping_;
    scheduler_mapping_sc_event& event_;
    scheduler_mapping_sc_method_runnable* timer_;
    sc_core::sc_process_handle process_;
    sc_core::sc_process_b* process_key_ = nullptr;
    bool running_ = false;
    bool released_ = false;
};

/// A one-shot timer in scheduler time units. An expiry past the largest time
/// the kernel can represent happens at that time instead.
class scheduler_mapping_Timer : public zg::v1_scheduler::Timer, public scheduler_mapping_sc_method_runnable
{
public:
    scheduler_mapping_Timer(scheduler_mapping& mapping, char const* name, zg::v1_scheduler::TimerCallback* callback);
    ~scheduler_mapping_Timer() override;

    scheduler_mapping_Timer(scheduler_mapping_Timer const&) = delete;
    scheduler_mapping_Timer& operator=(scheduler_mapping_Timer const&) = delete;

    char const* getName() override { return name_.c_str(); }
    void setFrequency(zg::v1_scheduler::FrequencySource* clock) override;
    void cancel() override;
    bool set(std::uint64_t time) override;
    bool isSet() override;
    std::uint64_t remaining() override;

    char const* method_name() override { return name_.c_str(); }
    void disable() override;
    void handle_expiry() override;

private:
    std::string name_;
    scheduler_mapping& mapping_;
    zg::v1_scheduler::TimerCallback* callback_;
    std::uint64_t interval_ = 0;
    std::uint64_t start_time_ = 0;
    scheduler_mapping_sc_event loop_event_;
    scheduler_mapping_sc_method* record_ = nullptr;
    bool armed_ = false;
    bool disabled_ = false;
    /// Set while the callback runs; the destructor raises the flag it points
    /// to, so an expiry whose callback deleted the timer stops touching it.
    bool* destroyed_ = nullptr;
};

/// Wakes the threads that wait on it at the moment of notify.
class scheduler_mapping_ThreadSignal : public zg::v1_scheduler::ThreadSignal
{
public:
    scheduler_mapping_ThreadSignal(scheduler_mapping& mapping, char const* name);
    ~scheduler_mapping_ThreadSignal() override;

    scheduler_mapping_ThreadSignal(scheduler_mapping_ThreadSignal const&) = delete;
    scheduler_mapping_ThreadSignal& operator=(scheduler_mapping_ThreadSignal const&) = delete;

    char const* getName() override { return name_.c_str(); }
    void notify() override;

    /// The event that wait(ThreadSignal*) waits for.
    sc_core::sc_event& event() { return event_.event(); }

private:
    std::string name_;
    scheduler_mapping& mapping_;
    scheduler_mapping_sc_event event_;
};

}  // namespace qor

#endif
