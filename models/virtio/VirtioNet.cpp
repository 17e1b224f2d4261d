#include "models/virtio/VirtioNet.h"

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/ValueParsers.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"
#include "models/hostbridge/HostBridgeComponentFactory.h"
#include "models/virtio/Messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace virtio_v1 {

namespace {

constexpr std::uint64_t kWorker = HostBridgeComponent::kStateWorker;
constexpr std::uint64_t kOffload = HostBridgeComponent::kStateOffload;
constexpr std::uint64_t kHostHeader = HostBridgeComponent::kStateHostHeaderLength;
constexpr std::uint64_t kHostMac = HostBridgeComponent::kStateMacAddress;
/// Set in the offload value the device gives the bridge; a bridge that
/// clears it leaves transmit checksums to the device.
constexpr std::uint32_t kOffloadDeviceChecksum = 16;

/// The process-wide address generator: the 48-bit drand48 recurrence, seeded
/// once from the time in seconds, so that devices made in one second differ.
class MacGenerator
{
public:
    static MacGenerator& instance()
    {
        static MacGenerator generator;
        return generator;
    }

    /// The next value, as lrand48 gives it (31 bits).
    std::uint32_t next()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return nextLocked();
    }

    /// Bytes 4 and 5 of the next "orvan" address: the counter's high byte,
    /// then the low byte of the counter after its increment.
    std::pair<std::uint8_t, std::uint8_t> nextCounterBytes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!counterStarted_) {
            counter_ = static_cast<std::uint16_t>(nextLocked());
            counterStarted_ = true;
        }
        auto const high = static_cast<std::uint8_t>(counter_ >> 8);
        ++counter_;
        return {high, static_cast<std::uint8_t>(counter_)};
    }

private:
    MacGenerator() : state_((static_cast<std::uint64_t>(std::time(nullptr)) << 16 | 0x330E) & kMask) {}

    std::uint32_t nextLocked()
    {
        state_ = (0x5DEECE66Dull * state_ + 11) & kMask;
        return static_cast<std::uint32_t>(state_ >> 17);
    }

    static constexpr std::uint64_t kMask = (std::uint64_t{1} << 48) - 1;
    std::mutex mutex_;
    std::uint64_t state_;
    std::uint16_t counter_ = 0;
    bool counterStarted_ = false;
};

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The parameters of the network device class.
class NetParameters : public BasicTargetInfo
{
public:
    static NetParameters& instance()
    {
        static NetParameters table;
        return table;
    }

protected:
    void describe() override
    {
        addStringParameter(msg::kParamMacAddress, "", false, msg::kParamMacAddressDescription);
        addStringParameter(msg::kParamChecksum, "", false, msg::kParamChecksumDescription);
        addStringParameter(msg::kParamOffload, msg::kDefaultOffload, false, msg::kParamOffloadDescription);
    }
};

struct FeatureRow
{
    std::uint32_t bit;
    char const* name;
    char const* description;
};

