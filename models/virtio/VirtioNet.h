#ifndef MODELS_VIRTIO_VIRTIONET_H
#define MODELS_VIRTIO_VIRTIONET_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/virtio/VirtioDevice.h"
#include "models/virtio/VirtioMMIO.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EthernetFrame;

namespace virtio_v1 {

/// The class record of the network device (type 1).
class VirtioNetClass : public VirtioDevice::Class
{
public:
    VirtioNetClass();
    void addFeatureNames(FeatureNames& names, bool legacy) const override;
};

/// The virtio network header as the device works on it, fields in host order.
struct NetHeader
{
    static constexpr std::uint8_t kNeedsCsum = 1;
    static constexpr std::uint8_t kDataValid = 2;
    static constexpr std::uint32_t kBaseLength = 10;

    std::uint8_t flags = 0;
    std::uint8_t gsoType = 0;
    std::uint16_t hdrLen = 0;
    std::uint16_t gsoSize = 0;
    std::uint16_t csumStart = 0;
    std::uint16_t csumOffset = 0;
    std::uint16_t numBuffers = 0;

    /// From `length` (10 or 12) bytes; swap: the fields are byte-swapped.
    static NetHeader decode(std::uint8_t const* bytes, std::uint32_t length, bool swap);
    void encode(std::uint8_t* bytes, std::uint32_t length, bool swap) const;
};

/// A virtio network device: one receive queue ("rx", 0) and one transmit
/// queue ("tx", 1), frames to and from the host through a host bridge the
/// transport keeps as its child "hostbridge". The frame paths allocate
/// nothing once warm. Simulation thread only.
class VirtioNet : public VirtioDeviceWithClass<VirtioNetClass>, public VirtioDevice
{
public:
    // Feature bits of the network device.
    static constexpr std::uint64_t kCsum = 1ull << 0;
    static constexpr std::uint64_t kGuestCsum = 1ull << 1;
    static constexpr std::uint64_t kMtu = 1ull << 3;
    static constexpr std::uint64_t kMac = 1ull << 5;
    static constexpr std::uint64_t kGso = 1ull << 6;
    static constexpr std::uint64_t kGuestTso4 = 1ull << 7;
    static constexpr std::uint64_t kGuestTso6 = 1ull << 8;
    static constexpr std::uint64_t kGuestEcn = 1ull << 9;
    static constexpr std::uint64_t kGuestUfo = 1ull << 10;
    static constexpr std::uint64_t kHostTso4 = 1ull << 11;
    static constexpr std::uint64_t kHostTso6 = 1ull << 12;
    static constexpr std::uint64_t kHostEcn = 1ull << 13;
    static constexpr std::uint64_t kHostUfo = 1ull << 14;
    static constexpr std::uint64_t kMrgRxbuf = 1ull << 15;
    static constexpr std::uint64_t kStatus = 1ull << 16;
    static constexpr std::uint64_t kCtrlMacAddr = 1ull << 23;

    static constexpr std::uint32_t kConfigSize = 12;
    static constexpr std::uint32_t kMaxFrame = 65549;
    /// The longest header the driver puts in front of a frame.
    static constexpr std::uint32_t kMaxGuestHeader = 12;

    enum MacMode : std::uint32_t
    {
        kMacGuest = 0,
        kMacGiven = 1,
        kMacRandom = 2,
    };

    VirtioNet(VirtioComponent* transport, zg::Params const& params);
    ~VirtioNet() override;

    void onInit() override;
    bool checkFeatures() override;
    bool activate() override;
    void notifyQueue(std::uint32_t index, VirtQueue& queue) override;
    void onStop() override;
    void onReset() override;

    void frameFromHost(EthernetFrame* frame);
    void transmitChain(DescriptorChain& chain);
    void receiveFrame(std::uint8_t* data, std::uint32_t length);
    /// Fills in the partial checksum the header asks for; false when its
    /// start and offset do not fit the frame.
    static bool fixupChecksum(NetHeader& header, std::uint8_t* frame, std::uint32_t length);
    /// The offload flags of an `offload` text.
    static std::uint32_t parseOffload(std::string const& text);

    std::array<std::uint8_t, 6> const& macAddress() const { return mac_; }
    std::uint32_t macMode() const { return macMode_; }
    bool txChecksum() const { return txChecksum_; }
    bool rxChecksum() const { return rxChecksum_; }
    std::uint32_t guestHeaderLength() const { return guestHeaderLength_; }
    std::uint32_t hostHeaderLength() const { return hostHeaderLength_; }
    bool hasHost() const { return eth_ != nullptr; }
    std::uint8_t const* config() const { return config_.data(); }
    VirtQueue& rxQueue() { return rx_; }
    VirtQueue& txQueue() { return tx_; }

private:
    void chooseMac(std::string text);
    std::uint64_t readState(std::uint64_t item);
    void writeState(std::uint64_t item, std::uint64_t value);
    void giveBack(std::uint32_t chains);
    /// Writes the header and the head chain's share of the frame (`share`
    /// bytes at `data`) at the head's offset 0.
    bool writeHead(NetHeader const& header, std::uint8_t const* data, std::uint32_t share);

    bool txChecksumParam_ = false;
    bool rxChecksumParam_ = false;
    bool txChecksum_ = false;
    bool rxChecksum_ = false;
    std::uint32_t macMode_ = kMacGuest;
    std::array<std::uint8_t, 6> mac_{};
    std::uint16_t mtu_ = 1500;
    std::uint32_t hostOffloads_ = 0;
    std::uint32_t hostHeaderLength_ = 0;
    std::uint32_t guestHeaderLength_ = NetHeader::kBaseLength;
    std::array<std::uint8_t, kConfigSize> config_{};
    std::vector<std::uint8_t> txBuffer_;
    std::vector<std::uint8_t> rxBuffer_;
    VirtQueue tx_;
    VirtQueue rx_;
    DescriptorChain txChain_;
    DescriptorChain rxHead_;
    std::vector<DescriptorChain> rxExtra_;
    VirtualEthernet* eth_ = nullptr;
    zg::ValueStatePort64* state_ = nullptr;
};

/// The factory frame of a virtio device type on a transport.
template <class Transport, class Device>
class VirtioComponentFactory : public zg::TQComponentFactory
{
public:
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        auto* const transport = new Transport(instanceName, context, params);
        transport->setDevice(std::make_unique<Device>(transport, params));
        transport->setupDebugView(targetEntry(), params);
        return transport;
    }

protected:
    virtual zg::TargetInfoEntry const& targetEntry() = 0;
};

template <class Transport>
class VirtioNetFactory;

/// Makes network devices on the virtio-mmio transport ("VirtioNetMMIO").
/// Released with dereference. Elaborating thread.
template <>
class VirtioNetFactory<VirtioMMIO> : public VirtioComponentFactory<VirtioMMIO, VirtioNet>
{
public:
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;

    private:
        std::string name_;
        std::string description_;
    };

    static VirtioNetFactory* create();

protected:
    zg::TargetInfoEntry const& targetEntry() override { return TargetInfo::instance().getTargetInfoEntry(); }

private:
    VirtioNetFactory();
    ~VirtioNetFactory() override;
};

}  // namespace virtio_v1

#endif
