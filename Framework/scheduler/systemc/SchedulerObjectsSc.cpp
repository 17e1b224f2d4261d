/*
 * Runs scheduler threads, timers and thread signals as SystemC processes and events. A thread gets
 * its process record in start(); that record's process calls the body, then detaches from the
 * thread. A timer spawns its method process once, in its constructor, and set() schedules the
 * event that triggers it. Both kinds of record are entered in the mapping under their kernel
 * process pointer. Owner and record point at each other, so an owner's destructor hands its record
 * to release(), which postpones the delete while the process may still use it. None of this state
 * is locked, so everything must run on the simulation thread.
 */
#include "Framework/scheduler/systemc/SchedulerObjectsSc.h"

#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"

#define SC_INCLUDE_DYNAMIC_PROCESSES
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <systemc>

// A trace message of the objects: formats nothing unless the gate is open.
#define QOR_OBJECTS_TRACE(mapping, mask, type, ...)                                                                    \
    do {                                                                                                               \
        ::qor::trace_gate const& objectsTraceGate = (mapping).trace();                                                 \
        if (objectsTraceGate.on((mask)))                                                                               \
            objectsTraceGate.report((type), __FILE__, __LINE__, __VA_ARGS__);                                          \
    } while (false)

namespace qor {

namespace scheduler_objects_sc {

// Floor for every thread stack. The timer's record also prints it in its spawn trace, but sets no
// stack size on its options.
constexpr std::size_t kMinStackSize = 131072;
// Stack sizes are rounded up to a multiple of this. The upper limit below is itself a multiple,
// 2147479552 with a 32-bit int, so rounding a clamped size cannot push it past what an int holds.
constexpr std::size_t kStackGranule = 4096;
// The kernel takes the stack size as an int.
constexpr std::size_t kMaxStackSize = static_cast<std::size_t>(INT_MAX) / kStackGranule * kStackGranule;

// Current time as the kernel's raw integer count of its time resolution. sc_time::from_value takes
// the same unit in the event's timed notify, so timer arithmetic needs no conversion.
std::uint64_t now()
{
    return sc_core::sc_time_stamp().value();
}

// Keeps a null name out of the trace formatting by replacing it with a printable text.
char const* orNull(char const* text)
{
    return text != nullptr ? text : msg::kNullName;
}

// Records alive, detached ones included; simulation thread only.
std::size_t liveThreadRecords = 0;

}  // namespace scheduler_objects_sc

// The floor stands when there is no runnable, when it does not report the property, or when it
// asks for less. A request of 200000 becomes (200000 + 4095) / 4096 = 49 granules, which is 200704
// bytes.
std::size_t thread_stack_size(zg::v1_scheduler::SchedulerRunnable* runnable)
{
    std::uint64_t asked = 0;
    std::size_t size = scheduler_objects_sc::kMinStackSize;
    // The upper limit is compared before the cast, so a huge request cannot be cut down to a small
    // one where size_t is narrower than 64 bits.
    if (runnable != nullptr && runnable->getThreadProperty(zg::v1_scheduler::TP_STACK_SIZE, asked) &&
        asked >= scheduler_objects_sc::kMinStackSize)
        size = asked >= scheduler_objects_sc::kMaxStackSize ? scheduler_objects_sc::kMaxStackSize
                                                            : static_cast<std::size_t>(asked);
    return (size + scheduler_objects_sc::kStackGranule - 1) / scheduler_objects_sc::kStackGranule *
           scheduler_objects_sc::kStackGranule;
}

// ---------------------------------------------------------------------------

scheduler_mapping_sc_event::scheduler_mapping_sc_event(scheduler_mapping& mapping, char const* name)
    : mapping_(mapping), name_(name)
{
}

// An immediate notification is not remembered: a process that begins to wait after this call
// misses it.
void scheduler_mapping_sc_event::notify()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kKernel, msg::kTypeScEvent, msg::kEventNotifyNow, name_);
    event_.notify();
}

// With 0 units the kernel makes this a delta notification, which fires in the next delta cycle and
// not inside the call. When one is already pending, the earlier of the two wins.
void scheduler_mapping_sc_event::notify(std::uint64_t units)
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kKernel, msg::kTypeScEvent, msg::kEventNotifyAfter, name_,
                      static_cast<unsigned long long>(units));
    event_.notify(sc_core::sc_time::from_value(units));
}

