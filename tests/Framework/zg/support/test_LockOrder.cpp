// The lock discipline: locks taken against the order and waits entered with a
// lock held end the process in the test builds; a thread that waits gives up
// its turns and takes them back as deep as it held them.
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace zg {
// Named rather than anonymous: test sources are compiled in unity batches.
namespace lockordertest {

/// Locks of ranks from outermost to innermost, fresh for each case.
struct Locks
{
    // The expected messages below quote these strings, so a renamed lock needs its patterns
    // changed with it.
    Turn turn{"event functions", LockRank::TaviEventFunctions};
    OrderedRecursiveMutex queue{"debug queue", LockRank::EngineDebugQueue};
    OrderedSharedMutex registry{"registry", LockRank::TaviRegistry};
    OrderedMutex tables{"stream table", LockRank::TaviEventTables};
    // Shares its rank with the stream table, which lets a case take two different locks that have
    // no order between them. The second leaf serves the same end.
    OrderedMutex otherTables{"other stream table", LockRank::TaviEventTables};
    OrderedMutex state{"stream state", LockRank::TaviStreamState};
    OrderedMutex leaf{"leaf", LockRank::Leaf};
    OrderedMutex otherLeaf{"other leaf", LockRank::Leaf};
};

// One row of the death test. The action gets its own set of locks and has to end the process
// before it returns; a row that returns fails.
struct Misuse
{
    char const* what;
    std::function<void(Locks&)> act;
    /// A regular expression of the message that ends the process.
    char const* message;
};

TEST(LockOrderDeathTest, MisuseEndsTheProcessNamingTheLocksAndTheWait)
{
    // The deaths expected below come from the checks themselves, so a build without them has
    // nothing to show here.
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    Misuse const cases[] = {
        {"an inner lock, then an outer one",
         [](Locks& locks) {
             // The first lock is in order and passes; the second call is the one that ends the
             // process. That is why no row unlocks anything.
             locks.state.lock();
             locks.registry.lock();
         },
         "FATAL ERROR: lock \"registry\" taken while lock \"stream state\" is held, against the lock order"},
        {"a shared lock, then an outer one",
         [](Locks& locks) {
             // A shared hold counts like an exclusive one: the queue ranks outside the registry,
             // so it may not follow even a reader's lock.
             locks.registry.lock_shared();
             locks.queue.lock();
         },
         "FATAL ERROR: lock \"debug queue\" taken while lock \"registry\" is held, against the lock order"},
        {"two locks of one rank",
         [](Locks& locks) {
             // Equal ranks give no order between two locks, so the second is refused although it
             // is another mutex and nobody holds it.
             locks.tables.lock();
             locks.otherTables.lock();
         },
         "FATAL ERROR: lock \"other stream table\" taken while lock \"stream table\" is held, against the lock order"},
        {"a turn, outermost, under a lock",
         [](Locks& locks) {
             locks.tables.lock();
             locks.turn.lock();
         },
         "FATAL ERROR: lock \"event functions\" taken while lock \"stream table\" is held, against the lock order"},
        {"a plain lock taken again",
         [](Locks& locks) {
             // Also a case of equal rank, but the message differs: the check has to notice that it
             // is the same lock before it compares ranks.
             locks.tables.lock();
             locks.tables.lock();
         },
         "FATAL ERROR: lock \"stream table\" taken again by the thread that holds it"},
        {"a wait under a lock",
         [](Locks& locks) {
             locks.registry.lock_shared();
             // Constructing the wait is enough to end the process; nothing here has to block.
             ThreadWait wait("the answer");
         },
         "FATAL ERROR: the thread waits for the answer while it holds lock \"registry\""},
        {"a wait under a lock besides its own",
         [](Locks& locks) {
             locks.tables.lock();
             locks.state.lock();
             // The second argument names the lock that the wait itself lets go. The stream state
             // is excused by it, so the message has to name the stream table.
             ThreadWait wait("the answer", &locks.state);
         },
         "FATAL ERROR: the thread waits for the answer while it holds lock \"stream table\""},
        {"a wait on a condition whose recursive lock is held twice",
         [](Locks& locks) {
             locks.queue.lock();
             locks.queue.lock();
             // Naming the lock excuses one hold of it. The queue is held twice, one hold would
             // remain during the wait, and so the message names the very lock that was passed in.
             ThreadWait wait("a queued message", &locks.queue);
         },
         "FATAL ERROR: the thread waits for a queued message while it holds lock \"debug queue\""},
        {"a lock taken under a leaf",
         [](Locks& locks) {
             locks.leaf.lock();
             locks.state.lock();
         },
         "FATAL ERROR: lock \"stream state\" taken while lock \"leaf\" is held, against the lock order"},
        {"two leaves",
         [](Locks& locks) {
             // Nothing may be taken under a leaf, not even another leaf.
             locks.leaf.lock();
             locks.otherLeaf.lock();
         },
         "FATAL ERROR: lock \"other leaf\" taken while lock \"leaf\" is held, against the lock order"},
        {"a wait under a leaf that is not the wait's own",
         [](Locks& locks) {
             locks.leaf.lock();
             // The excuse goes by the lock and not by its rank: the wait names the other leaf,
             // which is not held, so the held one still counts.
             ThreadWait wait("the answer", &locks.otherLeaf);
         },
         "FATAL ERROR: the thread waits for the answer while it holds lock \"leaf\""},
        {"a call that may wait, answered at once, under a lock",
         [](Locks& locks) {
             locks.registry.lock_shared();
             // The static check applies the same rule without a wait object, so a call that could
             // wait is caught even when its answer is already there.
             ThreadWait::check("the answer");
         },
         "FATAL ERROR: the thread waits for the answer while it holds lock \"registry\""},
        {"a call that may wait on a condition, under a lock besides the condition's",
         [](Locks& locks) {
             locks.tables.lock();
             locks.leaf.lock();
             ThreadWait::check("a queued message", &locks.leaf);
         },
         "FATAL ERROR: the thread waits for a queued message while it holds lock \"stream table\""},
        {"a lock taken after a condition's wait, against the order",
         [](Locks& locks) {
             OrderedCondition condition;
             std::unique_lock<OrderedMutex> lock(locks.leaf);
             // The predicate stays false, so the wait runs out after a millisecond and takes the
             // leaf again. The leaf has to be back on the thread's record too, or the next lock
             // would pass unnoticed.
             condition.wait_for(lock, std::chrono::milliseconds(1), [] { return false; });
             locks.state.lock();
         },
         "FATAL ERROR: lock \"stream state\" taken while lock \"leaf\" is held, against the lock order"},
        {"a turn taken back after a wait, under a lock",
         [](Locks& locks) {
             locks.turn.lock();
             {
                 // The wait may start with the turn held because it gives the turn up. The stream
                 // state then passes, but it is still held when the wait ends at the closing brace
                 // and takes the outermost turn back, and there the process ends.
                 ThreadWait wait("the answer");
                 locks.state.lock();
             }
         },
         "FATAL ERROR: lock \"event functions\" taken while lock \"stream state\" is held, against the lock order"},
    };
    for (Misuse const& misuse : cases) {
        SCOPED_TRACE(misuse.what);
        // The statement runs in a child process, so the locks that a misuse leaves held vanish
        // with it and the next row starts afresh. The pattern is matched against what the child
        // wrote to stderr.
        EXPECT_DEATH(
            {
                Locks locks;
                misuse.act(locks);
            },
            misuse.message);
    }
}

// Asserts nothing: a false alarm from the checks would end the process and fail the run that way.
TEST(LockOrder, LocksInOrderAndWaitsWithoutLocksPass)
{
    Locks locks;
    {
        std::lock_guard<Turn> turn(locks.turn);
        std::lock_guard<OrderedRecursiveMutex> queue(locks.queue);
        // The recursive lock may be taken again by its holder, where a plain one may not.
        std::lock_guard<OrderedRecursiveMutex> again(locks.queue);
        std::shared_lock<OrderedSharedMutex> registry(locks.registry);
        std::lock_guard<OrderedMutex> tables(locks.tables);
        std::lock_guard<OrderedMutex> state(locks.state);
    }
    // Released in another order than taken.
    locks.tables.lock();
    // Both locks must leave the record whichever goes first. If the stream table or the stream
    // state were still noted as held, taking the other stream table below would end the process.
    locks.state.lock();
    locks.tables.unlock();
    locks.state.unlock();
    locks.otherTables.lock();
    locks.otherTables.unlock();
    {
        std::lock_guard<Turn> turn(locks.turn);
        ThreadWait wait("the answer");
    }
    {
        std::unique_lock<OrderedRecursiveMutex> queue(locks.queue);
        // Held once and named, so no hold is left over for the wait; compare the misuse where it
        // is held twice.
        ThreadWait wait("a queued message", &locks.queue);
    }
    {
        // A leaf last.
        std::lock_guard<OrderedMutex> state(locks.state);
        std::lock_guard<OrderedMutex> leaf(locks.leaf);
    }
    {
        // A wait on a condition whose lock is a leaf.
        std::lock_guard<OrderedMutex> leaf(locks.leaf);
        ThreadWait::check("a queued message", &locks.leaf);
        ThreadWait wait("a queued message", &locks.leaf);
    }
    ThreadWait::check("the answer");
    // What the wait released is held again: the lock order still applies.
    std::lock_guard<Turn> turn(locks.turn);
    std::lock_guard<OrderedMutex> state(locks.state);
}

// A turn can be taken repeatedly by its holder, so only another thread can tell whether the check
// let it go.
TEST(LockOrder, TheCheckOfAWaitThatDoesNotBlockKeepsTheTurns)
{
    Turn turn("event functions", LockRank::TaviEventFunctions);
    std::lock_guard<Turn> held(turn);
    ThreadWait::check("the answer");
    // Starts as true, so the test passes only if the other thread tried and was turned away.
    bool taken = true;
    std::thread other([&] {
        taken = turn.try_lock();
        if (taken)
            turn.unlock();
    });
    other.join();
    EXPECT_FALSE(taken) << "the check gave the turn up";
}

TEST(LockOrder, AConditionOnAnOrderedLockLetsItGoForTheWaitAndHoldsItAfterwards)
{
    OrderedMutex mutex("flag", LockRank::Leaf);
    OrderedCondition changed;
    bool flag = false;
    // Taken before the setter starts, so the flag is still false when the wait first looks at it
    // and the wait has to let the lock go at least once.
    std::unique_lock<OrderedMutex> lock(mutex);
    // Can set the flag only while the wait below lets the lock go.
    std::thread setter([&] {
        std::lock_guard<OrderedMutex> setting(mutex);
        flag = true;
        changed.notify_all();
    });
    {
        ThreadWait waiting("the flag", &mutex);
        changed.wait(lock, [&] { return flag; });
    }
    EXPECT_TRUE(lock.owns_lock());
    lock.unlock();
    setter.join();
    lock.lock();
    // A predicate that stays false makes the wait report false at its deadline, again with the
    // lock held.
    EXPECT_FALSE(changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(1),
                                    [] { return false; }));
    // The flag is already set, so this returns without using up the hour.
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::hours(1), [&] { return flag; }));
    EXPECT_TRUE(lock.owns_lock());
    // Held after the waits: another thread cannot take it.
    bool taken = true;
    std::thread other([&] {
        taken = mutex.try_lock();
        if (taken)
            mutex.unlock();
    });
    other.join();
    EXPECT_FALSE(taken);
}