constexpr FeatureRow kNetFeatures[] = {
    {0, "NET_F_CSUM", "Device handles packets with partial checksum"},
    {1, "NET_F_GUEST_CSUM", "Driver handles packets with partial checksum"},
    {2, "NET_F_CTRL_GUEST_OFFLOADS", "Control channel offloads reconfiguration support"},
    {3, "NET_F_MTU", "Device has initial MTU advice"},
    {5, "NET_F_MAC", "Device has given MAC address"},
    {6, "NET_F_GSO", "Device handles packets with any GSO type (legacy)"},
    {7, "NET_F_GUEST_TSO4", "Driver can receive TSOv4"},
    {8, "NET_F_GUEST_TSO6", "Driver can receive TSOv6"},
    {9, "NET_F_GUEST_ECN", "Driver can receive TSO with ECN"},
    {10, "NET_F_GUEST_UFO", "Driver can receive UFO"},
    {11, "NET_F_HOST_TSO4", "Device can receive TSOv4"},
    {12, "NET_F_HOST_TSO6", "Device can receive TSOv6"},
    {13, "NET_F_HOST_ECN", "Device can receive TSO with ECN"},
    {14, "NET_F_HOST_UFO", "Device can receive UFO"},
    {15, "NET_F_MRG_RXBUF", "Driver can merge receive buffers"},
    {16, "NET_F_STATUS", "Configuration status field is available"},
    {17, "NET_F_CTRL_VQ", "Control channel is available"},
    {18, "NET_F_CTRL_RX", "Control channel RX mode support"},
    {19, "NET_F_CTRL_VLAN", "Control channel VLAN filtering"},
    {20, "NET_F_CTRL_RX_EXTRA", "Control channel extra RX mode control support"},
    {21, "NET_F_GUEST_ANNOUNCE", "Driver can send gratuitous packets"},
    {22, "NET_F_MQ", "Device supports multiqueue with automatic receive steering"},
    {23, "NET_F_CTRL_MAC_ADDR", "Set MAC address through control channel"},
};

std::uint16_t load16(std::uint8_t const* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void store16(std::uint8_t* p, std::uint16_t v)
{
    std::memcpy(p, &v, 2);
}

}  // namespace

VirtioNetClass::VirtioNetClass() : VirtioDevice::Class(1)
{
    NetParameters& table = NetParameters::instance();
    addParameterTable(table.getParameterInfos(), table.getTargetInfoEntry().parameterCount);
}

void VirtioNetClass::addFeatureNames(FeatureNames& names, bool /*legacy*/) const
{
    for (FeatureRow const& row : kNetFeatures)
        names.emplace(row.bit, std::make_pair(row.name, row.description));
}

NetHeader NetHeader::decode(std::uint8_t const* bytes, std::uint32_t length, bool swap)
{
    auto field = [&](std::uint32_t at) {
        std::uint16_t const v = load16(bytes + at);
        return swap ? VirtioDevice::swap16(v) : v;
    };
    NetHeader h;
    h.flags = bytes[0];
    h.gsoType = bytes[1];
    h.hdrLen = field(2);
    h.gsoSize = field(4);
    h.csumStart = field(6);
    h.csumOffset = field(8);
    if (length >= 12)
        h.numBuffers = field(10);
    return h;
}

void NetHeader::encode(std::uint8_t* bytes, std::uint32_t length, bool swap) const
{
    auto field = [&](std::uint32_t at, std::uint16_t v) { store16(bytes + at, swap ? VirtioDevice::swap16(v) : v); };
    bytes[0] = flags;
    bytes[1] = gsoType;
    field(2, hdrLen);
    field(4, gsoSize);
    field(6, csumStart);
    field(8, csumOffset);
    if (length >= 12)
        field(10, numBuffers);
}

VirtioNet::VirtioNet(VirtioComponent* transport, zg::Params const& params)
    : VirtioDevice(transport, &classRecord(), params), tx_(*this, msg::kQueueTx), rx_(*this, msg::kQueueRx)
{
    std::string const checksum = lowerCase(zg::Params::getStringOrEmpty(params, msg::kParamChecksum));
    txChecksumParam_ = checksum == "all" || checksum == "tx";
    rxChecksumParam_ = checksum == "all" || checksum == "rx";
    chooseMac(zg::Params::getStringOrEmpty(params, msg::kParamMacAddress));
    setConfigSpace(config_.data(), kConfigSize);
    if (!transport->enabled())
        return;

    addQueue(&rx_, 0);
    addQueue(&tx_, 1);
    std::string offloadText = msg::kDefaultOffload;
    zg::Params::getString(params, msg::kParamOffload, offloadText);
    std::uint32_t const offload = parseOffload(offloadText);
    zg::Params bridgeParams = zg::Params::childParams(params, msg::kBridgeName);
    zg::Params::set(bridgeParams, msg::kParamOffload, std::to_string(offload | kOffloadDeviceChecksum));

    HostBridgeComponentFactory* const factory = HostBridgeComponentFactory::createForOwner(transport);
    zg::ComponentBase* const bridge = factory->instantiate(transport->makeChildName(msg::kBridgeName),
                                                           transport->getSimulationContext(), bridgeParams);
    transport->addBusSlave(bridge);
    auto eth = std::make_unique<VirtualEthernet>();
    auto state = std::make_unique<zg::ValueStatePort64>();
    zg::Port::connectToWithResult(eth.get(), bridge->getPort(msg::kBridgePortEth));
    zg::Port::connectToWithResult(state.get(), bridge->getPort(msg::kBridgePortState));
    eth_ = eth.get();
    state_ = state.get();
    transport->adopt(std::move(eth));
    transport->adopt(std::move(state));
    factory->dereference();
    eth_->sendToMaster.bindMember<&VirtioNet::frameFromHost>(this);
}