void scheduler_mapping_sc_event::cancel()
{
    event_.cancel();
}

// ---------------------------------------------------------------------------

scheduler_mapping_sc_thread_runnable::~scheduler_mapping_sc_thread_runnable() = default;

// Needs a non-null thread, which it asks for its name and body at once. sc_spawn only makes the
// process runnable, so the map entry is in place before thread_proc first runs.
scheduler_mapping_sc_thread::scheduler_mapping_sc_thread(scheduler_mapping& mapping,
                                                         scheduler_mapping_sc_thread_runnable* thread)
    : mapping_(mapping), thread_(thread)
{
    ++scheduler_objects_sc::liveThreadRecords;
    char const* name = thread_->thread_name();
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kScThreadCreate, name);
    // The cast loses nothing, because thread_stack_size never returns more than an int can hold.
    int const stackSize = static_cast<int>(thread_stack_size(thread_->body()));
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kKernel, msg::kTypeScThread, msg::kScThreadSpawn, name, stackSize);
    sc_core::sc_spawn_options options;
    options.set_stack_size(stackSize);
    // The process keeps a raw pointer to this record, so the record must live until thread_proc
    // has ended. The null name lets the kernel generate one, so two threads with equal names do
    // not clash.
    process_ = sc_core::sc_spawn([this] { thread_proc(); }, nullptr, &options);
    process_key_ = static_cast<sc_core::sc_process_b*>(process_);
    mapping_.enter_thread(process_key_, this);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kAddScThread,
                      static_cast<void*>(process_key_), static_cast<void*>(this));
}

scheduler_mapping_sc_thread::~scheduler_mapping_sc_thread()
{
    --scheduler_objects_sc::liveThreadRecords;
}

std::size_t scheduler_mapping_sc_thread::live_records()
{
    return scheduler_objects_sc::liveThreadRecords;
}

// An unchecked downcast. It holds because start() passes its own scheduler_mapping_Thread; a
// record built on another implementer of the interface would make it invalid.
scheduler_mapping_Thread* scheduler_mapping_sc_thread::thread() const
{
    return static_cast<scheduler_mapping_Thread*>(thread_);
}

// The mapping gives the distance in seconds; the thread converts it to ticks of its own clock and
// stores it as a property of the runnable.
void scheduler_mapping_sc_thread::set_next_quantum_size()
{
    if (thread_ == nullptr)
        return;
    double const next = mapping_.getNextSyncPointSeconds();
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kNextSyncPointForThread,
                      thread_->thread_name(), next);
    thread_->set_next_quantum_size(next);
}

// Runs twice in the usual case, once when the body returns and again from the thread's destructor.
// The second call changes nothing, since thread_ is null by then and the process has already left
// the map or the simulation has ended.
void scheduler_mapping_sc_thread::terminate()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kThreadTerminate,
                      thread_ != nullptr ? thread_->thread_name() : "");
    if (thread_ != nullptr) {
        thread_->set_terminated();
        thread_ = nullptr;
    }
    if (process_key_ != nullptr && !sc_core::sc_end_of_simulation_invoked()) {
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kRemoveScThread,
                          static_cast<void*>(process_key_), static_cast<void*>(this));
        mapping_.erase_thread(process_key_);
        process_key_ = nullptr;
    }
}

void scheduler_mapping_sc_thread::release(scheduler_mapping_sc_thread* record)
{
    // A process that has not finished may still resume (it waits, or has not
    // begun): it then finds its record detached and deletes it on the way
    // out. Once the kernel has ended the simulation, no process resumes.
    if (!record->finished_ && !sc_core::sc_end_of_simulation_invoked())
        record->released_ = true;
    else
        delete record;
}

