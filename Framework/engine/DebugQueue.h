#ifndef FRAMEWORK_ENGINE_DEBUGQUEUE_H
#define FRAMEWORK_ENGINE_DEBUGQUEUE_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/zg/support/LockOrder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zg {
class AsyncEvent;
class DebuggerWait;
}  // namespace zg

namespace qor {

/// What debuggers' messages and the host threads' work wait in on their way
/// to the thread that serves the simulation (the simulation thread, a direct
/// run standing in for it, "VLM Tavi End" once the end's steps are done),
/// and the rules by which that thread serves them. The engine owns one and
/// queues into it; the thread that serves calls serve().
///
/// Order. Items are served in the order they arrived, each round at most
/// what was queued when the round began. Every item has a sender whose order
/// it keeps: a debugger's connection (its channel id), the host threads
/// (kHostThreads), or none (kNoSender: a call of this process made on no
/// one's behalf). Once an item of a sender is deferred or being served, the
/// sender's later items wait behind it, with the two exceptions below.
///
/// Inside a wait. While the serving thread waits for a debugger's answer
/// (zg::DebuggerWait::current(), the thread's innermost wait), it serves only
/// what never waits for a debugger, as the dispatcher judges each item when
/// it is taken (Dispatcher::neverWaits: by what the item asks of its
/// target), and only when its sender has nothing deferred or being served;
/// everything else is deferred, in order, to the next round outside the
/// wait, where it is served before anything that came later. So nothing
/// runs nested in its own wait. The round inside a wait ends once the
/// awaited answer is served: what its debugger sent after the answer waits
/// for the operation to finish. Exceptions to a sender's order: answers are
/// always served (they end waits), and what the awaited debugger sent after
/// it was sent the awaited call (read from its connection later than the
/// call's stamp, zg::DebuggerWait::sent) is served when it never waits, also
/// behind its own deferred items: that is how a debugger handles its
/// callback (a second view reading memory before it answers). A request
/// for the run's end (Dispatcher::endsTheRun) goes ahead too: the end
/// answers what its sender had deferred.
///
/// Refusals. A request inside a wait is refused instead of deferred:
/// - when its debugger is the one awaited and it was read after the awaited
///   call was sent (or crossed it on the wire): deferred, the debugger would
///   wait for itself (E_not_supported_while_instance_is_blocked, "answer your
///   synchronous callback first");
/// - from the run's end request until the end's steps are done, when it may
///   wait (E_operation_interrupted): nothing deferred gets its turn before
///   the end is over;
/// - beyond kMaxNestedServing rounds nested in one another (a safety net: the
///   test builds end the process before that).
/// Requests already deferred are answered E_operation_interrupted when the
/// run is asked to end (answerDeferredRequests).
///
/// Bounds. A message a debugger sent itself (Traits::counted) counts against
/// its connection (kMaxSenderMessages, kMaxSenderBytes, as the connection's
/// worker bounds what it holds) and against all connections together
/// (kMaxAllMessages, kMaxAllBytes) while it lives, served or not; beyond
/// either, enqueue refuses it and its owner answers it at once.
///
/// The end. From the run's end request on, work that does not run while
/// ending (zg::AsyncEvent::runsWhileEnding) is cancelled as it is taken, or
/// in every round the owner serves with `reject`.
///
/// Threads and locks. Any thread queues; one thread at a time serves (the
/// dispatcher's awaitTurn holds off the others). The mutex guards the
/// queue's state and is shared with the owner's state of the serving thread
/// (the owner takes it through mutex()); no item runs under it, and the
/// dispatcher's functions are called without it but for awaitTurn.
/// Queueing and serving allocate nothing beyond the deque's blocks and a
/// sender's first entry.
class DebugQueue
{
public:
    using Mutex = zg::OrderedRecursiveMutex;

    /// What an item is.
    enum class Kind : std::uint8_t
    {
        Response,      ///< an answer to a call of this process
        Request,       ///< a call that expects an answer
        Notification,  ///< a call without answer
        Work           ///< anything else: a host thread's runnable, a reset
    };
    /// Senders that are no debugger's connection.
    static constexpr std::uint64_t kNoSender = ~0ull;
    static constexpr std::uint64_t kHostThreads = ~0ull - 1;

