#ifndef FRAMEWORK_ZG_SUPPORT_ACCEPTPAUSE_H
#define FRAMEWORK_ZG_SUPPORT_ACCEPTPAUSE_H

#include <chrono>
#include <cstdint>

namespace zg {

/// The rest a listener takes after an accept fails for a reason other than a
/// connection that went away (the process has no handle left, for example).
/// The connection stays queued, so a listener that is waited on again at
/// once only wakes its thread again at once: it is left out of the waits
/// until the pause has passed. A series of failures is reported once: failed
/// answers true for its first failure only, until settled() ends the series.
///
/// Threads: the listener's thread alone.
class AcceptPause
{
public:
    using Clock = std::chrono::steady_clock;

    explicit AcceptPause(std::chrono::milliseconds pause) : pause_(pause) {}

    std::chrono::milliseconds pause() const { return pause_; }

    /// An accept failed at now: the rest begins. True when the failure is the
    /// first of its series, the one to report.
    bool failed(Clock::time_point now)
    {
        resting_ = true;
        resume_ = now + pause_;
        bool const first = !failing_;
        failing_ = true;
        return first;
    }
    /// Ends the series of failures: the next failure is reported again. The
    /// listener decides what ends one (an accept that took a connection, or
    /// also one that found none waiting).
    void settled() { failing_ = false; }

    /// Whether the listener rests: from a failure until resume().
    bool resting() const { return resting_; }
    /// Whether the rest is over at now (resting or not).
    bool over(Clock::time_point now) const { return !resting_ || now >= resume_; }
    /// When the rest ends; meaningful while resting.
    Clock::time_point resumeAt() const { return resume_; }
    /// Milliseconds of the rest left at now, rounded up (a wait that ended
    /// before the rest does would only spin); 0 when not resting.
    std::uint32_t msLeft(Clock::time_point now) const
    {
        if (!resting_ || now >= resume_)
            return 0;
        return static_cast<std::uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(resume_ - now).count());
    }
    /// The listener is waited on again.
    void resume() { resting_ = false; }

    /// Forgets the rest and the series (a listener that starts again).
    void reset()
    {
        resting_ = false;
        failing_ = false;
    }

private:
    std::chrono::milliseconds pause_;
    bool resting_ = false;
    bool failing_ = false;
    Clock::time_point resume_;
};

}  // namespace zg

#endif
