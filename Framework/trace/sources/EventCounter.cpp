/*
 * Rebases a counter when its parent changes, so that the count it reports carries on without a
 * jump.
 */
#include "Framework/trace/sources/EventCounter.h"

namespace zg {

EventCounter::~EventCounter() = default;

void EventCounter::setParent(EventCounter* parent)
{
    // Read before parent_ changes, as current() goes through the old parent. With own count 5 and
    // parent at 100, a parent at 103 gives 103 + 5 - 100 = 8.
    uint32_t const now = current();
    parent_ = parent;
    if (parent == nullptr) {
        count_ = now;
        return;
    }
    parentBase_ = parent->current();
    ownBase_ = now;
}

CounterWatcher::~CounterWatcher() = default;

}  // namespace zg
