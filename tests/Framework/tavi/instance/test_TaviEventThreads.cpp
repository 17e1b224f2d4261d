// Events emitted on several threads at once, and streams enabled, disabled,
// created and destroyed on one thread while another emits into them, also
// while the emitter waits for the answer to a synchronous callback.
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {
// Named rather than anonymous: test sources are compiled in unity batches.
namespace eventthreads {

/// Lets a number of threads go on together once all of them have arrived.
class StartLine
{
public:
    explicit StartLine(int count) : waiting_(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            all_.notify_all();
            return;
        }
        all_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    int waiting_;
};

/// A one-way signal from one thread to another. It fixes the order of what
/// the two threads do, but, being relaxed, gives the race detector no order
/// between their memory accesses, just as two requests arriving on separate
/// connections give none: an access of the code under test that lacks its
/// lock or pin is reported however the threads happen to be scheduled.
/// Data the test itself passes between the threads must be atomic or locked.
class Cue
{
public:
    void give() { given_.store(true, std::memory_order_relaxed); }
    /// False when the cue has not come within a minute.
    bool await() const
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!given_.load(std::memory_order_relaxed)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::atomic<bool> given_{false};
};

/// The debugger's end of the ec_INST callbacks: the messages as they leave
/// the source, taken in the router's filter on whichever thread sends them,
/// before any instance of ours handles them. Each is decoded and compared
/// whole with the text of its event (EventBench::emit with time = PC), then
/// dropped; a synchronous one is answered once `during` (set before any
/// thread starts) has run. Other messages pass. Any thread.
class Debugger
{
public:
    explicit Debugger(EventBench& bench) : bench_(bench)
    {
        bench.router.filter = [this](uint64_t const* message) { return take(message); };
    }
    ~Debugger() { bench_.router.filter = nullptr; }

    std::function<void(uint64_t esId, uint64_t pc)> during;

    /// The (esId, PC) of every whole message, in the order they came.
    std::vector<std::pair<uint64_t, uint64_t>> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    /// The PCs that stream `esId` sent, in order.
    std::vector<uint64_t> pcs(uint64_t esId)
    {
        std::vector<uint64_t> pcs;
        for (auto const& event : events())
            if (event.first == esId)
                pcs.push_back(event.second);
        return pcs;
    }
    /// The streams that event `pc` reached, in order.
    std::vector<uint64_t> streamsOf(uint64_t pc)
    {
        std::vector<uint64_t> esIds;
        for (auto const& event : events())
            if (event.second == pc)
                esIds.push_back(event.first);
        return esIds;
    }
    /// The texts of the messages that were not what their event makes.
    std::vector<std::string> broken()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return broken_;
    }

private:
    bool take(uint64_t const* message)
    {
        uint64_t const kind = message[0] >> 56;
        if (kind != 0xE0 && kind != 0xE1)
            return true;
        std::unique_ptr<TaviIncomingRequest> request;
        uint64_t esId = 0;
        uint64_t pc = 0;
        std::string text;
        try {
            std::vector<uint64_t> const words(message, message + getU64JsonValueSize(message[0]));
            request = std::make_unique<TaviIncomingRequest>(message, words.size());
            if (request->getMethodName() != "ec_INST")
                return true;
            esId = request->getArgU64(TaviU64JsonKey("esId"));
            pc = request->getArgU64(TaviU64JsonKey("time"));
            text = jsonText(words);
        } catch (std::exception const& e) {
            std::lock_guard<std::mutex> lock(mutex_);
            broken_.push_back(e.what());
            return false;
        }
        bool const synchronous = kind == 0xE0;
        std::string const n = std::to_string(pc);
        std::string const expected =
            R"({"jsonrpc":"2.0",)" +
            (synchronous ? R"("id":)" + std::to_string(request->getRequestId()) + "," : std::string()) +
            R"("method":"ec_INST","params":{"instId":)" + std::to_string(bench_.clientId()) +
            (synchronous ? R"(,"syncEc":true)" : "") + R"(,"time":)" + n + R"(,"fields":{"PC":)" + n + R"(,"FLAG":)" +
            ((pc & 1) != 0 ? "true" : "false") + R"(,"NAME":"n)" + n + R"("},"esId":)" + std::to_string(esId) +
            R"(,"sInstId":)" + std::to_string(bench_.sourceId()) + "}}";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (text == expected)
                events_.emplace_back(esId, pc);
            else
                broken_.push_back(text);
        }
        if (synchronous) {
            if (during)
                during(esId, pc);
            bench_.router.taviHandleMessage(request->setVoidResponse().data());
        }
        return false;
    }

    EventBench& bench_;
    std::mutex mutex_;
    std::vector<std::pair<uint64_t, uint64_t>> events_;
    std::vector<std::string> broken_;
};

