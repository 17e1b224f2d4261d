#ifndef BENCH_DEBUG_VOKA_SERVER_SERVEDTARGET_H
#define BENCH_DEBUG_VOKA_SERVER_SERVEDTARGET_H

// The server side of the remote server's benchmarks: a per-target server over
// any VOKA target on a running transport on 127.0.0.1, with one client
// channel bound to it that announced protocol 7.0, and the call frames a
// client sends.

#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKACallNumbers.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include "bench/debug/voka_server/LoopbackPeers.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voka_bench {

constexpr uint32_t kVersion70 = 0x70000;

/// A call frame: kind 0, the number, the body.
inline std::vector<uint8_t> callFrame(uint32_t number, vexal::WireBytes const& body)
{
    std::vector<uint8_t> frame(12 + body.size());
    vexal::writeLE32(frame.data(), static_cast<uint32_t>(8 + body.size()));
    vexal::writeLE32(frame.data() + 4, 0);
    vexal::writeLE32(frame.data() + 8, number);
    if (!body.empty())
        std::memcpy(frame.data() + 12, body.data(), body.size());
    return frame;
}

/// The body of TROX_MEM_READ: `units` units of `unitSize` bytes at `address`
/// of memory space 0, no side effects.
inline vexal::WireBytes memReadBody(uint64_t address, uint32_t units, uint32_t unitSize)
{
    vexal::WireBytes body;
    vexal::WireWriter out = vexal::VOKAMarshaller::writer(body, kVersion70);
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = address;
    vexal::VOKAMarshaller().write(out, where);
    out.u32(units);
    out.u32(unitSize);
    out.u8(0);
    return body;
}

/// The registry's entry of the served target, with nothing behind it.
class BenchEntry : public vexal::VOKAWrapperHostInterface
{
public:
    explicit BenchEntry(vexal::VOKA* target) : target_(target) {}
    void setServer(vexal::VOKAServer*) override {}
    vexal::VOKA* getVOKA() override { return target_; }
    uint32_t addRef(uint16_t*) override { return 0; }
    uint32_t release(uint16_t*) override { return 0; }
    void releaseLegacy() override {}
    void setProtocolVersion(uint32_t) override {}
    uint32_t setApplication(char const*) override { return 0; }
    void outputText(char const*) override {}
    void readInput(uint32_t, uint32_t, uint32_t* count, char*) override { *count = 0; }

private:
    vexal::VOKA* target_;
};

/// A per-target server over `target` (not owned, outliving this) on a
/// running transport, with one client bound to it that announced 7.0.
struct ServedTarget
{
    explicit ServedTarget(vexal::VOKA* target) : entry(target)
    {
        server.connectToTarget(target, &entry);
        transport.initialize("localhost", 17000, 17999, &callback);
        transport.registerService("core", &server);
        transport.start();
        transport.setAccepting(true);
        fd = connectAndBind(transport.port(), "core");
        std::vector<uint8_t> in;
        std::string const text = "TROX_VERSION 7.0";
        vexal::WireBytes body;
        vexal::WireWriter out = vexal::VOKAMarshaller::writer(body, kVersion70);
        out.u32(static_cast<uint32_t>(text.size()));
        out.raw(text.data(), text.size());
        out.u32(0);
        std::vector<uint8_t> const announce = callFrame(vexal::TROX_XFACE_BYPASS, body);
        writeAll(fd, announce.data(), announce.size());
        readFrame(fd, in);
    }
    ~ServedTarget()
    {
        close(fd);
        transport.stop();
        server.disconnectFromTarget();
    }
    ServedTarget(ServedTarget const&) = delete;
    ServedTarget& operator=(ServedTarget const&) = delete;

    BenchEntry entry;
    vexal::VOKAMarshaller marshaller;
    vexal::VOKACallSender sender{1000, &marshaller};
    vexal::VOKAFrontEndCallReceiver receiver;
    vexal::VOKAConnectionCB callback{&sender, &receiver, &marshaller};
    vexal::VOKAServer server{&receiver.callReceiver(), &sender};
    vexal::ConnServer transport;
    int fd = -1;
};

}  // namespace voka_bench

#endif
