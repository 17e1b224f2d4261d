/*
 * Keeps one optional deadline per thread, which nested scopes tighten on entry and put back on
 * exit.
 */
#include "Framework/tavi/instance/TaviCallDeadline.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

namespace {

thread_local bool deadlineSet = false;
thread_local TaviCallDeadlineScope::Clock::time_point currentDeadline;

}  // namespace

TaviCallDeadlineScope::TaviCallDeadlineScope(Clock::time_point deadline)
    : previousSet_(deadlineSet), previous_(currentDeadline)
{
    // Inside an outer deadline of 5 s, a scope asking for 8 s stays at 5 s and one asking for 3 s
    // gets 3 s.
    currentDeadline = previousSet_ ? std::min(previous_, deadline) : deadline;
    deadlineSet = true;
}

TaviCallDeadlineScope::~TaviCallDeadlineScope()
{
    deadlineSet = previousSet_;
    currentDeadline = previous_;
}

bool currentCallDeadline(TaviCallDeadlineScope::Clock::time_point& deadline)
{
    if (!deadlineSet)
        return false;
    deadline = currentDeadline;
    return true;
}

}  // namespace q0lyn
}  // namespace tavi