// Entered by the kernel when it first schedules the process. If the thread was deleted before
// that, thread_ is null, the body is skipped and the record only cleans up. The thread can also be
// deleted while its body waits, which is why thread_ is tested again after run_thread_proc.
void scheduler_mapping_sc_thread::thread_proc()
{
    if (thread_ != nullptr) {
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kThreadProcEnter,
                          thread_->thread_name());
        if (mapping_.scheduler_managed_quanta()) {
            // start() has already set this property. Setting it again picks up a global quantum or
            // clock frequency that changed before the process first ran.
            double const quantum = mapping_.getGlobalQuantumSeconds();
            QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kGlobalQuantumForThread,
                              thread_->thread_name(), quantum);
            thread_->set_default_quantum_size(quantum);
        }
        // The handler for sc_unwind_exception must stay ahead of the one for std::exception, its
        // base class. Otherwise a kill or reset would be reported as an uncaught error and
        // swallowed here.
        try {
            thread_->run_thread_proc();
            QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScThread, msg::kThreadProcReturned,
                              thread_ != nullptr ? thread_->thread_name() : "");
        } catch (sc_core::sc_unwind_exception const&) {
            // The kernel kills or resets the process: let it unwind, with the
            // record left consistent.
            finished_ = true;
            terminate();
            if (released_)
                delete this;
            // SystemC requires this exception to be passed on. The rethrow reads no member, so it
            // still works after the record has deleted itself.
            throw;
        } catch (std::exception const& e) {
            // An exception from the body ends only this thread: it becomes a warning and does not
            // reach the kernel, and the cleanup below runs as after a normal return.
            get_report_handler()->warning(thread_ != nullptr ? thread_->thread_name() : "", __FILE__, __LINE__,
                                          msg::kUncaughtThread, e.what());
        } catch (...) {
            get_report_handler()->warning(thread_ != nullptr ? thread_->thread_name() : "", __FILE__, __LINE__, "%s",
                                          msg::kUncaughtThreadUnknown);
        }
    }
    // Tells a later release() that the process will not resume, so the thread's destructor can
    // delete the record directly. If the thread went first, released_ is set and this process is
    // the last user of the record, so it deletes it.
    finished_ = true;
    terminate();
    if (released_)
        delete this;
}

// ---------------------------------------------------------------------------

scheduler_mapping_Thread::scheduler_mapping_Thread(scheduler_mapping& mapping, char const* name,
                                                   zg::v1_scheduler::SchedulerRunnable* runnable)
    : name_(name), mapping_(mapping), runnable_(runnable)
{
}

// The thread leaves its clock first, so that no frequency callback can reach a half-destroyed
// object, then the mapping, then its record. When the destructor runs while the process is still
// waiting, the record outlives the thread.
scheduler_mapping_Thread::~scheduler_mapping_Thread()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadDestroy, name_.c_str());
    if (clock_ != nullptr)
        clock_->removeObserver(this);
    clock_ = nullptr;
    if (!sc_core::sc_end_of_simulation_invoked()) {
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, "%s", msg::kRemoveThread);
        mapping_.remove_object(this);
    }
    if (record_ != nullptr) {
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kScThreadDestroy, name_.c_str());
        // Must run while this object is still whole, because terminate() calls back into
        // thread_name() and set_terminated().
        record_->terminate();
        scheduler_mapping_sc_thread::release(record_);
        record_ = nullptr;
    }
}

// The warning does not stop the change: the new clock is adopted either way. A null clock detaches
// the thread and sets the frequency to 0. Tick counts already handed to the runnable are not
// recalculated; the new frequency counts from the next conversion.
void scheduler_mapping_Thread::setFrequency(zg::v1_scheduler::FrequencySource* clock)
{
    if (!mapping_.scheduler_managed_quanta())
        get_report_handler()->warning(QOR_ID_VLM_DEPRECATION, __FILE__, __LINE__, msg::kThreadSetFrequencyUnsupported,
                                      name_.c_str());
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadSetFrequency,
                      clock != nullptr ? scheduler_objects_sc::orNull(clock->getName()) : msg::kNullName,
                      clock != nullptr ? clock->getFrequency() : 0.0, name_.c_str());
    // Leaving the old clock before joining the new one keeps a single registration, even when the
    // same clock is passed again.
    if (clock_ != nullptr)
        clock_->removeObserver(this);
    clock_ = clock;
    frequency_ = clock_ != nullptr ? clock_->getFrequency() : 0.0;
    if (clock_ != nullptr)
        clock_->addObserver(this);
}

// Does nothing on a second call, or once the thread has terminated. The body does not run inside
// this call: the kernel enters it later, when it schedules the new process.
void scheduler_mapping_Thread::start()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadStart, name_.c_str());
    if (record_ != nullptr || terminated_)
        return;
    if (mapping_.scheduler_managed_quanta()) {
        double const quantum = mapping_.getGlobalQuantumSeconds();
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kGlobalQuantumForThread, name_.c_str(),
                          quantum);
        set_default_quantum_size(quantum);
    }
    record_ = new scheduler_mapping_sc_thread(mapping_, this);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadStartReturned, name_.c_str());
}

