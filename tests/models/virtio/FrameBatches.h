#ifndef TESTS_MODELS_VIRTIO_FRAMEBATCHES_H
#define TESTS_MODELS_VIRTIO_FRAMEBATCHES_H

// Batches of 64 frames of 1,514 bytes through an active network device:
// transmitted (the driver makes 64 laid-out buffers available again, one
// QueueNotify) and received (the host hands 64 frames over one by one). The
// host bridge's frame input is taken over by a counter. For the benchmark
// and the allocation test.

#include "Framework/pv/core/Request.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"

#include "tests/models/virtio/NetDriver.h"

#include <cstring>
#include <vector>

namespace virtio_test {

constexpr std::uint32_t kFrame = 1514;
constexpr std::uint16_t kBatch = 64;
constexpr std::uint32_t kHeader = 12;
constexpr std::uint64_t kTxArea = kBufferBase + 0x80000;
constexpr std::uint32_t kSlot = 2048;

/// The device on user-mode networking (for activation), 64 receive and 64
/// transmit buffers laid out once.
class FrameBatches
{
public:
    FrameBatches()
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
        postBatch(1);
        rig_.notify(1);
    }

    void receiveBatch()
    {
        postBatch(0);
        for (std::uint16_t i = 0; i < kBatch; ++i) {
            EthernetFrame frame(frame_.data(), kFrame);
            rig_.net().frameFromHost(&frame);
        }
    }

    /// Makes the batch's 64 buffers, laid out once, available again.
    void postBatch(std::uint32_t queue)
    {
        Ring& r = rig_.rings[queue];
        for (std::uint16_t i = 0; i < kBatch; ++i)
            rig_.poke<std::uint16_t>(r.avail + 4 + 2u * ((r.availIdx + i) % kBatch), i);
        r.availIdx = static_cast<std::uint16_t>(r.availIdx + kBatch);
        rig_.poke<std::uint16_t>(r.avail + 2, r.availIdx);
    }

    std::uint16_t usedIndex(std::uint32_t queue) const
    {
        return rig_.peek<std::uint16_t>(rig_.rings.at(queue).used + 2);
    }

    /// Guest memory from now on through a device that counts the device's
    /// requests: the memory hands a burst to its device beat by beat, and a
    /// request's first beat comes with no beat completed yet.
    void countTransactions()
    {
        counter_.read.bind(this, [](void* self, pv::ReadTransaction t) {
            auto* b = static_cast<FrameBatches*>(self);
            b->countBeat(t.request);
            std::memcpy(t.data, &b->rig_.memory[t.address], (std::size_t{1} << t.widthLog2) * t.beats);
            return pv::Tx_Result(1);
        });
        counter_.write.bind(this, [](void* self, pv::WriteTransaction t) {
            auto* b = static_cast<FrameBatches*>(self);
            b->countBeat(t.request);
            std::memcpy(&b->rig_.memory[t.address], t.data, (std::size_t{1} << t.widthLog2) * t.beats);
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(&rig_.ram->device, &counter_);
        rig_.ram->setAccess(0, kMemorySize, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
    }

    std::uint64_t sent = 0;
    std::uint64_t transactions = 0;

private:
    void countBeat(pv::Request const* request)
    {
        if (request == nullptr || request->completedBeats == 0)
            ++transactions;
    }

    Rig rig_;
    NetDriver driver_;
    VirtualEthernet* bridgeEth_ = nullptr;
    std::vector<std::uint8_t> frame_;
    pv::Device counter_;
};

}  // namespace virtio_test

#endif
