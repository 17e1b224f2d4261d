// A per-target server's replies to requests whose data would not fit a reply
// frame or that its target cannot serve, and the memory its requests leave
// behind: each request is handed to the server as the receiver thread would,
// and the reply read from the channel.

#include "debug/voka_server/FrameAssembler.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include "tests/support/FakeVOKA.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_VOKAServer_cpp {

using namespace vexal;

constexpr uint32_t kFrame = FrameAssembler::kMaxFrameLength;

/// A bound channel that keeps of each reply its size, its first 20 bytes and
/// its last word (a reply may be 64 MiB).
class ReplyChannel : public IChannel
{
public:
    struct Reply
    {
        uint32_t size;
        std::vector<uint32_t> head;
        uint32_t last;
    };

    uint32_t getIntAttribute() const override { return version; }
    void setIntAttribute(uint32_t value) override { version = value; }
    void* getUserData() const override { return nullptr; }
    void setUserData(void*) override {}
    bool send(Packet const& packet) override { return send(packet.data, packet.size); }
    bool send(uint8_t const* data, uint32_t size) override
    {
        Reply reply{size, {}, size >= 4 ? readLE32(data + size - 4) : 0};
        for (uint32_t at = 0; at + 4 <= size && at < 20; at += 4)
            reply.head.push_back(readLE32(data + at));
        replies.push_back(reply);
        return true;
    }
    bool isConnected() const override { return true; }
    void disconnect() override {}
    uint32_t getChannelId() const override { return 1; }

    uint32_t version = 0;
    std::vector<Reply> replies;
};

/// Memory of any size: each read fills what it is asked for with 0x5A and
/// reports every unit, or, when refusing, touches nothing and reports none.
class MemoryTarget : public FakeVOKA
{
public:
    explicit MemoryTarget(bool refusing) : refusing_(refusing) {}

    R VOKAMemRead(VOKAAddrComplete_t, uint32_t units, uint32_t unitSize, uint8_t* data, uint32_t* read, bool) override
    {
        ++reads;
        if (refusing_)
            return VOKA_STATUS_ArgNotSupported;
        std::memset(data, 0x5A, uint64_t(units) * unitSize);
        *read = units;
        return VOKA_STATUS_OK;
    }

    int reads = 0;

private:
    bool refusing_;
};

/// One server of a target, as the registry makes it.
struct Served
{
    explicit Served(VOKA* target) : server(&receiver, &sender) { server.connectToTarget(target, nullptr); }

    /// Hands the server one call at the channel's version, behind a sequence
    /// prefix (number 9) from 0x70001 on.
    void call(uint32_t number, WireBytes const& fields)
    {
        WireBytes body;
        WireWriter out = VOKAMarshaller::writer(body, channel.version);
        if (channel.version >= 0x70001) {
            out.u32(kVOKAKindSequence);
            out.u32(9);
        }
        out.u32(kVOKAKindCall);
        out.u32(number);
        out.raw(fields.data(), fields.size());
        server.handleRequest(Packet{static_cast<uint32_t>(body.size()), body.data(), &channel});
    }

    /// TROX_MEM_READ of units × unitSize bytes from address 0.
    void memRead(uint32_t units, uint32_t unitSize)
    {
        WireBytes fields;
        WireWriter out = VOKAMarshaller::writer(fields, channel.version);
        VOKAMarshaller().write(out, VOKAAddrComplete_t{});
        out.u32(units);
        out.u32(unitSize);
        out.u8(0);
        call(25, fields);
    }

    VOKACallReceiver receiver;
    VOKACallSender sender{0, nullptr};
    ReplyChannel channel;
    VOKAServer server;
};

/// The words a reply starts with: the prefix [3, 9] where the channel has one.
std::vector<uint32_t> replyStart(uint32_t version, std::vector<uint32_t> words)
{
    if (version >= 0x70001)
        words.insert(words.begin(), {3, 9});
    return words;
}

