// Remote calls through the whole server beside their floor in one binary, a
// client thread on 127.0.0.1 speaking 7.0: TROX_REG_READ of one register
// beside a raw TCP ping-pong of the same request and reply sizes (goal: at
// most 2 times its time), and TROX_MEM_READ of 1 MiB beside 1 MiB sent raw
// over a loopback socket for a request of the same size (goal: at least 0.6
// of its rate).
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallNumbers.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include "bench/debug/voka_server/LoopbackPeers.h"
#include "bench/debug/voka_server/ServedTarget.h"
#include "tests/support/FakeVOKA.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexal;
using namespace voka_bench;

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

WireBytes regReadBody()
{
    WireBytes body;
    WireWriter out = VOKAMarshaller::writer(body, kVersion70);
    out.u32(1);
    VOKAReg_t reg{};
    reg.regNumber = 3;
    VOKAMarshaller().write(out, reg);
    out.u8(0);
    return body;
}

/// The reply's size, from one call through the server.
size_t replySize(std::vector<uint8_t> const& request)
{
    Target target;
    ServedTarget served(&target);
    std::vector<uint8_t> in;
    writeAll(served.fd, request.data(), request.size());
    readFrame(served.fd, in);
    return in.size();
}

void runCalls(benchmark::State& state, std::vector<uint8_t> const& request)
{
    Target target;
    ServedTarget served(&target);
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
    runCalls(state, callFrame(TROX_MEM_READ, memReadBody(0, kMemBytes, 1)));
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemBytes);
}
BENCHMARK(BM_MemRead1MiB)->UseRealTime();

void BM_MemRead1MiBRawFloor(benchmark::State& state)
{
    runRaw(state, callFrame(TROX_MEM_READ, memReadBody(0, kMemBytes, 1)));
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemBytes);
}
BENCHMARK(BM_MemRead1MiBRawFloor)->UseRealTime();

}  // namespace