    /// What the queue knows of an item from the moment it is queued.
    struct Traits
    {
        Kind kind = Kind::Work;
        std::uint64_t sender = kNoSender;
        /// When it was read from its connection (zg::DebuggerWait::nextStamp);
        /// 0: when it is queued.
        std::uint64_t received = 0;
        /// A message its connection's debugger sent itself, of `bytes`:
        /// counted against the bounds until release() (the item's owner
        /// calls it as the item goes).
        bool counted = false;
        std::uint64_t bytes = 0;
    };

    /// How far the run is.
    enum class Stage : std::uint8_t
    {
        Running,
        ShuttingDown,  ///< asked to end; the end has not begun
        Ending,        ///< the end's steps run
        Ended          ///< the end's steps are done
    };

    /// What the queue asks of its owner about the items it serves.
    class Dispatcher
    {
    public:
        /// Whether handling `item` never waits for a debugger's answer nor
        /// changes what the simulation does; asked as it is taken inside a
        /// wait, on the serving thread.
        virtual bool neverWaits(zg::AsyncEvent& item) = 0;
        /// Whether `item` asks for the run's end, which answers what its
        /// sender has deferred: it goes ahead of those. Asked as neverWaits.
        virtual bool endsTheRun(zg::AsyncEvent& item) = 0;
        /// Whether `item` came over the connection through which instance
        /// `instId` registered.
        virtual bool fromConnectionOf(zg::AsyncEvent const& item, std::uint64_t instId) = 0;
        /// Answers the request `item` with `code` and `text` at once and
        /// deletes it.
        virtual void refuse(zg::AsyncEvent& item, tavi::q0lyn::TaviErrorCode code, char const* text) = 0;
        /// What `item` is called where the test builds report it served
        /// inside a wait (its method).
        virtual std::string_view nameOf(zg::AsyncEvent const& item) = 0;
        /// Returns once the calling thread may serve (no other thread stands
        /// in for the simulation thread); `lock` holds mutex() on entry and
        /// on return and is the only ordered lock held.
        virtual void awaitTurn(std::unique_lock<Mutex>& lock) = 0;
        virtual Stage stage() const = 0;

    protected:
        ~Dispatcher() = default;
    };

    enum class Admission : std::uint8_t
    {
        Queued,
        SenderFull,  ///< beyond its connection's bound
        AllFull      ///< beyond the bound of all connections together
    };

    static constexpr std::uint32_t kMaxSenderMessages = 4096;
    static constexpr std::uint64_t kMaxSenderBytes = std::uint64_t(32) << 20;
    static constexpr std::uint32_t kMaxAllMessages = 8192;
    static constexpr std::uint64_t kMaxAllBytes = std::uint64_t(64) << 20;
    static constexpr unsigned kMaxNestedServing = 16;

    explicit DebugQueue(Dispatcher& dispatcher);
    DebugQueue(DebugQueue const&) = delete;
    DebugQueue& operator=(DebugQueue const&) = delete;
    /// Items still queued are left alone: the owner takes them first (takeAll).
    ~DebugQueue();

    Mutex& mutex() { return mutex_; }
    /// Notified under mutex() by whoever changes what a waiter on it waits
    /// for; the owner's waits use it too.
    std::condition_variable_any& condition() { return condition_; }

    /// Queues `item` (owned by the queue until it is served or taken): Queued,
    /// or a refusal, the item left to the caller. Any thread.
    Admission enqueue(zg::AsyncEvent* item, Traits const& traits);
    /// The same with mutex() held.
    Admission enqueueLocked(zg::AsyncEvent* item, Traits const& traits);
    /// A counted item goes: its share of the bounds is given back. Any thread.
    void release(std::uint64_t sender, std::uint64_t bytes);

    /// One round on the calling thread, inside its innermost wait or not, as
    /// the class comment says. `reject`: the round also cancels the work that
    /// does not run while ending. True when the round deferred something, so
    /// that the owner makes the serving thread come round again.
    bool serve(bool reject);

