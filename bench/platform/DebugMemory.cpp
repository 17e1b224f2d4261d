// A debugger's memory accesses on the platform, made through the engine as a
// host makes it and stopped after its first reset (a debugger's request then
// runs on the asking thread), beside their floors in this binary. The board's
// DRAM holds 1 MiB written beforehand at its offset 0 (0x80000000 for the
// host's cores); every buffer is warm.
//   BM_Memcpy1MiB, the floor of the views: memcpy of 1 MiB between buffers;
//   BM_RamViewRead1MiB/unit, BM_RamViewWrite1MiB/unit: 1 MiB through the
//     DRAM's own debug view in units of 1 and 8 bytes (goal: at least 0.25
//     of the floor's rate);
//   BM_CoreSpaceRead1MiB/unit, BM_CoreSpaceWrite1MiB/unit: the same bytes
//     through the memory space of the host's cpu0, through its bus master,
//     the labeller, the exclusive monitor, the firewall, the host's and the
//     board's decoders (goal in 8-byte units: at least 0.1 of the floor's
//     rate; byte units are shown beside them);
//   BM_Loopback1MiB, the floor of the servers: 1 MiB sent over a plain
//     loopback socket in answer to a short request;
//   BM_RemoteMemRead1MiB/unit: TROX_MEM_READ of the DRAM's 1 MiB through the
//     remote VOKA server from a client on 127.0.0.1 (goal: at least 0.5 of
//     the floor's rate);
//   BM_TaviMemoryRead1MiB/byteWidth: memory_read of the same bytes from a
//     debugger connected to the Tavi server in U64 JSON (goal: at least 0.5
//     of the floor's rate).
// The ratios are printed after the table.

#include "Framework/engine/StartHandshake.h"
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviTcpServer.h"
#include "debug/voka_server/VOKACallNumbers.h"
#include "platform/top/Meridan.h"

#include "bench/debug/voka_server/LoopbackPeers.h"
#include "bench/debug/voka_server/ServedTarget.h"
#include "bench/support/RatioReport.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/EngineSession.h"
#include "tests/support/kernel/PlatformFactoryModule.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace debug_memory_bench {

constexpr std::uint32_t kBytes = 1u << 20;
/// Where the host's cores see the DRAM's offset 0.
constexpr std::uint64_t kDramOnHost = 0x80000000;

zg::ComponentFactory* makeMeridan()
{
    return Meridan_ComponentFactoryClass::create();
}

/// A debugger of the Tavi server: one connection speaking U64 JSON, its
/// instance registered.
class TaviDebugger
{
public:
    explicit TaviDebugger(std::uint16_t port) : fd_(voka_bench::connectTo(port))
    {
        std::string const hello = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json\r\n\r\n";
        send(reinterpret_cast<std::uint8_t const*>(hello.data()), hello.size());
        // The answer's header ends with an empty line.
        std::string header;
        char byte = 0;
        while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
            if (recv(fd_, &byte, 1, 0) != 1)
                throw std::runtime_error("no handshake");
            header += byte;
        }
        tavi::q0lyn::TaviU64JsonWriter writer;
        tavi::q0lyn::TaviU64JsonRequestWriter request;
        request.beginRequest(writer, "instanceRegistry_registerInstance", 0);
        request.setNotification(false);
        request.params().member(tavi::q0lyn::TaviU64JsonKey("instName")).writeCString("client.bench");
        request.finish();
        writer[1] = 1;
        sendFrame(writer);
        std::string const reply = tavi::q0lyn::u64JsonToJsonString(readFrame(), 0);
        std::size_t const at = reply.find("\"instId\":");
        if (at == std::string::npos)
            throw std::runtime_error("not registered: " + reply);
        id_ = std::stoull(reply.substr(at + 9));
    }
    ~TaviDebugger() { close(fd_); }
    TaviDebugger(TaviDebugger const&) = delete;
    TaviDebugger& operator=(TaviDebugger const&) = delete;

    /// The frame of memory_read of `count` units of `byteWidth` bytes at
    /// `address` of space 0 of instance `instance`.
    std::vector<std::uint8_t> memoryRead(std::uint64_t instance, std::uint64_t address, std::uint64_t byteWidth,
                                         std::uint64_t count) const
    {
        tavi::q0lyn::TaviU64JsonWriter writer;
        tavi::q0lyn::TaviU64JsonRequestWriter request;
        request.beginRequest(writer, "memory_read", instance);
        request.setNotification(false);
        tavi::q0lyn::TaviU64JsonScope& params = request.params();
        params.member(tavi::q0lyn::TaviU64JsonKey("spaceId")).writeU64(0);
        params.member(tavi::q0lyn::TaviU64JsonKey("address")).writeU64(address);
        params.member(tavi::q0lyn::TaviU64JsonKey("byteWidth")).writeU64(byteWidth);
        params.member(tavi::q0lyn::TaviU64JsonKey("count")).writeU64(count);
        request.finish();
        writer[1] = id_ << 32 | 2;
        return frame(writer);
    }

    void send(std::uint8_t const* bytes, std::size_t size)
    {
        if (!voka_bench::writeAll(fd_, bytes, size))
            throw std::runtime_error("send failed");
    }
    /// The words of the next frame; `words_` keeps them until the next call.
    std::uint64_t const* readFrame()
    {
        std::uint8_t head[16];
        if (!voka_bench::readAll(fd_, head, sizeof head))
            throw std::runtime_error("receive failed");
        std::uint32_t length = 0;
        std::memcpy(&length, head + 12, 4);
        words_.resize(length / 8 + 1);
        lastBytes_ = length;
        if (!voka_bench::readAll(fd_, reinterpret_cast<std::uint8_t*>(words_.data()), length) ||
            !voka_bench::readAll(fd_, head, 1))
            throw std::runtime_error("receive failed");
        return words_.data();
    }
    /// Bytes of the last frame's body.
    std::size_t frameBytes() const { return lastBytes_; }

