#ifndef PLATFORM_VISUALISATION_DASHBOARDCLOCK_H
#define PLATFORM_VISUALISATION_DASHBOARDCLOCK_H

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The host clock as the dashboard uses it: a 32-bit millisecond tick count
/// that wraps (differences are taken modulo 2^32) and a sleep of the calling
/// thread. One seam for both, so that a test drives every timing case by
/// moving its own clock instead of sleeping.
class HostTicks
{
public:
    virtual ~HostTicks() = default;
    /// Milliseconds of a monotonic host clock, low 32 bits.
    virtual std::uint32_t nowMs() = 0;
    /// Blocks the calling thread for `ms` milliseconds.
    virtual void sleepMs(std::uint32_t ms) = 0;

    /// The real clock (the monotonic tick count) and a real sleep.
    static HostTicks& system();
};

/// The rate limiter and the time accounting that feeds the performance
/// index. `signal` is called every 100 ms of simulated time; it adds those
/// 100 ms and the real time since the previous call, and, while on, sleeps
/// the calling thread so that simulated time keeps pace with real time.
///
/// Bounds: one interval counts for at most kMaxIntervalMs of real time, the
/// slack stays within [kMinSlackMs, kMaxSleepMs] and one call sleeps at most
/// kMaxSleepMs.
class RateLimiter
{
public:
    static constexpr std::int32_t kSimMsPerCall = 100;
    static constexpr std::int32_t kMaxIntervalMs = 1000;
    static constexpr std::int32_t kMinSlackMs = -1000;
    static constexpr std::int32_t kMaxSleepMs = 500;

    /// Counters and slack to 0, the interval starting at `now`; the on/off
    /// state is kept.
    void restart(std::uint32_t now);
    /// Turns the limiter on or off; turning it on starts a fresh slack of 0
    /// from `now`.
    void setOn(bool on, std::uint32_t now);
    bool on() const { return on_; }
    /// One timer callback: accounts the interval, and when on sleeps the
    /// slack through `ticks`.
    void signal(HostTicks& ticks);
    /// When real time was counted since the previous take: `index` becomes
    /// simulated over real milliseconds and both counters start again;
    /// otherwise `index` is left alone. Returns whether it changed.
    bool takePerformanceIndex(float& index);

    std::int32_t slackMs() const { return slackMs_; }
    std::uint32_t realMsSinceRefresh() const { return realMs_; }
    std::uint32_t simMsSinceRefresh() const { return simMs_; }

private:
    bool on_ = false;
    std::uint32_t lastTimerTick_ = 0;
    std::uint32_t realMs_ = 0;
    std::uint32_t simMs_ = 0;
    std::int32_t slackMs_ = 0;
};

/// The dashboard's running-time text of `seconds`: "59s", "1m 01s",
/// " 1:01:01" (hours padded with a blank), "1d, 1:1:1" (nothing padded).
std::string totalTimeText(std::uint32_t seconds);
/// The performance index as the dashboard shows it ("0.50").
std::string performanceIndexText(float index);

}  // namespace Meridan_NMS

#endif
