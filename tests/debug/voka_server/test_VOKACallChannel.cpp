#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace vexal;

/// A channel that records what is sent on it.
class RecordingChannel : public IChannel
{
public:
    uint32_t getIntAttribute() const override { return version; }
    void setIntAttribute(uint32_t value) override { version = value; }
    void* getUserData() const override { return userData; }
    void setUserData(void* data) override { userData = data; }
    bool send(Packet const& packet) override { return send(packet.data, packet.size); }
    bool send(uint8_t const* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> guard(lock);
        sent.emplace_back(data, data + size);
        return true;
    }
    bool isConnected() const override { return true; }
    void disconnect() override {}
    uint32_t getChannelId() const override { return 1; }

    std::vector<std::vector<uint8_t>> frames()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }

    std::atomic<uint32_t> version{0};
    void* userData = nullptr;
    std::mutex lock;
    std::vector<std::vector<uint8_t>> sent;
};

std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    size_t at = 0;
    for (uint32_t value : values) {
        writeLE32(bytes.data() + at, value);
        at += 4;
    }
    return bytes;
}

/// Answers each call with answerFor(sent frame) from another thread, as the
/// receiver thread would.
class CallChannel : public ::testing::Test
{
protected:
    VOKAAnswer callback(VOKACallSender& sender, uint32_t number)
    {
        uint8_t bytes[16] = {};
        writeLE32(bytes + 8, 1);
        writeLE32(bytes + 12, number);
        return sender.call(Packet{8, bytes + 8, &channel}, &channel);
    }

    /// Delivers answer once the channel holds `after` frames.
    std::thread answerAfter(VOKACallSender& sender, size_t after, std::vector<uint8_t> answer)
    {
        return std::thread([this, &sender, after, answer]() mutable {
            while (channel.frames().size() < after)
                std::this_thread::yield();
            sender.onResponse(Packet{uint32_t(answer.size()), answer.data(), &channel}, &channel);
        });
    }

    VOKAMarshaller marshaller;
    RecordingChannel channel;
};

// From 0x70001 a callback carries [3, number] in front, numbered from 0, and
// a timed-out call uses its number up; at 0x70000 no prefix is sent.
TEST_F(CallChannel, SequencePrefixFromAbove0x70000)
{
    VOKACallSender sender(2000, &marshaller);
    channel.version = 0x70000;
    std::thread first = answerAfter(sender, 1, words({2, 5}));
    EXPECT_EQ(words({2, 5}), callback(sender, 5));
    first.join();
    EXPECT_EQ(words({1, 5}), channel.frames()[0]);

    channel.version = 0x70001;
    VOKACallSender timed(50, &marshaller);
    EXPECT_TRUE(callback(timed, 5).empty());
    std::thread second = answerAfter(timed, 3, words({3, 1, 2, 6}));
    EXPECT_EQ(words({3, 1, 2, 6}), callback(timed, 6));
    second.join();
    EXPECT_EQ(words({3, 0, 1, 5}), channel.frames()[1]);
    EXPECT_EQ(words({3, 1, 1, 6}), channel.frames()[2]);
}

// A late answer on a sequenced channel is discarded: the next call times out.
TEST_F(CallChannel, LateAnswerDiscardedWhenSequenced)
{
    channel.version = 0x70001;
    VOKACallSender sender(100, &marshaller);
    std::thread late = answerAfter(sender, 2, words({3, 0, 2, 5}));
    EXPECT_TRUE(callback(sender, 5).empty());
    EXPECT_TRUE(callback(sender, 5).empty());
    late.join();
}

// Without the prefix a late answer is taken by the next call that waits.
TEST_F(CallChannel, LateAnswerServesNextCallUnsequenced)
{
    channel.version = 0x70000;
    VOKACallSender sender(100, &marshaller);
    EXPECT_TRUE(callback(sender, 5).empty());
    std::thread late = answerAfter(sender, 2, words({2, 5}));
    EXPECT_EQ(words({2, 5}), callback(sender, 6));
    late.join();
}

// Time-out 0: the call returns at once, empty, and the number advances.
TEST_F(CallChannel, TimeoutZeroReturnsAtOnce)
{
    VOKACallSender sender(0, &marshaller);
    auto const before = std::chrono::steady_clock::now();
    EXPECT_TRUE(callback(sender, 5).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(1u, sender.sequenceNumber());
}

// The answer belongs to its caller: a later answer does not change the
// bytes that an earlier call returned (several threads call one sender).
TEST_F(CallChannel, AnswersOwnedByTheirCallers)
{
    VOKACallSender sender(5000, &marshaller);
    std::thread answers([&] {
        for (uint32_t i = 0; i < 20; ++i) {
            while (channel.frames().size() <= i)
                std::this_thread::yield();
            std::vector<uint8_t> answer = words({2, i});
            sender.onResponse(Packet{8, answer.data(), &channel}, &channel);
        }
    });
    std::vector<VOKAAnswer> got(20);
    std::vector<std::thread> callers;
    std::mutex order;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                VOKAAnswer answer = callback(sender, 1);
                ASSERT_EQ(8u, answer.size());
                uint32_t const number = readLE32(answer.data() + 4);
                std::lock_guard<std::mutex> guard(order);
                got[number] = answer;
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    answers.join();
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(words({2, i}), got[i]);
}

// Server side: calls go to the request receiver, answers to the sender, a
// callback from a client or an unknown kind nowhere; a prefixed packet is
// routed by the kind behind the prefix only on a sequenced channel.
TEST_F(CallChannel, ConnectionCallbackRoutesByKind)
{
    struct Server : IRequestServer
    {
        void handleRequest(Packet const& packet) override
        {
            requests.emplace_back(packet.data, packet.data + packet.size);
        }
        void channelClosed(IChannel*) override { ++closed; }
        std::vector<std::vector<uint8_t>> requests;
        int closed = 0;
    } server;
    struct Sender : ICallSender
    {
        void interrupt() override {}
        VOKAAnswer call(Packet const&, IChannel*) override { return {}; }
        bool send(Packet const&, IChannel*) override { return true; }
        void onResponse(Packet const&, IChannel*) override { ++responses; }
        int responses = 0;
    } sender;
    VOKACallReceiver receiver;
    channel.setUserData(static_cast<IRequestServer*>(&server));
    VOKAConnectionCB callback(&sender, &receiver, &marshaller);
    struct Case
    {
        uint32_t version;
        std::vector<uint8_t> packet;
        size_t requests;
        int responses;
    } const cases[] = {
        {0x70000, words({0, 2}), 1, 0},
        {0x70000, words({2, 5}), 0, 1},
        {0x70000, words({1, 5}), 0, 0},
        {0x70000, words({7, 0}), 0, 0},
        {0x70000, words({3, 0, 0, 2}), 0, 0},
        {0x70001, words({3, 0, 0, 2}), 1, 0},
        {0x70001, words({3, 4, 2, 5}), 0, 1},
        {0x70001, words({3, 4}), 0, 0},
        {0x70000, {}, 0, 0},
        {0x70000, {0, 0}, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.packet));
        server.requests.clear();
        sender.responses = 0;
        channel.version = c.version;
        std::vector<uint8_t> bytes = c.packet;
        callback.handlePacket(Packet{uint32_t(bytes.size()), bytes.data(), &channel}, &channel);
        EXPECT_EQ(c.requests, server.requests.size());
        EXPECT_EQ(c.responses, sender.responses);
    }
    callback.channelClosed(&channel);
    EXPECT_EQ(1, server.closed);
}

}  // namespace