private:
    static std::vector<std::uint8_t> frame(tavi::q0lyn::TaviU64JsonWriter const& writer)
    {
        std::string const tag = "TaviU64Json:";
        std::uint32_t const length = static_cast<std::uint32_t>(writer.size() * 8);
        std::vector<std::uint8_t> bytes(tag.begin(), tag.end());
        bytes.resize(tag.size() + 4 + length + 1);
        std::memcpy(bytes.data() + tag.size(), &length, 4);
        std::memcpy(bytes.data() + tag.size() + 4, writer.data(), length);
        bytes.back() = '\n';
        return bytes;
    }
    void sendFrame(tavi::q0lyn::TaviU64JsonWriter const& writer)
    {
        std::vector<std::uint8_t> const bytes = frame(writer);
        send(bytes.data(), bytes.size());
    }

    int fd_;
    std::uint64_t id_ = 0;
    std::vector<std::uint64_t> words_;
    std::size_t lastBytes_ = 0;
};

/// The platform through the engine with the servers over its DRAM.
struct Rig
{
    Rig()
    {
        if (!session.ready())
            throw std::runtime_error("the platform did not start");
        dram = session.target("board.dram");
        cpu = session.target("host.cluster0.cpu0");
        if (dram == nullptr || cpu == nullptr || !zg_test::waitForExecMode(dram, vexal::VOKA_EXECMODE_Stop))
            throw std::runtime_error("no stopped DRAM and core");
        std::vector<std::uint8_t> pattern(kBytes);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
        std::uint32_t done = 0;
        if (dram->VOKAMemWrite(at(0), kBytes / 8, 8, pattern.data(), &done, false) != vexal::VOKA_STATUS_OK)
            throw std::runtime_error("the DRAM refused the pattern");
        served = std::make_unique<voka_bench::ServedTarget>(dram);
        adapter = std::make_unique<VOKATaviComponentAdapter>(&taviDram, dram, nullptr, nullptr);
        if (taviServer.startServer(31000, 31999, false) != tavi::q0lyn::E_ok)
            throw std::runtime_error("no Tavi port");
        debugger = std::make_unique<TaviDebugger>(taviServer.getPort());
    }
    ~Rig()
    {
        debugger.reset();
        served.reset();
    }

    static vexal::VOKAAddrComplete_t at(std::uint64_t address)
    {
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        return where;
    }

    zg_test::TempDir dir{"bench_DebugMemory"};
    kernel_test::EngineSession session{{
        {"disable_visualisation", "true"},
        {"host.host_terminal_0.start_telnet", "false"},
        {"host.host_terminal_1.start_telnet", "false"},
        {"se.secenc_terminal.start_telnet", "false"},
        {"extsys0.extsys_terminal.start_telnet", "false"},
        {"se.nvm.raw_image", dir.file("nvm_image.bin")},
    }};
    vexal::VOKA* dram = nullptr;
    vexal::VOKA* cpu = nullptr;
    std::unique_ptr<voka_bench::ServedTarget> served;
    tavi::q0lyn::TaviGlobalInstance taviGlobal;
    tavi::impl::TaviTcpServer taviServer{&taviGlobal};
    tavi::q0lyn::TaviInstance taviDram{&taviGlobal, "component.Meridan.board.dram",
                                       tavi::q0lyn::TaviInstance::THROW_ON_ERROR};
    std::unique_ptr<VOKATaviComponentAdapter> adapter;
    std::unique_ptr<TaviDebugger> debugger;
};

Rig* rig = nullptr;

void BM_Memcpy1MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kBytes, 0x5a);
    std::vector<std::uint8_t> to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy1MiB);