VirtioNet::~VirtioNet() = default;

std::uint32_t VirtioNet::parseOffload(std::string const& text)
{
    std::uint32_t flags = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = text.substr(start, comma - start);
        std::size_t const first = item.find_first_not_of(" \t\r\n");
        std::size_t const last = item.find_last_not_of(" \t\r\n");
        item = first == std::string::npos ? std::string() : lowerCase(item.substr(first, last - first + 1));
        if (item == "gso")
            flags |= 3;
        else if (item == "tso")
            flags |= 1;
        else if (item == "ufo")
            flags |= 2;
        else if (item == "gro")
            flags |= 12;
        else if (item == "tro")
            flags |= 4;
        else if (item == "uro")
            flags |= 8;
        start = comma + 1;
    }
    return flags;
}

void VirtioNet::chooseMac(std::string text)
{
    text = lowerCase(std::move(text));
    if (text == "orvan") {
        auto const bytes = MacGenerator::instance().nextCounterBytes();
        mac_ = {0x00, 0x02, 0xF7, 0x76, bytes.first, bytes.second};
        macMode_ = kMacGiven;
        return;
    }
    if (text == "guest") {
        macMode_ = kMacGuest;
        return;
    }
    std::array<std::uint8_t, 6> parsed{};
    std::size_t at = 0;
    std::size_t count = 0;
    for (; count < parsed.size(); ++count) {
        if (at >= text.size() || zg::hexDigitValue(text[at]) < 0)
            break;
        unsigned value = 0;
        while (at < text.size() && value <= 15 && zg::hexDigitValue(text[at]) >= 0)
            value = value * 16 + static_cast<unsigned>(zg::hexDigitValue(text[at++]));
        parsed[count] = static_cast<std::uint8_t>(value);
        if (at < text.size() && zg::hexDigitValue(text[at]) < 0)
            ++at;
    }
    bool const allZero = std::all_of(parsed.begin(), parsed.end(), [](std::uint8_t b) { return b == 0x00; });
    bool const allOnes = std::all_of(parsed.begin(), parsed.end(), [](std::uint8_t b) { return b == 0xFF; });
    if (count == parsed.size() && !allZero && !allOnes) {
        mac_ = parsed;
        macMode_ = kMacGiven;
        return;
    }
    MacGenerator& generator = MacGenerator::instance();
    for (std::uint8_t& byte : mac_)
        byte = static_cast<std::uint8_t>(generator.next() >> 8);
    mac_[0] = static_cast<std::uint8_t>((mac_[0] & ~0x01) | 0x02);
    macMode_ = kMacRandom;
}

std::uint64_t VirtioNet::readState(std::uint64_t item)
{
    state_->setValue(item);
    return state_->getValue();
}

void VirtioNet::writeState(std::uint64_t item, std::uint64_t value)
{
    state_->setValue(item);
    state_->setValue(value);
}

