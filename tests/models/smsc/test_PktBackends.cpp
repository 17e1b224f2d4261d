// The controller's host interface and its packet back ends: which back end a
// kind and argument give, the pipe against a server on 127.0.0.1, the
// synchronous "vep" delivery, and the internal loopback.

#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/PktBackends.h"

#include "tests/models/smsc/PipeServer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using smsc_test::Bytes;
using smsc_test::frameOf;
using smsc_test::pipeData;
using smsc_test::pipeMessage;
using smsc_test::PipeServer;

/// Keeps reports as "<severity> <text>"; any thread.
class RecordingSink : public MsgInterface
{
public:
    explicit RecordingSink(std::shared_ptr<std::vector<std::string>> out, std::shared_ptr<std::mutex> lock)
        : out_(std::move(out)), lock_(std::move(lock))
    {
    }
    void report(int severity, std::string const& text) override
    {
        std::lock_guard<std::mutex> guard(*lock_);
        out_->push_back(std::to_string(severity) + " " + text);
    }

private:
    std::shared_ptr<std::vector<std::string>> out_;
    std::shared_ptr<std::mutex> lock_;
};

/// The controller as the back ends see it: counts notifications and, when
/// told to, collects frames at once as the controller does in "vep" mode.
struct Owner : PktInterface::Listener
{
    Owner() : hsif(*this, std::make_unique<RecordingSink>(reports, reportLock)) {}

    void packetAvailable() override
    {
        notified.fetch_add(1);
        if (collectAtOnce)
            collect();
    }
    VirtualEthernet& getEthernetPort() override { return eth; }

