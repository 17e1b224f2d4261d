// Events emitted on several threads at once, and streams enabled, disabled,
// created and destroyed on one thread while another emits into them, also
// while the emitter waits for the answer to a synchronous callback; the
// subscription to instance-registry changes, made once however many threads
// create the first streams or add the first callbacks.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"
#include "support/TaviTestRouter.h"
#include "support/ThreadCues.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {
// Named rather than anonymous: test sources are compiled in unity batches.
namespace eventthreads {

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

/// Writes the fields of event `pc` (see EventBench::emit) into the calling
/// thread's open record on `stream`.
void fillRecord(EventStream& stream, uint64_t pc)
{
    static constexpr TaviU64JsonKey kPc("PC");
    static constexpr TaviU64JsonKey kFlag("FLAG");
    static constexpr TaviU64JsonKey kName("NAME");
    stream.addFieldU64(kPc, pc);
    stream.addFieldBool(kFlag, (pc & 1) != 0);
    stream.addFieldString(kName, "n" + std::to_string(pc));
}

// Two threads emit on one stream, each in a record of the stream's own: the
// first opens and fills its record, the second opens, fills and sends its
// own, then the first sends. A trace range that passes odd values only, of
// the program counter or of a field, lets exactly the odd event through,
// whole, whichever of the two threads emits it.
TEST(TaviEventThreads, TwoEmittersOnOneRangedStreamEachFilterTheirOwnEvent)
{
    char const* const aspects[] = {":pc", "PC", "FLAG"};
    struct Order
    {
        uint64_t first;
        uint64_t second;
    };
    Order const orders[] = {{1, 2}, {2, 1}};
    for (char const* aspect : aspects) {
        for (Order const& order : orders) {
            SCOPED_TRACE(std::string(aspect) + ", the first thread emits " + std::to_string(order.first));
            EventBench bench;
            ASSERT_EQ(0u, bench.createStream());
            ASSERT_EQ(0, bench
                             .call("eventStream_setTraceRanges",
                                   R"("esId":0,"aspect":")" + std::string(aspect) + R"(","ranges":[1,1,1])")
                             .code);
            Debugger debugger(bench);
            EventStream* stream = bench.events->getStream(0);
            Cue firstOpen, secondSent;
            std::thread first([&] {
                stream->beginEventRecordInNewRequest(order.first, order.first);
                fillRecord(*stream, order.first);
                firstOpen.give();
                EXPECT_TRUE(secondSent.await());
                stream->sendEventRecord(true);
            });
            std::thread second([&] {
                if (firstOpen.await()) {
                    stream->beginEventRecordInNewRequest(order.second, order.second);
                    fillRecord(*stream, order.second);
                    stream->sendEventRecord(true);
                }
                secondSent.give();
            });
            first.join();
            second.join();
            EXPECT_EQ(std::vector<uint64_t>{1}, debugger.pcs(0));
            EXPECT_EQ(std::vector<std::string>{}, debugger.broken());
        }
    }
}

/// Whether `message` asks instance 0 for a TAVI_INSTANCE_REGISTRY_CHANGED stream.
bool createsRegistryStream(uint64_t const* message)
{
    if (message[2] != 0 || message[0] >> 56 != 0xE0)
        return false;
    std::vector<uint64_t> const words(message, message + getU64JsonValueSize(message[0]));
    TaviIncomingRequest request(words.data(), words.size());
    std::string ecFunc;
    return request.getMethodName() == "eventStream_create" &&
           request.tryGetArgString(TaviU64JsonKey("ecFunc"), ecFunc) &&
           ecFunc == "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED";
}

/// The TAVI_INSTANCE_REGISTRY_CHANGED streams that instance 0 holds for `instId`.
std::vector<uint64_t> registryStreamsOf(TaviTestRouter const& router, uint64_t instId)
{
    std::vector<uint64_t> esIds;
    for (TaviTestRouter::Stream const& stream : router.streams())
        if (stream.source == "TAVI_INSTANCE_REGISTRY_CHANGED" && stream.ecInstId == instId)
            esIds.push_back(stream.esId);
    return esIds;
}

/// Holds the first request for a TAVI_INSTANCE_REGISTRY_CHANGED stream in
/// the router's filter, on the thread that sends it, until `release` is
/// given; gives `held` when it arrives. A second such request gives
/// `release` itself and passes, so that a test sees it rather than waiting
/// for a release that will not come. With `refuseHeld`, instance 0 answers
/// the held request with E_error_creating_event_stream. Made before the
/// threads start, destroyed after they end.
class RegistryStreamGate
{
public:
    RegistryStreamGate(TaviTestRouter& router, bool refuseHeld) : router_(router)
    {
        router.filter = [this](uint64_t const* message) {
            hold(message);
            return true;
        };
        if (refuseHeld)
            router.instance0Handler = [this](TaviIncomingRequest& request) {
                if (request.getRequestId() != heldId_.load())
                    return false;
                request.setErrorResponse(E_error_creating_event_stream, "event stream refused", std::string());
                return true;
            };
    }
    ~RegistryStreamGate()
    {
        router_.filter = nullptr;
        router_.instance0Handler = nullptr;
    }

