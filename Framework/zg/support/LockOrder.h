#ifndef FRAMEWORK_ZG_SUPPORT_LOCKORDER_H
#define FRAMEWORK_ZG_SUPPORT_LOCKORDER_H

// The lock discipline of the debug protocol's server, its instances and the
// simulation engine, made checkable. Two rules:
// - Locks are taken in one order, LockRank's, outermost first: a thread takes
//   an ordered lock only while every other ordered lock it holds ranks lower.
// - No thread waits for another thread's progress (an answer, a queue being
//   served, a thread ending, deliveries returning) while it holds a lock
//   that such a thread may need. Every such wait is marked by a ThreadWait.
// A Turn keeps the second rule for work that must run one at a time and may
// wait: a thread gives up the turns it holds for the time of each wait and
// takes them back before it goes on, as the simulation thread serves other
// requests while one of its own waits.
//
// With MERIDAN_LOCK_CHECKS set to 1 (the test builds), every thread records
// the ordered locks it holds, and a lock taken against the order, or a wait
// entered with a lock held, ends the process with a message naming both.
// Otherwise the ordered locks are the standard ones at no extra cost, and
// only turns are recorded, which the waits give up.

#include <cstdint>
#include <mutex>
#include <shared_mutex>

#ifndef MERIDAN_LOCK_CHECKS
#define MERIDAN_LOCK_CHECKS 0
#endif

namespace zg {

/// The process's lock order, outermost first. A lock of a rank may be taken
/// while only locks of lower ranks are held; two locks of one rank are never
/// held at once.
enum class LockRank : std::uint8_t
{
    /// Turn: instance 0's event functions, one at a time.
    TaviEventFunctions = 1,
    /// The simulation engine's debug queue and run state.
    EngineDebugQueue,
    /// The global instance's plug-in table, TCP server and service client.
    TaviPlugins,
    TaviServer,
    TaviServiceClient,
    /// The instance registry, then what is taken inside it.
    TaviRegistry,
    TaviChannels,
    TaviChannelTags,
    TaviEventQueue,
    /// An event add-on's stream table.
    TaviEventTables,
    /// An instance's registry-change callbacks.
    TaviRegistryCallbacks,
    /// A stream's enable and disable, then its broadcaster's set.
    TaviStreamSwitch,
    TaviBroadcasterSet,
    /// A stream's trace ranges and counter.
    TaviStreamState,
};

namespace lock_order_detail {

// The calling thread's record of the locks it holds. Ordered locks are
// recorded only with MERIDAN_LOCK_CHECKS; turns always.
void noteAcquiring(void const* lock, char const* name, LockRank rank, bool recursive);
void noteAcquired(void const* lock, char const* name, LockRank rank, bool turn);
void noteReleased(void const* lock);

}  // namespace lock_order_detail

/// Holds a lock of the standard type `Mutex` under a name and a rank. A
/// drop-in for it (lock_guard, unique_lock, shared_lock; a condition needs
/// std::condition_variable_any). `name` must outlive the lock.
template <class Mutex, bool Recursive>
class BasicOrderedMutex
{
public:
    BasicOrderedMutex(char const* name, LockRank rank)
#if MERIDAN_LOCK_CHECKS
        : name_(name), rank_(rank)
#endif
    {
        static_cast<void>(name);
        static_cast<void>(rank);
    }
    BasicOrderedMutex(BasicOrderedMutex const&) = delete;
    BasicOrderedMutex& operator=(BasicOrderedMutex const&) = delete;

    void lock()
    {
        beforeTaking(Recursive);
        mutex_.lock();
        taken();
    }
    bool try_lock()
    {
        if (!mutex_.try_lock())
            return false;
        taken();
        return true;
    }
    void unlock()
    {
        released();
        mutex_.unlock();
    }
    // Shared ownership, for Mutex = std::shared_mutex.
    void lock_shared()
    {
        beforeTaking(false);
        mutex_.lock_shared();
        taken();
    }
    bool try_lock_shared()
    {
        if (!mutex_.try_lock_shared())
            return false;
        taken();
        return true;
    }
    void unlock_shared()
    {
        released();
        mutex_.unlock_shared();
    }

private:
    // The record of the calling thread; nothing without MERIDAN_LOCK_CHECKS.
    void beforeTaking(bool recursive)
    {
#if MERIDAN_LOCK_CHECKS
        lock_order_detail::noteAcquiring(this, name_, rank_, recursive);
#else
        static_cast<void>(recursive);
#endif
    }
    void taken()
    {
#if MERIDAN_LOCK_CHECKS
        lock_order_detail::noteAcquired(this, name_, rank_, false);
#endif
    }
    void released()
    {
#if MERIDAN_LOCK_CHECKS
        lock_order_detail::noteReleased(this);
#endif
    }

    Mutex mutex_;
#if MERIDAN_LOCK_CHECKS
    char const* name_;
    LockRank rank_;
#endif
};

using OrderedMutex = BasicOrderedMutex<std::mutex, false>;
using OrderedRecursiveMutex = BasicOrderedMutex<std::recursive_mutex, true>;
using OrderedSharedMutex = BasicOrderedMutex<std::shared_mutex, false>;

/// A recursive lock that serialises work which may wait for other threads:
/// the work runs one piece at a time, except that a piece gives the turn up
/// while it waits (every ThreadWait on its thread) and takes it back before
/// it goes on. What the turn guards may therefore change across a wait, as
/// it may when the waiting thread serves nested requests itself. Ordered
/// like the other locks; taken back after a wait with no other lock held.
class Turn
{
public:
    Turn(char const* name, LockRank rank) : name_(name), rank_(rank) {}
    Turn(Turn const&) = delete;
    Turn& operator=(Turn const&) = delete;

    void lock();
    bool try_lock();
    void unlock();

private:
    friend class ThreadWait;
    std::recursive_mutex mutex_;
    char const* name_;
    LockRank rank_;
};

/// Marks a wait for another thread's progress on the calling thread, for the
/// scope's lifetime: the thread gives up every turn it holds (to take each
/// back, as deep as it was held, when the scope ends), and with
/// MERIDAN_LOCK_CHECKS the process ends, naming the lock and `what`, when the
/// thread holds any other ordered lock but `ownLock`, the lock of the
/// condition it waits on, held once. Construct it before the wait's own lock
/// is taken, or pass that lock: the turns are taken back when the scope ends,
/// which must then hold no other lock. Allocates nothing. `what` must
/// outlive the scope.
class ThreadWait
{
public:
    explicit ThreadWait(char const* what, void const* ownLock = nullptr);
    ~ThreadWait();
    ThreadWait(ThreadWait const&) = delete;
    ThreadWait& operator=(ThreadWait const&) = delete;

    /// The most turns one thread holds at once.
    static constexpr unsigned kMaxTurns = 4;

private:
    struct Released
    {
        Turn* turn;
        unsigned depth;
    };
    Released released_[kMaxTurns];
    unsigned count_ = 0;
};

}  // namespace zg

#endif