// A read is served when count, data and rc fit the frame behind the reply's
// header (8 bytes, 16 with the prefix); a read one unit larger, or larger
// than any frame, is answered rc 3 without asking the target, and the line
// names the reason.
TEST(VOKAServerReplies, MemoryReadsUpToWhatOneFrameHolds)
{
    struct Row
    {
        uint32_t version;
        uint32_t units;
        uint32_t unitSize;
        bool served;
    };
    Row const rows[] = {
        {0x70000, kFrame - 16, 1, true},    {0x70000, kFrame - 15, 1, false},         {0x70001, kFrame - 24, 1, true},
        {0x70001, kFrame - 23, 1, false},   {0x70000, 0xFFFFFFFF, 1, false},          {0x70000, 0x80000000, 2, false},
        {0x70000, 0x10000, 0x10001, false}, {0x60000, 0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.version << " " << row.units << " x " << row.unitSize);
        MemoryTarget target(false);
        Served served(&target);
        served.channel.version = row.version;
        testing::internal::CaptureStderr();
        served.memRead(row.units, row.unitSize);
        std::string const err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(1u, served.channel.replies.size());
        ReplyChannel::Reply const& reply = served.channel.replies[0];
        if (row.served) {
            EXPECT_EQ(kFrame, reply.size);
            EXPECT_EQ(replyStart(row.version, {0, 25, row.units}),
                      std::vector<uint32_t>(reply.head.begin(), reply.head.begin() + (row.version >= 0x70001 ? 5 : 3)));
            EXPECT_EQ(0u, reply.last);
            EXPECT_EQ(1, target.reads);
            EXPECT_EQ("", err);
        } else {
            EXPECT_EQ(replyStart(row.version, {0, 25, 3}), reply.head);
            EXPECT_EQ(0, target.reads);
            EXPECT_EQ("VOKAServer::handleRequest: cannot allocate data buffer: Cannot allocate memory\n", err);
        }
    }
}

// A cache read or write on a space whose line size the target does not give
// is answered with the target's code; the line joins message and code.
TEST(VOKAServerReplies, CacheCallsOnATargetWithoutCaches)
{
    FakeVOKA target;
    Served served(&target);
    served.channel.version = 0x70000;
    WireBytes location;
    WireWriter out = VOKAMarshaller::writer(location, 0x70000);
    VOKAMarshaller().write(out, VOKALocation_t{0, 0x100});
    WireBytes read = location;
    WireWriter(read, 0x70000).u32(1);
    WireWriter(read, 0x70000).u32(0);
    WireBytes write = location;
    WireWriter(write, 0x70000).u32(0);
    WireWriter(write, 0x70000).u32(0);
    testing::internal::CaptureStderr();
    served.call(99, read);
    served.call(100, write);
    std::string const err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(2u, served.channel.replies.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 99, 4}), served.channel.replies[0].head);
    EXPECT_EQ((std::vector<uint32_t>{0, 100, 4}), served.channel.replies[1].head);
    EXPECT_EQ("VOKAServer::handleRequest: cannot get cache len size: CmdNotSupported\n"
              "VOKAServer::handleRequest: cannot get cache len size: CmdNotSupported\n",
              err);
}

/// The process's resident size in KiB.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEST_VOKASERVER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TEST_VOKASERVER_SANITIZED 1
#endif
#endif

// The largest read on six targets that refuse it, then the largest read
// served: once answered, none leaves its reply buffer resident, neither
// cleared before the target nor kept after the reply.
TEST(VOKAServerReplies, LargeReadsLeaveNoMemoryBehind)
{
#ifdef TEST_VOKASERVER_SANITIZED
    GTEST_SKIP() << "a sanitizer's allocator keeps what the process frees";
#else
    constexpr int kTargets = 6;
    std::vector<std::unique_ptr<MemoryTarget>> targets;
    std::vector<std::unique_ptr<Served>> servers;
    for (int i = 0; i < kTargets; ++i) {
        targets.push_back(std::make_unique<MemoryTarget>(true));
        servers.push_back(std::make_unique<Served>(targets.back().get()));
        servers.back()->channel.version = 0x70000;
    }
    MemoryTarget memory(false);
    Served served(&memory);
    served.channel.version = 0x70000;
    long const before = residentKiB();
    ASSERT_GT(before, 0);
    for (auto& each : servers) {
        each->memRead(kFrame - 16, 1);
        ASSERT_EQ(1u, each->channel.replies.size());
        EXPECT_EQ((std::vector<uint32_t>{0, 25, 0, 5}), each->channel.replies[0].head);
    }
    served.memRead(kFrame - 16, 1);
    ASSERT_EQ(1u, served.channel.replies.size());
    EXPECT_EQ(kFrame, served.channel.replies[0].size);
    EXPECT_LT(residentKiB() - before, 16 * 1024);
#endif
}

}  // namespace test_VOKAServer_cpp