void VirtioNet::onInit()
{
    std::uint64_t features = kCsum | kGuestCsum | kMrgRxbuf | kStatus;
    if (state_ != nullptr) {
        if (readState(kWorker) == 0) {
            eth_ = nullptr;
            state_ = nullptr;
        } else {
            hostOffloads_ = static_cast<std::uint32_t>(readState(kOffload));
            if ((hostOffloads_ & 1) != 0)
                features |= kHostTso4 | kHostTso6 | kHostEcn;
            if ((hostOffloads_ & 2) != 0)
                features |= kHostUfo;
            if ((hostOffloads_ & 3) == 3)
                features |= kGso;
            if ((hostOffloads_ & 4) != 0)
                features |= kGuestTso4 | kGuestTso6 | kGuestEcn;
            if ((hostOffloads_ & 8) != 0)
                features |= kGuestUfo;
            std::uint64_t const hostMac = readState(kHostMac);
            if (hostMac != 0) {
                for (std::size_t i = 0; i < mac_.size(); ++i)
                    mac_[i] = static_cast<std::uint8_t>(hostMac >> (8 * i));
                if (macMode_ == kMacGiven) {
                    char text[18];
                    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac_[0], mac_[1], mac_[2],
                                  mac_[3], mac_[4], mac_[5]);
                    infoStream() << msg::kOverrideMac << text << std::flush;
                } else {
                    macMode_ = kMacGiven;
                }
            }
        }
    }
    if (macMode_ != kMacGuest)
        features |= kMac;
    setDeviceFeatures(features, kTransportFeatureMask);
}

bool VirtioNet::checkFeatures()
{
    std::uint64_t const negotiated = driverFeatures();
    if (state_ != nullptr) {
        auto offload = static_cast<std::uint32_t>(readState(kOffload));
        std::uint64_t const guestTso = kGuestTso4 | kGuestTso6 | kGuestEcn;
        if ((negotiated & guestTso) != guestTso)
            offload &= ~4u;
        if ((negotiated & kGuestUfo) == 0)
            offload &= ~8u;
        writeState(kOffload, offload);
        if ((offload & kOffloadDeviceChecksum) == 0)
            txChecksum_ = true;
        // The length sizes the transmit buffer and the header moves: one
        // longer than any header the bridge supports is refused.
        std::uint64_t const hostHeader = readState(kHostHeader);
        hostHeaderLength_ = static_cast<std::uint32_t>(hostHeader);
        if (hostHeader > HostBridgeComponent::kMaxHostHeaderLength) {
            warningStream() << msg::kHostHeaderTooLong << hostHeader << msg::kHostHeaderTooLongEnd
                            << HostBridgeComponent::kMaxHostHeaderLength << msg::kHostHeaderTooLongTail << std::flush;
            hostHeaderLength_ = 0;
        }
        // Storage for the frame paths, made once per negotiation.
        txBuffer_.resize(std::size_t{std::max(hostHeaderLength_, kMaxGuestHeader)} + kMaxFrame);
        rxBuffer_.resize(kMaxGuestHeader + kMaxFrame + 1);
    }
    if (hasFeature(kVersion1) || (negotiated & kMrgRxbuf) != 0)
        guestHeaderLength_ = 12;
    if ((negotiated & kGuestCsum) == 0)
        rxChecksum_ = true;
    if (!hasFeature(kVersion1) && (negotiated & kMac) != 0 && (negotiated & kCtrlMacAddr) == 0)
        addWritableConfigField(0, 6, false, ConfigWriteHandler());
    return true;
}

bool VirtioNet::activate()
{
    if (eth_ == nullptr)
        return false;
    writeState(kWorker, HostBridgeComponent::kWorkerRunning);
    store16(config_.data() + 6, ring16(1));
    if ((driverFeatures() & kStatus) != 0)
        configChanged();
    return true;
}

void VirtioNet::onStop()
{
    if (state_ != nullptr)
        writeState(kWorker, HostBridgeComponent::kWorkerStopped);
}

