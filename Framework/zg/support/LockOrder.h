#ifndef FRAMEWORK_ZG_SUPPORT_LOCKORDER_H
#define FRAMEWORK_ZG_SUPPORT_LOCKORDER_H

// The lock discipline of the debug protocol's server, its instances and the
// simulation engine, made checkable. Two rules:
// - Locks are taken in one order, LockRank's, outermost first: a thread takes
//   an ordered lock only while every other ordered lock it holds ranks lower.
// - No thread waits for another thread's progress (an answer, a queue being
//   served, a thread ending, deliveries returning) while it holds a lock
//   that such a thread may need. Every such wait is marked by a ThreadWait,
//   and a call that waits only when its answer has not come yet checks at
//   its entry as if it waited (ThreadWait::check).
// Every lock of those libraries is an ordered one; one that guards plain
// data only ranks last (LockRank::Leaf).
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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>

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
    /// The global instance's plug-in table, TCP server and service client.
    TaviPlugins,
    TaviServer,
    TaviServiceClient,
    /// An event thread's start and stop, which call its target (a server is
    /// made and started under the global instance's locks above).
    TaviEventThread,
    /// The TCP server's and the service client's connections, held while the
    /// requests in flight on them are answered.
    TaviServerConnections,
    TaviClientConnections,
    /// The simulation engine's debug queue and run state, where answers and
    /// debuggers' messages for the simulation thread are queued.
    EngineDebugQueue,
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
    /// An instance's calls that wait for responses, which stores a response
    /// under it and logs one that nobody waits for.
    TaviPendingRequests,
    /// A socket set's members, then a socket's send and receive queues, which
    /// trace under them.
    TaviSocketSet,
    TaviSocketSend,
    TaviSocketReceive,
    /// Taken last: a lock that guards plain data and is held across nothing
    /// that takes another ordered lock or waits for another thread. It may
    /// be the lock of a condition that a wait passes as its own (ThreadWait's
    /// `ownLock`). The console lock that every log line takes is one, so
    /// that any other lock may be held while a line is written.
    Leaf,
};

namespace lock_order_detail {

// The calling thread's record of the locks it holds. Ordered locks are
// recorded only with MERIDAN_LOCK_CHECKS; turns always.
void noteAcquiring(void const* lock, char const* name, LockRank rank, bool recursive);
void noteAcquired(void const* lock, char const* name, LockRank rank, bool turn);
void noteReleased(void const* lock);
// Ends the process when the calling thread holds an ordered lock but
// `ownLock`, held once (the check of a ThreadWait).
void checkWait(char const* what, void const* ownLock);

}  // namespace lock_order_detail

class OrderedCondition;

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
    friend class OrderedCondition;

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

/// A condition variable on an OrderedMutex at the cost of
/// std::condition_variable: it waits on the standard mutex inside. The lock
/// stays in the waiting thread's record meanwhile, which the thread does
/// nothing else to read. A wait on it for another thread is a ThreadWait
/// that passes the lock as its own, or that is made before the lock is
/// taken. Any thread.
class OrderedCondition
{
public:
    OrderedCondition() = default;
    OrderedCondition(OrderedCondition const&) = delete;
    OrderedCondition& operator=(OrderedCondition const&) = delete;

    void notify_one() noexcept { condition_.notify_one(); }
    void notify_all() noexcept { condition_.notify_all(); }

    /// Waits until `ready` answers true; `lock` holds its mutex, as it does
    /// again on return (also when `ready` throws).
    template <class Predicate>
    void wait(std::unique_lock<OrderedMutex>& lock, Predicate ready)
    {
        Inner inner(lock);
        condition_.wait(inner.lock, std::move(ready));
    }
    /// The same until `deadline` at most: whether `ready` answered true.
    template <class Clock, class Duration, class Predicate>
    bool wait_until(std::unique_lock<OrderedMutex>& lock, std::chrono::time_point<Clock, Duration> const& deadline,
                    Predicate ready)
    {
        Inner inner(lock);
        return condition_.wait_until(inner.lock, deadline, std::move(ready));
    }
    /// The same for `timeout` at most.
    template <class Rep, class Period, class Predicate>
    bool wait_for(std::unique_lock<OrderedMutex>& lock, std::chrono::duration<Rep, Period> const& timeout,
                  Predicate ready)
    {
        Inner inner(lock);
        return condition_.wait_for(inner.lock, timeout, std::move(ready));
    }

private:
    /// The standard mutex inside the held OrderedMutex, adopted for a wait
    /// and given back to `lock` however the wait ends.
    struct Inner
    {
        explicit Inner(std::unique_lock<OrderedMutex>& held) : lock(held.mutex()->mutex_, std::adopt_lock) {}
        ~Inner() { lock.release(); }
        Inner(Inner const&) = delete;
        Inner& operator=(Inner const&) = delete;
        std::unique_lock<std::mutex> lock;
    };

    std::condition_variable condition_;
};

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

    /// The check of a ThreadWait without the wait, at the entry of a call
    /// that waits only when what it waits for has not come yet (an answer
    /// given at once, a value nobody uses): with MERIDAN_LOCK_CHECKS the
    /// process ends as the wait's would, so that a lock held across the call
    /// is found however the call goes. Gives up no turn; nothing without
    /// MERIDAN_LOCK_CHECKS.
    static void check(char const* what, void const* ownLock = nullptr)
    {
#if MERIDAN_LOCK_CHECKS
        lock_order_detail::checkWait(what, ownLock);
#else
        static_cast<void>(what);
        static_cast<void>(ownLock);
#endif
    }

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
