// Remote calls through the whole server beside their floor in one binary, a
// client thread on 127.0.0.1 speaking 7.0: TROX_REG_READ of one register
// beside a raw TCP ping-pong of the same request and reply sizes (goal: at
// most 2 times its time), and TROX_MEM_READ of 1 MiB beside 1 MiB sent raw
// over a loopback socket for a request of the same size (goal: at least 0.6
// of its rate).
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKACallNumbers.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include "bench/debug/voka_server/LoopbackPeers.h"
#include "tests/support/FakeVOKA.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexal;
using namespace voka_bench;

constexpr uint32_t kVersion = 0x70000;
constexpr uint32_t kMemBytes = 1u << 20;

/// Registers that read as their number, 1 MiB of memory.
class Target : public FakeVOKA
{
public:
    Target() : memory_(kMemBytes, 0xa5) {}
    Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    R VOKARegRead(uint32_t count, VOKAReg_t* regs, uint32_t* read, bool) override
    {
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(regs[i].bytes, &regs[i].regNumber, sizeof regs[i].regNumber);
        *read = count;
        return VOKA_STATUS_OK;
    }
    R VOKAMemRead(VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize, uint8_t* data, uint32_t* read,
                  bool) override
    {
        uint64_t const start = address.location.addr;
        uint64_t const bytes = uint64_t(units) * unitSize;
        if (start > memory_.size() || bytes > memory_.size() - start) {
            *read = 0;
            return VOKA_STATUS_IllegalArgument;
        }
        std::memcpy(data, memory_.data() + start, bytes);
        *read = units;
        return VOKA_STATUS_OK;
    }

private:
    std::vector<uint8_t> memory_;
};

class Entry : public VOKAWrapperHostInterface
{
public:
    explicit Entry(VOKA* target) : target_(target) {}
    void setServer(VOKAServer*) override {}
    VOKA* getVOKA() override { return target_; }
    uint32_t addRef(uint16_t*) override { return 0; }
    uint32_t release(uint16_t*) override { return 0; }
    void releaseLegacy() override {}
    void setProtocolVersion(uint32_t) override {}
    uint32_t setApplication(char const*) override { return 0; }
    void outputText(char const*) override {}
    void readInput(uint32_t, uint32_t, uint32_t* count, char*) override { *count = 0; }

private:
    VOKA* target_;
};

/// A call frame: kind 0, the number, the body.
std::vector<uint8_t> callFrame(uint32_t number, WireBytes const& body)
{
    std::vector<uint8_t> frame(12 + body.size());
    writeLE32(frame.data(), static_cast<uint32_t>(8 + body.size()));
    writeLE32(frame.data() + 4, 0);
    writeLE32(frame.data() + 8, number);
    if (!body.empty())
        std::memcpy(frame.data() + 12, body.data(), body.size());
    return frame;
}

WireBytes regReadBody()
{
    WireBytes body;
    WireWriter out = VOKAMarshaller::writer(body, kVersion);
    out.u32(1);
    VOKAReg_t reg{};
    reg.regNumber = 3;
    VOKAMarshaller().write(out, reg);
    out.u8(0);
    return body;
}

WireBytes memReadBody()
{
    WireBytes body;
    WireWriter out = VOKAMarshaller::writer(body, kVersion);
    VOKAAddrComplete_t address{};
    VOKAMarshaller().write(out, address);
    out.u32(kMemBytes);
    out.u32(1);
    out.u8(0);
    return body;
}

/// A per-target server over the target on a running transport, with one
/// client bound to it that announced 7.0.
struct Served
{
    Served() : entry(&target)
    {
        server.connectToTarget(&target, &entry);
        transport.initialize("localhost", 17000, 17999, &callback);
        transport.registerService("core", &server);
        transport.start();
        transport.setAccepting(true);
        fd = connectAndBind(transport.port(), "core");
        std::vector<uint8_t> in;
        std::string const text = "TROX_VERSION 7.0";
        WireBytes body;
        WireWriter out = VOKAMarshaller::writer(body, kVersion);
        out.u32(static_cast<uint32_t>(text.size()));
        out.raw(text.data(), text.size());
        out.u32(0);
        std::vector<uint8_t> const announce = callFrame(TROX_XFACE_BYPASS, body);
        writeAll(fd, announce.data(), announce.size());
        readFrame(fd, in);
    }
    ~Served()
    {
        close(fd);
        transport.stop();
        server.disconnectFromTarget();
    }
    Served(Served const&) = delete;
    Served& operator=(Served const&) = delete;

    Target target;
    Entry entry;
    VOKAMarshaller marshaller;
    VOKACallSender sender{1000, &marshaller};
    VOKAFrontEndCallReceiver receiver;
    VOKAConnectionCB callback{&sender, &receiver, &marshaller};
    VOKAServer server{&receiver.callReceiver(), &sender};
    ConnServer transport;
    int fd = -1;
};

/// The reply's size, from one call through the server.
size_t replySize(std::vector<uint8_t> const& request)
{
    Served served;
    std::vector<uint8_t> in;
    writeAll(served.fd, request.data(), request.size());
    readFrame(served.fd, in);
    return in.size();
}

void runCalls(benchmark::State& state, std::vector<uint8_t> const& request)
{
    Served served;
    std::vector<uint8_t> in;
    for (auto _ : state) {
        if (!writeAll(served.fd, request.data(), request.size()) || !readFrame(served.fd, in)) {
            state.SkipWithError("the server closed the channel");
            break;
        }
    }
    state.counters["reply_bytes"] = static_cast<double>(in.size());
}

void runRaw(benchmark::State& state, std::vector<uint8_t> const& request)
{
    RawPeer raw(request.size(), replySize(request));
    std::vector<uint8_t> in(replySize(request));
    for (auto _ : state) {
        writeAll(raw.fd, request.data(), request.size());
        readAll(raw.fd, in.data(), in.size());
    }
    state.counters["reply_bytes"] = static_cast<double>(in.size());
}

void BM_RegReadOneRegister(benchmark::State& state)
{
    runCalls(state, callFrame(TROX_REG_READ, regReadBody()));
}
BENCHMARK(BM_RegReadOneRegister)->UseRealTime();

void BM_RegReadOneRegisterRawFloor(benchmark::State& state)
{
    runRaw(state, callFrame(TROX_REG_READ, regReadBody()));
}
BENCHMARK(BM_RegReadOneRegisterRawFloor)->UseRealTime();

void BM_MemRead1MiB(benchmark::State& state)
{
    runCalls(state, callFrame(TROX_MEM_READ, memReadBody()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemBytes);
}
BENCHMARK(BM_MemRead1MiB)->UseRealTime();

void BM_MemRead1MiBRawFloor(benchmark::State& state)
{
    runRaw(state, callFrame(TROX_MEM_READ, memReadBody()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemBytes);
}
BENCHMARK(BM_MemRead1MiBRawFloor)->UseRealTime();

}  // namespace