void VirtioNet::onReset()
{
    if (state_ != nullptr)
        writeState(kOffload, hostOffloads_);
    txChecksum_ = txChecksumParam_;
    rxChecksum_ = rxChecksumParam_;
    config_.fill(0);
    if ((deviceFeatures() & kMac) != 0)
        std::memcpy(config_.data(), mac_.data(), mac_.size());
    store16(config_.data() + 8, ring16(1));
    if ((deviceFeatures() & kMtu) != 0)
        store16(config_.data() + 10, ring16(mtu_));
    guestHeaderLength_ = NetHeader::kBaseLength;
    hostHeaderLength_ = 0;
}

void VirtioNet::notifyQueue(std::uint32_t index, VirtQueue& queue)
{
    if (index != tx_.index())
        return;
    while (queue.pop(txChain_))
        transmitChain(txChain_);
    queue.flushAndNotify();
}

void VirtioNet::transmitChain(DescriptorChain& chain)
{
    chain.usedLength = 0;
    if (chain.readable.empty()) {
        tx_.warningStream() << msg::kNoReadableBuffer << std::flush;
        tx_.pushUsed(chain);
        return;
    }
    std::uint32_t const length = chain.readableLength;
    std::uint32_t const h = guestHeaderLength_;
    if (length <= h + 14) {
        tx_.pushUsed(chain);
        return;
    }
    std::uint32_t const frameLength = length - h;
    std::uint32_t const k = hostHeaderLength_;
    std::size_t const room = std::max(k, kMaxGuestHeader);
    if (txBuffer_.size() < room + kMaxFrame)
        txBuffer_.resize(room + kMaxFrame);
    std::uint8_t* const frame = txBuffer_.data() + room;
    // The header and the frame follow each other in the chain: a frame that
    // is not too large comes in with its header, one request per segment.
    bool const fits = frameLength <= kMaxFrame;
    if (!readFromSegments(chain.readable, frame - h, 0, fits ? length : h)) {
        // The header alone tells which of the two reads failed.
        tx_.fail(fits && readFromSegments(chain.readable, frame - h, 0, h) ? msg::kReadTxBufferFailed
                                                                           : msg::kReadBufferFailed);
        return;
    }
    NetHeader header = NetHeader::decode(frame - h, h, swapped());
    if (!fits) {
        tx_.warningStream() << msg::kFrameTooLarge << frameLength << std::flush;
        tx_.pushUsed(chain);
        return;
    }
    if (txChecksum_ && !fixupChecksum(header, frame, frameLength)) {
        tx_.warningStream() << msg::kInvalidTxFrame << std::flush;
        tx_.pushUsed(chain);
        return;
    }
    std::uint32_t sent = frameLength;
    std::uint8_t* start = frame;
    if (k != 0) {
        // Over the guest's header, which is decoded already.
        std::uint8_t hostHeader[NetHeader::kBaseLength];
        header.encode(hostHeader, NetHeader::kBaseLength, false);
        start = frame - k;
        std::memcpy(start, hostHeader, std::min<std::uint32_t>(k, sizeof hostHeader));
        if (k > sizeof hostHeader)
            std::memset(start + sizeof hostHeader, 0, k - sizeof hostHeader);
        sent += k;
    }
    if (eth_ != nullptr) {
        EthernetFrame ethernet(start, sent);
        eth_->sendToSlave(&ethernet);
    }
    chain.usedLength = sent;
    tx_.pushUsed(chain);
}

void VirtioNet::frameFromHost(EthernetFrame* frame)
{
    if (rx_.state() != VirtQueue::kActive)
        return;
    receiveFrame(frame->data, frame->length);
    rx_.flushAndNotify();
}

void VirtioNet::giveBack(std::uint32_t chains)
{
    for (std::uint32_t i = 0; i < chains; ++i)
        rx_.unpop();
}

