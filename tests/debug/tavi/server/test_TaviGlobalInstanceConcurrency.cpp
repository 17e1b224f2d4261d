// The global instance used from several threads at once: registration,
// routing and the removal of channels while messages are delivered.
#include "debug/tavi/TaviIncomingRequest.h"
#include "debug/tavi/TaviOutgoingRequest.h"
#include "debug/tavi/TaviProtocolRecords.h"
#include "debug/tavi/TaviValue.h"
#include "debug/tavi/instance/TaviInstance.h"
#include "debug/tavi/server/TaviGlobalInstance.h"

#include "support/GlobalTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_concurrency_test {

// Four threads each create and destroy 40 workers, and each worker makes three calls that must
// succeed. The observer's events then show whether each registration was matched by a removal.
TEST(GlobalInstanceConcurrency, RegistersAndRoutesFromSeveralThreadsWithoutLosingAMessage)
{
    TaviGlobalInstance global;
    RegistryObserver observer(global, "client.observer");
    TaviInstance target(&global, "client.target", kRegisterUnique);
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&global, &target, &answered, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each round grows or reuses the table while the other
                // threads route through it.
                TaviInstance worker(&global, "client.worker", kRegisterUnique);
                // The payload differs for each thread and round, for example 2005 for thread 2 in
                // round 5, so an answer delivered to the wrong caller would not compare equal.
                const TaviValue payload = TaviValue::makeU64(uint64_t(t) * 1000 + round);
                // One ping goes to an ordinary instance and one to the global instance itself,
                // which has id 0.
                for (uint64_t dest : {target.getInstId(), uint64_t(0)}) {
                    TaviValue answer;
                    if (worker.taviCallNoThrow.instance_ping(dest, &payload, answer) == E_ok &&
                        answer.convertToU64(0) == payload.convertToU64(0))
                        ++answered;
                }
                // The target pings the worker back: routing to an instance
                // that another thread may be registering next to.
                TaviOutgoingRequest request;
                TaviPingResult result;
                if (worker.taviCallNoThrow.instance_ping2(request, target.getInstId(), &payload, 1, ~0ull, ~0ull,
                                                          result) == E_ok &&
                    result.numCallsOk == 1)
                    ++answered;
            }
        });
    }
    // Each worker is destroyed at the end of its round, so after the joins all removals are done
    // and the counters and events can be compared exactly.
    for (std::thread& thread : threads)
        thread.join();

    // 4 threads with 40 rounds of 3 calls make 480 answers.
    EXPECT_EQ(kThreads * kRounds * 3, answered.load());
    int added = 0;
    int removed = 0;
    for (std::string const& event : observer.events()) {
        // Only the start of the name is matched, so a suffix that keeps equal names apart does not
        // matter.
        if (event.find(" client.worker") == std::string::npos)
            continue;
        // Each comparison yields 0 or 1 and is added as a number; 6 and 8 are the lengths of the
        // two prefixes with their space.
        added += event.compare(0, 6, "added ") == 0;
        removed += event.compare(0, 8, "removed ") == 0;
    }
    EXPECT_EQ(kThreads * kRounds, added);
    EXPECT_EQ(kThreads * kRounds, removed);
    // No worker may be left in the registry: only the global instance, the observer and the target
    // remain.
    EXPECT_EQ(R"([{"instId":0,"instName":"framework.GlobalInstance"},{"instId":2,"instName":"client.observer"},)"
              R"({"instId":3,"instName":"client.target"}])",
              callJson(target, 0, "instanceRegistry_getList").result);
}

/// A sink that holds its first delivery until released.
class HoldingSink : public TaviInterface
{
public:
    void taviHandleMessage(uint64_t const*) override
    {
        // The wait gives up the mutex, which lets the other methods in while the delivery is held.
        // Once released, the flag stays set, so later deliveries pass straight through.
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        // The predicate covers both spurious wakeups and a release that came before the wait
        // began.
        changed_.wait(lock, [this] { return released_; });
        finished_ = true;
    }
    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool finished()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool finished_ = false;
};

