/*
 * Maps the engine's scheduler calls onto the SystemC kernel. Requests from other threads travel
 * through two channels, one for stops and one for callbacks, to a spawned kernel process that
 * loops over both and sleeps when neither is pending. Calls made inside a kernel process find
 * their scheduler thread by looking up the running process in a record map. Waits block in the
 * kernel and then, in managed mode, refresh the thread's quantum size. Times are passed as raw
 * kernel time values, and the variants in seconds multiply those by the time unit.
 */
#include "Framework/scheduler/systemc/SchedulerMapping.h"

#include "Framework/scheduler/systemc/AsyncRequest.h"
#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/scheduler/systemc/StopProxy.h"
#include "Framework/zg/scheduler/SchedulerTime.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sysc/kernel/sc_dynamic_processes.h>
#include <systemc>
#include <tlm>

namespace qor {

namespace scheduler_mapping_detail {
// Record maps and callback list are sized once so that entering a record or
// queueing a callback does not allocate in the common case.
constexpr std::size_t kReservedRecords = 64;
constexpr std::size_t kReservedCallbacks = 64;

// Returns 0, which leaves the trace flags empty, when the variable is absent or does not start
// with a number. Base 0 accepts the C notations: "0x10" gives 16, "010" gives 8 and "10" gives 10.
std::uint32_t verboseFlags()
{
    std::string text;
    if (!VLMEnvironmentVariables::get_env_if_present("QOR_KIV_VERBOSE", text, true))
        return 0;
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

// Only the exact text "1" turns the mode on; "true", "01" or an absent variable leave it off.
bool managedQuanta()
{
    std::string text;
    return VLMEnvironmentVariables::get_env_if_present("TOVARO_DISABLE_TA", text, true) && text == "1";
}

// Takes units as a raw count of the kernel's time resolution, so no floating-point rounding
// occurs. At SystemC's default resolution of 1 ps, 5000 units are 5 ns.
sc_core::sc_time kernelTime(std::uint64_t units)
{
    return sc_core::sc_time::from_value(units);
}

// Removes the first match and keeps the order of the rest, so the object lists stay in creation
// order. An item that is not in the list is ignored.
template <class T>
void eraseOne(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Substitutes a placeholder both for a null object and for an object whose name is null, so trace
// arguments are never null strings.
char const* nameOrNull(zg::v1_scheduler::SchedulerObject* object)
{
    char const* name = object != nullptr ? object->getName() : nullptr;
    return name != nullptr ? name : msg::kNullName;
}
}  // namespace scheduler_mapping_detail

// Takes the calling thread as the simulation thread for now; asyncThreadProc stores the id again
// once the kernel runs it. The order in the body matters: the trace gate is set before its first
// use, and both channels exist before the process that reads them is spawned.
scheduler_mapping::scheduler_mapping(qor_simcontrol_if* controller)
    : controller_(controller), simulationThread_(os_current_thread_id()),
      registry_("qor::scheduler_mapping::schedulerInterfaceRegistry", false)
{
    threadRecords_.reserve(scheduler_mapping_detail::kReservedRecords);
    methodRecords_.reserve(scheduler_mapping_detail::kReservedRecords);
    callbacks_.reserve(scheduler_mapping_detail::kReservedCallbacks);

    trace_ = trace_gate(scheduler_mapping_detail::verboseFlags());
    // A separate gate, so these start-up messages do not depend on a category flag being set in
    // trace_.
    trace_gate const levelOnly(trace_gate::kLevelOnly);
    if (trace_.flags() != 0)
        levelOnly.report(msg::kMappingType, __FILE__, __LINE__, msg::kEnabledVerbose, trace_.flags());
    levelOnly.report(msg::kFromValueType, __FILE__, __LINE__, msg::kHasFromValue);

    // The two channels are separate so that a stop can be recognised and served ahead of queued
    // callbacks.
    stopChannel_ = std::make_unique<async_request>("qor__async_stop_request", *this);
    stopProxy_ = std::make_unique<clear_stop_request_proxy_class>(*this);
    callbackChannel_ = std::make_unique<async_request>("qor__pending_async_callbacks", *this);

    asyncProcess_ = std::make_unique<sc_core::sc_process_handle>(
        sc_core::sc_spawn([this] { asyncThreadProc(); }, "qor__async_thread"));
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kCreatedAsyncThread);

    // Makes the mapping itself what ObtainInterface can find under its interface name and
    // revision.
    registry_.RegisterInterface(IFNAME(), IFREVISION(), this);
    managedQuanta_ = scheduler_mapping_detail::managedQuanta();
}

scheduler_mapping::~scheduler_mapping()
{
    // The proxy forwards to clear_stop_request, which uses the stop channel, so the proxy goes
    // first.
    stopProxy_.reset();
    stopChannel_.reset();
    callbackChannel_.reset();
    asyncProcess_.reset();
}

vexal::Plexon* scheduler_mapping::ObtainInterface(char const* name, std::uint32_t minRevision,
                                                  std::uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

// Relaxed ordering is enough because only the id is compared; no other data is published through
// it.
bool scheduler_mapping::is_simulation_thread() const
{
    return os_current_thread_id() == simulationThread_.load(std::memory_order_relaxed);
}

// Body of the kernel process. Each pass serves one kind of request and starts over, so both
// channels are checked again before it sleeps and a stop is looked at before callbacks. A stop
// that arrives while callbacks are being run is served only after that queue is empty.
void scheduler_mapping::asyncThreadProc()
{
    simulationThread_.store(os_current_thread_id(), std::memory_order_relaxed);
    for (;;) {
        if (stopChannel_->pending()) {
            if (trace_.on(trace_gate::kAsync))
                trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kStopAcknowledgeFromAsync);
            // The request is not cleared here. That happens through clear_stop_request, and while
            // it stays pending the next pass acknowledges again instead of waiting.
            acknowledgeStop(stopProxy_.get());
            continue;
        }
        if (callbackChannel_->pending()) {
            std::unique_lock<std::mutex> lock(callbacksMutex_);
            if (trace_.on(trace_gate::kCallbacks))
                trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kProcessAsyncCallbacks);
            // The size is read again on each turn, so a callback queued by a running callback is
            // run in the same batch. Using an index rather than an iterator keeps the position
            // valid when push_back reallocates the vector.
            while (callbackHead_ < callbacks_.size()) {
                zg::v1_scheduler::SchedulerCallback* callback = callbacks_[callbackHead_++];
                // The head has already moved past this entry, so removeCallback no longer touches
                // it. Calling without the lock lets the callback itself use addCallback or
                // removeCallback, which would otherwise deadlock on the mutex.
                lock.unlock();
                callback->schedulerCallback();
                lock.lock();
            }
            // The lock is held from the last size check until the channel is cleared. If it were
            // released in between, addCallback could queue an entry, see the channel still pending
            // and not raise it, and the clear would then leave that entry without a wake-up.
            callbacks_.clear();
            callbackHead_ = 0;
            if (trace_.on(trace_gate::kCallbacks))
                trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kClearPendingAsyncCallbacks);
            callbackChannel_->clear();
            continue;
        }
        if (trace_.on(trace_gate::kAsync))
            trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kWaitingForAsyncRequest);
        // Either event resumes the process; the loop then asks the channels themselves which
        // request is there.
        sc_core::wait(stopChannel_->event() | callbackChannel_->event());
    }
}