void VirtioNet::receiveFrame(std::uint8_t* data, std::uint32_t length)
{
    std::uint32_t const h = guestHeaderLength_;
    std::uint32_t const k = hostHeaderLength_;
    NetHeader header;
    if (k != 0) {
        if (k >= length || length - k > kMaxFrame + 1) {
            rx_.warningStream() << msg::kInvalidRxFrame << std::flush;
            return;
        }
        std::uint8_t hostHeader[NetHeader::kBaseLength] = {};
        std::memcpy(hostHeader, data, std::min<std::uint32_t>(k, NetHeader::kBaseLength));
        header = NetHeader::decode(hostHeader, NetHeader::kBaseLength, false);
        length -= k;
        data += k;
        if (rxChecksum_) {
            // The sender's bytes stay as they are: the fix-up works on a copy.
            if (rxBuffer_.size() < std::size_t{kMaxGuestHeader} + length)
                rxBuffer_.resize(kMaxGuestHeader + kMaxFrame + 1);
            std::memcpy(rxBuffer_.data() + kMaxGuestHeader, data, length);
            data = rxBuffer_.data() + kMaxGuestHeader;
            if (!fixupChecksum(header, data, length)) {
                rx_.warningStream() << msg::kInvalidRxFrame << std::flush;
                return;
            }
        }
        header.numBuffers = 0;
    } else if (length > 23 && data[12] == 0x08 && data[13] == 0x00 && (data[23] == 6 || data[23] == 17)) {
        // Only a frame that holds the IP protocol byte (offset 23) gets here.
        header.flags = NetHeader::kDataValid;
        if (length > mtu_ + 14u) {
            header.gsoType = data[23] == 6 ? 1 : 3;
            header.gsoSize = static_cast<std::uint16_t>(mtu_ - 60);
        }
    }

    if (!rx_.pop(rxHead_)) {
        if (rx_.isEmpty(false))
            rx_.setNotification(true);
        return;
    }
    std::uint32_t const w = rxHead_.writableLength;
    std::uint32_t share = length;
    std::uint32_t extras = 0;
    if ((driverFeatures() & kMrgRxbuf) == 0) {
        if (length + h > w) {
            if (w <= h + 60) {
                rx_.warningStream() << msg::kInvalidSmallBuffer << std::flush;
                rxHead_.usedLength = 0;
                rx_.pushUsed(rxHead_);
            } else {
                rx_.warningStream() << msg::kHeadBufferTooSmall << std::flush;
                rx_.unpop();
            }
            return;
        }
    } else {
        if (w < h) {
            rx_.warningStream() << msg::kInvalidSmallBuffer << std::flush;
            rxHead_.usedLength = 0;
            rx_.pushUsed(rxHead_);
            return;
        }
        if (w - h < length) {
            share = w - h;
            std::uint32_t offset = share;
            while (offset < length) {
                if (rxExtra_.size() <= extras)
                    rxExtra_.emplace_back();
                DescriptorChain& chain = rxExtra_[extras];
                if (!rx_.pop(chain)) {
                    if (rx_.state() == VirtQueue::kActive)
                        rx_.warningStream() << msg::kNoAvailableBuffer << std::flush;
                    giveBack(extras + 1);
                    return;
                }
                ++extras;
                std::uint32_t const piece = std::min(length - offset, chain.writableLength);
                if (!writeToSegments(chain.writable, data + offset, 0, piece)) {
                    rx_.fail(msg::kWriteBufferFailed);
                    giveBack(extras + 1);
                    return;
                }
                chain.usedLength = piece;
                offset += piece;
            }
        }
    }
    header.numBuffers = static_cast<std::uint16_t>(1 + extras);
    if (!writeHead(header, data, share)) {
        rx_.fail(msg::kWriteBufferFailed);
        giveBack(extras + 1);
        return;
    }
    rxHead_.usedLength = h + share;
    rx_.pushUsed(rxHead_);
    for (std::uint32_t i = 0; i < extras; ++i)
        rx_.pushUsed(rxExtra_[i]);
}