/// The PCs of `pcs` with the given lowest bit, in order.
std::vector<uint64_t> ofParity(std::vector<uint64_t> const& pcs, uint64_t parity)
{
    std::vector<uint64_t> chosen;
    for (uint64_t pc : pcs)
        if ((pc & 1) == parity)
            chosen.push_back(pc);
    return chosen;
}

// Two threads emit into one broadcaster at once, feeding a plain stream, a
// stream whose trace range lets odd PCs through and a counter stream: each
// stream sends every event it should, each as one whole message, each
// thread's events in the order it emitted them; the counter counts them all.
TEST(TaviEventThreads, TwoThreadsEmittingIntoOneBroadcasterSendWholeMessages)
{
    constexpr uint64_t kEventsPerThread = 200;
    EventBench bench;
    ASSERT_EQ(0u, bench.createStream());
    ASSERT_EQ(1u, bench.createStream());
    ASSERT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":1,"aspect":"FLAG","ranges":[1,1,1])").code);
    ASSERT_EQ(2u, bench.createStream(R"("counter":true,"counterMode":{"nonOverflowTrace":true})"));
    Debugger frames(bench);
    StartLine start(2);
    std::vector<std::thread> emitters;
    for (uint64_t parity : {0u, 1u})
        emitters.emplace_back([&bench, &start, parity] {
            start.arriveAndWait();
            for (uint64_t pc = parity; pc < 2 * kEventsPerThread; pc += 2)
                bench.emit(pc, pc);
        });
    for (std::thread& emitter : emitters)
        emitter.join();

    EXPECT_EQ(std::vector<std::string>{}, frames.broken());
    std::vector<uint64_t> even, odd;
    for (uint64_t pc = 0; pc < 2 * kEventsPerThread; ++pc)
        (pc % 2 == 0 ? even : odd).push_back(pc);
    for (uint64_t esId : {0u, 2u}) {
        SCOPED_TRACE(esId);
        std::vector<uint64_t> const pcs = frames.pcs(esId);
        EXPECT_EQ(2 * kEventsPerThread, pcs.size());
        EXPECT_EQ(even, ofParity(pcs, 0));
        EXPECT_EQ(odd, ofParity(pcs, 1));
    }
    EXPECT_EQ(odd, frames.pcs(1));
    EXPECT_EQ("400", bench.call("eventStream_getCounter", R"("esId":2)").result);
}

/// When the other thread's request comes: while the emitter's records are
/// open (between beginEvent and sendEvent), or while the emitter waits for
/// the answer to stream 0's synchronous callback.
enum class Moment
{
    RecordsOpen,
    WaitingForAnswer
};

