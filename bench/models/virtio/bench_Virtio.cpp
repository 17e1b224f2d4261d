// The virtio network device beside its floor, in one binary: batches of 64
// frames of 1,514 bytes transmitted (the driver posts them, one QueueNotify,
// the device takes, sends and returns them) and received (the host hands
// them over one by one, each placed and published with its interrupt
// decision), through the virtio-mmio transport with guest memory in a
// memory slave, beside memcpy of the same frames (goal: at most 15 times).
// A third run serves guest memory through a counting device instead and
// reports the bus transactions per frame (goal: at most 6).

#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"

#include "tests/models/virtio/NetDriver.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace virtio_test;

constexpr std::uint32_t kFrame = 1514;
constexpr std::uint16_t kBatch = 64;
constexpr std::uint32_t kHeader = 12;
constexpr std::uint64_t kTxArea = kBufferBase + 0x80000;
constexpr std::uint32_t kSlot = 2048;

/// The device on user-mode networking (for activation) with its bridge's
/// frame input replaced by a counter, 64 receive and 64 transmit buffers laid
/// out once.
class Bench
{
public:
    Bench()
        : rig_(zg::Params{{"enabled", "true"}, {"hostbridge.userNetworking", "true"}}),
          driver_(rig_, kNetVersion1 | kNetMrgRxbuf, kBatch, kSlot)
    {
        for (zg::ComponentBase* child : rig_.transport->getBusSlaves()) {
            if (child->getName() == "hostbridge") {
                auto* const bridge = static_cast<HostBridgeComponent*>(child);
                bridgeEth_ = static_cast<VirtualEthernet*>(bridge->getPort("eth"));
                bridgeEth_->sendToSlave.unbindMember<&HostBridgeComponent::sendToSlave>(bridge);
            }
        }
        bridgeEth_->sendToSlave.bind(&sent, [](void* count, EthernetFrame*) { ++*static_cast<std::uint64_t*>(count); });
        for (std::uint16_t i = 0; i < kBatch; ++i) {
            std::uint64_t const tx = kTxArea + std::uint64_t{kSlot} * i;
            rig_.putDesc(rig_.rings[1].desc, i, {tx, kHeader + kFrame, 0, 0});
            std::memset(&rig_.memory[tx], 0, kHeader);
            for (std::uint32_t b = 0; b < kFrame; ++b)
                rig_.memory[tx + kHeader + b] = static_cast<std::uint8_t>(b * 7 + i);
            rig_.putDesc(rig_.rings[0].desc, i, {kBufferBase + std::uint64_t{kSlot} * i, kSlot, kWrite, 0});
        }
        frame_.resize(kFrame);
        for (std::uint32_t b = 0; b < kFrame; ++b)
            frame_[b] = static_cast<std::uint8_t>(b * 3);
    }

    void transmitBatch()
    {
        Ring& r = rig_.rings[1];
        for (std::uint16_t i = 0; i < kBatch; ++i)
            rig_.poke<std::uint16_t>(r.avail + 4 + 2u * ((r.availIdx + i) % kBatch), i);
        r.availIdx = static_cast<std::uint16_t>(r.availIdx + kBatch);
        rig_.poke<std::uint16_t>(r.avail + 2, r.availIdx);
        rig_.notify(1);
    }

    void receiveBatch()
    {
        Ring& r = rig_.rings[0];
        for (std::uint16_t i = 0; i < kBatch; ++i)
            rig_.poke<std::uint16_t>(r.avail + 4 + 2u * ((r.availIdx + i) % kBatch), i);
        r.availIdx = static_cast<std::uint16_t>(r.availIdx + kBatch);
        rig_.poke<std::uint16_t>(r.avail + 2, r.availIdx);
        for (std::uint16_t i = 0; i < kBatch; ++i) {
            EthernetFrame frame(frame_.data(), kFrame);
            rig_.net().frameFromHost(&frame);
        }
    }

    std::uint16_t usedIndex(std::uint32_t queue) const
    {
        return rig_.peek<std::uint16_t>(rig_.rings.at(queue).used + 2);
    }

    /// Guest memory from now on through a device that counts the accesses.
    void countTransactions()
    {
        counter_.read.bind(this, [](void* self, pv::ReadTransaction t) {
            auto* b = static_cast<Bench*>(self);
            ++b->transactions;
            std::memcpy(t.data, &b->rig_.memory[t.address], (std::size_t{1} << t.widthLog2) * t.beats);
            return pv::Tx_Result(1);
        });
        counter_.write.bind(this, [](void* self, pv::WriteTransaction t) {
            auto* b = static_cast<Bench*>(self);
            ++b->transactions;
            std::memcpy(&b->rig_.memory[t.address], t.data, (std::size_t{1} << t.widthLog2) * t.beats);
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(&rig_.ram->device, &counter_);
        rig_.ram->setAccess(0, kMemorySize, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
    }

    std::uint64_t sent = 0;
    std::uint64_t transactions = 0;

private:
    Rig rig_;
    NetDriver driver_;
    VirtualEthernet* bridgeEth_ = nullptr;
    std::vector<std::uint8_t> frame_;
    pv::Device counter_;
};

void BM_VirtioTransmitBatch(benchmark::State& state)
{
    Bench bench;
    bench.transmitBatch();
    for (auto _ : state)
        bench.transmitBatch();
    if (bench.sent != static_cast<std::uint64_t>(state.iterations() + 1) * kBatch)
        state.SkipWithError("a frame did not reach the bridge");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioTransmitBatch);

void BM_VirtioReceiveBatch(benchmark::State& state)
{
    Bench bench;
    bench.receiveBatch();
    for (auto _ : state)
        bench.receiveBatch();
    if (bench.usedIndex(0) != static_cast<std::uint16_t>((state.iterations() + 1) * kBatch))
        state.SkipWithError("a frame was not placed");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioReceiveBatch);

/// The floor: the frames of a batch copied once.
void BM_VirtioFloorMemcpyBatch(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kBatch * kSlot, 0x5A);
    std::vector<std::uint8_t> to(kBatch * kSlot);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kBatch; ++i)
            std::memcpy(&to[i * kSlot], &from[i * kSlot], kFrame);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioFloorMemcpyBatch);

/// Bus transactions of the device per frame, transmit and receive.
void BM_VirtioBusTransactionsPerFrame(benchmark::State& state)
{
    Bench bench;
    bench.transmitBatch();
    bench.receiveBatch();
    bench.countTransactions();
    std::uint64_t txTransactions = 0;
    std::uint64_t rxTransactions = 0;
    std::uint64_t batches = 0;
    for (auto _ : state) {
        std::uint64_t const before = bench.transactions;
        bench.transmitBatch();
        std::uint64_t const middle = bench.transactions;
        bench.receiveBatch();
        txTransactions += middle - before;
        rxTransactions += bench.transactions - middle;
        ++batches;
    }
    state.counters["tx_per_frame"] = static_cast<double>(txTransactions) / static_cast<double>(batches * kBatch);
    state.counters["rx_per_frame"] = static_cast<double>(rxTransactions) / static_cast<double>(batches * kBatch);
}
BENCHMARK(BM_VirtioBusTransactionsPerFrame)->Iterations(100);

}  // namespace
