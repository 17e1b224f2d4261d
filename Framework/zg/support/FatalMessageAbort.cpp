#include "Framework/zg/support/FatalMessageAbort.h"

#include <atomic>

namespace fatal_message_abort_detail {

// Lock-free, so that a signal handler may read it.
std::atomic<bool> noted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is read in signal handlers");

}  // namespace fatal_message_abort_detail

namespace zg {

void noteFatalMessageAbort()
{
    fatal_message_abort_detail::noted.store(true, std::memory_order_release);
}

bool fatalMessageAbortNoted()
{
    return fatal_message_abort_detail::noted.load(std::memory_order_acquire);
}

}  // namespace zg