void scheduler_mapping_Thread::notifyFrequencyChanged(zg::v1_scheduler::FrequencySource* source)
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadFrequencyChanged,
                      source != nullptr ? scheduler_objects_sc::orNull(source->getName()) : msg::kNullName,
                      source != nullptr ? source->getFrequency() : 0.0, name_.c_str());
    // The frequency comes from clock_, not from the source argument, which is used for the trace
    // only.
    frequency_ = clock_ != nullptr ? clock_->getFrequency() : 0.0;
}

// Dropping the pointer keeps the destructor and setFrequency from calling removeObserver on a
// source that is gone. With the frequency at 0, quantum_ticks turns every positive duration into 1
// tick.
void scheduler_mapping_Thread::notifyFrequencySourceDestroyed(zg::v1_scheduler::FrequencySource* source)
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kThreadFrequencySourceDestroyed,
                      source != nullptr ? scheduler_objects_sc::orNull(source->getName()) : msg::kNullName,
                      source != nullptr ? source->getFrequency() : 0.0, name_.c_str());
    clock_ = nullptr;
    frequency_ = 0.0;
}

void scheduler_mapping_Thread::run_thread_proc()
{
    runnable_->threadProc();
}

// Rounds up, so a quantum is not shorter than the time asked for: 0.25 s at 10 Hz is 2.5 ticks and
// gives 3.
std::uint64_t scheduler_mapping_Thread::quantum_ticks(double seconds) const
{
    // Written as a negation so that NaN gives 0 too, along with zero and negative durations.
    if (!(seconds > 0.0))
        return 0;
    double const ticks = std::ceil(seconds * frequency_);
    // Reached with a product of 0, as when no clock is set, or with NaN. One tick keeps a positive
    // duration distinct from the 0 returned for no time at all.
    if (!(ticks >= 1.0))
        return 1;
    // As a double this limit rounds to 2 to the power 64. Converting a value that large to a
    // 64-bit integer is undefined, so it saturates here first.
    if (ticks >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(ticks);
}

void scheduler_mapping_Thread::set_default_quantum_size(double seconds)
{
    std::uint64_t const ticks = quantum_ticks(seconds);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kSetDefaultQuantum, seconds, name_.c_str(),
                      static_cast<unsigned long long>(ticks));
    runnable_->setThreadProperty(zg::v1_scheduler::TP_DEFAULT_QUANTUM_SIZE, ticks);
}

// Calls the runnable directly, whereas set_next_quantum_size passes its ticks through the
// TP_BREAK_QUANTUM property. Both convert in the same way, so a positive time shorter than a tick
// still counts as 1.
void scheduler_mapping_Thread::break_quantum(double seconds)
{
    std::uint64_t const ticks = quantum_ticks(seconds);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kBreakQuantum, seconds, name_.c_str(),
                      static_cast<unsigned long long>(ticks));
    runnable_->breakQuantum(ticks);
}

void scheduler_mapping_Thread::set_next_quantum_size(double seconds)
{
    std::uint64_t const ticks = quantum_ticks(seconds);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeThread, msg::kSetNextQuantum, seconds, name_.c_str(),
                      static_cast<unsigned long long>(ticks));
    runnable_->setThreadProperty(zg::v1_scheduler::TP_BREAK_QUANTUM, ticks);
}

bool scheduler_mapping_Thread::forward_stop_request()
{
    return runnable_->stopRequest();
}

// Nothing clears the flag again, so start() returns early from here on.
void scheduler_mapping_Thread::set_terminated()
{
    terminated_ = true;
}

// ---------------------------------------------------------------------------

scheduler_mapping_sc_method_runnable::~scheduler_mapping_sc_method_runnable() = default;

