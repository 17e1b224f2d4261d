// A pointer whose replacement waits until the uses of the value it replaced
// have ended, so that its owner may then destroy that value.
#include "Framework/zg/support/DrainingPointer.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace zg {
// Named rather than anonymous: test sources are compiled in unity batches.
namespace drainingpointertest {

TEST(DrainingPointer, AReplacementReturnsOnlyOnceTheUsesOfTheOldValueHaveEnded)
{
    int value = 7;
    DrainingPointer<int> pointer(&value);
    std::atomic<bool> inUse{false};
    std::atomic<bool> replaced{false};
    std::atomic<bool> useEnded{false};
    std::atomic<bool> endedBeforeReturn{false};
    std::thread user([&] {
        DrainingPointer<int>::Use use(pointer);
        EXPECT_EQ(&value, use.get());
        inUse = true;
        // A use that begins now sees the new value; this one goes on.
        while (true) {
            DrainingPointer<int>::Use later(pointer);
            if (!later)
                break;
            std::this_thread::yield();
        }
        // Well after the new value was stored: a replacement that did not
        // wait would have returned by now.
        for (int i = 0; i < 1000 && !replaced; ++i)
            std::this_thread::yield();
        useEnded = true;
    });
    while (!inUse)
        std::this_thread::yield();
    EXPECT_EQ(&value, pointer.replace(nullptr, "the uses of the test's value"));
    endedBeforeReturn = useEnded.load();
    replaced = true;
    user.join();
    EXPECT_TRUE(endedBeforeReturn) << "the replacement returned while the value was still in use";
    DrainingPointer<int>::Use after(pointer);
    EXPECT_FALSE(after);
}

// A thread that replaces the value from inside its own uses (a process exit
// reached inside a call through the value) waits only for the other
// threads' uses: its own could end only once it returns.
TEST(DrainingPointer, AReplacementFromInsideItsOwnUsesWaitsOnlyForThoseOfOtherThreads)
{
    int value = 7;
    DrainingPointer<int> pointer(&value);
    std::atomic<bool> otherInUse{false};
    std::atomic<bool> otherMayEnd{false};
    std::atomic<bool> otherEnded{false};
    std::thread other([&] {
        DrainingPointer<int>::Use use(pointer);
        otherInUse = true;
        while (!otherMayEnd)
            std::this_thread::yield();
        otherEnded = true;
    });
    while (!otherInUse)
        std::this_thread::yield();
    std::atomic<bool> replaced{false};
    bool endedBeforeReturn = false;
    std::thread replacing([&] {
        DrainingPointer<int>::Use outer(pointer);
        DrainingPointer<int>::Use inner(pointer);
        EXPECT_EQ(&value, pointer.replace(nullptr, "the uses of the test's value"));
        endedBeforeReturn = otherEnded.load();
        replaced = true;
    });
    // Well after the replacement began: it waits for the other thread.
    for (int i = 0; i < 1000 && !replaced; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(replaced) << "the replacement did not wait for the other thread's use";
    otherMayEnd = true;
    replacing.join();
    other.join();
    EXPECT_TRUE(endedBeforeReturn) << "the replacement returned while another thread still used the value";
}

// A replacement waits for the uses of what it replaces: with a lock held it
// ends the process, also when there is nothing to wait for.
TEST(DrainingPointerDeathTest, AReplacementWithALockHeldEndsTheProcessNamingTheLockAndTheWait)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    struct Case
    {
        char const* what;
        bool fromNull;
        bool toItself;
    };
    const Case cases[] = {
        {"a value nobody uses, by null", false, false},
        {"null, by a value", true, false},
        {"a value, by itself", false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                int value = 7;
                DrainingPointer<int> pointer(c.fromNull ? nullptr : &value);
                OrderedMutex held("the caller's lock", LockRank::TaviRegistry);
                std::lock_guard<OrderedMutex> lock(held);
                pointer.replace(c.fromNull || c.toItself ? &value : nullptr, "the uses of the test's value");
            },
            "FATAL ERROR: the thread waits for the uses of the test's value while it holds lock \"the caller's lock\"");
    }
}

}  // namespace drainingpointertest
}  // namespace zg
