/*
 * Times intervals against the host clock on a worker thread and reports their expiry on the
 * simulation thread. set turns ticks into an absolute deadline and puts it into the one-slot
 * queue, where the worker waits for either that deadline or a newer command. When the deadline
 * passes, the worker raises the asynchronous signal, which leads to expire and the timer callback.
 * The timer's own state, such as armed_ and deadline_, stays with the simulation thread; commands
 * cross over by value.
 */
#include "Framework/scheduler/clocks/RealtimeClockTimer.h"

#include "Framework/scheduler/clocks/Messages.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/support/OSSync.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

namespace RealtimeClockTimer_cpp {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr std::uint64_t kNanosecondsPerSecondInt = 1000000000;
// 2^63: the longest wait a set can ask for, in nanoseconds.
constexpr double kLongestDelayNs = 9223372036854775808.0;
// The longest single wait of the worker, in nanoseconds (an hour): a longer
// one is made in steps, since a wait for the longest delay would not fit the
// signed nanosecond count of a wait.
constexpr double kLongestWaitNs = 3.6e12;

}  // namespace RealtimeClockTimer_cpp

RealtimeClockTimerVOKA::RealtimeClockTimerVOKA(std::string const& instanceName, zg::SimulationContext* context)
    : tq::VOKAInterface(instanceName, context != nullptr ? context->getExecutionComponent() : nullptr)
{
    vexal::copyVOKAText(targetFeatures().targetName, "RealtimeClockTimer");
    vexal::copyVOKAText(targetFeatures().targetVersion, "11.23.25");
}

RealtimeClockTimerVOKA::~RealtimeClockTimerVOKA() = default;

void RealtimeClockTimer::SyncQueue::put(Command command)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot_ = command;
        full_ = true;
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    ready_.notify_one();
}

RealtimeClockTimer::Command RealtimeClockTimer::SyncQueue::take()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and finds a command that was put before the wait
    // began.
    ready_.wait(lock, [this] { return full_; });
    full_ = false;
    return slot_;
}

RealtimeClockTimer::Command RealtimeClockTimer::SyncQueue::take_until(double deadlineNs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The mailbox is looked at before the clock, so a waiting Forget or newer WaitUntil wins over
    // a deadline that has already passed.
    while (!full_) {
        double const now = static_cast<double>(hostNow());
        if (now >= deadlineNs)
            return Command{Command::DeadlineDue, 0.0};
        // The host clock is CLOCK_MONOTONIC, as steady_clock is here; waiting
        // for the difference keeps both readings on one clock.
        double const wait = std::min(deadlineNs - now, RealtimeClockTimer_cpp::kLongestWaitNs);
        // The cast drops the fraction: 0.4 ns left would become a wait of 0 and a busy loop, and
        // the added 1 prevents that. After a capped or early wake-up the loop measures again, so a
        // deadline two hours away takes at least two waits.
        ready_.wait_for(lock, std::chrono::nanoseconds(static_cast<std::int64_t>(wait) + 1));
    }
    full_ = false;
    return slot_;
}

RealtimeClockTimer::RealtimeClockTimer(std::string const& instancePath, zg::SimulationContext* context)
    : zg::Component(instancePath, context), voka_(getName(), context),
      asyncSignal_(makeChildName(zg::msg::clocks::kRealtimeSignalName), context)
{
    publishPort("set_frequency", &set_frequency);
    publishPort("timer_control", &timer_control);
    publishPort("timer_callback", &timer_callback);
    set_frequency.setValue.bindMember<&RealtimeClockTimer::setFrequency>(this);
    timer_control.cancel.bindMember<&RealtimeClockTimer::cancel>(this);
    timer_control.set.bindMember<&RealtimeClockTimer::set>(this);
    timer_control.isSet.bindMember<&RealtimeClockTimer::isSet>(this);
    timer_control.remaining.bindMember<&RealtimeClockTimer::remaining>(this);
    getControlPort().init.bindMember<&RealtimeClockTimer::init>(this);
    getControlPort().terminate.bindMember<&RealtimeClockTimer::terminate>(this);
    asyncSignal_.async_callback.signal.bindMember<&RealtimeClockTimer::expire>(this);
    std::uint32_t revision = 0;
    registerVOKAInterface("", voka_.ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
}

RealtimeClockTimer::~RealtimeClockTimer()
{
    // Terminate should have joined the worker; a destroyed std::thread that
    // still runs would end the process.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        queue_.put(Command{Command::End, 0.0});
        worker_.join();
    }
    // voka_ is a member and is destroyed after this body, so it has to be unregistered here, while
    // it still exists.
    unregisterVOKAInterface("");
}

std::uint64_t RealtimeClockTimer::hostNanoseconds(std::uint64_t counts, std::uint64_t frequency)
{
    using RealtimeClockTimer_cpp::kNanosecondsPerSecondInt;
    // At 10 MHz one count is exactly 100 ns, so no division is needed.
    if (frequency == 10000000)
        return counts * 100;
    // Whole seconds and the remainder are converted apart, because counts * 10^9 would overflow 64
    // bits above about 1.8 * 10^10 counts. With 7000000 counts at 3 MHz: 2 s give 2000000000, the
    // remaining 1000000 counts give 333333333, together 2333333333 ns. frequency must not be 0.
    return counts / frequency * kNanosecondsPerSecondInt + (counts % frequency) * kNanosecondsPerSecondInt / frequency;
}

