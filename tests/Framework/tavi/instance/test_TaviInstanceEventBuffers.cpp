/*
 * Exercises event buffers, which collect the events of several streams and hand them to a client
 * in one callback. The buffers live on test.client and their streams on test.source: an event
 * travels from a stream to the client's ec_eventBuffer, is stored there as words, and leaves
 * through ebc_default or another named function. Sizes are given in bytes but kept in 8-byte
 * words, and much of the arithmetic rests on an event without fields taking 7 words and an INST
 * event taking 16. Further tests cover failed creates, partial destroys and calls made from inside
 * a buffer's own callback.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

/// The bench plus an event add-on on test.client, which owns the buffers;
/// their streams are on test.source, their callbacks go to the test (0).
class TaviEventBufferTest : public ::testing::Test
{
protected:
    EventBench bench;
    // Declared after the bench because it is built on the bench's client instance.
    std::unique_ptr<TaviInstanceEvent> clientEvents = std::make_unique<TaviInstanceEvent>(bench.client.get());

    // The add-on withdraws its functions from the client instance when it goes, so it is released
    // while the bench and that instance still exist.
    ~TaviEventBufferTest() override { clientEvents.reset(); }

    std::string source() const { return std::to_string(bench.sourceId()); }
    std::string client() const { return std::to_string(bench.clientId()); }

    /// eventBuffer_create on the client with one stream of INST.
    TaviTestReply createBuffer(std::string const& extra)
    {
        // The comma is added only when there are further parameters, since an empty string would
        // otherwise leave invalid JSON behind.
        return bench.call(bench.clientId(), "eventBuffer_create",
                          R"("eventStreamInfos":[{"sInstId":)" + source() + R"(,"evSrcId":0}])" +
                              (extra.empty() ? "" : ",") + extra);
    }
    /// An event without fields, as a stream of the buffer would deliver it.
    void deliver(uint64_t time, uint64_t esId = 0)
    {
        // Goes straight to the port the streams call, so a test can choose the time and keep the
        // event at a known size without the source emitting anything. The pair of sInstId and esId
        // decides which buffer takes the event.
        bench.call(bench.clientId(), "ec_eventBuffer",
                   R"("esId":)" + std::to_string(esId) + R"(,"time":)" + std::to_string(time) + R"(,"sInstId":)" +
                       source());
    }
    /// The buffer callbacks the test has received, as JSON text.
    std::vector<std::string> callbacks(char const* function = "ebc_default")
    {
        std::vector<std::string> texts;
        // Reads the router's log of calls, which keeps growing, so a later check sees the
        // callbacks of earlier flushes as well.
        for (auto const& message : bench.router.calls(function))
            texts.push_back(jsonText(message));
        return texts;
    }
    /// The expected callback text for events with the given times (no fields).
    std::string callback(char const* reason, std::vector<uint64_t> const& times, uint64_t evBufId = 0)
    {
        std::string events;
        for (uint64_t time : times)
            events +=
                std::string(events.empty() ? "" : ",") + R"({"time":)" + std::to_string(time) + R"(,"esInfoId":0})";
        // The callback goes to instId 0, the test itself, and names the client as its source
        // because the client owns the buffer.
        return R"({"jsonrpc":"2.0","method":"ebc_default","params":{"instId":0,"sInstId":)" + client() +
               R"(,"evBufId":)" + std::to_string(evBufId) + R"(,"reason":")" + reason + R"(","events":[)" + events +
               "]}}";
    }
};

TEST_F(TaviEventBufferTest, CreateAnswersTheBufferAndItsStreams)
{
    // One stream names its source by evSrcName and the other by evSrcId, so that both ways of
    // choosing a source pass through the same create.
    TaviTestReply reply = bench.call(bench.clientId(), "eventBuffer_create",
                                     R"("eventStreamInfos":[{"sInstId":)" + source() +
                                         R"(,"evSrcName":"INST","fields":["PC"]},{"sInstId":)" + source() +
                                         R"(,"evSrcId":0,"counter":true}])");
    ASSERT_EQ(0, reply.code) << reply.message;
    // The answer repeats each info as it was given and adds what was settled: the id found for a
    // name, the start value and the esId of the stream. The second info gets no evSrcName because
    // it was not asked for by name.
    EXPECT_EQ(R"({"evBufId":0,"eventStreamInfos":[{"sInstId":)" + source() +
                  R"(,"evSrcId":0,"evSrcName":"INST","fields":["PC"],"startVal":0,"esId":0},{"sInstId":)" + source() +
                  R"(,"evSrcId":0,"counter":true,"startVal":0,"esId":1}]})",
              reply.result);
    // The streams call the client's ec_eventBuffer; counter is not passed on.
    EventStream const* stream = bench.events->getStream(1);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(bench.clientId(), stream->ecInstId);
    EXPECT_EQ("ec_eventBuffer", stream->ecFunc);
    EXPECT_FALSE(stream->isCounter);
    TaviEventBuffer const* buffer = clientEvents->getEventBuffer(0);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ("send", buffer->mode);
    // Without a bufferSize the default is 0x100000 bytes, which makes 131072 words.
    EXPECT_EQ(0x100000u / 8, buffer->bufferSizeWords);
    // No ebcInstId was given, so the callbacks go to the caller, which is instance 0 in these
    // tests.
    EXPECT_EQ(0u, buffer->ebcInstId);
}

TEST_F(TaviEventBufferTest, SendModeHandsTheContentOverWhenFull)
{
    // 200 bytes: 25 words; an INST event with its fields takes 16.
    ASSERT_EQ(0, createBuffer(R"("bufferSize":200)").code);
    // After the first event the buffer holds 16 of 25 words, so nothing is sent yet.
    bench.emit(0x10, 1);
    EXPECT_TRUE(callbacks().empty());
    // The second event brings it to 32 words. The size is a threshold and not a hard limit: the
    // event that crosses it is still stored and travels in the same callback.
    bench.emit(0x11, 2);
    const std::vector<std::string> sent = callbacks();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(R"({"jsonrpc":"2.0","method":"ebc_default","params":{"instId":0,"sInstId":)" + client() +
                  R"(,"evBufId":0,"reason":"send","events":[{"fields":{"PC":16,"FLAG":false,"NAME":"n16"},"time":1,)"
                  R"("esInfoId":0},{"fields":{"PC":17,"FLAG":true,"NAME":"n17"},"time":2,"esInfoId":0}]}})",
              sent[0]);
    // Content and count have to be reset together after sending, or the next callback would
    // announce events that are no longer there.
    EXPECT_EQ(0u, clientEvents->getEventBuffer(0)->getContentWords());
    EXPECT_EQ(0u, clientEvents->getEventBuffer(0)->eventCount);
}

TEST_F(TaviEventBufferTest, DropModeKeepsTheOldestUntilAFlush)
{
    // 100 bytes: 13 words; an event without fields takes 7.
    ASSERT_EQ(0, createBuffer(R"("bufferSize":100,"mode":"drop")").code);
    // 100 bytes round up to 13 words. Event 1 leaves 7, so event 2 is still taken and makes 14;
    // events 3 and 4 find the buffer full and are lost.
    for (uint64_t time = 1; time <= 4; ++time)
        deliver(time);
    EXPECT_EQ(14u, clientEvents->getEventBuffer(0)->getContentWords());
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    // The flush emptied the buffer, so it accepts events again and event 5 is not dropped.
    deliver(5);
    // The mode passed here applies to the flush alone; the last check makes sure that the buffer
    // itself is still in drop mode.
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0,"mode":"send")").code);
    EXPECT_EQ((std::vector<std::string>{callback("flush", {1, 2}), callback("flush", {5})}), callbacks());
    EXPECT_EQ("drop", clientEvents->getEventBuffer(0)->mode);
}

TEST_F(TaviEventBufferTest, OverwriteModeKeepsASlidingWindow)
{
    // 56 bytes: 7 words, one event; trimmed when two sizes are reached.
    ASSERT_EQ(0, createBuffer(R"("bufferSize":56,"mode":"overwrite")").code);
    for (uint64_t time = 1; time <= 5; ++time)
        deliver(time);
    // Two events of 7 words remain, twice the buffer's own size, so an overwrite buffer can hold
    // more than bufferSize between trims. The flush then delivers both of them, the newest last.
    EXPECT_EQ(14u, clientEvents->getEventBuffer(0)->getContentWords());
    EXPECT_EQ(2u, clientEvents->getEventBuffer(0)->eventCount);
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    EXPECT_EQ(std::vector<std::string>{callback("flush", {4, 5})}, callbacks());
}

TEST_F(TaviEventBufferTest, FlushTrimsAnOverwriteBufferFirst)
{
    // 8 bytes: one word; two events trim to the newest.
    ASSERT_EQ(0, createBuffer(R"("bufferSize":8,"mode":"overwrite")").code);
    // This event of 7 words is larger than the whole one-word buffer and is nevertheless kept and
    // delivered; trimming does not go as far as throwing away the newest event.
    deliver(1);
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    deliver(2);
    deliver(3);
    // Already before the flush only event 3 is left: 14 words were far beyond the one-word size,
    // and dropping event 2 brought them down to 7.
    EXPECT_EQ(7u, clientEvents->getEventBuffer(0)->getContentWords());
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    EXPECT_EQ((std::vector<std::string>{callback("flush", {1}), callback("flush", {3})}), callbacks());
}

TEST_F(TaviEventBufferTest, FlushingAnEmptyBufferStillCalls)
{
    ASSERT_EQ(0, createBuffer(std::string()).code);
    // An events array without entries is still sent, so a client waiting for the answer to its
    // flush gets exactly one callback even if nothing was recorded.
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    EXPECT_EQ(std::vector<std::string>{callback("flush", {})}, callbacks());
}

TEST_F(TaviEventBufferTest, SynchronousCallbackIsARequest)
{
    ASSERT_EQ(0, createBuffer(R"("syncEbc":true,"ebcFunc":"ebc_sync")").code);
    deliver(9);
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    auto const calls = bench.router.calls("ebc_sync");
    ASSERT_EQ(1u, calls.size());
    // The top byte of the first word tells the kind of message, here a request that expects an
    // answer. The upper half of the second word, the request id, holds the id of the instance that
    // sent it.
    EXPECT_EQ(0xE0u, calls[0][0] >> 56);
    EXPECT_EQ(bench.clientId(), calls[0][1] >> 32);
    // The content counts as delivered once the synchronous call has returned, so nothing is left
    // to be sent a second time.
    EXPECT_EQ(0u, clientEvents->getEventBuffer(0)->getContentWords());
}

TEST_F(TaviEventBufferTest, CreateErrorsLeaveNoBufferBehind)
{
    struct Case
    {
        char const* label;
        std::string params;
        int32_t code;
        char const* message;
    };
    // A valid stream placed before a faulty info makes the create fail after it has already made
    // something, so that there is a stream to be taken back.
    const std::string stream = R"({"sInstId":)" + source() + R"(,"evSrcId":0})";
    // The two size cases are the first value above 1073741824 and the largest 64-bit number.
    // Rounding the latter up to whole words by adding 7 would wrap round to 6, so the limit has to
    // hold for the byte count as given.
    const Case cases[] = {
        {"mode Send", R"("eventStreamInfos":[],"mode":"Send")", 0xE12E, "Unknown event buffer mode"},
        {"bufferSize above 1 GiB", R"("eventStreamInfos":[],"bufferSize":1073741825)", 0xE112,
         "bufferSize must not be above 1073741824 bytes"},
        {"bufferSize near 2^64", R"("eventStreamInfos":[],"bufferSize":18446744073709551615)", 0xE112,
         "bufferSize must not be above 1073741824 bytes"},
        {"neither id nor name", R"("eventStreamInfos":[)" + stream + R"(,{"sInstId":)" + source() + "}]", 0xE115,
         "Need either event source id or name"},
        {"unknown source name",
         R"("eventStreamInfos":[)" + stream + R"(,{"sInstId":)" + source() + R"(,"evSrcName":"NOPE"}])", 0xE104,
         "Unknown event source"},
        {"unknown source id", R"("eventStreamInfos":[{"sInstId":)" + source() + R"(,"evSrcId":7}])", 0xE115,
         "Unknown event source id"},
        {"no infos", R"("mode":"drop")", 0xEF11, "Unknown object member."},
        {"info without sInstId", R"("eventStreamInfos":[{"evSrcId":0}])", 0xEF11, "Unknown object member."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviTestReply reply = bench.call(bench.clientId(), "eventBuffer_create", c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
        EXPECT_EQ(nullptr, clientEvents->getEventBuffer(0));
        // The streams made before the failure are on another instance, so they have to be
        // destroyed there too; left behind, they would go on sending to a buffer that does not
        // exist.
        EXPECT_TRUE(bench.inst.empty());
    }
    // The id taken by a failed create is free again.
    EXPECT_EQ(0u, std::stoull(createBuffer(std::string()).result.substr(11)));
}

TEST_F(TaviEventBufferTest, UnknownBufferIds)
{
    // Both functions answer the same code, so the name in the message is what tells a client which
    // call went wrong.
    TaviTestReply destroy = bench.call(bench.clientId(), "eventBuffer_destroy", R"("evBufId":0)");
    EXPECT_EQ(0xE158, destroy.code);
    EXPECT_EQ("Unknown event buffer id (in eventBuffer_destroy())", destroy.message);
    TaviTestReply flush = bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":3)");
    EXPECT_EQ(0xE158, flush.code);
    EXPECT_EQ("Unknown event buffer id (in eventBuffer_flush())", flush.message);
}

TEST_F(TaviEventBufferTest, EventsOfADestroyedBufferAreStray)
{
    ASSERT_EQ(0, createBuffer(std::string()).code);
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_destroy", R"("evBufId":0)").code);
    // Destroying the buffer also destroys its stream on the source instance, so the source has
    // nobody left to send to.
    EXPECT_TRUE(bench.inst.empty());
    EXPECT_EQ(nullptr, bench.events->getStream(0));
    testing::internal::CaptureStdout();
    // Events may still be on their way when a buffer goes, so an event that matches no buffer is
    // logged and ignored.
    deliver(1);
    // Without sInstId and esId the lookup must not fall back to 0, which is a valid esId; the
    // warning shows both as -1.
    bench.call(bench.clientId(), "ec_eventBuffer", R"("time":1)");
    EXPECT_EQ("test.client:Warning:Ignoring stray ec_eventBuffer(sInstId=" + source() +
                  ", esId=0) call from unknown source instance or unknown event stream.\n"
                  "test.client:Warning:Ignoring stray ec_eventBuffer(sInstId=-1, esId=-1) call from unknown source "
                  "instance or unknown event stream.\n",
              testing::internal::GetCapturedStdout());
}

// A stream that cannot be destroyed any more does not keep its buffer alive:
// the other streams and the buffer go, and the failure is answered.
TEST_F(TaviEventBufferTest, DestroyThatFailsHalfWayStillFreesTheBuffer)
{
    ASSERT_EQ(0, bench
                     .call(bench.clientId(), "eventBuffer_create",
                           R"("eventStreamInfos":[{"sInstId":)" + source() + R"(,"evSrcId":0},{"sInstId":)" + source() +
                               R"(,"evSrcId":0}])")
                     .code);
    // Stream 0 is removed directly at the source, so the buffer still lists it and its own attempt
    // to destroy it has to fail.
    ASSERT_EQ(0, bench.call("eventStream_destroy", R"("esId":0)").code);
    testing::internal::CaptureStdout();
    TaviTestReply reply = bench.call(bench.clientId(), "eventBuffer_destroy", R"("evBufId":0)");
    EXPECT_EQ("test.client:Warning:Failed to destroy event stream 0 on instance " + source() +
                  " of event buffer 0: Unknown event stream id\n",
              testing::internal::GetCapturedStdout());
    // The answer carries the error of the failed stream although the buffer is gone, so a client
    // must not take the error as a sign that it can try again.
    EXPECT_EQ(0xE106, reply.code);
    EXPECT_EQ("Unknown event stream id", reply.message);
    EXPECT_EQ(nullptr, clientEvents->getEventBuffer(0));
    EXPECT_EQ(nullptr, bench.events->getStream(1));
    EXPECT_TRUE(bench.inst.empty());
    // A second destroy no longer finds the buffer, which proves that the first one removed it
    // despite its error answer.
    EXPECT_EQ(0xE158, bench.call(bench.clientId(), "eventBuffer_destroy", R"("evBufId":0)").code);
    EXPECT_EQ(0, createBuffer(std::string()).code);
    EXPECT_NE(nullptr, clientEvents->getEventBuffer(0));
}

TEST_F(TaviEventBufferTest, StepAnswerAndClear)
{
    ASSERT_EQ(0, createBuffer(std::string()).code);
    deliver(4);
    deliver(5);
    const uint64_t requestId = (uint64_t(9) << 32) | 3;
    // Builds a complete response message around the buffer's content instead of sending a
    // callback; the caller supplies the id of the request being answered.
    uint64_t const* answer = clientEvents->getEventBufferResponse(0, requestId);
    ASSERT_NE(nullptr, answer);
    // The low 48 bits of the first word hold the length of the message in words.
    const size_t length = answer[0] & 0xFFFFFFFFFFFFull;
    // The answer goes to the instance found in the upper half of the request id: (9 << 32) | 3 is
    // 38654705667, and 9 is its destination.
    EXPECT_EQ(9u, answer[2]);
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":38654705667,"result":{"events":[{"time":4,"esInfoId":0},)"
              R"({"time":5,"esInfoId":0}]}})",
              jsonText(answer, length));
    // The buffer keeps its events until cleared.
    EXPECT_EQ(2u, clientEvents->getEventBuffer(0)->eventCount);
    clientEvents->clearEventBuffer(0);
    // Clearing a buffer id that does not exist does nothing.
    clientEvents->clearEventBuffer(5);
    EXPECT_EQ(0u, clientEvents->getEventBuffer(0)->getContentWords());
    // The answer is fetched again after clearing; a cleared buffer gives an empty events array,
    // whereas an unknown buffer id gives a null pointer.
    answer = clientEvents->getEventBufferResponse(0, requestId);
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":38654705667,"result":{"events":[]}})",
              jsonText(answer, answer[0] & 0xFFFFFFFFFFFFull));
    EXPECT_EQ(nullptr, clientEvents->getEventBufferResponse(1, requestId));
}

/// An instance whose ebc_sink function runs `during` and answers Null.
struct BufferSink
{
    // Has to be set before the first call arrives, because handle sends its answer through it.
    TaviInstance* instance = nullptr;
    int calls = 0;
    std::function<void()> during;
    void handle(TaviIncomingRequest& request)
    {
        ++calls;
        // Runs before the response is sent, so the buffer that made the call is still waiting
        // while the hook calls back into it.
        if (during)
            during();
        request.setVoidResponse();
        instance->sendResponse(request);
    }
};

// Events that arrive while the buffer's synchronous callback waits are kept
// for the next callback; a flush or a destroy from inside the callback does
// not touch the content on its way.
TEST_F(TaviEventBufferTest, CallbacksFromInsideTheBuffersOwnSynchronousCallback)
{
    // A separate instance receives the callback, because the reply has to come from a real
    // function for the synchronous call to return.
    TaviInstance sinkInstance(&bench.router, "test.sink", TaviInstance::THROW_ON_ERROR);
    BufferSink sink;
    sink.instance = &sinkInstance;
    sinkInstance.registerFunction("ebc_sink", &sink, &BufferSink::handle, "{\"description\":\"Sink.\"}", "Test");
    ASSERT_EQ(0, createBuffer(R"("syncEbc":true,"ebcFunc":"ebc_sink","ebcInstId":)" +
                              std::to_string(sinkInstance.getInstId()))
                     .code);
    bench.emit(1);
    sink.during = [&] {
        // Event 2 arrives while event 1 is on its way. It has to be stored apart from the content
        // being sent, or it would be wiped when the callback returns.
        bench.emit(2);
        // The nested flush is answered with success but starts no second callback; the call count
        // of 1 checked afterwards shows it.
        EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    };
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    EXPECT_EQ(1, sink.calls);
    TaviEventBuffer const* buffer = clientEvents->getEventBuffer(0);
    // Just event 2 with its 16 words is left, neither lost nor mixed with the delivered content.
    EXPECT_EQ(1u, buffer->eventCount);
    EXPECT_EQ(16u, buffer->getContentWords());

    sink.during = [&] {
        // The buffer disappears from the table at once, yet the outer flush is still working with
        // it further up the stack. Its memory therefore has to last until the callback has
        // returned.
        EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_destroy", R"("evBufId":0)").code);
        EXPECT_EQ(nullptr, clientEvents->getEventBuffer(0));
    };
    EXPECT_EQ(0, bench.call(bench.clientId(), "eventBuffer_flush", R"("evBufId":0)").code);
    EXPECT_EQ(2, sink.calls);
    EXPECT_TRUE(bench.inst.empty());
}

// Malformed stored words are reported, not walked past.
TEST(TaviEventBuffer, DroppingThroughMalformedEventsFails)
{
    TaviEventBuffer buffer("send", 100, "ebc_default", 0, false, 0, nullptr);
    buffer.appendEvent(0, 1, nullptr);
    buffer.appendEvent(0, 2, nullptr);
    EXPECT_EQ(2u, buffer.eventCount);
    // Writes through the const pointer on purpose, since the damage cannot be produced with the
    // public calls.
    uint64_t* first = const_cast<uint64_t*>(buffer.getContent());
    first[0] = 0xB000000000000000ull | 100;  // claims 100 words
    try {
        // A step of 100 words would lead far beyond the two small events stored, so the walk has
        // to compare the claimed length with what is left before it moves on.
        buffer.dropOldestEvents(1);
        ADD_FAILURE() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ("Out of data.", e.getMessage());
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