// Callable from any thread. Null is ignored, and a callback added twice is queued and run twice.
void scheduler_mapping::addCallback(zg::v1_scheduler::SchedulerCallback* callback)
{
    if (trace_.on(trace_gate::kCallbacks))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kAddCallback);
    if (callback == nullptr)
        return;
    std::lock_guard<std::mutex> lock(callbacksMutex_);
    callbacks_.push_back(callback);
    // One raise covers the whole queue: with three additions before the process wakes, only the
    // first raises the channel.
    if (!callbackChannel_->pending()) {
        if (trace_.on(trace_gate::kCallbacks))
            trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kSettingPendingCallbacks);
        callbackChannel_->raise();
    }
}

// Drops every queued occurrence, but cannot recall a callback already taken from the queue, which
// may still be running when this returns on another thread. If the queue becomes empty the channel
// stays pending, and the process then finds nothing to run and clears it.
void scheduler_mapping::removeCallback(zg::v1_scheduler::SchedulerCallback* callback)
{
    if (trace_.on(trace_gate::kCallbacks))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kRemoveCallback);
    std::lock_guard<std::mutex> lock(callbacksMutex_);
    auto const head = callbacks_.begin() + static_cast<std::ptrdiff_t>(callbackHead_);
    callbacks_.erase(std::remove(head, callbacks_.end(), callback), callbacks_.end());
}

