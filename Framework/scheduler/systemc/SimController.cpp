/*
 * Parks the simulation thread inside stop_acknowledge while the simulation stands still, and lets
 * other threads steer it through run, stop and shutdown. Those calls change state_, resume_ and
 * stopAgain_ under the status mutex, and the parked loop rereads state_ after each wait on wake_.
 * Callbacks and reports run with that mutex released, so a callback can itself call run or stop.
 * The kernel is stopped through stop_kernel alone, called directly or from the update of the stop
 * channel.
 */
#include "Framework/scheduler/systemc/SimController.h"

#include "Framework/scheduler/systemc/KeepAlive.h"
#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/QorReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControllerMutexes.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <systemc>

namespace qor {

/// Stops the kernel from its update, which runs on the simulation thread, and
/// learns that thread when the simulation starts. Elaboration only.
class qor_simcontroller::kernel_stop_channel : public host_channel
{
public:
    explicit kernel_stop_channel(qor_simcontroller& owner)
        : host_channel(sc_core::sc_gen_unique_name(msg::kControllerStopChannel)), owner_(owner)
    {
    }

    /// Any thread.
    void request() { async_request_update(); }

private:
    // Called by the kernel on the thread that runs sc_start; replaces the id the constructor
    // noted, which may belong to another thread.
    void start_of_simulation() override
    {
        owner_.simulationThread_.store(os_current_thread_id(), std::memory_order_release);
    }
    void update() override { owner_.stop_kernel(); }

