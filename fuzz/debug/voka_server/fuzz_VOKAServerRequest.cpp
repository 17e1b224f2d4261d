// Fuzz target of a per-target server's request handling: the first byte picks
// the channel's protocol version, the next four are the call number, the rest
// is the call's body, copied to a buffer of exactly its size so that a read
// past it is caught. The target answers every call with "not supported" but
// claims more memory units than asked, so the reply must hold to what the
// server prepared.
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAServer.h"

#include "tests/support/FakeVOKA.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vexal;

constexpr uint32_t kServerFuzzVersions[] = {0, 0x20000, 0x20001, 0x30000, 0x60000, 0x60001, 0x70000, 0x70001, 0x70002};

class FuzzChannel : public IChannel
{
public:
    uint32_t getIntAttribute() const override { return version; }
    void setIntAttribute(uint32_t value) override { version = value; }
    void* getUserData() const override { return nullptr; }
    void setUserData(void*) override {}
    bool send(Packet const&) override { return true; }
    bool send(uint8_t const*, uint32_t) override { return true; }
    bool isConnected() const override { return true; }
    void disconnect() override {}
    uint32_t getChannelId() const override { return 1; }

    uint32_t version = 0;
};

class Replies : public IResponseReceiver
{
public:
    void sendResponse(Packet const& packet) override
    {
        if (packet.size < 8)
            __builtin_trap();
    }
};

class ClaimingTarget : public FakeVOKA
{
public:
    R VOKAMemRead(VOKAAddrComplete_t, uint32_t units, uint32_t, uint8_t*, uint32_t* read, bool) override
    {
        *read = units + 7;
        return VOKA_STATUS_OK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 5)
        return 0;
    static ClaimingTarget target;
    static Replies replies;
    static VOKACallSender sender(0, nullptr);
    FuzzChannel channel;
    channel.version = kServerFuzzVersions[data[0] % (sizeof kServerFuzzVersions / sizeof kServerFuzzVersions[0])];
    std::vector<uint8_t> body(8 + size - 5);
    uint32_t number = 0;
    std::memcpy(&number, data + 1, 4);
    // Call numbers beyond the table are all alike: fold most inputs into it.
    if (number > 0xFFFF)
        number %= 176;
    std::memset(body.data(), 0, 4);
    std::memcpy(body.data() + 4, &number, 4);
    if (size > 5)
        std::memcpy(body.data() + 8, data + 5, size - 5);
    // One server for the whole run (each server leaves a small relay behind
    // for the rest of the process); what an input leaves on its channel goes
    // with the channel.
    static VOKAServer* server = [] {
        auto* made = new VOKAServer(&replies, &sender);
        made->connectToTarget(&target, nullptr);
        return made;
    }();
    server->handleRequest(Packet{static_cast<uint32_t>(body.size()), body.data(), &channel});
    server->channelClosed(&channel);
    return 0;
}
