#include "Framework/zg/support/LockOrder.h"

#include "Framework/zg/support/Messages.h"

#include <cstdio>
#include <cstdlib>

namespace zg {

namespace {

/// One lock the calling thread holds, as deep as it holds it.
struct Held
{
    void const* lock;
    char const* name;
    LockRank rank;
    bool turn;
    unsigned depth;
};

/// More than any path of the process holds at once.
constexpr unsigned kMaxHeld = 24;

// Trivially destructible: locks are still taken and released while a
// thread's other thread-local objects are being destroyed.
thread_local Held t_held[kMaxHeld];
thread_local unsigned t_heldCount = 0;

[[noreturn]] void fail(char const* format, char const* first, char const* second = nullptr)
{
    if (second != nullptr)
        std::fprintf(stderr, format, first, second);
    else
        std::fprintf(stderr, format, first);
    std::fflush(stderr);
    std::abort();
}

Held* find(void const* lock)
{
    for (unsigned i = t_heldCount; i-- > 0;) {
        if (t_held[i].lock == lock)
            return &t_held[i];
    }
    return nullptr;
}

void remove(Held* entry)
{
    for (Held* next = entry + 1; next < t_held + t_heldCount; ++next)
        next[-1] = *next;
    --t_heldCount;
}

}  // namespace

namespace lock_order_detail {

void noteAcquiring(void const* lock, char const* name, LockRank rank, bool recursive)
{
    for (unsigned i = 0; i < t_heldCount; ++i) {
        Held const& held = t_held[i];
        if (held.lock == lock) {
            // A recursive lock the thread holds is taken again at once.
            if (recursive)
                return;
            fail(msg::kLockTakenTwice, name);
        }
    }
    for (unsigned i = 0; i < t_heldCount; ++i) {
        if (t_held[i].rank >= rank)
            fail(msg::kLockAgainstOrder, name, t_held[i].name);
    }
}

void noteAcquired(void const* lock, char const* name, LockRank rank, bool turn)
{
    if (Held* held = find(lock)) {
        ++held->depth;
        return;
    }
    if (t_heldCount == kMaxHeld)
        fail(msg::kTooManyLocksHeld, name);
    t_held[t_heldCount++] = Held{lock, name, rank, turn, 1};
}

void noteReleased(void const* lock)
{
    Held* held = find(lock);
    if (held == nullptr)
        return;
    if (--held->depth == 0)
        remove(held);
}

void checkWait(char const* what, void const* ownLock)
{
    for (unsigned i = 0; i < t_heldCount; ++i) {
        Held const& held = t_held[i];
        if (!held.turn && !(held.lock == ownLock && held.depth == 1))
            fail(msg::kWaitWithLockHeld, what, held.name);
    }
}

}  // namespace lock_order_detail

void Turn::lock()
{
#if MERIDAN_LOCK_CHECKS
    lock_order_detail::noteAcquiring(this, name_, rank_, true);
#endif
    mutex_.lock();
    lock_order_detail::noteAcquired(this, name_, rank_, true);
}

bool Turn::try_lock()
{
    if (!mutex_.try_lock())
        return false;
    lock_order_detail::noteAcquired(this, name_, rank_, true);
    return true;
}

void Turn::unlock()
{
    lock_order_detail::noteReleased(this);
    mutex_.unlock();
}

ThreadWait::ThreadWait(char const* what, void const* ownLock)
{
    check(what, ownLock);
    // In the order taken, so that they are taken back in it.
    for (unsigned i = 0; i < t_heldCount;) {
        Held& held = t_held[i];
        if (!held.turn) {
            ++i;
            continue;
        }
        if (count_ == kMaxTurns)
            fail(msg::kTooManyLocksHeld, held.name);
        auto* turn = static_cast<Turn*>(const_cast<void*>(held.lock));
        released_[count_++] = Released{turn, held.depth};
        for (unsigned depth = held.depth; depth > 0; --depth)
            turn->mutex_.unlock();
        remove(&held);
    }
}

ThreadWait::~ThreadWait()
{
    for (unsigned i = 0; i < count_; ++i) {
        for (unsigned depth = 0; depth < released_[i].depth; ++depth)
            released_[i].turn->lock();
    }
}

}  // namespace zg
