#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviPendingRequestSet.h"
#include "Framework/zg/support/LockOrder.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

Words successResponse(uint64_t requestId, uint64_t dest)
{
    TaviU64JsonWriter w;
    TaviU64JsonScope scope = w.beginResponse(dest);
    w[1] = requestId;
    scope.finishResponse();
    return w.toVector();
}

/// Holds back the requests the router is given for `dest` (everything else is
/// delivered) and hands them to the test, on whichever thread they were sent.
class HeldRequests
{
public:
    HeldRequests(TaviTestRouter& router, uint64_t dest) : router_(router)
    {
        router.filter = [this, dest](uint64_t const* message) {
            if ((message[0] >> 56) != 0xE0 || message[2] != dest)
                return true;
            std::lock_guard<std::mutex> lock(mutex_);
            held_.emplace_back(message, message + (message[0] & 0xFFFFFFFFFFFFull));
            changed_.notify_all();
            return false;
        };
    }
    ~HeldRequests() { router_.filter = nullptr; }
    Words waitForFirst()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !held_.empty(); });
        return held_.front();
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.size();
    }

private:
    TaviTestRouter& router_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Words> held_;
};

TEST(TaviRequestIds, RegistrationThenCounterWithTheInstanceIdAbove)
{
    TaviTestRouter router;
    // Ids 2, 3 and 4 taken, so that the instance under test gets 5.
    TaviInstance a(&router, "test.a", 0), b(&router, "test.b", 0), c(&router, "test.c", 0);
    router.clearLog();
    TaviInstance instance(&router, "test.e", TaviInstance::THROW_ON_ERROR);
    ASSERT_EQ(5u, instance.getInstId());
    auto const log = router.log();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(0u, log[0][1]);  // instanceRegistry_registerInstance
    EXPECT_EQ(0x0000000500000001ull, log[2][1]);
    EXPECT_EQ(0x0000000500000002ull, log[4][1]);
    EXPECT_EQ(1u, router.calls("event_getEventSource").size());
    EXPECT_EQ(0x0000000500000001ull, router.calls("event_getEventSource").back()[1]);
    EXPECT_EQ(0x0000000500000002ull, router.calls("eventStream_create").back()[1]);

    // A notification keeps id 0 and takes no counter value.
    TaviOutgoingRequest notification;
    notification.beginRequest("instance_ping", 2);
    notification.setResponseExpected(false);
    EXPECT_FALSE(instance.sendRequest(notification, true));
    EXPECT_EQ(0u, router.log().back()[1]);
    EXPECT_EQ(0xE1u, router.log().back()[0] >> 56);
    TaviValue result;
    EXPECT_EQ(E_ok, instance.taviCall->instance_ping(2, nullptr, result));
    EXPECT_EQ(0x0000000500000003ull, router.calls("instance_ping").back()[1]);
}

TEST(TaviRequestIds, ACallerWithoutIdFailsWithoutSendingButMayNotify)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance instance(&router, "", 0);
    router.clearLog();
    TaviValue result;
    EXPECT_EQ(E_not_connected, instance.taviCallNoThrow.instance_ping(2, nullptr, result));
    EXPECT_TRUE(router.log().empty());
    EXPECT_EQ("E_not_connected: Calling instance has no instId yet. instanceRegistry_registerInstance() must be "
              "called before calling Tavi functions. (call=->instance.2.instance_ping(instId:2))",
              instance.lastError());
    try {
        instance.taviCallThrow.instance_ping(2, nullptr, result);
        FAIL() << "no exception";
    } catch (TaviErrorExceptionRequest const& e) {
        EXPECT_EQ(E_not_connected, e.getErrorCode());
        EXPECT_EQ("Calling instance has no instId yet. instanceRegistry_registerInstance() must be called before "
                  "calling Tavi functions.",
                  e.getMessage());
    }
    EXPECT_TRUE(router.log().empty());

    TaviOutgoingRequest notification;
    notification.beginRequest("instance_ping", 2);
    notification.setResponseExpected(false);
    instance.sendRequest(notification, true);
    EXPECT_EQ(1u, router.log().size());
}