bool VirtioNet::writeHead(NetHeader const& header, std::uint8_t const* data, std::uint32_t share)
{
    std::uint32_t const h = guestHeaderLength_;
    if (rxBuffer_.size() < std::size_t{kMaxGuestHeader} + share) {
        std::uint8_t raw[kMaxGuestHeader];
        header.encode(raw, h, swapped());
        return writeToSegments(rxHead_.writable, raw, 0, h) && writeToSegments(rxHead_.writable, data, h, share);
    }
    // The header in front of the head's share, written together: one request
    // per segment instead of one for the header and more for the data.
    std::uint8_t* const staged = rxBuffer_.data() + kMaxGuestHeader;
    if (data != staged)
        std::memcpy(staged, data, share);
    header.encode(staged - h, h, swapped());
    return writeToSegments(rxHead_.writable, staged - h, 0, h + share);
}

bool VirtioNet::fixupChecksum(NetHeader& header, std::uint8_t* frame, std::uint32_t length)
{
    if (header.flags != NetHeader::kNeedsCsum)
        return true;
    std::uint32_t const start = header.csumStart;
    auto const end = static_cast<std::uint16_t>(start + header.csumOffset + 2);
    if (length < std::uint32_t{start} + header.csumOffset + 2 || start >= end)
        return false;
    std::uint32_t sum = 0;
    std::uint32_t i = start;
    for (; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(frame[i] << 8 | frame[i + 1]);
    if (i < length)
        sum += static_cast<std::uint32_t>(frame[i] << 8);
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    auto const checksum = static_cast<std::uint16_t>(~sum);
    std::uint32_t const at = start + header.csumOffset;
    frame[at] = static_cast<std::uint8_t>(checksum >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(checksum);
    header.csumStart = 0;
    header.csumOffset = 0;
    header.flags = NetHeader::kDataValid;
    return true;
}

VirtioNetFactory<VirtioMMIO>::TargetInfo& VirtioNetFactory<VirtioMMIO>::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void VirtioNetFactory<VirtioMMIO>::TargetInfo::describe()
{
    VirtioNetClass const& record = VirtioNet::classRecord();
    name_ = record.appendTypeName("Virtio") + msg::kTransportName;
    description_ =
        record.appendTypeName("Virtio") + msg::kDescriptionMiddle + msg::kTransportName + msg::kDescriptionEnd;
    setTargetInfo(name_.c_str(), description_.c_str(), nullptr);
    setVersion(msg::kTargetVersion);
    setClassification(msg::kTargetClass);
    for (VirtioDevice::Class::ParameterTable const& table : record.parameterTables()) {
        for (std::uint32_t i = 0; i < table.count; ++i) {
            vexal::VOKAParameterInfo_t const& p = table.entries[i];
            if (p.dataType == vexal::VOKA_PARAM_BOOL)
                addBoolParameter(p.name, p.defaultValue != 0, p.isRunTime != 0, p.description);
            else if (p.dataType == vexal::VOKA_PARAM_INT)
                addIntParameter(p.name, p.minValue, p.maxValue, p.defaultValue, p.isRunTime != 0, p.description);
            else
                addStringParameter(p.name, p.defaultString, p.isRunTime != 0, p.description);
        }
    }
}

VirtioNetFactory<VirtioMMIO>* VirtioNetFactory<VirtioMMIO>::create()
{
    return new VirtioNetFactory();
}

VirtioNetFactory<VirtioMMIO>::VirtioNetFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
    HostBridgeComponentFactory* const bridge = HostBridgeComponentFactory::create();
    addSubcomponentTargetInfos(bridge, msg::kBridgeName, true);
    bridge->dereference();
}

VirtioNetFactory<VirtioMMIO>::~VirtioNetFactory() = default;

}  // namespace virtio_v1