    Cue held;
    Cue release;

private:
    void hold(uint64_t const* message)
    {
        if (!createsRegistryStream(message))
            return;
        if (arrived_.fetch_add(1) != 0) {
            release.give();
            return;
        }
        heldId_ = message[1];
        held.give();
        EXPECT_TRUE(release.await());
    }

    TaviTestRouter& router_;
    std::atomic<int> arrived_{0};
    std::atomic<uint64_t> heldId_{~0ull};
};

// A second thread adds a registry-changed callback while the first thread's
// callback, the instance's first, waits for instance 0 to create the
// stream: the second returns without waiting, the stream is created once
// and every callback hears every change. When the creation is refused, the
// first caller gets the failure, its callback stays, and the next caller
// creates the stream. The instance's end destroys it.
TEST(TaviEventThreads, RegistryCallbacksAddedWhileTheStreamIsCreated)
{
    struct Case
    {
        char const* label;
        bool refused;
    };
    Case const cases[] = {{"the creation succeeds", false}, {"the creation is refused", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviTestRouter router;
        auto listener = std::make_unique<TaviInstance>(&router, "test.listener", TaviInstance::THROW_ON_ERROR);
        uint64_t const listenerId = listener->getInstId();
        std::atomic<int> heard[3] = {};
        auto hearing = [&heard](int n) {
            return [&heard, n](uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&) {
                ++heard[n];
                return E_ok;
            };
        };
        std::atomic<bool> firstThrew{false};
        std::atomic<bool> secondThrew{false};
        {
            RegistryStreamGate gate(router, c.refused);
            std::thread first([&] {
                try {
                    listener->addInstanceRegistryChangedCallback(hearing(0));
                } catch (TaviErrorException const&) {
                    firstThrew = true;
                }
            });
            std::thread second([&] {
                if (gate.held.await()) {
                    try {
                        listener->addInstanceRegistryChangedCallback(hearing(1));
                    } catch (TaviErrorException const&) {
                        secondThrew = true;
                    }
                }
                gate.release.give();
            });
            first.join();
            second.join();
        }
        EXPECT_EQ(c.refused, firstThrew);
        EXPECT_FALSE(secondThrew);
        if (c.refused) {
            EXPECT_EQ(std::vector<uint64_t>{}, registryStreamsOf(router, listenerId));
            listener->addInstanceRegistryChangedCallback(hearing(2));
        }
        EXPECT_EQ(std::vector<uint64_t>{listener->getRegistryChangedStreamId()}, registryStreamsOf(router, listenerId));

        {
            TaviInstance passing(&router, "test.passing", 0);
        }
        EXPECT_EQ(2, heard[0]);
        EXPECT_EQ(2, heard[1]);
        EXPECT_EQ(c.refused ? 2 : 0, heard[2]);
        listener.reset();
        EXPECT_EQ(std::vector<uint64_t>{}, registryStreamsOf(router, listenerId));
    }
}

// Two clients' first eventStream_create on one instance at once: the event
// add-on subscribes to registry changes once, whether the second creation
// comes while the first one's subscription waits for instance 0 (and is
// answered meanwhile) or both come together. A client that leaves still
// takes its stream with it, and the instance's end gives the subscription up.
TEST(TaviEventThreads, TwoFirstStreamCreationsAtOnceSubscribeOnce)
{
    struct Case
    {
        char const* label;
        bool together;
        int rounds;
    };
    Case const cases[] = {{"the second comes while the first subscribes", false, 1}, {"both come together", true, 20}};
    for (Case const& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.label) + ", round " + std::to_string(round));
            EventBench bench;
            auto departing =
                std::make_unique<TaviInstance>(&bench.router, "test.departing", TaviInstance::THROW_ON_ERROR);
            uint64_t const sourceId = bench.sourceId();
            auto create = [&bench](uint64_t ecInstId) {
                TaviTestReply const reply =
                    bench.call("eventStream_create", R"("evSrcId":0,"ecInstId":)" + std::to_string(ecInstId));
                return reply.code == 0 ? std::stoull(reply.result) : ~0ull;
            };
            std::atomic<uint64_t> clientEsId{~0ull};
            std::atomic<uint64_t> departingEsId{~0ull};
            {
                RegistryStreamGate gate(bench.router, false);
                StartLine start(2);
                std::thread first([&] {
                    if (c.together)
                        start.arriveAndWait();
                    clientEsId = create(bench.clientId());
                    gate.release.give();
                });
                std::thread second([&] {
                    if (c.together)
                        start.arriveAndWait();
                    if (c.together || gate.held.await())
                        departingEsId = create(departing->getInstId());
                    gate.release.give();
                });
                first.join();
                second.join();
            }
            EXPECT_EQ((std::set<uint64_t>{0, 1}), (std::set<uint64_t>{clientEsId, departingEsId}));
            EXPECT_TRUE(bench.events->isRegistrySubscribed());
            EXPECT_EQ(1u, registryStreamsOf(bench.router, sourceId).size());

            departing.reset();
            EXPECT_EQ(nullptr, bench.events->getStream(departingEsId));
            EXPECT_NE(nullptr, bench.events->getStream(clientEsId));
            bench.events.reset();
            bench.source.reset();
            EXPECT_EQ(std::vector<uint64_t>{}, registryStreamsOf(bench.router, sourceId));
        }
    }
}

}  // namespace eventthreads
}  // namespace q0lyn
}  // namespace tavi