// Streams 0 (synchronous), 1 and 2 (created disabled) of one source; one
// thread emits event 1 while another sends the instance a request about
// them. The event reaches the streams that were in the set when it began
// and still are when their turn comes; a destroyed stream goes at once,
// unless it is the one sending, which goes when its send returns; event 2,
// emitted afterwards, shows the new set.
TEST(TaviEventThreads, AStreamRequestOnAnotherThreadDuringAnEmission)
{
    struct Case
    {
        char const* label;
        Moment moment;
        char const* method;
        uint64_t esId;
        /// Streams deleted when the request was answered, and in the end.
        int destroyedAtAnswer;
        int destroyed;
        std::vector<uint64_t> firstReaches;
        std::vector<uint64_t> nextReaches;
    };
    auto const waiting = Moment::WaitingForAnswer;
    auto const open = Moment::RecordsOpen;
    Case const cases[] = {
        {"the sending stream is destroyed", waiting, "eventStream_destroy", 0, 0, 1, {0, 1}, {1}},
        {"a stream not sent yet is destroyed", waiting, "eventStream_destroy", 1, 1, 1, {0}, {0}},
        {"a stream not sent yet is disabled", waiting, "eventStream_disable", 1, 0, 0, {0}, {0}},
        {"a stream is enabled", waiting, "eventStream_enable", 2, 0, 0, {0, 1}, {0, 1, 2}},
        {"a stream is created", waiting, "eventStream_create", 3, 0, 0, {0, 1}, {0, 1, 3}},
        {"a stream with an open record is destroyed", open, "eventStream_destroy", 0, 1, 1, {1}, {1}},
        {"a stream with an open record is disabled", open, "eventStream_disable", 0, 0, 0, {1}, {1}},
    };
    static constexpr TaviU64JsonKey kPc("PC");
    static constexpr TaviU64JsonKey kFlag("FLAG");
    static constexpr TaviU64JsonKey kName("NAME");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Outlives the bench, whose end deletes the streams left.
        CountedStream::Factory factory{nullptr};
        EventBench bench;
        factory.broadcaster = &bench.inst;
        bench.events->enhanceEventSource("INST").createDelegate = factory.delegate();
        Debugger debugger(bench);
        ASSERT_EQ(0u, bench.createStream(R"("syncEc":true)"));
        ASSERT_EQ(1u, bench.createStream());
        ASSERT_EQ(2u, bench.createStream(R"("disable":true)"));
        std::string const params = std::string(c.method) == "eventStream_create"
                                       ? R"("evSrcId":0,"ecInstId":)" + std::to_string(bench.clientId())
                                       : R"("esId":)" + std::to_string(c.esId);

        Cue go, done;
        if (c.moment == Moment::WaitingForAnswer)
            debugger.during = [&go, &done](uint64_t esId, uint64_t pc) {
                if (esId == 0 && pc == 1) {
                    go.give();
                    EXPECT_TRUE(done.await());
                }
            };
        std::atomic<int> code{-1};
        std::atomic<int> destroyedWhenAnswered{-1};
        std::thread other([&] {
            if (go.await()) {
                code = bench.call(c.method, params).code;
                destroyedWhenAnswered = factory.destroyed.load();
            }
            done.give();
        });
        std::thread emitter([&] {
            bench.inst.beginEvent(1);
            if (c.moment == Moment::RecordsOpen) {
                go.give();
                EXPECT_TRUE(done.await());
            }
            bench.inst.addFieldU64(kPc, 1);
            bench.inst.addFieldBool(kFlag, true);
            bench.inst.addFieldString(kName, "n1", 2);
            bench.inst.sendEvent();
        });
        emitter.join();
        other.join();

        EXPECT_EQ(0, code);
        EXPECT_EQ(c.destroyedAtAnswer, destroyedWhenAnswered);
        EXPECT_EQ(c.destroyed, factory.destroyed);
        EXPECT_EQ(c.firstReaches, debugger.streamsOf(1));
        debugger.during = nullptr;
        bench.emit(2, 2);
        EXPECT_EQ(c.nextReaches, debugger.streamsOf(2));
        EXPECT_EQ(std::vector<std::string>{}, debugger.broken());
    }
}

// While one thread waits for the answer to its synchronous callback, another
// emits into the same stream: it waits for nothing of the first one's, and
// both events arrive whole, each in its own message.
TEST(TaviEventThreads, AnEmitterWaitingForItsAnswerLeavesTheStreamFreeForOthers)
{
    EventBench bench;
    Debugger debugger(bench);
    ASSERT_EQ(0u, bench.createStream(R"("syncEc":true)"));
    Cue go, done;
    debugger.during = [&go, &done](uint64_t, uint64_t pc) {
        if (pc == 1) {
            go.give();
            EXPECT_TRUE(done.await());
        }
    };
    std::thread second([&] {
        if (go.await())
            bench.emit(2, 2);
        done.give();
    });
    std::thread first([&] { bench.emit(1, 1); });
    first.join();
    second.join();
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{0, 1}, {0, 2}}), debugger.events());
    EXPECT_EQ(std::vector<std::string>{}, debugger.broken());
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());
}

}  // namespace eventthreads
}  // namespace q0lyn
}  // namespace tavi