TEST(TaviRequestIds, ErrorResponsesFollowTheStubsFlag)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.caller", 0);
    TaviValue result;
    EXPECT_EQ(E_unknown_instance_id, instance.taviCallNoThrow.instance_ping(9, nullptr, result));
    EXPECT_EQ("E_unknown_instance_id: unknown instance id in taviHandleMessage(), instance id not registered in "
              "instance registry (call=test.caller->instance.9.instance_ping(instId:9))",
              instance.lastError());
    try {
        instance.taviCallThrow.instance_ping(9, nullptr, result);
        FAIL() << "no exception";
    } catch (TaviErrorExceptionRequest const& e) {
        EXPECT_EQ(E_unknown_instance_id, e.getErrorCode());
    }
}

TEST(TaviPendingRequestSet, AResponseNobodyWaitsForIsLoggedAndTheWaiterKeepsWaiting)
{
    TaviLogger logger("test.pending");
    TaviPendingRequestSet set(&logger);
    TaviOutgoingRequest request;
    request.setRequestId(0x0000000500000006ull);
    set.add(&request);

    const Words late = successResponse(0x0000000500000007ull, 5);
    ::testing::internal::CaptureStdout();
    set.taviHandleMessage(late.data());
    EXPECT_EQ("test.pending:Warning:TaviPendingRequestSet: Received response with request id 0x0000000500000007 but "
              "no such request is waiting for a response (numPendingRequests=1).\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(set.hasResponse(request));
    EXPECT_EQ(1u, set.size());

    const Words answer = successResponse(0x0000000500000006ull, 5);
    set.taviHandleMessage(answer.data());
    EXPECT_TRUE(set.hasResponse(request));
    EXPECT_EQ(0u, set.size());

    EXPECT_EQ(0x0000000500000006ull, getMessageRequestId(answer.data()));
    const uint64_t notAMessage[2] = {0xCD00000000000000ull, 0};
    try {
        getMessageRequestId(notAMessage);
        FAIL() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ(E_u64json_encoding_error, e.getErrorCode());
    }
}

/// A request to instance `dest` with id `id`, finished as sending finishes
/// it, added to `set`.
std::unique_ptr<TaviOutgoingRequest> askOf(TaviPendingRequestSet& set, uint64_t id, uint64_t dest = 7)
{
    auto request = std::make_unique<TaviOutgoingRequest>();
    request->beginRequest("instance_ping", dest);
    request->getRequestWriter().finish();
    request->getRequestWords()[1] = id;
    request->setRequestId(id);
    set.add(request.get());
    return request;
}

// A response that no request waits for is the peer's fault, with a
// warning, unless it answers a call given up unanswered: withdrawn, or
// answered for a closed destination, among the last 4096 given up; such a
// call's answer comes too late at the end of a run, and passes quietly.
TEST(TaviPendingRequestSet, OnlyAResponseToACallGivenUpPassesQuietly)
{
    using Request = std::unique_ptr<TaviOutgoingRequest>;
    constexpr uint64_t kId = 0x0000000500000010ull;
    struct Case
    {
        char const* what;
        std::function<void(TaviPendingRequestSet&, Request&)> before;
        bool warned;
    };
    Case const cases[] = {
        {"never asked", [](TaviPendingRequestSet&, Request&) {}, true},
        {"withdrawn",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             set.withdraw(request.get());
         },
         false},
        {"its destination closed",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             set.closeDestination(7);
         },
         false},
        {"every destination closed",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             set.closeAllDestinations();
         },
         false},
        {"answered already",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             const Words answer = successResponse(kId, 5);
             set.taviHandleMessage(answer.data());
         },
         true},
        // As many as the callbacks of every instance's leaving at the end
        // that a follower of the registry's changes is sent and not waited for.
        {"withdrawn before 1000 others",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             set.withdraw(request.get());
             for (uint64_t n = 0; n < 1000; ++n)
                 set.withdraw(askOf(set, 0x0000000500001000ull + n).get());
         },
         false},
        {"withdrawn before 4096 others",
         [](TaviPendingRequestSet& set, Request& request) {
             request = askOf(set, kId);
             set.withdraw(request.get());
             for (uint64_t n = 0; n < 4096; ++n)
                 set.withdraw(askOf(set, 0x0000000500001000ull + n).get());
         },
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TaviLogger logger("test.pending");
        TaviPendingRequestSet set(&logger);
        Request request;
        c.before(set, request);
        const Words late = successResponse(kId, 5);
        ::testing::internal::CaptureStdout();
        set.taviHandleMessage(late.data());
        EXPECT_EQ(c.warned ? "test.pending:Warning:TaviPendingRequestSet: Received response with request id "
                             "0x0000000500000010 but no such request is waiting for a response "
                             "(numPendingRequests=0).\n"
                           : "",
                  ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(0u, set.size());
    }
}

