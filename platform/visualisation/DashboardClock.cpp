/*
 * Paces simulated time against the host clock and formats the dashboard's time figures. Each
 * signal call books 100 simulated milliseconds and the real time since the last call, and sleeps
 * off a lead while the limiter is on; takePerformanceIndex turns the two sums into a ratio.
 * Without a restart or setOn beforehand, the first interval would count from tick 0.
 */
#include "platform/visualisation/DashboardClock.h"

#include "Framework/zg/support/OSSync.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Meridan_NMS {

namespace {

class SystemTicks final : public HostTicks
{
public:
    std::uint32_t nowMs() override { return static_cast<std::uint32_t>(os_tick_count_ms()); }
    void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

/// Texts longer than this are cut.
constexpr std::size_t kMaxTimeText = 28;

}  // namespace

HostTicks& HostTicks::system()
{
    static SystemTicks ticks;
    return ticks;
}

void RateLimiter::restart(std::uint32_t now)
{
    realMs_ = 0;
    simMs_ = 0;
    slackMs_ = 0;
    lastTimerTick_ = now;
}

void RateLimiter::setOn(bool on, std::uint32_t now)
{
    on_ = on;
    if (on) {
        lastTimerTick_ = now;
        slackMs_ = 0;
    }
}

void RateLimiter::signal(HostTicks& ticks)
{
    std::uint32_t const now = ticks.nowMs();
    simMs_ += kSimMsPerCall;
    // Signed: a tick count read out of order counts as a negative interval,
    // which the slack absorbs.
    auto const elapsed = static_cast<std::int32_t>(now - lastTimerTick_);
    realMs_ += static_cast<std::uint32_t>(elapsed);
    lastTimerTick_ = now;
    if (!on_)
        return;
    // The tick was taken before the sleep, so the next interval contains it and the slack is not
    // reduced after sleeping. With 40 ms of work per call, slack becomes 60 and the call sleeps
    // 60; the next interval is 100, and slack stays 60.
    slackMs_ += kSimMsPerCall - std::min(elapsed, kMaxIntervalMs);
    // Limits the catching up after a stall: from -1000, ten calls with no real time between them
    // bring the slack back to 0.
    if (slackMs_ < kMinSlackMs) {
        slackMs_ = kMinSlackMs;
    } else if (slackMs_ > kMaxSleepMs) {
        slackMs_ = kMaxSleepMs;
        ticks.sleepMs(static_cast<std::uint32_t>(kMaxSleepMs));
    } else if (slackMs_ > 0) {
        ticks.sleepMs(static_cast<std::uint32_t>(slackMs_));
    }
}

bool RateLimiter::takePerformanceIndex(float& index)
{
    // Also keeps the division from a zero divisor; simMs_ then stays and counts towards the next
    // index.
    if (realMs_ == 0)
        return false;
    index = static_cast<float>(simMs_) / static_cast<float>(realMs_);
    realMs_ = 0;
    simMs_ = 0;
    return true;
}

std::string totalTimeText(std::uint32_t seconds)
{
    std::uint32_t const days = seconds / 86400;
    std::uint32_t const rest = seconds - 86400 * days;
    std::uint32_t const hours = rest / 3600;
    std::uint32_t const minutes = (rest % 3600) / 60;
    std::uint32_t const secs = rest % 60;
    char text[64];
    if (days > 0)
        std::snprintf(text, sizeof text, "%ud, %u:%u:%u", days, hours, minutes, secs);
    else if (hours > 0)
        std::snprintf(text, sizeof text, "%2u:%02u:%02u", hours, minutes, secs);
    else if (minutes > 0)
        std::snprintf(text, sizeof text, "%um %02us", minutes, secs);
    else
        std::snprintf(text, sizeof text, "%us", secs);
    return std::string(text).substr(0, kMaxTimeText);
}

std::string performanceIndexText(float index)
{
    char text[64];
    std::snprintf(text, sizeof text, "%01.2f", static_cast<double>(index));
    return std::string(text).substr(0, kMaxTimeText);
}

}  // namespace Meridan_NMS
