#ifndef FRAMEWORK_SCHEDULER_CLOCKS_REALTIMECLOCKTIMER_H
#define FRAMEWORK_SCHEDULER_CLOCKS_REALTIMECLOCKTIMER_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/scheduler/clocks/AsyncSignal.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"
#include "Framework/zg/ports/ValuePort64.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

/// The debug view of a wall-clock timer: a debug target named after the
/// instance, component type "RealtimeClockTimer", version "11.23.25".
class RealtimeClockTimerVOKA : public tq::VOKAInterface
{
public:
    RealtimeClockTimerVOKA(std::string const& instanceName, zg::SimulationContext* context);
    ~RealtimeClockTimerVOKA() override;
};

/// A timer with the control and callback protocols of the 64-bit clock timer
/// that counts ticks of a nominal frequency against host wall-clock time. A
/// host worker ("VLM RTC Worker", started by the first set) waits for the
/// deadline and hands the expiry to the simulation thread through the
/// asynchronous-signal member; there the timer calls timer_callback.
///
/// Behaviours, init, terminate and the expiry run on the simulation thread;
/// the worker shares only the command queue with it. A cancel that races with
/// an expiry already raised is caught by the armed flag at delivery.
class RealtimeClockTimer : public zg::Component
{
public:
    /// A command from the simulation thread to the worker.
    struct Command
    {
        enum Kind : int
        {
            WaitUntil = 0,    ///< value: the deadline, host nanoseconds
            Forget = 1,       ///< drop the deadline
            DeadlineDue = 2,  ///< what a wait that reached its deadline yields
            End = 3,          ///< end the worker
        };
        int kind;
        double value;
    };

    /// A mailbox of capacity one: putting into a full mailbox replaces the
    /// waiting command, so the newest command wins and a burst costs one
    /// wake-up. Any thread.
    class SyncQueue
    {
    public:
        void put(Command command);
        /// Waits until a command is there and takes it.
        Command take();
        /// Waits until a command is there or the host clock has passed
        /// deadlineNs; in the second case yields a DeadlineDue command.
        Command take_until(double deadlineNs);

    private:
        std::mutex mutex_;
        std::condition_variable ready_;
        bool full_ = false;
        Command slot_{};
    };

    /// The frequency used while none was ever set.
    static constexpr std::uint64_t kDefaultFrequencyHz = 100000000;

    RealtimeClockTimer(std::string const& instancePath, zg::SimulationContext* context);
    /// The worker must have been joined by terminate.
    ~RealtimeClockTimer() override;

    zg::ValuePort64 set_frequency;
    zg::TimerCallback64Port timer_callback;
    zg::TimerControl64 timer_control;

    /// Host time in nanoseconds of a performance-counter reading of the given
    /// frequency (counts per second), in integer arithmetic.
    static std::uint64_t hostNanoseconds(std::uint64_t counts, std::uint64_t frequency);
    /// The host's monotonic time in nanoseconds.
    static std::uint64_t hostNow();

    /// Behaviours of the ports and the control protocol; simulation thread.
    void setFrequency(unsigned long long hertz);
    void set(unsigned long long ticks);
    void cancel();
    bool isSet() const { return armed_; }
    unsigned long long remaining() const;
    void init();
    /// Cancels, ends the worker and joins it. On the worker itself the join
    /// throws std::system_error (resource_deadlock_would_occur).
    void terminate();

    std::uint64_t getFrequency() const { return frequency_; }

private:
    void expire();
    void workerLoop();

    RealtimeClockTimerVOKA voka_;
    std::uint64_t frequency_ = 0;
    double ticksPerNanosecond_ = 0.0;
    bool armed_ = false;
    double deadline_ = 0.0;
    SyncQueue queue_;
    bool workerStarted_ = false;
    std::thread worker_;
    zg::AsyncSignal asyncSignal_;
};

#endif
