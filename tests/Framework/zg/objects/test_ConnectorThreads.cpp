// Several threads making the first call of a connector after its bindings
// changed: each must reach what the change chose, and the choice itself must
// not race (this file runs under ThreadSanitizer).

#include "Framework/zg/objects/DirectedConnector.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Read = zg::SlaveConnector<unsigned(unsigned)>;

// An implementation that only reads its own value, so that threads may call it
// at once.
struct Value
{
    unsigned value;
    static unsigned call(void* context, unsigned offset) { return static_cast<Value*>(context)->value + offset; }
};

struct Pair
{
    Read caller;
    Read target;
    Read otherTarget;
    Value first{100};
    Value second{200};
    Value other{300};
    Value fallback{900};

    Pair()
    {
        caller.bindDefault(&fallback, &Value::call);
        caller.connect(&target);
    }
};

struct Change
{
    char const* name;
    std::function<void(Pair&)> apply;
    unsigned result;  // of a call with offset 1
};

// Applied in this order, each from the state the previous one left.
std::vector<Change> const kChanges = {
    {"an implementation is bound to the target", [](Pair& p) { p.target.bind(&p.first, &Value::call); }, 101},
    {"the implementation is replaced",
     [](Pair& p) {
         p.target.unbind(&p.first, &Value::call);
         p.target.bind(&p.second, &Value::call);
     },
     201},
    {"the link moves to another target",
     [](Pair& p) {
         p.caller.disconnect(&p.target);
         p.otherTarget.bind(&p.other, &Value::call);
         p.caller.connect(&p.otherTarget);
     },
     301},
    {"only the caller's default binding is left",
     [](Pair& p) {
         p.caller.disconnect(&p.otherTarget);
         p.otherTarget.unbind(&p.other, &Value::call);
         p.target.unbind(&p.second, &Value::call);
         p.caller.connect(&p.target);
     },
     901},
};

// Starts `count` threads that run `body` as close together as they can and
// waits for them.
void runTogether(int count, std::function<void()> const& body)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            body();
        });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
}

TEST(ConnectorThreads, FirstCallsAfterABindingChangeReachTheNewChoice)
{
    constexpr int kRounds = 20;
    constexpr int kThreads = 2;
    Pair pair;
    // Each round of changes twice: first calls through operator(), then
    // through callOr, which chooses the same way.
    for (int round = 0; round < 2 * kRounds; ++round) {
        bool const byCallOr = round % 2 == 1;
        for (Change const& change : kChanges) {
            SCOPED_TRACE(change.name);
            SCOPED_TRACE(byCallOr ? "callOr" : "operator()");
            change.apply(pair);
            std::atomic<int> right{0};
            runTogether(kThreads, [&] {
                if ((byCallOr ? pair.caller.callOr(0u, 1u) : pair.caller(1)) == change.result)
                    ++right;
            });
            EXPECT_EQ(right, kThreads);
            EXPECT_TRUE(pair.caller.reachesImplementation());
        }
    }
}

TEST(ConnectorThreads, ReachesImplementationAndCallOrAskedFirstByTwoThreads)
{
    constexpr int kRounds = 20;
    constexpr int kThreads = 2;
    Read caller;
    Read target;
    Value value{7};
    caller.connect(&target);
    for (int round = 0; round < kRounds; ++round) {
        // Bound and unbound in turn; without a default binding an unbound
        // caller reaches nothing.
        bool const bound = round % 2 == 0;
        if (bound)
            target.bind(&value, &Value::call);
        else
            target.unbind(&value, &Value::call);
        std::atomic<int> right{0};
        runTogether(kThreads, [&] {
            if (caller.reachesImplementation() == bound && (!bound || caller(1) == 8))
                ++right;
        });
        EXPECT_EQ(right, kThreads) << "round " << round;
        // The same change asked first through callOr, whose fallback stands
        // for the unbound caller.
        target.unbind(&value, &Value::call);
        if (bound)
            target.bind(&value, &Value::call);
        right = 0;
        runTogether(kThreads, [&] {
            if (caller.callOr(0u, 1u) == (bound ? 8u : 0u))
                ++right;
        });
        EXPECT_EQ(right, kThreads) << "round " << round;
    }
}

}  // namespace