std::uint64_t RealtimeClockTimer::hostNow()
{
    return hostNanoseconds(os_performance_counter(), os_performance_frequency());
}

void RealtimeClockTimer::setFrequency(unsigned long long hertz)
{
    if (hertz == 0) {
        // A zero rate would make every later set wait for ever: keep the
        // rate in force (the default while none was set) and say so.
        std::uint64_t const kept = frequency_ != 0 ? frequency_ : kDefaultFrequencyHz;
        printMessage(kSeverityWarning, zg::msg::clocks::kRealtimeZeroFrequency, getName().c_str(),
                     static_cast<unsigned long long>(kept));
        return;
    }
    frequency_ = hertz;
    // A deadline already armed keeps its host time; remaining converts what is left of it at the
    // new rate.
    ticksPerNanosecond_ = static_cast<double>(hertz) / RealtimeClockTimer_cpp::kNanosecondsPerSecond;
}

void RealtimeClockTimer::set(unsigned long long ticks)
{
    using RealtimeClockTimer_cpp::kNanosecondsPerSecondInt;
    if (frequency_ == 0)
        frequency_ = kDefaultFrequencyHz;
    else if (kNanosecondsPerSecondInt % frequency_ != 0)
        printMessage(kSeverityWarning, zg::msg::clocks::kRealtimeAccuracyProblem, getName().c_str());
    // Computed again here because init leaves it at 0 and the default frequency does not pass
    // through setFrequency. At 100 MHz it is 0.1, so 500 ticks become a delay of 5000 ns.
    ticksPerNanosecond_ = static_cast<double>(frequency_) / RealtimeClockTimer_cpp::kNanosecondsPerSecond;
    double delay = static_cast<double>(ticks) / ticksPerNanosecond_;
    if (delay > RealtimeClockTimer_cpp::kLongestDelayNs)
        delay = RealtimeClockTimer_cpp::kLongestDelayNs;
    deadline_ = static_cast<double>(hostNow()) + delay;
    armed_ = true;
    // Put before the worker is started: the mailbox holds the command until the first take, and it
    // replaces an End that terminate may have left there, which would stop a new worker at once.
    queue_.put(Command{Command::WaitUntil, deadline_});
    if (!workerStarted_) {
        workerStarted_ = true;
        // init clears the mark; a worker that still runs keeps serving.
        if (!worker_.joinable())
            worker_ = std::thread(&RealtimeClockTimer::workerLoop, this);
    }
}

void RealtimeClockTimer::cancel()
{
    if (!armed_)
        return;
    armed_ = false;
    queue_.put(Command{Command::Forget, 0.0});
}

unsigned long long RealtimeClockTimer::remaining() const
{
    if (!armed_)
        return 0;
    double const now = static_cast<double>(hostNow());
    // Between the deadline and the run of expire the timer is still armed, with 0 ticks left.
    double left = deadline_ > now ? deadline_ - now : 0.0;
    // Both conversions round down: 1234.7 ns left become 1234, which at 100 MHz are 123 ticks.
    left = static_cast<double>(static_cast<std::uint64_t>(left));
    return static_cast<unsigned long long>(left * ticksPerNanosecond_);
}

void RealtimeClockTimer::init()
{
    // 0 stands for "none set": the next set then takes the default frequency without a warning.
    frequency_ = 0;
    ticksPerNanosecond_ = 0.0;
    workerStarted_ = false;
}

void RealtimeClockTimer::terminate()
{
    timer_control.cancel();
    // End must come after the cancel. The mailbox keeps only the newest command, so a Forget put
    // later could replace End, and the join would wait for ever.
    queue_.put(Command{Command::End, 0.0});
    if (worker_.joinable())
        worker_.join();
}

void RealtimeClockTimer::expire()
{
    if (!armed_)
        return;
    // Disarmed before the callback, so that a set made inside it stays in force when it returns 0.
    armed_ = false;
    unsigned long long const next = timer_callback.signal();
    // A result other than 0 arms the timer again for that many ticks, counted from the host time
    // of this call and not from the deadline that expired.
    if (next != 0)
        timer_control.set(next);
}

void RealtimeClockTimer::workerLoop()
{
    os_set_thread_name(nullptr, zg::msg::clocks::kRealtimeWorkerThreadName);
    // A thread body ends at its own edge: nothing may escape into std::terminate.
    try {
        bool haveDeadline = false;
        double deadline = 0.0;
        for (;;) {
            // Without a deadline the worker sleeps until a command comes; with one it also wakes
            // when the deadline is reached.
            Command const command = haveDeadline ? queue_.take_until(deadline) : queue_.take();
            switch (command.kind) {
            case Command::WaitUntil:
                deadline = command.value;
                haveDeadline = true;
                break;
            case Command::Forget:
                haveDeadline = false;
                break;
            case Command::DeadlineDue:
                asyncSignal_.async_control.signal();
                // One expiry for each deadline: if it were kept, take_until would yield
                // DeadlineDue again at once, over and over.
                haveDeadline = false;
                break;
            case Command::End:
                return;
            default:
                break;
            }
        }
    } catch (std::exception const& error) {
        std::fprintf(stderr, zg::msg::clocks::kWorkerEndedByException, zg::msg::clocks::kRealtimeWorkerThreadName,
                     error.what());
    }
}