// A wait that fails takes the request out of the set before the caller
// destroys it, so that a late response is dropped instead of written into
// freed memory (the address sanitizer build would report that write), and
// without a word: the call gave up.
TEST(TaviPendingRequestSet, AFailedWaitWithdrawsTheRequest)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance caller(&router, "test.caller", 0);
    Words held;
    router.filter = [&held](uint64_t const* message) {
        held.assign(message, message + (message[0] & 0xFFFFFFFFFFFFull));
        return false;
    };
    router.processAsyncResult = E_operation_interrupted;
    {
        auto request = std::make_unique<TaviOutgoingRequest>();
        request->beginRequest("instance_ping", target.getInstId());
        try {
            caller.sendRequest(*request, false);
            FAIL() << "no exception";
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(E_operation_interrupted, e.getErrorCode());
        }
        EXPECT_EQ(0u, caller.getPendingRequests().size());
    }
    ASSERT_FALSE(held.empty());
    const Words late = successResponse(held[1], caller.getInstId());
    ::testing::internal::CaptureStdout();
    router.deliver(caller.getInstId(), late.data());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    router.filter = nullptr;
}

// The response arrives on another thread while the caller sleeps on the
// condition (its thread has no message queue).
TEST(TaviPendingRequestSet, AResponseFromAnotherThreadWakesTheCaller)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance caller(&router, "test.caller", 0);
    HeldRequests held(router, target.getInstId());
    std::thread deliverer([&] {
        const Words words = held.waitForFirst();
        router.deliver(target.getInstId(), words.data());
    });
    TaviValue payload = TaviValue::makeU64(42), result;
    EXPECT_EQ(E_ok, caller.taviCallThrow.instance_ping(target.getInstId(), &payload, result));
    deliverer.join();
    EXPECT_EQ(payload, result);
}

// A destination given up on while the caller is torn down: the call that
// waits for it on another thread ends at once, later calls to it fail
// without being sent, calls elsewhere go on, and the answer that still comes
// for the released call finds nothing to write into and passes quietly.
TEST(TaviPendingRequestSet, AClosedDestinationReleasesItsWaitingCallAndTakesNoMore)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance other(&router, "test.other", 0);
    TaviInstance caller(&router, "test.caller", 0);
    HeldRequests held(router, target.getInstId());
    std::thread closer([&] {
        held.waitForFirst();
        caller.getPendingRequests().closeDestination(target.getInstId());
    });
    const TaviValue payload = TaviValue::makeU64(42);
    TaviValue result;
    EXPECT_EQ(E_not_connected, caller.taviCallNoThrow.instance_ping(target.getInstId(), &payload, result));
    closer.join();
    EXPECT_EQ("E_not_connected: The called instance answers no more calls while this one is torn down. "
              "(call=test.caller->instance.2.instance_ping(instId:2, payload:42 /*0x2au*/))",
              caller.lastError());
    EXPECT_EQ(0u, caller.getPendingRequests().size());

    struct Later
    {
        char const* name;
        uint64_t dest;
        int32_t code;
    } const later[] = {{"closed destination", target.getInstId(), E_not_connected},
                       {"open destination", other.getInstId(), E_ok}};
    for (Later const& call : later) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.code, caller.taviCallNoThrow.instance_ping(call.dest, &payload, result));
        TaviOutgoingRequest noWait(true);
        noWait.beginRequest("instance_ping", call.dest);
        EXPECT_EQ(call.code, caller.sendRequestWithin(noWait, std::chrono::milliseconds(1000)) ? noWait.getErrorCode()
                                                                                               : E_timeout);
    }
    EXPECT_EQ(1u, held.count());

    const Words late = successResponse(held.waitForFirst()[1], caller.getInstId());
    ::testing::internal::CaptureStdout();
    router.deliver(caller.getInstId(), late.data());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