    /// Answers the deferred requests E_operation_interrupted with `text`;
    /// the deferred notifications and work stay. Any thread holding no lock.
    void answerDeferredRequests(char const* text);
    /// Takes out, in order, the items `pick` chooses (called with the item
    /// and its traits, under mutex()), deferred ones first; with
    /// `deferredOnly` only those.
    template <class Pick>
    std::vector<zg::AsyncEvent*> take(Pick pick, bool deferredOnly = false)
    {
        std::vector<zg::AsyncEvent*> taken;
        std::lock_guard<Mutex> guard(mutex_);
        takeFromLocked(deferred_, true, pick, taken);
        if (!deferredOnly)
            takeFromLocked(queue_, false, pick, taken);
        return taken;
    }
    /// Everything still queued or deferred, in order.
    std::vector<zg::AsyncEvent*> takeAll()
    {
        return take([](zg::AsyncEvent const&, Traits const&) { return true; });
    }

    /// With mutex() held: whether something waits to be taken from the
    /// queue; whether anything waits at all (deferred items too); whether
    /// nothing waits and nothing is being served.
    bool hasQueuedLocked() const { return !queue_.empty(); }
    bool hasWorkLocked() const { return !queue_.empty() || !deferred_.empty(); }
    bool idleLocked() const { return queue_.empty() && deferred_.empty() && serving_ == 0; }
    /// With mutex() held: the owner runs something in place of an item (a
    /// direct run), which the queue counts as being served.
    void beginOwnWorkLocked() { ++serving_; }
    void endOwnWorkLocked() { --serving_; }

private:
    struct Item
    {
        zg::AsyncEvent* event;
        Traits traits;
        std::uint64_t arrival;
    };
    /// What a sender has in the queue: its counted messages and their bytes,
    /// and how many of its items are deferred or being served (held).
    struct Sender
    {
        std::uint32_t messages = 0;
        std::uint64_t bytes = 0;
        std::uint32_t held = 0;
    };
    enum class Decision : std::uint8_t
    {
        Serve,
        Defer,
        Cancel,
        Refused
    };

    void serveRound(bool reject);
    bool serveInsideWait(bool reject, zg::DebuggerWait const& wait);
    /// Inside a wait: what to do with `item`, taken from the queue; a refusal
    /// is answered here. `senderBusy`: its sender had items deferred or being
    /// served when it was taken.
    Decision decide(Item const& item, zg::DebuggerWait const& wait, bool senderBusy, bool tooDeep, bool reject);
    void executeInsideWait(zg::AsyncEvent& event);
    /// With mutex_ held: an item of `sender` is taken to be served (held),
    /// one of them is done.
    void holdLocked(std::uint64_t sender);
    void doneLocked(std::uint64_t sender);
    /// With mutex_ held: the sender's entry, and its removal once empty.
    Sender* senderLocked(std::uint64_t sender);
    void dropIfEmptyLocked(std::uint64_t sender);
    template <class Pick>
    void takeFromLocked(std::deque<Item>& from, bool deferred, Pick& pick, std::vector<zg::AsyncEvent*>& taken)
    {
        std::deque<Item> kept;
        for (Item const& item : from) {
            if (pick(*item.event, item.traits)) {
                taken.push_back(item.event);
                if (deferred)
                    doneLocked(item.traits.sender);
            } else {
                kept.push_back(item);
            }
        }
        from.swap(kept);
    }

    Dispatcher& dispatcher_;
    Mutex mutex_{"SimulationEngine debug queue", zg::LockRank::EngineDebugQueue};
    std::condition_variable_any condition_;
    /// What has arrived and not been taken, and what a round inside a wait
    /// deferred, each in order of arrival; every deferred item arrived
    /// before every item still in queue_.
    std::deque<Item> queue_;
    std::deque<Item> deferred_;
    std::uint64_t nextArrival_ = 0;
    /// Items taken and not yet done.
    std::uint32_t serving_ = 0;
    std::unordered_map<std::uint64_t, Sender> senders_;
    std::uint32_t allMessages_ = 0;
    std::uint64_t allBytes_ = 0;
};

}  // namespace qor

#endif
