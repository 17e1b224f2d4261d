#ifndef FRAMEWORK_TAVI_INSTANCE_TAVICALLDEADLINE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVICALLDEADLINE_H

#include <chrono>

namespace tavi {
namespace q0lyn {

/// Bounds, while the scope lives, how long the calls of the calling thread
/// wait for their answers: a call made through TaviInstance::sendRequest
/// (and so through every call stub) that has no answer at the deadline is
/// withdrawn and answered with E_timeout, with a warning, as if its target
/// had answered so. For a thread that must never wait on another process
/// without limit, such as the simulation thread while it serves its guest:
/// a request to an instance of this process may still be passed on to a
/// peer (a function that a peer registered there as a proxy). A call that
/// is answered while it is sent, as this process answers on the simulation
/// thread, never waits and is not affected.
///
/// Scopes nest; an inner one never extends the deadline of an outer one,
/// and each restores the previous deadline when it ends. Allocates nothing.
class TaviCallDeadlineScope
{
public:
    using Clock = std::chrono::steady_clock;

    explicit TaviCallDeadlineScope(Clock::time_point deadline);
    ~TaviCallDeadlineScope();
    TaviCallDeadlineScope(TaviCallDeadlineScope const&) = delete;
    TaviCallDeadlineScope& operator=(TaviCallDeadlineScope const&) = delete;

private:
    bool previousSet_;
    Clock::time_point previous_;
};

/// The deadline of the innermost scope of the calling thread; false, with
/// `deadline` untouched, when no scope lives.
bool currentCallDeadline(TaviCallDeadlineScope::Clock::time_point& deadline);

}  // namespace q0lyn
}  // namespace tavi

#endif