// On the simulation thread the running thread's runnable is offered the request first, and the
// channel is used only when there is no runnable or it answers false. Other threads go straight to
// the channel, since the current process and the record map belong to the simulation thread. A
// callback run by asyncThreadProc has no thread record, so its request goes to the channel too.
void scheduler_mapping::stopRequest()
{
    if (!is_simulation_thread()) {
        if (trace_.on(trace_gate::kAsync))
            trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kStopRequestForeign);
        pushStopRequest();
        return;
    }
    zg::v1_scheduler::SchedulerThread* current = getCurrentThread();
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kStopRequestSimulation,
                      current != nullptr ? msg::kToCurrentRunnable : msg::kToSchedulerItself);
    zg::v1_scheduler::SchedulerRunnable* body = current != nullptr ? current->getRunnable() : nullptr;
    if (body == nullptr || !body->stopRequest())
        pushStopRequest();
}

// Requests made while one is pending merge into it, so the controller sees a single stop.
void scheduler_mapping::pushStopRequest()
{
    if (stopChannel_->pending())
        return;
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kPushStopRequest);
    stopChannel_->raise();
}

void scheduler_mapping::stopAcknowledge(zg::v1_scheduler::SchedulerRunnable* runnable)
{
    acknowledgeStop(runnable);
}

// Shared by runnables that accepted a stop themselves and by asyncThreadProc, which passes the
// stop proxy as the runnable. The controller is called synchronously, on the caller's thread.
void scheduler_mapping::acknowledgeStop(zg::v1_scheduler::SchedulerRunnable* runnable)
{
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kStopAcknowledgeEnter,
                      scheduler_mapping_detail::nameOrNull(runnable));
    controller_->stop_acknowledge(runnable);
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kStopAcknowledgeLeave,
                      scheduler_mapping_detail::nameOrNull(runnable));
}

void scheduler_mapping::clear_stop_request()
{
    if (trace_.on(trace_gate::kAsync))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kClearStopRequest);
    stopChannel_->clear();
}

bool scheduler_mapping::stop_requested() const
{
    return stopChannel_->pending();
}

zg::v1_scheduler::Timer* scheduler_mapping::createTimer(char const* name, zg::v1_scheduler::TimerCallback* callback)
{
    if (callback == nullptr)
        return nullptr;
    return create_timer(*this, name, callback);
}

zg::v1_scheduler::ThreadSignal* scheduler_mapping::createThreadSignal(char const* name)
{
    return create_thread_signal(*this, name);
}

zg::v1_scheduler::SchedulerThread* scheduler_mapping::createThread(char const* name,
                                                                   zg::v1_scheduler::SchedulerRunnable* runnable)
{
    if (runnable == nullptr)
        return nullptr;
    return create_thread(*this, name, runnable);
}

// Looks the running process up by its address. Method processes and the mapping's own async
// process are not entered in threadRecords_, so they give null just as an idle kernel does.
scheduler_mapping_sc_thread* scheduler_mapping::current_thread_record() const
{
    if (!sc_core::sc_is_running())
        return nullptr;
    sc_core::sc_process_b* process = sc_core::sc_get_current_process_b();
    if (process == nullptr)
        return nullptr;
    auto it = threadRecords_.find(process);
    return it != threadRecords_.end() ? it->second : nullptr;
}

// The thread check comes first, so a foreign thread gets null without reading the unlocked record
// map. Null also results when the record outlives its thread object.
zg::v1_scheduler::SchedulerThread* scheduler_mapping::getCurrentThread()
{
    if (!is_simulation_thread())
        return nullptr;
    scheduler_mapping_sc_thread* record = current_thread_record();
    return record != nullptr ? thread_of(record) : nullptr;
}

// Runs after the kernel has resumed the caller, so the current process is again the one that
// waited and its own record is found.
void scheduler_mapping::afterWait()
{
    if (!managedQuanta_)
        return;
    set_next_quantum_size_of_current();
}

void scheduler_mapping::set_next_quantum_size_of_current()
{
    scheduler_mapping_sc_thread* record = current_thread_record();
    if (record != nullptr) {
        set_next_quantum_size(record);
        return;
    }
    if (trace_.on(trace_gate::kThreads))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kNoQuantumOutsideThreads);
}