// The two threads move in turn by a counter: this one stores the odd steps and the other the even
// ones, so each try_lock falls at a known depth of the turn: free in the wait, two deep after it,
// one deep, then free.
TEST(LockOrder, AThreadThatWaitsGivesItsTurnToOthersAndTakesItBackAsDeepAsItHeldIt)
{
    Turn turn("event functions", LockRank::TaviEventFunctions);
    std::atomic<int> step{0};
    auto const awaitStep = [&step](int wanted) {
        while (step.load() < wanted)
            std::this_thread::yield();
    };
    std::thread other([&] {
        awaitStep(1);
        // Free while the holder waits.
        ASSERT_TRUE(turn.try_lock());
        // Given back before step 2 is stored, because the holder then leaves its wait and needs
        // the turn again.
        turn.unlock();
        step = 2;
        awaitStep(3);
        EXPECT_FALSE(turn.try_lock()) << "taken back after the wait";
        step = 4;
        awaitStep(5);
        EXPECT_FALSE(turn.try_lock()) << "held twice, let go once";
        step = 6;
        awaitStep(7);
        EXPECT_TRUE(turn.try_lock());
        turn.unlock();
    });
    turn.lock();
    turn.lock();
    {
        // Gives up both levels at once. Step 2 is awaited inside this scope, so the other thread's
        // try happens before the turn is taken back.
        ThreadWait wait("the other thread");
        step = 1;
        awaitStep(2);
    }
    step = 3;
    awaitStep(4);
    // Leaves one level if the depth came back as two. Had it come back as one, this would free the
    // turn and the try at step 5 would succeed.
    turn.unlock();
    step = 5;
    awaitStep(6);
    // Frees the turn only if no more than two levels were restored, which the try at step 7 shows.
    turn.unlock();
    step = 7;
    other.join();
}

}  // namespace lockordertest
}  // namespace zg
