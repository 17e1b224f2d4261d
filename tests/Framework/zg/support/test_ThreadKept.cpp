#include "Framework/zg/support/ThreadKept.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

/// Counts the objects alive, to see each thread's made and destroyed.
struct Counted
{
    static std::atomic<int> alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    Counted(Counted const&) = delete;
    Counted& operator=(Counted const&) = delete;
    int value = 0;
};
std::atomic<int> Counted::alive{0};

struct First;
struct Second;

TEST(ThreadKept, EachThreadHasItsOwnObjectUntilItEnds)
{
    Counted& mine = zg::threadKept<Counted>();
    mine.value = 1;
    EXPECT_EQ(&mine, &zg::threadKept<Counted>());
    int const before = Counted::alive;
    Counted* theirs = nullptr;
    int aliveInThread = 0;
    std::thread other([&theirs, &aliveInThread] {
        theirs = &zg::threadKept<Counted>();
        theirs->value = 2;
        aliveInThread = Counted::alive;
    });
    other.join();
    EXPECT_NE(&mine, theirs);
    EXPECT_EQ(1, mine.value);
    EXPECT_EQ(before + 1, aliveInThread);
    // The other thread's object went with it; this thread's stays.
    EXPECT_EQ(before, Counted::alive);
}

TEST(ThreadKept, TagsTellApartObjectsOfOneType)
{
    std::vector<int>& first = zg::threadKept<std::vector<int>, First>();
    std::vector<int>& second = zg::threadKept<std::vector<int>, Second>();
    EXPECT_NE(&first, &second);
    first.assign(3, 1);
    EXPECT_TRUE(second.empty());
}

/// Run by the exit after the exiting thread's thread-local destructors:
/// the run's end uses the thread's buffers there.
void useAfterTheExit()
{
    std::vector<int>& buffer = zg::threadKept<std::vector<int>, First>();
    for (int i = 0; i < 4096; ++i)
        buffer.push_back(i);
    long sum = 0;
    for (int value : buffer)
        sum += value;
    std::fprintf(stderr, "after the exit: %zu values, sum %ld\n", buffer.size(), sum);
}

TEST(ThreadKeptDeathTest, StaysUsableForTheExitsOwnFunctions)
{
    // The buffer grew before the exit, on the thread that exits: its
    // thread-local destructors run before the functions the exit calls.
    EXPECT_EXIT(
        {
            std::thread exiting([] {
                zg::threadKept<std::vector<int>, First>().assign(1, 0);
                std::atexit(useAfterTheExit);
                std::exit(3);
            });
            exiting.join();
        },
        testing::ExitedWithCode(3), "after the exit: 4096 values, sum 8386560");
}

}  // namespace