// Every destination given up on at once, as an owner that goes at process
// exit does: the call that waits ends at once, and no later call is sent,
// wherever it goes.
TEST(TaviPendingRequestSet, AllDestinationsClosedReleaseTheWaitingCallAndTakeNoMore)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance other(&router, "test.other", 0);
    TaviInstance caller(&router, "test.caller", 0);
    HeldRequests held(router, target.getInstId());
    std::thread closer([&] {
        held.waitForFirst();
        caller.getPendingRequests().closeAllDestinations();
    });
    const TaviValue payload = TaviValue::makeU64(42);
    TaviValue result;
    EXPECT_EQ(E_not_connected, caller.taviCallNoThrow.instance_ping(target.getInstId(), &payload, result));
    closer.join();
    for (uint64_t dest : {target.getInstId(), other.getInstId()}) {
        SCOPED_TRACE(dest);
        EXPECT_EQ(E_not_connected, caller.taviCallNoThrow.instance_ping(dest, &payload, result));
    }
    EXPECT_EQ(1u, held.count());
    EXPECT_EQ(0u, caller.getPendingRequests().size());
}

// A timed wait that runs out withdraws the request: the caller frees it at
// once, and the response that comes just after is dropped instead of
// written into freed memory (reported by the address sanitizer build), and
// without a word; a second response to it is the peer's fault, with a
// warning. Withdrawing again, or a request never added, returns at once.
TEST(TaviPendingRequestSet, ATimedWaitThatRunsOutWithdrawsTheRequest)
{
    TaviLogger logger("test.pending");
    TaviPendingRequestSet set(&logger);
    auto request = std::make_unique<TaviOutgoingRequest>();
    request->setRequestId(0x0000000500000008ull);
    set.add(request.get());
    EXPECT_FALSE(set.waitForResponseUntil(*request, std::chrono::steady_clock::now()));
    EXPECT_EQ(1u, set.size());
    EXPECT_FALSE(set.waitForResponseOrWithdraw(request.get(), std::chrono::steady_clock::now()));
    EXPECT_EQ(0u, set.size());
    EXPECT_FALSE(set.withdraw(request.get()));
    request.reset();

    const Words late = successResponse(0x0000000500000008ull, 5);
    ::testing::internal::CaptureStdout();
    set.taviHandleMessage(late.data());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ::testing::internal::CaptureStdout();
    set.taviHandleMessage(late.data());
    EXPECT_EQ("test.pending:Warning:TaviPendingRequestSet: Received response with request id 0x0000000500000008 but "
              "no such request is waiting for a response (numPendingRequests=0).\n",
              ::testing::internal::GetCapturedStdout());

    TaviOutgoingRequest neverAdded;
    EXPECT_FALSE(set.withdraw(&neverAdded));
}

// A response stored before the deadline ends the timed wait, and the
// request then leaves the set answered.
TEST(TaviPendingRequestSet, ATimedWaitEndsWithTheResponseFromAnotherThread)
{
    TaviLogger logger("test.pending");
    TaviPendingRequestSet set(&logger);
    TaviOutgoingRequest request;
    request.setRequestId(0x0000000500000009ull);
    set.add(&request);
    const Words answer = successResponse(0x0000000500000009ull, 5);
    std::thread deliverer([&] { set.taviHandleMessage(answer.data()); });
    EXPECT_TRUE(set.waitForResponseOrWithdraw(&request, std::chrono::steady_clock::now() + std::chrono::hours(1)));
    deliverer.join();
    EXPECT_TRUE(set.hasResponse(request));
    EXPECT_EQ(0u, set.size());
    EXPECT_TRUE(set.withdraw(&request));
}