    void collect()
    {
        while (hsif.hasPacket()) {
            EXPECT_EQ(hsif.peekLength(), hsif.popPacket()->length);
            PktInterface::Packet* const packet = hsif.popPacket();
            frames.emplace_back(packet->data, packet->data + packet->length);
            statuses.push_back(packet->status);
            hsif.freePacket(packet);
        }
    }
    std::vector<std::string> reportsNow()
    {
        std::lock_guard<std::mutex> guard(*reportLock);
        return *reports;
    }
    bool waitFor(std::function<bool()> const& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    std::shared_ptr<std::vector<std::string>> reports = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::mutex> reportLock = std::make_shared<std::mutex>();
    VirtualEthernet eth;
    HSIF hsif;
    std::atomic<int> notified{0};
    bool collectAtOnce = false;
    std::vector<Bytes> frames;
    std::vector<std::uint16_t> statuses;
};

TEST(PktBackends, PipeArgumentGivesHostAndPort)
{
    struct Case
    {
        std::string argument;
        bool ok;
        std::string host;
        std::uint16_t port;
        std::vector<std::string> reports;
    };
    Case const cases[] = {
        {"", true, "127.0.0.1", 4152, {}},
        {"pipe", true, "127.0.0.1", 4152, {}},
        {"5000", true, "127.0.0.1", 5000, {}},
        {"192.168.1.2:5000", true, "192.168.1.2", 5000, {}},
        {"host.example:", true, "host.example", 4152, {}},
        {"1024", true, "127.0.0.1", 1024, {}},
        {"65535", true, "127.0.0.1", 65535, {}},
        {"80", false, "", 0, {"0 Invalid port number 80. Use a number between MIN_PORT and MAX_PORT"}},
        {"70000", false, "", 0, {"0 Invalid port number 70000. Use a number between MIN_PORT and MAX_PORT"}},
        {"h:99999999999",
         false,
         "",
         0,
         {"0 Invalid port number h:99999999999. Use a number between MIN_PORT and MAX_PORT"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.argument);
        Owner owner;
        RecordingSink sink(owner.reports, owner.reportLock);
        PktPipe pipe(owner, sink);
        EXPECT_EQ(c.ok, pipe.init(c.argument, true));
        if (c.ok) {
            ASSERT_NE(nullptr, pipe.socket());
            EXPECT_EQ(c.host, pipe.socket()->host());
            EXPECT_EQ(c.port, pipe.socket()->port());
            EXPECT_FALSE(pipe.socket()->connected()) << "init connects nothing";
        }
        EXPECT_EQ(c.reports, owner.reportsNow());
    }
}

TEST(PktBackends, KindsAndFailuresSelectTheBackEnd)
{
    PipeServer server;
    ASSERT_NE(0, server.port);
    std::uint16_t unused = 0;
    {
        PipeServer closed;
        unused = closed.port;
    }
    struct Case
    {
        std::string kind;
        std::string argument;
        char const* backend;  // "none", "vep", "pipe"
        std::vector<std::string> reports;
        std::string error;
    };
    Case const cases[] = {
        {"none", "", "none", {}, ""},
        {"vep", "", "vep", {}, ""},
        {"pipe", std::to_string(server.port), "pipe", {}, ""},
        {"pipe",
         "80",
         "none",
         {"0 Invalid port number 80. Use a number between MIN_PORT and MAX_PORT",
          "0 Unable to initialise packet interface"},
         ""},
        {"pipe",
         std::to_string(unused),
         "none",
         {"0 Unable to start packet interface"},
         "Failed to connect to port " + std::to_string(unused) + ". Error=111\n"},
        {"Pipe", "", "none", {}, ""},
        {"", "", "none", {}, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind + ":" + c.argument);
        Owner owner;
        testing::internal::CaptureStderr();
        owner.hsif.selectInterface(c.kind, c.argument, true);
        EXPECT_EQ(c.error, testing::internal::GetCapturedStderr());
        PktInterface* const backend = owner.hsif.backend();
        std::string const kind = dynamic_cast<PktPipe*>(backend) != nullptr              ? "pipe"
                                 : dynamic_cast<PktVirtualEthernet*>(backend) != nullptr ? "vep"
                                 : dynamic_cast<PktNone*>(backend) != nullptr            ? "none"
                                                                                         : "?";
        EXPECT_EQ(c.backend, kind);
        EXPECT_EQ(kind == "vep", owner.hsif.synchronousDelivery());
        EXPECT_EQ(c.reports, owner.reportsNow());
        if (kind == "pipe") {
            EXPECT_TRUE(server.accept());
        }
    }
}

/// The controller with the "vep" back end and a bridge that keeps the frames
/// it is sent.
struct VepOwner
{
    VepOwner()
    {
        zg::Port::connectToWithResult(&owner.eth, &bridge);
        bridge.sendToSlave.bind(&toBridge, [](void* self, EthernetFrame* frame) {
            static_cast<std::vector<Bytes>*>(self)->emplace_back(frame->data, frame->data + frame->length);
        });
        owner.hsif.selectInterface("vep", "", true);
    }
    Owner owner;
    VirtualEthernet bridge;
    std::vector<Bytes> toBridge;
};

Bytes setupWithReceiveEnable(std::uint8_t enable, Bytes const& mac = Bytes(6, 0))
{
    Bytes payload(28, 0);
    payload[0] = 1;
    payload[4] = 28;
    payload[9] = enable;
    std::copy(mac.begin(), mac.end(), payload.begin() + 19);
    return pipeMessage(1, payload);
}

// The whole exchange with a server: setup after reset, Data both ways, the
// welcome that opens reception, a full ring, and the server's Close.
TEST(PktBackends, PipeExchangeWithAServer)
{
    PipeServer server;
    ASSERT_NE(0, server.port);
    Owner owner;
    owner.hsif.selectInterface("pipe", std::to_string(server.port), true);
    ASSERT_NE(nullptr, dynamic_cast<PktPipe*>(owner.hsif.backend()));
    ASSERT_TRUE(server.accept());

    owner.hsif.reset();
    EXPECT_EQ(setupWithReceiveEnable(0), server.receiveMessage()) << "nothing before the first setup change";
    std::uint8_t const mac[6] = {0x00, 0x02, 0xF7, 0xEF, 0x12, 0x34};
    owner.hsif.setMacAddress(mac);
    Bytes const macBytes(mac, mac + 6);
    EXPECT_EQ(setupWithReceiveEnable(0, macBytes), server.receiveMessage());

    // Receive enable through loopback: turning it on disables reception,
    // turning it off restores what software last wrote.
    struct Step
    {
        char const* name;
        std::function<void()> act;
        std::uint8_t enable;
    };
    Step const steps[] = {
        {"enable", [&] { owner.hsif.setReceiveEnable(true); }, 1},
        {"loopback on", [&] { owner.hsif.setLoopback(true); }, 0},
        {"disable in loopback", [&] { owner.hsif.setReceiveEnable(false); }, 0},
        {"enable in loopback", [&] { owner.hsif.setReceiveEnable(true); }, 1},
        {"loopback off", [&] { owner.hsif.setLoopback(false); }, 1},
    };
    for (Step const& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(setupWithReceiveEnable(s.enable, macBytes), server.receiveMessage());
    }

    Bytes const sent = frameOf(60, 7);
    EXPECT_TRUE(owner.hsif.send(sent.data(), 60, 1));
    EXPECT_EQ(pipeData(0, sent), server.receiveMessage());

    // Before the welcome Data is dropped; after it, frames queue in order with
    // their status words, and the 128th waiting frame is dropped.
    server.send(pipeData(0x0101, frameOf(64, 1)));
    server.send(pipeMessage(2, Bytes{1, 2, 3}));
    server.send(pipeMessage(3, Bytes{7}));  // no whole status word: dropped
    for (unsigned i = 0; i < 128; ++i)
        server.send(pipeData(static_cast<std::uint16_t>(0x4000 + i), frameOf(60 + i, static_cast<std::uint8_t>(i))));
    server.send(pipeMessage(9, Bytes{1}));  // unknown type: ignored
    server.send(pipeMessage(4, Bytes{}));
    server.send(pipeData(0x7777, frameOf(60, 0)));  // after Close: never read
    ASSERT_TRUE(owner.waitFor([&] { return owner.reportsNow().size() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"2 Receive lost due to full buffer"}, owner.reportsNow());
    EXPECT_EQ(127, owner.notified.load());
    owner.collect();
    ASSERT_EQ(127u, owner.frames.size());
    for (unsigned i = 0; i < 127; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frameOf(60 + i, static_cast<std::uint8_t>(i)), owner.frames[i]);
        EXPECT_EQ(0x4000 + i, owner.statuses[i]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(owner.hsif.hasPacket());

    // Frames sent after the exchange ended still go out without error.
    EXPECT_TRUE(owner.hsif.send(sent.data(), 60, 1));
    EXPECT_EQ(pipeData(0, sent), server.receiveMessage());
    testing::internal::CaptureStdout();
    owner.hsif.backend()->stop();
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "the thread ended at Close";
}

TEST(PktBackends, ServerHangingUpEndsReception)
{
    PipeServer server;
    ASSERT_NE(0, server.port);
    Owner owner;
    owner.hsif.selectInterface("pipe", std::to_string(server.port), true);
    ASSERT_TRUE(server.accept());
    auto* const pipe = dynamic_cast<PktPipe*>(owner.hsif.backend());
    ASSERT_NE(nullptr, pipe);
    testing::internal::CaptureStdout();
    server.send(pipeMessage(2, {}));
    ASSERT_TRUE(owner.waitFor([&] { return pipe->welcomed(); }));
    server.hangUp();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Bytes const frame = frameOf(60, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(owner.hsif.send(frame.data(), 60, 1));
    pipe->stop();
    EXPECT_EQ("Connection Closed.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, owner.notified.load());
}

// "vep": a frame from the bridge is offered at once, and what the controller
// does not take is gone when the bridge's call returns.
TEST(PktBackends, VirtualEthernetDeliversSynchronously)
{
    VepOwner vep;
    Owner& owner = vep.owner;
    VirtualEthernet& bridge = vep.bridge;
    std::vector<Bytes> const& toBridge = vep.toBridge;
    ASSERT_TRUE(owner.hsif.synchronousDelivery());

    Bytes frame = frameOf(70, 9);
    EthernetFrame view(frame.data(), 70);
    owner.collectAtOnce = true;
    bridge.sendToMaster(&view);
    EXPECT_EQ(std::vector<Bytes>{frame}, owner.frames);
    EXPECT_EQ(std::vector<std::uint16_t>{0}, owner.statuses);
    owner.collectAtOnce = false;
    bridge.sendToMaster(&view);
    EXPECT_EQ(2, owner.notified.load());
    EXPECT_FALSE(owner.hsif.hasPacket()) << "a frame not taken during the call is dropped";

    EXPECT_TRUE(owner.hsif.send(frame.data(), 70, 1));
    EXPECT_EQ(std::vector<Bytes>{frame}, toBridge);
}

// Loopback: sent frames wait in the queue in order; a full queue refuses
// instead of overwriting; turning loopback off or on empties it; reset drops
// the flag but keeps the frames.
TEST(PktBackends, LoopbackQueue)
{
    VepOwner vep;
    Owner& owner = vep.owner;
    std::vector<Bytes> const& toBridge = vep.toBridge;
    owner.hsif.setLoopback(true);
    for (unsigned i = 0; i < 127; ++i) {
        Bytes const f = frameOf(60, static_cast<std::uint8_t>(i));
        EXPECT_TRUE(owner.hsif.send(f.data(), 60, 1));
    }
    Bytes const extra = frameOf(61, 0);
    EXPECT_FALSE(owner.hsif.send(extra.data(), 61, 1)) << "the 128th waiting frame";
    EXPECT_TRUE(toBridge.empty());
    EXPECT_EQ(60u, owner.hsif.peekLength());
    owner.collect();
    ASSERT_EQ(127u, owner.frames.size());
    EXPECT_EQ(frameOf(60, 126), owner.frames.back());

    EXPECT_TRUE(owner.hsif.send(extra.data(), 61, 1));
    owner.hsif.reset();
    EXPECT_FALSE(owner.hsif.loopback());
    owner.hsif.setLoopback(true);
    EXPECT_FALSE(owner.hsif.hasPacket()) << "turning loopback on empties the queue";
    EXPECT_TRUE(owner.hsif.send(extra.data(), 61, 1));
    owner.hsif.setLoopback(false);
    EXPECT_FALSE(owner.hsif.hasPacket());
    EXPECT_TRUE(owner.hsif.send(extra.data(), 61, 1));
    EXPECT_EQ(std::vector<Bytes>{extra}, toBridge);
}

}  // namespace
