/*
 * Checks the asynchronous signal against a scheduler that the test serves by hand, so queueing a
 * request and running it are two separate steps. A Delivery bound to async_callback counts the
 * calls and keeps the thread of the last one, while drainCallbacks and pendingCallbacks tell how
 * many runs were queued. The order is bind, request, join the host threads, then drain: Delivery
 * has no lock, and the drain on the test thread is what calls it.
 */
#include "Framework/scheduler/clocks/AsyncSignal.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Delivery
{
    int calls = 0;
    std::thread::id thread;

    // The pointer given to bind comes back as self, so a Delivery must stay at its address while
    // its signal can still call it.
    static void record(void* self)
    {
        auto* delivery = static_cast<Delivery*>(self);
        ++delivery->calls;
        delivery->thread = std::this_thread::get_id();
    }
};

class AsyncSignalTest : public ::testing::Test
{
protected:
    zg_test::ManualSchedulerContext sim;
};

// Every request queues its own run: requests are never merged, whichever
// thread makes them, and each run calls async_callback once, on the thread
// that serves the scheduler.
TEST_F(AsyncSignalTest, EveryRequestGivesOneCallOnTheServingThread)
{
    struct Case
    {
        char const* what;
        int hostThreads;  // 0: requests on the test thread, through the published port
        int requestsEach;
    };
    Case const cases[] = {
        {"two requests on one thread", 0, 2},
        {"one request from each of two host threads", 2, 1},
        {"many requests from four host threads", 4, 25},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        zg::AsyncSignal signal("top:async", &sim.context);
        Delivery delivery;
        signal.async_callback.signal.bind(&delivery, &Delivery::record);
        int expected = 0;
        if (c.hostThreads == 0) {
            // The request goes through the port found by name, so a missing port or one of another
            // type stops the case here.
            auto* control = dynamic_cast<zg::AsyncControl*>(signal.findPort("async_control"));
            ASSERT_NE(control, nullptr);
            for (int i = 0; i < c.requestsEach; ++i)
                control->signal();
            expected = c.requestsEach;
        } else {
            std::vector<std::thread> threads;
            threads.reserve(static_cast<std::size_t>(c.hostThreads));
            for (int t = 0; t < c.hostThreads; ++t) {
                threads.emplace_back([&signal, &c] {
                    for (int i = 0; i < c.requestsEach; ++i)
                        signal.addSchedulerCallback();
                });
            }
            // Joining first fixes the expected count: 4 threads with 25 requests each make 100,
            // none still on its way at the drain.
            for (std::thread& thread : threads)
                thread.join();
            expected = c.hostThreads * c.requestsEach;
        }
        EXPECT_EQ(delivery.calls, 0) << "nothing is delivered before the scheduler serves the queue";
        EXPECT_EQ(sim.scheduler.drainCallbacks(), static_cast<std::size_t>(expected));
        EXPECT_EQ(delivery.calls, expected);
        EXPECT_EQ(delivery.thread, std::this_thread::get_id());
    }
}

TEST_F(AsyncSignalTest, DestroyingTheSignalDropsItsQueuedRequests)
{
    Delivery delivery;
    zg::AsyncSignal other("top:other", &sim.context);
    Delivery otherDelivery;
    other.async_callback.signal.bind(&otherDelivery, &Delivery::record);
    auto signal = std::make_unique<zg::AsyncSignal>("top:async", &sim.context);
    signal->async_callback.signal.bind(&delivery, &Delivery::record);
    signal->addSchedulerCallback();
    other.addSchedulerCallback();
    signal->addSchedulerCallback();
    // Three runs are queued, the other signal's between the two of this one, so removal has to
    // pick by owner and leaves one.
    signal.reset();
    EXPECT_EQ(sim.scheduler.pendingCallbacks(), 1u);
    sim.scheduler.drainCallbacks();
    EXPECT_EQ(delivery.calls, 0);
    EXPECT_EQ(otherDelivery.calls, 1) << "another signal's request stays queued";
}

TEST_F(AsyncSignalTest, RequestWithNothingConnectedIsConsumed)
{
    zg::AsyncSignal signal("top:async", &sim.context);
    // No callback is bound, yet the run counts as served and leaves the queue.
    signal.async_control.signal();
    EXPECT_EQ(sim.scheduler.drainCallbacks(), 1u);
    EXPECT_EQ(sim.scheduler.pendingCallbacks(), 0u);
}

}  // namespace