void scheduler_mapping::wait(zg::v1_scheduler::ThreadSignal* signal)
{
    if (trace_.on(trace_gate::kThreadSignals)) {
        zg::v1_scheduler::SchedulerThread* current = getCurrentThread();
        char const* threadName = msg::kUnknownThread;
        // Having no record gives the unknown-thread text, while a record whose thread is already
        // gone gives an empty name.
        if (current_thread_record() != nullptr)
            threadName = current != nullptr ? current->getName() : "";
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kWaitSignal,
                      scheduler_mapping_detail::nameOrNull(signal), threadName);
    }
    // A null signal returns at once without blocking and without touching the quantum.
    if (signal == nullptr)
        return;
    if (trace_.on(trace_gate::kKernel))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kWaitSignalKernel);
    wait_for_thread_signal(signal);
    afterWait();
}

// Converts the ticks to scheduler time and leaves the blocking and the quantum update to the time
// overload.
void scheduler_mapping::wait(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock)
{
    wait(zg::clockTicksToSchedulerTime(ticks, clock, this));
}

void scheduler_mapping::wait(std::uint64_t time)
{
    if (trace_.on(trace_gate::kThreads)) {
        zg::v1_scheduler::SchedulerThread* current = getCurrentThread();
        char const* threadName = msg::kUnknownThread;
        if (current_thread_record() != nullptr)
            threadName = current != nullptr ? current->getName() : "";
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kWaitTime, static_cast<unsigned long long>(time),
                      threadName);
    }
    if (trace_.on(trace_gate::kKernel))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kWaitTimeKernel,
                      static_cast<unsigned long long>(time));
    // A time of 0 still yields: SystemC resumes the process one delta cycle later at the same
    // simulation time.
    sc_core::wait(scheduler_mapping_detail::kernelTime(time));
    afterWait();
}

void scheduler_mapping::setGlobalQuantum(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock)
{
    setGlobalQuantum(zg::clockTicksToSchedulerTime(ticks, clock, this));
}

void scheduler_mapping::setGlobalQuantum(std::uint64_t time)
{
    if (trace_.on(trace_gate::kQuantum))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kSetGlobalQuantum,
                      static_cast<unsigned long long>(time));
    // This is the TLM singleton, so the value also applies to models that use the TLM quantum
    // without going through the mapping.
    tlm::tlm_global_quantum::instance().set(scheduler_mapping_detail::kernelTime(time));
}

double scheduler_mapping::getGlobalQuantumSeconds()
{
    return static_cast<double>(getGlobalQuantum(0)) * getSchedulerTimeUnit();
}

// The parameter is unused; the seconds variant passes 0 merely to select this overload.
std::uint64_t scheduler_mapping::getGlobalQuantum(std::uint64_t)
{
    return tlm::tlm_global_quantum::instance().get().value();
}

void scheduler_mapping::setMinSyncLatency(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock)
{
    setMinSyncLatency(zg::clockTicksToSchedulerTime(ticks, clock, this));
}

void scheduler_mapping::setMinSyncLatency(std::uint64_t time)
{
    if (trace_.on(trace_gate::kQuantum))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kSetMinSyncLatency,
                      static_cast<unsigned long long>(time));
    // Only stored here; getNextSyncPoint uses it as the shortest step it may produce.
    minSyncLatency_ = time;
}

double scheduler_mapping::getMinSyncLatencySeconds()
{
    return static_cast<double>(minSyncLatency_) * getSchedulerTimeUnit();
}

std::uint64_t scheduler_mapping::getMinSyncLatency(std::uint64_t)
{
    return minSyncLatency_;
}

// Both setters are deliberately without effect on state: the next sync point is computed afresh on
// each query.
void scheduler_mapping::setNextSyncPoint(std::uint64_t, zg::v1_scheduler::FrequencySource*) {}

void scheduler_mapping::setNextSyncPoint(std::uint64_t) {}

double scheduler_mapping::getNextSyncPointSeconds()
{
    return static_cast<double>(getNextSyncPoint(0)) * getSchedulerTimeUnit();
}