    qor_simcontroller& owner_;
};

namespace sim_controller_detail {

constexpr int kTraceLevel = 500;
constexpr int kIdleDisabledLevel = 200;
constexpr std::int32_t kDefaultStopPeriodMs = 20;

void trace(int line, char const* text)
{
    qor_report_handler_if* handler = get_report_handler();
    if (handler->get_verbosity_level() >= kTraceLevel)
        handler->info(kTraceLevel, msg::kControllerType, __FILE__, line, "%s", text);
}

std::int32_t stopPeriodFromEnvironment()
{
    std::string text;
    if (!VLMEnvironmentVariables::get_env_if_present("VLM_QOR_STOP_PERIOD", text, true))
        return kDefaultStopPeriodMs;
    // Text without a leading number gives 0 and so 1; "35ms" gives 35. A negative period must not
    // get through: the wait in stop_acknowledge casts it to unsigned, which would make it huge.
    int const value = std::atoi(text.c_str());
    return value < 2 ? 1 : value;
}

// Holds the status mutex like a lock guard, and lets go of it around work
// that must not run under it (reports, callbacks, waits).
class status_lock
{
public:
    explicit status_lock(os_mutex_t mutex) : mutex_(mutex) { os_mutex_lock(mutex_); }
    ~status_lock()
    {
        // False after an unlock without a matching lock, as on the shutdown path of
        // stop_acknowledge; the mutex must not be released twice.
        if (held_)
            os_mutex_unlock(mutex_);
    }
    status_lock(status_lock const&) = delete;
    status_lock& operator=(status_lock const&) = delete;
    void unlock()
    {
        held_ = false;
        os_mutex_unlock(mutex_);
    }
    void lock()
    {
        os_mutex_lock(mutex_);
        held_ = true;
    }

private:
    os_mutex_t mutex_;
    bool held_ = true;
};

}  // namespace sim_controller_detail

qor_simcontroller::qor_simcontroller()
    : stopPeriod_(sim_controller_detail::stopPeriodFromEnvironment()),
      idleDisabled_(VLMEnvironmentVariables::is_env_present("VLM_QOR_DISABLE_IDLE")), mutexes_(controller_mutexes()),
      simulationThread_(os_current_thread_id())
{
    os_event_create(&wake_, false, false);
    // In any other phase stopChannel_ stays null, so shutdown tests it before use.
    if (sc_core::sc_get_status() == sc_core::SC_ELABORATION)
        stopChannel_ = std::make_unique<kernel_stop_channel>(*this);
}

qor_simcontroller::~qor_simcontroller()
{
    // The mapping was made with a pointer to this controller, so it goes first, while the other
    // members still exist.
    scheduler_.reset();
    stopChannel_.reset();
    os_close_handle(wake_);
}

vexal::Plexon* qor_simcontroller::get_scheduler()
{
    // Held across the creation so that two simultaneous first calls get the same mapping.
    os_lock_guard guard(mutexes_->status, "qor_simcontroller::get_scheduler");
    if (!scheduler_)
        scheduler_.reset(create_scheduler_mapping(this));
    return scheduler_.get();
}

qor_report_handler_if* qor_simcontroller::get_report_handler()
{
    return report_handler_instance();
}

void qor_simcontroller::run()
{
    sim_controller_detail::trace(__LINE__, msg::kControllerRun);
    os_lock_guard guard(mutexes_->status, "qor_simcontroller::run");
    // State 3 is a parked or parking thread: state 2 ends its loop and the event cuts the wait
    // short. In state 1 a stop may be requested but not yet acknowledged; resume_ then lets the
    // coming stop_acknowledge pass without parking. States 2 and 0 need nothing.
    if (state_ == 3) {
        state_ = 2;
        os_event_set(wake_);
    } else if (state_ == 1) {
        resume_ = true;
    }
}

void qor_simcontroller::stop()
{
    sim_controller_detail::trace(__LINE__, msg::kControllerStop);
    os_lock_guard guard(mutexes_->status, "qor_simcontroller::stop");
    if (state_ == 1) {
        // This only asks: state_ stays 1 until a process reaches stop_acknowledge. Clearing
        // resume_ cancels an earlier run, which would otherwise let this stop pass through.
        engine_scheduler()->stopRequest();
        resume_ = false;
    } else if (state_ == 2 || (state_ == 3 && resume_)) {
        // The simulation thread is on its way back to running: a run came
        // after the stop it acknowledges, or while it was stopped. It asks
        // for this stop once it runs, after the stop it leaves is cleared.
        stopAgain_ = true;
    }
}

bool qor_simcontroller::is_running()
{
    os_lock_guard guard(mutexes_->status, "qor_simcontroller::is_running");
    return state_ == 1 && sc_core::sc_is_running();
}

void qor_simcontroller::stop_acknowledge(zg::v1_scheduler::SchedulerRunnable* runnable)
{
    using sim_controller_detail::trace;
    qor_report_handler_if* handler = get_report_handler();
    if (handler->get_verbosity_level() >= sim_controller_detail::kTraceLevel)
        handler->info(sim_controller_detail::kTraceLevel, msg::kControllerType, __FILE__, __LINE__,
                      msg::kControllerStopAcknowledge, static_cast<void*>(runnable));

    sim_controller_detail::status_lock lock(mutexes_->status);
    if (state_ == 1) {
        state_ = 3;
        // With resume_ set, a run has already overtaken the stop: state_ goes 1, 3, 1 and
        // notify_stopped is skipped, though notify_running still follows.
        if (!resume_) {
            lock.unlock();
            trace(__LINE__, msg::kControllerStopped);
            notify_all(&qor_simcallback_if::notify_stopped);
            lock.lock();
        }
    }
    lock.unlock();
    // Cleared before state_ returns to 1, so a stop made from then on raises a new request that
    // this call cannot wipe out.
    if (runnable != nullptr)
        runnable->clearStopRequest();
    lock.lock();

    // State 2 here means run came while the lock was released above; the parked loop is then
    // skipped. State 0 means shutdown, and the whole block is.
    if (state_ == 3 || state_ == 2) {
        if (!resume_) {
            lock.unlock();
            trace(__LINE__, msg::kControllerDebuggable);
            std::uint64_t noted = os_tick_count_ms();
            lock.lock();
            while (state_ == 3) {
                lock.unlock();
                // Returns after one period at the latest, or early through run, shutdown or
                // wake_up. A wake_up leaves state_ at 3, so it causes one extra debug round and
                // the thread parks again.
                os_event_wait(wake_, static_cast<unsigned>(stopPeriod_));
                notify_all(&qor_simcallback_if::notify_debuggable);
                std::uint64_t const now = os_tick_count_ms();
                // Early wake-ups bring debug rounds without idle ones. With a period of 20, a
                // round at 20 ms leaves noted alone, and the next at 40 ms calls process_idle.
                if (!idleDisabled_ && now - noted > static_cast<std::uint64_t>(stopPeriod_)) {
                    process_idle();
                    noted = now;
                }
                lock.lock();
            }
            lock.unlock();
            trace(__LINE__, msg::kControllerRunning);
            lock.lock();
        }
        // Tested again because the lock was released: a shutdown in between has set state_ to 0,
        // which must not be overwritten. State 3 gets here only when resume_ skipped the loop.
        if (state_ == 2 || state_ == 3) {
            // Set before the callbacks run, so that a stop made from notify_running takes the
            // state 1 path and raises a request.
            state_ = 1;
            lock.unlock();
            notify_all(&qor_simcallback_if::notify_running);
            lock.lock();
        }
    }
    resume_ = false;
    if (stopAgain_) {
        stopAgain_ = false;
        // After a shutdown the postponed stop is dropped, as the kernel is ending anyway.
        if (state_ == 1)
            engine_scheduler()->stopRequest();
    }

    // Also reached when shutdown came before this call, since state 0 passes by both blocks above.
    if (state_ == 0) {
        lock.unlock();
        trace(__LINE__, msg::kControllerShutdown);
        // A shutdown from another thread left the kernel running: stop it
        // here, then let the stop take effect.
        stop_kernel();
        sc_core::wait(sc_core::SC_ZERO_TIME);
    }
}

void qor_simcontroller::notify_debuggable_all()
{
    notify_all(&qor_simcallback_if::notify_debuggable);
}

void qor_simcontroller::wake_up()
{
    os_event_set(wake_);
}

// The parked loop calls this only while idle callbacks are enabled; with them disabled, other
// callers get a single report for the controller's lifetime.
void qor_simcontroller::process_idle()
{
    if (!idleDisabled_) {
        notify_all(&qor_simcallback_if::notify_idle);
        return;
    }
    {
        os_lock_guard guard(mutexes_->status, "qor_simcontroller::process_idle");
        if (idleReported_)
            return;
        idleReported_ = true;
    }
    get_report_handler()->info(sim_controller_detail::kIdleDisabledLevel, msg::kControllerType, __FILE__, __LINE__,
                               "%s", msg::kControllerIdleDisabled);
}

void qor_simcontroller::shutdown()
{
    sim_controller_detail::trace(__LINE__, msg::kControllerShutdownCall);
    os_lock_guard guard(mutexes_->status, "qor_simcontroller::shutdown");
    if (state_ == 0)
        return;
    // Must look at the old state before it is overwritten: a running process is driven to
    // stop_acknowledge, a parked one is woken. State 0 is final, as run and stop do nothing in it.
    if (state_ == 1)
        engine_scheduler()->stopRequest();
    else if (state_ == 3)
        os_event_set(wake_);
    state_ = 0;
    // Stopped during elaboration, the kernel would skip the start of the
    // simulation, which hosts wait for: the stop waits in the channel until
    // the kernel runs.
    bool const elaborating =
        (sc_core::sc_get_status() &
         (sc_core::SC_ELABORATION | sc_core::SC_BEFORE_END_OF_ELABORATION | sc_core::SC_END_OF_ELABORATION)) != 0;
    if (on_simulation_thread() && !(elaborating && stopChannel_))
        stop_kernel();
    else if (stopChannel_)
        stopChannel_->request();
}

void qor_simcontroller::add_callback(qor_simcallback_if* callback)
{
    if (callback == nullptr)
        return;
    os_lock_guard guard(mutexes_->callbacks, "qor_simcontroller::add_callback");
    callbacks_.push_back(callback);
}

void qor_simcontroller::remove_callback(qor_simcallback_if* callback)
{
    os_lock_guard guard(mutexes_->callbacks, "qor_simcontroller::remove_callback");
    callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
}

// Calls a copy of the list without the mutex, so callbacks may add or remove entries. A round
// under way still calls an entry removed meanwhile, which must therefore outlive that round.
void qor_simcontroller::notify_all(void (qor_simcallback_if::*notification)())
{
    std::vector<qor_simcallback_if*> copy;
    {
        os_lock_guard guard(mutexes_->callbacks, "qor_simcontroller::notify_all");
        copy = callbacks_;
    }
    for (qor_simcallback_if* callback : copy)
        (callback->*notification)();
}

bool qor_simcontroller::on_simulation_thread() const
{
    // A host thread that shuts down before the kernel starts must not stop
    // it from there: its request waits in the stop channel instead.
    return simulationThread_.load(std::memory_order_acquire) == os_current_thread_id();
}

void qor_simcontroller::stop_kernel()
{
    // An atomic rather than the status mutex decides who is first, because shutdown calls this
    // with that mutex held and stop_acknowledge without it.
    if (kernelStopped_.exchange(true))
        return;
    // The kernel may already have been stopped elsewhere; its report about a second stop is
    // silenced for this one call, then the former actions are restored.
    sc_core::sc_actions const previous =
        sc_core::sc_report_handler::set_actions(msg::kKernelStopCalledTwice, sc_core::SC_DO_NOTHING);
    sc_core::sc_stop();
    sc_core::sc_report_handler::set_actions(msg::kKernelStopCalledTwice, previous);
    // Nothing is left to wait for.
    keep_kernel_alive(false);
}

qor_simcontrol_if* get_simcontroller()
{
    static qor_simcontroller controller;
    return &controller;
}

}  // namespace qor