/// 1 MiB at `address` of `target`'s space 0 in units of range(0) bytes.
void viewTransfer(benchmark::State& state, vexal::VOKA* target, std::uint64_t address, bool write)
{
    std::uint32_t const unit = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint8_t> buffer(kBytes);
    vexal::VOKAReturn_t status = vexal::VOKA_STATUS_OK;
    std::uint32_t done = 0;
    if (write)
        target->VOKAMemRead(Rig::at(address), kBytes / unit, unit, buffer.data(), &done, false);
    for (auto _ : state) {
        status = write ? target->VOKAMemWrite(Rig::at(address), kBytes / unit, unit, buffer.data(), &done, false)
                       : target->VOKAMemRead(Rig::at(address), kBytes / unit, unit, buffer.data(), &done, false);
        benchmark::DoNotOptimize(buffer.data());
    }
    if (status != vexal::VOKA_STATUS_OK || done != kBytes / unit)
        state.SkipWithError("the transfer failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}

void BM_RamViewRead1MiB(benchmark::State& state)
{
    viewTransfer(state, rig->dram, 0, false);
}
BENCHMARK(BM_RamViewRead1MiB)->ArgName("unit")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_RamViewWrite1MiB(benchmark::State& state)
{
    viewTransfer(state, rig->dram, 0, true);
}
BENCHMARK(BM_RamViewWrite1MiB)->ArgName("unit")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_CoreSpaceRead1MiB(benchmark::State& state)
{
    viewTransfer(state, rig->cpu, kDramOnHost, false);
}
BENCHMARK(BM_CoreSpaceRead1MiB)->ArgName("unit")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_CoreSpaceWrite1MiB(benchmark::State& state)
{
    viewTransfer(state, rig->cpu, kDramOnHost, true);
}
BENCHMARK(BM_CoreSpaceWrite1MiB)->ArgName("unit")->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

/// The request frame of a 1 MiB remote read in units of `unit` bytes.
std::vector<std::uint8_t> remoteRead(std::uint32_t unit)
{
    return voka_bench::callFrame(vexal::TROX_MEM_READ, voka_bench::memReadBody(0, kBytes / unit, unit));
}

void BM_Loopback1MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> const request = remoteRead(1);
    voka_bench::RawPeer raw(request.size(), kBytes);
    std::vector<std::uint8_t> in(kBytes);
    for (auto _ : state) {
        voka_bench::writeAll(raw.fd, request.data(), request.size());
        voka_bench::readAll(raw.fd, in.data(), in.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_Loopback1MiB)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RemoteMemRead1MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> const request = remoteRead(static_cast<std::uint32_t>(state.range(0)));
    int const fd = rig->served->fd;
    std::vector<std::uint8_t> in;
    for (auto _ : state) {
        if (!voka_bench::writeAll(fd, request.data(), request.size()) || !voka_bench::readFrame(fd, in)) {
            state.SkipWithError("the server closed the channel");
            break;
        }
    }
    if (in.size() < kBytes)
        state.SkipWithError("the read failed");
    state.counters["reply_bytes"] = static_cast<double>(in.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_RemoteMemRead1MiB)->ArgName("unit")->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TaviMemoryRead1MiB(benchmark::State& state)
{
    std::uint64_t const width = static_cast<std::uint64_t>(state.range(0));
    TaviDebugger& debugger = *rig->debugger;
    std::vector<std::uint8_t> const request = debugger.memoryRead(rig->taviDram.getInstId(), 0, width, kBytes / width);
    for (auto _ : state) {
        debugger.send(request.data(), request.size());
        debugger.readFrame();
    }
    if (debugger.frameBytes() < kBytes)
        state.SkipWithError("the read failed");
    state.counters["reply_bytes"] = static_cast<double>(debugger.frameBytes());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_TaviMemoryRead1MiB)->ArgName("byteWidth")->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace debug_memory_bench

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&debug_memory_bench::makeMeridan>);
}

int main(int argc, char** argv)
{
    using bench_support::RateGoal;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto rig = std::make_unique<debug_memory_bench::Rig>();
    debug_memory_bench::rig = rig.get();
    bench_support::RatioReport report({
        {"BM_RamViewRead1MiB/unit:1", "BM_Memcpy1MiB", 0.25},
        {"BM_RamViewRead1MiB/unit:8", "BM_Memcpy1MiB", 0.25},
        {"BM_RamViewWrite1MiB/unit:1", "BM_Memcpy1MiB", 0.25},
        {"BM_RamViewWrite1MiB/unit:8", "BM_Memcpy1MiB", 0.25},
        {"BM_CoreSpaceRead1MiB/unit:1", "BM_Memcpy1MiB", 0},
        {"BM_CoreSpaceRead1MiB/unit:8", "BM_Memcpy1MiB", 0.1},
        {"BM_CoreSpaceWrite1MiB/unit:1", "BM_Memcpy1MiB", 0},
        {"BM_CoreSpaceWrite1MiB/unit:8", "BM_Memcpy1MiB", 0.1},
        {"BM_RemoteMemRead1MiB/unit:1/real_time", "BM_Loopback1MiB/real_time", 0.5},
        {"BM_RemoteMemRead1MiB/unit:8/real_time", "BM_Loopback1MiB/real_time", 0.5},
        {"BM_TaviMemoryRead1MiB/byteWidth:1/real_time", "BM_Loopback1MiB/real_time", 0.5},
        {"BM_TaviMemoryRead1MiB/byteWidth:8/real_time", "BM_Loopback1MiB/real_time", 0.5},
    });
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    debug_memory_bench::rig = nullptr;
    rig.reset();
    return 0;
}