/// Waits until `count` waits of `set` sleep; false when that has not come
/// within a minute.
bool awaitSleeping(TaviPendingRequestSet& set, size_t count)
{
    auto const bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (set.sleeping() != count) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Many threads wait for requests of their own, all asleep before the first
// is answered, half of them to instance 7, half to instance 8. An answer, or
// a closing, wakes the threads whose requests it answers and no other: the
// others sleep on, and the waits wake once each (give or take the rare
// wake-up for nothing that the system may give any condition), where one
// condition shared by all would wake every sleeper at every answer: 2,080
// times for 64 waiters answered one by one, 96 when one destination's are
// answered before the other's.
TEST(TaviPendingRequestSet, AnAnswerWakesOnlyTheThreadsThatWaitForIt)
{
    constexpr size_t kWaiters = 64;
    constexpr uint64_t kFirstId = 0x0000000500000200ull;
    struct Step
    {
        std::function<void(TaviPendingRequestSet&)> answer;
        /// The waiters whose requests it answers.
        std::vector<size_t> answered;
    };
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
    };
    std::vector<Step> oneByOne;
    std::vector<size_t> toSeven, toEight, all;
    for (size_t n = 0; n < kWaiters; ++n) {
        oneByOne.push_back({[n](TaviPendingRequestSet& set) {
                                const Words answer = successResponse(kFirstId + n, 5);
                                set.taviHandleMessage(answer.data());
                            },
                            {n}});
        (n % 2 == 0 ? toSeven : toEight).push_back(n);
        all.push_back(n);
    }
    Case const cases[] = {
        {"answered one by one", oneByOne},
        {"closed destination by destination",
         {{[](TaviPendingRequestSet& set) { set.closeDestination(7); }, toSeven},
          {[](TaviPendingRequestSet& set) { set.closeDestination(8); }, toEight}}},
        {"every destination closed at once", {{[](TaviPendingRequestSet& set) { set.closeAllDestinations(); }, all}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TaviLogger logger("test.pending");
        TaviPendingRequestSet set(&logger);
        std::vector<std::unique_ptr<TaviOutgoingRequest>> requests;
        for (size_t n = 0; n < kWaiters; ++n)
            requests.push_back(askOf(set, kFirstId + n, n % 2 == 0 ? 7 : 8));
        // Bounded, so that a waiter left asleep fails the case instead of
        // holding it.
        std::atomic<size_t> answered{0};
        std::vector<std::thread> waiters;
        for (size_t n = 0; n < kWaiters; ++n)
            waiters.emplace_back([&set, &answered, request = requests[n].get()] {
                if (set.waitForResponseUntil(*request, std::chrono::steady_clock::now() + std::chrono::minutes(1)))
                    ++answered;
            });
        EXPECT_TRUE(awaitSleeping(set, kWaiters));
        size_t asleep = kWaiters;
        for (Step const& step : c.steps) {
            step.answer(set);
            for (size_t n : step.answered)
                waiters[n].join();
            asleep -= step.answered.size();
            EXPECT_EQ(asleep, set.sleeping());
        }
        EXPECT_EQ(kWaiters, answered.load());
        EXPECT_GE(set.wakeUps(), kWaiters);
        EXPECT_LE(set.wakeUps(), kWaiters + kWaiters / 8);
        EXPECT_EQ(0u, set.size());
    }
}

// The response races the end of a short timed wait: either the wait sees it
// or the request is withdrawn and freed at once while the response may still
// be on its way, which must then find nothing to write into and pass
// quietly.
TEST(TaviPendingRequestSet, AResponseRacingTheDeadlineLandsOrIsDropped)
{
    TaviLogger logger("test.pending");
    TaviPendingRequestSet set(&logger);
    constexpr int kRounds = 500;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < kRounds; ++i) {
        const uint64_t id = 0x0000000500000000ull + 100 + i;
        auto request = std::make_unique<TaviOutgoingRequest>();
        request->setRequestId(id);
        set.add(request.get());
        std::atomic<bool> go{false};
        std::thread deliverer([&set, &go, id] {
            const Words answer = successResponse(id, 5);
            while (!go.load())
                std::this_thread::yield();
            set.taviHandleMessage(answer.data());
        });
        go.store(true);
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 50);
        if (set.waitForResponseOrWithdraw(request.get(), deadline)) {
            EXPECT_TRUE(request->hasResponse());
        }
        request.reset();
        deliverer.join();
    }
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, set.size());
}