// Spawns a method process, which runs to completion on each trigger and cannot wait, so the timer
// callback it leads to must not wait either.
scheduler_mapping_sc_method::scheduler_mapping_sc_method(scheduler_mapping& mapping, scheduler_mapping_sc_event& event,
                                                         scheduler_mapping_sc_method_runnable* timer)
    : mapping_(mapping), event_(event), timer_(timer)
{
    char const* name = timer_->method_name();
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScMethod, msg::kScMethodCreate, name);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kKernel, msg::kTypeScMethod, msg::kScMethodSpawn, name,
                      static_cast<int>(scheduler_objects_sc::kMinStackSize));
    sc_core::sc_spawn_options options;
    options.spawn_method();
    options.set_sensitivity(&event_.event());
    // Without this the kernel would run the process once without any event. If set(100) had
    // already armed the timer, handle_expiry would take that run for the expiry and call back 100
    // units early.
    options.dont_initialize();
    process_ = sc_core::sc_spawn([this] { method_proc(); }, nullptr, &options);
    process_key_ = static_cast<sc_core::sc_process_b*>(process_);
    mapping_.enter_method(process_key_, this);
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScMethod, msg::kAddScMethod,
                      static_cast<void*>(process_key_), static_cast<void*>(this));
}

scheduler_mapping_sc_method::~scheduler_mapping_sc_method() = default;

// A repeated call finds process_key_ null and leaves the map alone. timer_ is null when a callback
// deleted its timer and then threw, which brings method_proc here after release().
void scheduler_mapping_sc_method::disable_and_erase()
{
    if (timer_ != nullptr)
        timer_->disable();
    if (process_key_ != nullptr) {
        QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScMethod, msg::kRemoveScMethod,
                          static_cast<void*>(process_key_), static_cast<void*>(this));
        mapping_.erase_method(process_key_);
        process_key_ = nullptr;
    }
}

// running_ is true when the timer is deleted from its own callback, with method_proc still on the
// call stack. Deleting the record then would pull it from under that call, so method_proc does it
// at its end.
void scheduler_mapping_sc_method::release(scheduler_mapping_sc_method* record)
{
    record->timer_ = nullptr;
    if (record->running_)
        record->released_ = true;
    else
        delete record;
}

void scheduler_mapping_sc_method::method_proc()
{
    if (timer_ == nullptr)
        return;
    running_ = true;
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScMethod, msg::kMethodProcEnter, timer_->method_name());
    try {
        // The callback may delete the timer, in which case release() has set timer_ to null by the
        // time this returns. The lines below therefore test it before asking for a name.
        timer_->handle_expiry();
    } catch (std::exception const& e) {
        get_report_handler()->warning(timer_ != nullptr ? timer_->method_name() : "", __FILE__, __LINE__,
                                      msg::kUncaughtMethod, e.what());
        // A callback that throws costs the timer its process entry and disables it, but the timer
        // object itself remains with its owner.
        disable_and_erase();
    } catch (...) {
        get_report_handler()->warning(timer_ != nullptr ? timer_->method_name() : "", __FILE__, __LINE__, "%s",
                                      msg::kUncaughtMethodUnknown);
        disable_and_erase();
    }
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreads, msg::kTypeScMethod, msg::kMethodProcLeave,
                      timer_ != nullptr ? timer_->method_name() : "");
    running_ = false;
    if (released_)
        delete this;
}

// ---------------------------------------------------------------------------

scheduler_mapping_Timer::scheduler_mapping_Timer(scheduler_mapping& mapping, char const* name,
                                                 zg::v1_scheduler::TimerCallback* callback)
    : name_(name), mapping_(mapping), callback_(callback), loop_event_(mapping, msg::kTimerLoopEvent)
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerCreate, name_.c_str());
    // Created in the constructor body because the record calls method_name() and takes a reference
    // to loop_event_, so both members must exist already. The one process serves every later
    // set().
    record_ = new scheduler_mapping_sc_method(mapping_, loop_event_, this);
}

scheduler_mapping_Timer::~scheduler_mapping_Timer()
{
    // Raised first, for the case where handle_expiry is waiting for the callback that is deleting
    // this timer. The flag lives on that function's stack, so it can still be read once the timer
    // is gone.
    if (destroyed_ != nullptr)
        *destroyed_ = true;
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerDestroy, name_.c_str());
    if (armed_)
        cancel();
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, "%s", msg::kRemoveTimer);
    mapping_.remove_object(this);
    // This still calls disable() on the timer, so it has to come before release(), which cuts the
    // record's link to it.
    record_->disable_and_erase();
    scheduler_mapping_sc_method::release(record_);
    record_ = nullptr;
}

// Has no effect on timing, as set() counts in scheduler time units and not in clock ticks.
void scheduler_mapping_Timer::setFrequency(zg::v1_scheduler::FrequencySource* /*clock*/)
{
    get_report_handler()->warning(QOR_ID_VLM_DEPRECATION, __FILE__, __LINE__, msg::kTimerSetFrequencyUnsupported,
                                  name_.c_str());
}