// One thread is held inside a delivery while another removes the channel. The removal has to
// return only after the delivery has finished, since the sink may be destroyed right afterwards.
TEST(GlobalInstanceConcurrency, RemovingAChannelWaitsForDeliveriesOnOtherThreads)
{
    TaviGlobalInstance global;
    HoldingSink sink;
    const uint64_t channelId = global.registerChannel(&sink);
    std::string name = "client.held";
    const uint64_t instId = global.registerInstance(name, channelId, false, &sink);
    // The message has no "id" member, which makes it a JSON-RPC notification: no response is
    // expected and no reply channel is needed.
    const std::vector<uint64_t> notification =
        jsonWords(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(instId) + "}}");

    std::thread deliverer([&] { global.taviHandleMessage(notification.data()); });
    // The remover must start only once the delivery is inside the sink; otherwise the channel
    // could be gone before there was anything to wait for.
    sink.waitUntilEntered();
    // A plain bool is enough, because it is read only after the join with the thread that writes
    // it.
    bool finishedWhenRemoved = false;
    std::thread remover([&] {
        global.unregisterChannel(channelId);
        // The owner may destroy the sink from here on.
        finishedWhenRemoved = sink.finished();
    });
    // Whether or not the remover has reached its wait by now, it may not
    // return before the delivery has.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Had the removal returned early, the sink would still be held here and the remover would have
    // recorded false.
    sink.release();
    remover.join();
    deliverer.join();
    EXPECT_TRUE(finishedWhenRemoved);
    // Removing the channel also removes the instance that was registered on it.
    EXPECT_FALSE(global.isRegistered(instId));
}

/// A sink that removes its own channel while it handles a message.
class SelfRemovingSink : public TaviInterface
{
public:
    explicit SelfRemovingSink(TaviGlobalInstance& global) : global_(global), channelId_(global.registerChannel(this)) {}
    void taviHandleMessage(uint64_t const*) override
    {
        if (!removed_) {
            // Set before the call, so that a further delivery does not remove the channel a second
            // time.
            removed_ = true;
            // This runs inside a delivery on the same thread, so the call would never return if it
            // waited for that delivery too.
            global_.unregisterChannel(channelId_);
        }
    }
    uint64_t channelId() const { return channelId_; }

private:
    TaviGlobalInstance& global_;
    uint64_t channelId_;
    bool removed_ = false;
};

TEST(GlobalInstanceConcurrency, ASinkMayRemoveItsOwnChannelWhileItHandlesAMessage)
{
    TaviGlobalInstance global;
    SelfRemovingSink sink(global);
    std::string name = "client.leaving";
    const uint64_t instId = global.registerInstance(name, sink.channelId(), false, &sink);
    const std::vector<uint64_t> notification =
        jsonWords(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(instId) + "}}");
    global.taviHandleMessage(notification.data());
    EXPECT_FALSE(global.isRegistered(instId));
    // The freed channel id must be usable again once the delivery is over, so the next peer is
    // expected to get the same one.
    RawPeer next(global, nullptr);
    EXPECT_EQ(sink.channelId(), next.channelId());
}

/// Answers "test_work" with a Null result.
struct Worker
{
    void handleWork(TaviIncomingRequest& request)
    {
        request.setVoidResponse();
        instance->sendResponse(request);
    }
    TaviInstance* instance = nullptr;
};

// Three callers keep asking instance 0 for a function while the main thread registers and
// unregisters its proxy there, so lookups and changes of the function table overlap.
TEST(GlobalInstanceConcurrency, FunctionsComeAndGoOnInstanceZeroWhileOtherThreadsCallIt)
{
    TaviGlobalInstance global;
    Worker worker;
    TaviInstance target(&global, "client.target", kRegisterUnique);
    // The pointer has to be set before the function is registered, as the handler sends its
    // response through it.
    worker.instance = &target;
    target.registerFunction("test_work", &worker, &Worker::handleWork,
                            R"({"description":"Works.","args":{},"retval":{"type":"Null","description":"Nothing."}})",
                            "Worker");
    const std::string proxy = R"({"name":"test_work","targetInstId":)" + std::to_string(target.getInstId()) + "}";
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&global, &stop, &answered] {
            TaviInstance caller(&global, "client.caller", kRegisterUnique);
            while (!stop.load()) {
                // Unknown or proxied, depending on the moment; answered either way.
                const int32_t work = callJson(caller, 0, "test_work").code;
                const int32_t info = callJson(caller, 0, "instance_getFunctionInfo", R"({"prefix":"test_"})").code;
                // The work call may meet either state of the proxy, but the info call must succeed
                // in both. A round counts only if both calls came out as allowed.
                if ((work == 0 || work == 0xE110) && info == 0)
                    ++answered;
            }
        });
    }
    TaviInstance registrar(&global, "client.registrar", kRegisterUnique);
    // Until the callers got through a good many calls of each kind.
    for (int round = 0; round < 100000 && answered.load() < 300; ++round) {
        EXPECT_EQ(0, callJson(registrar, 0, "instance_registerProxyFunction", proxy).code);
        EXPECT_EQ(0, callJson(registrar, 0, "instance_unregisterProxyFunction", R"({"name":"test_work"})").code);
    }
    // The callers loop until this is set, so it must come before the joins.
    stop.store(true);
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_LE(300, answered.load());
}

}  // namespace tavi_global_instance_concurrency_test
}  // namespace q0lyn
}  // namespace tavi