TEST(TaviPendingRequestSet, ConcurrentCallersOfOneInstanceGetTheirOwnIdsAndAnswers)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", 0);
    TaviInstance caller(&router, "test.caller", 0);
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                TaviValue payload = TaviValue::makeU64(uint64_t(t) * 1000 + i), result;
                if (caller.taviCallNoThrow.instance_ping(target.getInstId(), &payload, result) != E_ok ||
                    !(result == payload))
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    std::set<uint64_t> ids;
    for (auto const& words : router.calls("instance_ping"))
        ids.insert(words[1]);
    EXPECT_EQ(size_t(kThreads * kCalls), ids.size());
}

/// Lets a fixed number of threads pass only together, round after round.
class Barrier
{
public:
    explicit Barrier(int count) : count_(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        int const round = round_;
        if (++arrived_ == count_) {
            arrived_ = 0;
            ++round_;
            passed_.notify_all();
            return;
        }
        passed_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable passed_;
    int const count_;
    int arrived_ = 0;
    int round_ = 0;
};

// Threads whose calls through one instance fail at the same moment each read
// their own failure afterwards, not whichever was recorded last.
TEST(TaviPendingRequestSet, ConcurrentFailuresThroughOneInstanceEachKeepTheirOwnText)
{
    TaviTestRouter router;
    TaviInstance caller(&router, "test.caller", 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    Barrier barrier(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // No instance answers to these ids.
            uint64_t const missing = 90 + uint64_t(t);
            std::string const own = "call=test.caller->instance." + std::to_string(missing) + ".instance_ping";
            if (!caller.lastError().empty())
                ++wrong;
            for (int round = 0; round < kRounds; ++round) {
                TaviValue result;
                barrier.arriveAndWait();
                if (caller.taviCallNoThrow.instance_ping(missing, nullptr, result) != E_unknown_instance_id)
                    ++wrong;
                // Every thread has failed before any reads.
                barrier.arriveAndWait();
                if (caller.lastError().find(own) == std::string::npos)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

TEST(TaviPendingRequestSet, AFailureIsNotReadThroughALaterInstance)
{
    TaviTestRouter router;
    for (int i = 0; i < 3; ++i) {
        auto caller = std::make_unique<TaviInstance>(&router, "test.caller", 0);
        EXPECT_EQ("", caller->lastError());
        TaviValue result;
        EXPECT_EQ(E_unknown_instance_id, caller->taviCallNoThrow.instance_ping(9, nullptr, result));
        EXPECT_NE("", caller->lastError());
    }
}

// A call waits for its answer however soon the answer comes: with a lock
// held it ends the process, also when the answer was there at once (an
// in-process instance answers on the calling thread) or was never sent for.
TEST(TaviPendingRequestSetDeathTest, ACallWithALockHeldEndsTheProcessAlsoWhenAnsweredAtOnce)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    struct Case
    {
        char const* what;
        void (*call)(TaviInstance& caller, uint64_t target);
    };
    const Case cases[] = {
        {"a call",
         [](TaviInstance& caller, uint64_t target) {
             TaviValue result;
             caller.taviCallNoThrow.instance_ping(target, nullptr, result);
         }},
        {"a call with a time-out",
         [](TaviInstance& caller, uint64_t target) {
             TaviOutgoingRequest request(true);
             request.beginRequest("instance_ping", target);
             caller.sendRequestWithin(request, std::chrono::minutes(1));
         }},
        {"a call to a closed destination",
         [](TaviInstance& caller, uint64_t target) {
             caller.getPendingRequests().closeDestination(target);
             TaviValue result;
             caller.taviCallNoThrow.instance_ping(target, nullptr, result);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                TaviTestRouter router;
                TaviInstance target(&router, "test.target", 0);
                TaviInstance caller(&router, "test.caller", 0);
                zg::OrderedMutex held("the caller's lock", zg::LockRank::TaviRegistry);
                std::lock_guard<zg::OrderedMutex> lock(held);
                c.call(caller, target.getInstId());
            },
            "FATAL ERROR: the thread waits for the response to a request while it holds lock \"the caller's lock\"");
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
