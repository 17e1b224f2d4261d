#include "Framework/zg/support/ThreadUses.h"

#include "Framework/zg/support/Messages.h"

#include <cstdio>
#include <cstdlib>

namespace zg {

namespace {

struct Uses
{
    void const* object;
    std::uint32_t count;
};

// Trivially destructible: uses still begin and end while a thread's other
// thread-local objects are being destroyed.
thread_local Uses t_uses[ThreadUses::kMaxObjects];
thread_local unsigned t_usesCount = 0;

Uses* find(void const* object)
{
    for (unsigned i = 0; i < t_usesCount; ++i) {
        if (t_uses[i].object == object)
            return &t_uses[i];
    }
    return nullptr;
}

}  // namespace

void ThreadUses::enter(void const* object)
{
    if (Uses* uses = find(object)) {
        ++uses->count;
        return;
    }
    if (t_usesCount == kMaxObjects) {
        std::fputs(msg::kTooManyThreadUses, stderr);
        std::fflush(stderr);
        std::abort();
    }
    t_uses[t_usesCount++] = Uses{object, 1};
}

void ThreadUses::leave(void const* object)
{
    Uses* uses = find(object);
    if (uses == nullptr || --uses->count != 0)
        return;
    *uses = t_uses[--t_usesCount];
}

std::uint32_t ThreadUses::count(void const* object)
{
    Uses const* uses = find(object);
    return uses != nullptr ? uses->count : 0;
}

}  // namespace zg