// Leaves disabled_ alone, so unlike after disable() the timer can be set again and will expire.
void scheduler_mapping_Timer::cancel()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerCancel, name_.c_str());
    if (armed_) {
        loop_event_.cancel();
        armed_ = false;
        interval_ = 0;
    }
}

// Setting an armed timer replaces its due time. The old notification has to be cancelled because
// the kernel keeps the earlier one: set(100) followed by set(500) would otherwise fire at 100.
bool scheduler_mapping_Timer::set(std::uint64_t time)
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerSet,
                      static_cast<unsigned long long>(time), 1, name_.c_str());
    if (armed_)
        loop_event_.cancel();
    armed_ = true;
    // Read before interval_ is worked out, since the clamp subtracts it. The sum of the two then
    // cannot overflow, and remaining() depends on that.
    start_time_ = scheduler_objects_sc::now();
    // A due time past the last instant the kernel can represent is clamped
    // to that instant, so that it never wraps round to an early one.
    interval_ = std::min(time, std::numeric_limits<std::uint64_t>::max() - start_time_);
    loop_event_.notify(interval_);
    return true;
}

bool scheduler_mapping_Timer::isSet()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerIsSet, armed_ ? 1 : 0, name_.c_str(),
                      static_cast<unsigned long long>(interval_));
    return armed_;
}

// Gives 0 when the timer is not armed or is already due. After set(100) at time 50 it is due at
// 150, so at time 120 it returns 30.
std::uint64_t scheduler_mapping_Timer::remaining()
{
    std::uint64_t const current = scheduler_objects_sc::now();
    std::uint64_t left = 0;
    if (armed_ && start_time_ + interval_ > current)
        left = start_time_ + interval_ - current;
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kTimers, msg::kTypeTimer, msg::kTimerRemaining,
                      static_cast<unsigned long long>(left), name_.c_str(), static_cast<unsigned long long>(current));
    return left;
}

void scheduler_mapping_Timer::disable()
{
    loop_event_.cancel();
    armed_ = false;
    interval_ = 0;
    disabled_ = true;
}

// The state is cleared before the callback runs, so inside it isSet() is false and the callback
// may call set() or cancel() itself.
void scheduler_mapping_Timer::handle_expiry()
{
    if (disabled_ || !armed_)
        return;
    loop_event_.cancel();
    armed_ = false;
    interval_ = 0;
    // A local variable, because after the callback has deleted the timer no member may be read to
    // find that out.
    bool destroyed = false;
    destroyed_ = &destroyed;
    std::uint64_t next = 0;
    try {
        next = callback_->signal();
    } catch (...) {
        // If the timer is gone, even resetting destroyed_ would write to freed memory. Otherwise
        // it must be reset, or it would point into a stack frame that has ended.
        if (!destroyed)
            destroyed_ = nullptr;
        throw;
    }
    if (destroyed)
        return;
    destroyed_ = nullptr;
    // A non-zero result is the next interval, which makes the timer periodic: returning 50 at time
    // 200 makes it due at 250, replacing what the callback set itself. With 0, a set() made inside
    // the callback stays in force.
    if (next != 0 && !disabled_)
        set(next);
}

// ---------------------------------------------------------------------------

scheduler_mapping_ThreadSignal::scheduler_mapping_ThreadSignal(scheduler_mapping& mapping, char const* name)
    : name_(name), mapping_(mapping), event_(mapping, msg::kThreadSignalEvent)
{
}

scheduler_mapping_ThreadSignal::~scheduler_mapping_ThreadSignal()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreadSignals, msg::kTypeSignalRemoval, msg::kThreadSignalDestroy,
                      name_.c_str());
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreadSignals, msg::kTypeSignalRemoval, "%s", msg::kRemoveThreadSignal);
    mapping_.remove_object(this);
}

void scheduler_mapping_ThreadSignal::notify()
{
    QOR_OBJECTS_TRACE(mapping_, trace_gate::kThreadSignals, msg::kTypeThreadSignal, msg::kThreadSignalNotify,
                      name_.c_str());
    // Outside a running simulation the signal is dropped, not kept for later. SystemC treats an
    // immediate notification during elaboration as an error.
    if (!sc_core::sc_is_running())
        return;
    event_.notify();
}

}  // namespace qor

#undef QOR_OBJECTS_TRACE
