// A pointer whose replacement waits until the uses of the value it replaced
// have ended, so that its owner may then destroy that value.
#include "Framework/zg/support/DrainingPointer.h"

#include <atomic>
#include <gtest/gtest.h>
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

}  // namespace drainingpointertest
}  // namespace zg
