// A test server for the independent client voka_wire.py: a ConnServer with an
// echo request server bound as "echo", a slow one bound as "slow" (each
// request served no sooner than 2 ms after it was taken, then echoed),
// connection requests echoed back, and a callback driver. Prints "port N" once listening, then reads commands from
// the standard input, one per line:
//   accept 0|1                      clear or set the accepting flag
//   version ID V                    set channel ID's protocol version
//   call ID NUMBER                  a callback [1, NUMBER] through the sender whose
//                                   answers the connection callback delivers;
//                                   prints "answer HEX", "answer none" without one
//   call0 ID NUMBER                 the same through a sender with time-out 0
//   close ID                        disconnect channel ID
//   channels                        prints "channels N"
//   served                          prints "served N", the requests "slow" served
//   stop                            stops, prints "stopped MS" and ends
// Options: --start P --end P (default 7000 7063; 0 0 is a port of the
// system's choice), --stall-ms MS, --call-timeout-ms MS (the sender's,
// default 1000), --nofile N (the open-file soft limit, raised or lowered,
// at most the hard one).
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/IPCReceiver.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace vexal;

class EchoServer : public IRequestServer
{
public:
    void handleRequest(Packet const& packet) override { packet.channel->send(packet.data, packet.size); }
    void channelClosed(IChannel* channel) override
    {
        std::printf("closed %u\n", channel->getChannelId());
        std::fflush(stdout);
    }
};

/// Each request costs at least kCost of the receiver's time.
class SlowServer : public EchoServer
{
public:
    static constexpr std::chrono::milliseconds kCost{2};
    void handleRequest(Packet const& packet) override
    {
        std::this_thread::sleep_for(kCost);
        EchoServer::handleRequest(packet);
        served.fetch_add(1);
    }
    std::atomic<unsigned long> served{0};
};

class EchoRequests : public IConnectionRequests
{
public:
    WireBytes handleConnectionRequest(IChannel* /*channel*/, uint8_t const* message, uint32_t size) override
    {
        return WireBytes(message, message + size);
    }
};

class TestConnServer : public ConnServer
{
public:
    void onConnect(IChannel* channel) override
    {
        std::lock_guard<std::mutex> guard(lock);
        channels[channel->getChannelId()] = channel;
        ConnServer::onConnect(channel);
    }
    void onDisconnect(IChannel* channel) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            channels.erase(channel->getChannelId());
        }
        ConnServer::onDisconnect(channel);
    }
    IChannel* find(uint32_t id)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = channels.find(id);
        return found != channels.end() ? found->second : nullptr;
    }

    std::mutex lock;
    std::map<uint32_t, IChannel*> channels;
};

}  // namespace

int main(int argc, char** argv)
{
    int start = 7000;
    int end = 7063;
    unsigned stallMs = IPCReceiver::kDefaultStallTimeoutMs;
    int callTimeoutMs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        long const value = std::strtol(argv[i + 1], nullptr, 10);
        if (option == "--start")
            start = static_cast<int>(value);
        else if (option == "--end")
            end = static_cast<int>(value);
        else if (option == "--stall-ms")
            stallMs = static_cast<unsigned>(value);
        else if (option == "--call-timeout-ms")
            callTimeoutMs = static_cast<int>(value);
        else if (option == "--nofile") {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(value), limit.rlim_max);
            setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    VOKAMarshaller marshaller;
    VOKAFrontEndCallReceiver receiver;
    VOKACallSender defaultSender(callTimeoutMs, &marshaller);
    VOKACallSender immediateSender(0, &marshaller);
    VOKAConnectionCB connectionCB(&defaultSender, &receiver, &marshaller);
    EchoServer echo;
    SlowServer slow;
    EchoRequests requests;
    TestConnServer server;
    server.initialize("localhost", start, end, &connectionCB);
    server.registerService("echo", &echo);
    server.registerService("slow", &slow);
    server.setConnectionRequests(&requests);
    server.setStallTimeoutMs(stallMs);
    if (!server.start()) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "accept") {
            int flag = 0;
            in >> flag;
            server.setAccepting(flag != 0);
            std::printf("ok\n");
        } else if (command == "version") {
            uint32_t id = 0;
            uint32_t version = 0;
            in >> id >> std::hex >> version;
            if (IChannel* channel = server.find(id))
                channel->setIntAttribute(version);
            std::printf("ok\n");
        } else if (command == "call" || command == "call0") {
            uint32_t id = 0;
            uint32_t number = 0;
            in >> id >> number;
            VOKACallSender* sender = command == "call" ? &defaultSender : &immediateSender;
            uint8_t bytes[16] = {};
            writeLE32(bytes + 8, 1);
            writeLE32(bytes + 12, number);
            IChannel* channel = server.find(id);
            VOKAAnswer const answer = sender->call(Packet{8, bytes + 8, channel}, channel);
            std::string hex;
            char digits[3];
            for (uint8_t byte : answer) {
                std::snprintf(digits, sizeof digits, "%02x", byte);
                hex += digits;
            }
            std::printf("answer %s\n", answer.empty() ? "none" : hex.c_str());
        } else if (command == "close") {
            uint32_t id = 0;
            in >> id;
            if (IChannel* channel = server.find(id))
                channel->disconnect();
            std::printf("ok\n");
        } else if (command == "served") {
            std::printf("served %lu\n", slow.served.load());
        } else if (command == "channels") {
            std::printf("channels %zu\n", server.receiver()->channelCount());
        } else if (command == "stop") {
            auto const before = std::chrono::steady_clock::now();
            server.stop();
            auto const ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
            std::printf("stopped %lld\n", static_cast<long long>(ms.count()));
            std::fflush(stdout);
            return 0;
        }
        std::fflush(stdout);
    }
    server.stop();
    return 0;
}