// Returns a distance from now, not an absolute time. It starts from the time left in the current
// global quantum: with a quantum of 1000 at time 2300 that is 700. It shortens this to the next
// pending kernel activity if both resulting pieces are at least the minimum latency.
std::uint64_t scheduler_mapping::getNextSyncPoint(std::uint64_t)
{
    std::uint64_t const local = tlm::tlm_global_quantum::instance().compute_local_quantum().value();
    if (trace_.on(trace_gate::kKernel))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kLocalQuantum,
                      static_cast<unsigned long long>(local));
    std::uint64_t result = local;
    // Below twice the minimum latency no split can leave two long enough pieces, so the kernel is
    // not asked. With a minimum of 100, a local quantum of 150 is returned unchanged.
    if (local / 2 >= minSyncLatency_) {
        sc_core::sc_simcontext* context = sc_core::sc_get_curr_simcontext();
        if (sc_core::sc_pending_activity_at_future_time(context)) {
            std::uint64_t const distance = sc_core::sc_time_to_pending_activity(context).value();
            // With a local quantum of 1000 and a minimum of 100, activity at 300 gives 300, since
            // 700 remains. Activity at 950 would leave only 50, so the result stays 1000. The test
            // against 0 keeps the step from becoming empty when the minimum is 0.
            if (distance > 0 && distance >= minSyncLatency_ && distance <= local && local - distance >= minSyncLatency_)
                result = distance;
        }
    }
    if (trace_.on(trace_gate::kQuantum))
        trace_.report(msg::kMappingType, __FILE__, __LINE__, msg::kNextSyncPoint,
                      static_cast<unsigned long long>(result));
    return result;
}

void scheduler_mapping::getMinSyncLatencyAndNextSyncPoint(std::uint64_t& latency, std::uint64_t& next)
{
    latency = getMinSyncLatency(0);
    next = getNextSyncPoint(0);
}

void scheduler_mapping::getMinSyncLatencyAndNextSyncPointSeconds(double& latency, double& next)
{
    latency = getMinSyncLatencySeconds();
    next = getNextSyncPointSeconds();
}

double scheduler_mapping::getCurrentSimulationTimeSeconds()
{
    return static_cast<double>(getCurrentSimulationTime(0)) * getSchedulerTimeUnit();
}

std::uint64_t scheduler_mapping::getCurrentSimulationTime(std::uint64_t)
{
    return sc_core::sc_time_stamp().value();
}

// Converts one raw unit, so the result follows the kernel's resolution: 1e-12 at SystemC's
// default.
double scheduler_mapping::getSchedulerTimeUnit()
{
    return scheduler_mapping_detail::kernelTime(1).to_seconds();
}

// SystemC accepts a new resolution only once, as a power of ten, during elaboration and before any
// non-zero time has been created.
void scheduler_mapping::setSchedulerTimeUnit(double seconds)
{
    sc_core::sc_set_time_resolution(seconds, sc_core::SC_SEC);
}

void scheduler_mapping::enter_thread(sc_core::sc_process_b* process, scheduler_mapping_sc_thread* record)
{
    // An existing entry for the same process is replaced; the map does not own the record.
    threadRecords_[process] = record;
}

void scheduler_mapping::erase_thread(sc_core::sc_process_b* process)
{
    // Must run before the record is destroyed, because a later lookup would return the dangling
    // pointer. Erasing an unknown process does nothing.
    threadRecords_.erase(process);
}

void scheduler_mapping::enter_method(sc_core::sc_process_b* process, scheduler_mapping_sc_method* record)
{
    methodRecords_[process] = record;
}

void scheduler_mapping::erase_method(sc_core::sc_process_b* process)
{
    methodRecords_.erase(process);
}

void scheduler_mapping::add_object(scheduler_mapping_Thread* thread)
{
    threads_.push_back(thread);
}

void scheduler_mapping::remove_object(scheduler_mapping_Thread* thread)
{
    scheduler_mapping_detail::eraseOne(threads_, thread);
}

void scheduler_mapping::add_object(scheduler_mapping_Timer* timer)
{
    timers_.push_back(timer);
}

void scheduler_mapping::remove_object(scheduler_mapping_Timer* timer)
{
    scheduler_mapping_detail::eraseOne(timers_, timer);
}

void scheduler_mapping::add_object(scheduler_mapping_ThreadSignal* signal)
{
    threadSignals_.push_back(signal);
}

void scheduler_mapping::remove_object(scheduler_mapping_ThreadSignal* signal)
{
    scheduler_mapping_detail::eraseOne(threadSignals_, signal);
}

// A null controller is refused here because acknowledgeStop dereferences it unchecked.
vexal::Plexon* create_scheduler_mapping(qor_simcontrol_if* controller)
{
    if (controller == nullptr)
        return nullptr;
    return new scheduler_mapping(controller);
}

}  // namespace qor
