// The network device through its factory and a scripted driver: target
// information, offered features, parameters, MAC address rules, the
// transmit and receive paths with every warning and queue error, and
// frames exchanged with user-mode networking.

#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"

#include "tests/models/virtio/NetDriver.h"
#include "tests/support/GuestFrames.h"

#include <chrono>
#include <gtest/gtest.h>

namespace virtio_test {
namespace {

// The extra parameters are applied last, after the enabling and networking ones. With userNet
// false the device is enabled but its bridge has no back end, which is a different case from a
// disabled device.
zg::Params netParams(std::vector<std::pair<std::string, std::string>> extra = {}, bool userNet = true)
{
    zg::Params p{{"enabled", "true"}};
    if (userNet)
        zg::Params::set(p, "hostbridge.userNetworking", "true");
    for (auto const& e : extra)
        zg::Params::set(p, e.first, e.second);
    return p;
}

std::string macText(std::array<std::uint8_t, 6> const& mac)
{
    // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The factory answers for the whole tree: an empty path gives the device's own entry, "hostbridge"
// that of its child. Parameter ids have to equal their index, and the fixed indexes used below (1
// enabled, 2 transport, 6 offload) depend on the order of the names.
TEST(VirtioNet, FactoryTargetInformation)
{
    auto* const factory = virtio_v1::VirtioNetFactory<virtio_v1::VirtioMMIO>::create();
    zg::TargetInfoEntry const* const own = factory->findTargetInfo("");
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->targetInfo->targetName, "VirtioNetMMIO");
    EXPECT_STREQ(own->targetInfo->version, "unreleased");
    EXPECT_STREQ(own->targetInfo->description, "VirtioNet device over MMIO transport");
    EXPECT_STREQ(own->targetInfo->componentType, "Target");
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < own->parameterCount; ++i) {
        EXPECT_EQ(own->parameterInfos[i].id, i);
        names.push_back(own->parameterInfos[i].name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"secure_accesses", "enabled", "transport", "target_endian",
                                               "mac_address", "checksum", "offload"}));
    EXPECT_STREQ(own->parameterInfos[2].defaultString, "modern");
    EXPECT_STREQ(own->parameterInfos[6].defaultString, "gso, gro");
    EXPECT_STREQ(own->parameterInfos[1].description,
                 "Enable or disable device. If disabled, device can be accessed, but will not be activated");
    zg::TargetInfoEntry const* const bridge = factory->findTargetInfo("hostbridge");
    ASSERT_NE(bridge, nullptr);
    EXPECT_STREQ(bridge->targetInfo->targetName, "HostBridge");
    // The reference is given up last, since the entries checked above were obtained from this
    // factory.
    factory->dereference();
}

TEST(VirtioNet, OfferedFeatures)
{
    struct Case
    {
        char const* name;
        zg::Params params;
        std::uint32_t low;
        bool host;
    };
    // Bits 24, 27 and 29 are present in each row whatever the network parameters are, so they are
    // kept apart from the network bits.
    constexpr std::uint32_t kTransport = 0x29000000;
    // The base 0x18003 is bits 0, 1, 15 and 16. An address known to the device adds bit 5,
    // NET_F_MAC. Offload words add bits only when a back end exists: gso gives 6 and 11 to 14, gro
    // 7 to 10, tso 11 to 13, ufo 14 and uro 10. Case and surrounding blanks do not matter, and
    // unknown words such as "gsox" are skipped.
    Case const cases[] = {
        {"disabled, driver's address", zg::Params{{"mac_address", "guest"}}, kTransport | 0x18003, false},
        {"disabled, random address", zg::Params{}, kTransport | 0x18023, false},
        {"enabled without a back end", netParams({{"mac_address", "guest"}}, false), kTransport | 0x18003, false},
        {"gso, gro", netParams({{"mac_address", "guest"}}), kTransport | 0x1FFC3, true},
        {"gso", netParams({{"mac_address", "guest"}, {"offload", "gso"}}), kTransport | 0x1F843, true},
        {"tso only", netParams({{"mac_address", "guest"}, {"offload", " TSO\t"}}), kTransport | 0x1B803, true},
        {"ufo, uro", netParams({{"mac_address", "guest"}, {"offload", "ufo,uro"}}), kTransport | 0x1C403, true},
        {"none", netParams({{"mac_address", "guest"}, {"offload", "none, gsox"}}), kTransport | 0x18003, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.params);
        EXPECT_EQ(rig.reg(kDeviceID), 1u);
        EXPECT_EQ(rig.reg(kDeviceFeatures), c.low);
        rig.write(kDeviceFeaturesSel, 1);
        // Word 1 holds bit 32 alone, so Version 1 is offered and IOMMU, bit 33, is not.
        EXPECT_EQ(rig.reg(kDeviceFeatures), 1u);
        EXPECT_EQ(rig.net().hasHost(), c.host);
        // Without a host the device never activates.
        NetDriver driver(rig, kNetVersion1);
        EXPECT_EQ(rig.device().activated(), c.host);
        // Messages differ between the rows and are not the subject here, so they are taken out
        // unchecked. The missing back end is checked on its own after the loop.
        rig.takeMessages();
    }
    // The bridge without a back end says so once, prefixed with its path.
    Rig rig(netParams({}, false));
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet.hostbridge: No TAP device is specified"});
}

TEST(VirtioNet, ChecksumParameter)
{
    struct Case
    {
        char const* text;
        bool tx, rx;
    };
    // The words are matched without regard to case. An unknown word such as "both" turns neither
    // direction on, the same as an empty text.
    Case const cases[] = {{"ALL", true, true}, {"all", true, true},    {"Tx", true, false},
                          {"rx", false, true}, {"both", false, false}, {"", false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig(zg::Params{{"checksum", c.text}});
        // Writing 0 to Status resets the device, so the flags are read with no features negotiated
        // and show the parameter alone. FramesWithTheHostAndChecksumsFilledIn shows the transmit
        // flag being set by the back end instead.
        rig.write(kStatus, 0);
        EXPECT_EQ(rig.net().txChecksum(), c.tx);
        EXPECT_EQ(rig.net().rxChecksum(), c.rx);
    }
}

TEST(VirtioNet, MacAddresses)
{
    struct Case
    {
        char const* text;
        char const* expected;  // null: random
        std::uint32_t mode;
    };
    // Mode 1 is a given address, 2 a random one and 0 leaves the address to the driver. Separators
    // are optional, single digits are padded and octets after the sixth are ignored. All zeros,
    // all ones, too few octets or an empty octet are not accepted as an address and lead to a
    // random one.
    Case const cases[] = {
        {"12:34:56:78:9a:bc", "12:34:56:78:9a:bc", 1},
        {"12-34-56-78-9A-BC", "12:34:56:78:9a:bc", 1},
        {"123456789abc", "12:34:56:78:9a:bc", 1},
        {"2:4:6:8:a:c", "02:04:06:08:0a:0c", 1},
        {"12:34:56:78:9a:bc:de", "12:34:56:78:9a:bc", 1},
        {"00:00:00:00:00:00", nullptr, 2},
        {"ff:ff:ff:ff:ff:ff", nullptr, 2},
        {"12:34:56", nullptr, 2},
        {"12::34:56:78:9a", nullptr, 2},
        {"xyz", nullptr, 2},
        {"", nullptr, 2},
        {"Guest", "00:00:00:00:00:00", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig(zg::Params{{"mac_address", c.text}});
        virtio_v1::VirtioNet& net = rig.net();
        EXPECT_EQ(net.macMode(), c.mode);
        if (c.expected != nullptr) {
            EXPECT_EQ(macText(net.macAddress()), c.expected);
        } else {
            // Of the first octet, bit 0 marks multicast and bit 1 local administration. The other
            // bits are random, so these two are all that can be checked.
            EXPECT_EQ(net.macAddress()[0] & 0x03, 0x02) << "locally administered, not multicast";
        }
        // After a reset the configuration space holds the address, the
        // queue pairs and nothing else.
        rig.write(kStatus, 0);
        std::uint64_t value = 0;
        Bytes config;
        // Single-byte reads are used so that the layout is checked without depending on byte order
        // or on access width.
        for (std::uint32_t i = 0; i < 12; ++i) {
            rig.read(kConfig + i, value, 0);
            config.push_back(static_cast<std::uint8_t>(value));
        }
        Bytes expected(12);
        // In mode 0 the first six bytes stay zero, because the device has no address to offer.
        if (c.mode != 0)
            std::copy(net.macAddress().begin(), net.macAddress().end(), expected.begin());
        expected[8] = 1;
        EXPECT_EQ(config, expected);
    }
    // Every "orvan" device of the process gets its own address.
    Rig first(zg::Params{{"mac_address", "orvan"}});
    Rig second(zg::Params{{"mac_address", "ORVAN"}});
    // The prefix is compared as text: four octets with their colons are 12 characters. The two
    // devices may differ in the last two octets only.
    EXPECT_EQ(macText(first.net().macAddress()).substr(0, 12), "00:02:f7:76:");
    EXPECT_NE(first.net().macAddress(), second.net().macAddress());
    EXPECT_EQ(first.net().macMode(), 1u);
    // Two random addresses made in the same second differ too.
    Rig r1(zg::Params{});
    Rig r2(zg::Params{});
    EXPECT_NE(r1.net().macAddress(), r2.net().macAddress());
}

TEST(VirtioNet, LegacyDriverMayWriteTheAddress)
{
    Rig rig(zg::Params{{"transport", "legacy"}, {"mac_address", "12:34:56:78:9a:bc"}});
    rig.write(kStatus, 0);
    // The legacy sequence has no FEATURES_OK step: ACKNOWLEDGE and DRIVER (1 + 2) are set, then
    // the accepted features are written directly.
    rig.write(kStatus, 3);
    rig.write(kDriverFeatures, static_cast<std::uint32_t>(kNetMac));
    EXPECT_EQ(rig.write(kConfig + 2, 0x7766, 1), 1);
    // Offset 6 is the first byte after the six address octets. The write completes on the bus, but
    // the device drops it with a text.
    EXPECT_EQ(rig.write(kConfig + 6, 0x1, 0), 1);
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: Denied the write to config space @6"});
    std::uint64_t value = 0;
    rig.read(kConfig + 2, value, 1);
    EXPECT_EQ(value, 0x7766u);
    // A modern driver may not.
    Rig modern(zg::Params{{"mac_address", "12:34:56:78:9a:bc"}});
    // NET_F_MAC is accepted here as well, so the interface version, and not a missing feature, is
    // what makes the address read-only.
    modern.negotiate(kNetVersion1 | kNetMac);
    modern.write(kConfig + 2, 0x7766, 1);
    EXPECT_EQ(modern.takeTexts(), std::vector<std::string>{"vnet: Denied the write to config space @2"});
}

TEST(VirtioNet, FeatureNamesInTheDebugView)
{
    Rig rig(zg::Params{});
    std::vector<std::pair<std::string, std::uint32_t>> deviceFeatures;
    bool inDeviceFeatures = false;
    // The fields of a register follow it in the map, so those of DeviceFeatures lie between its
    // name and the next register's. Stopping there keeps fields with the same names further on out
    // of the count.
    for (auto const& entry : rig.viewMap()) {
        if (entry.first == "DeviceFeatures")
            inDeviceFeatures = true;
        else if (entry.first == "DeviceFeaturesSel")
            break;
        else if (inDeviceFeatures)
            deviceFeatures.push_back(entry);
    }
    ASSERT_EQ(deviceFeatures.size(), 28u);
    EXPECT_EQ(deviceFeatures.front(), (std::pair<std::string, std::uint32_t>{"NET_F_CSUM", 0}));
    // Index and bit number differ because not every bit has a field: the fifth field is bit 5 and
    // the 28th is bit 33.
    EXPECT_EQ(deviceFeatures[4], (std::pair<std::string, std::uint32_t>{"NET_F_MAC", 5}));
    EXPECT_EQ(deviceFeatures.back(), (std::pair<std::string, std::uint32_t>{"IOMMU", 33}));
    EXPECT_EQ(rig.transport->view()->targetFeatures().targetName, std::string("VirtioNetMMIO"));
}

/// An active device on user-mode networking, its driver, and the frames the
/// host sent back.
struct LiveRig
{
    // The default slot of 1526 bytes holds the 12-byte header and a full ethernet frame of 1514
    // bytes, so an ordinary frame fits in one buffer.
    explicit LiveRig(std::uint64_t features, std::vector<std::pair<std::string, std::string>> extra = {},
                     std::uint32_t slotSize = 1526)
        : rig(netParams(extra)), driver(rig, features, 64, slotSize)
    {
        // Messages from construction and driver start-up are dropped, so that a test sees only
        // those its own frames cause.
        rig.takeMessages();
    }

    /// Waits for the host's answers, running the simulation thread.
    std::vector<Received> await(std::size_t count)
    {
        std::vector<Received> frames;
        zg_test::drainUntil(
            rig.sim.scheduler,
            [&] {
                // The condition collects as it polls: frames found in an earlier round are kept,
                // and one round may add several. The result can therefore hold more frames than
                // asked for, and callers check its size themselves.
                for (Received& r : driver.receive())
                    frames.push_back(r);
                return frames.size() >= count;
            },
            std::chrono::milliseconds(5000));
        return frames;
    }

    // The driver is built on the rig, so the rig has to be declared first; members are constructed
    // in this order and destroyed in reverse.
    Rig rig;
    NetDriver driver;
};

constexpr std::uint32_t kGuestIp = guest::ip(172, 20, 51, 15);
constexpr std::uint32_t kGatewayIp = guest::ip(172, 20, 51, 254);

TEST(VirtioNet, FramesWithTheHostAndChecksumsFilledIn)
{
    LiveRig live(kNetVersion1 | kNetCsum | kNetMrgRxbuf, {{"mac_address", "52:54:00:12:34:56"}});
    EXPECT_TRUE(live.rig.net().txChecksum()) << "user-mode networking leaves transmit checksums to the device";
    live.driver.offerReceiveBuffers(8);
    // The ARP exchange comes first because its reply carries the gateway's hardware address, which
    // the echo request below needs as its destination.
    live.driver.send(Header(), guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                                               guest::arp(1, guest::kGuestMac, kGuestIp, guest::Mac{}, kGatewayIp)));
    auto const sent = live.driver.sent();
    ASSERT_EQ(sent.size(), 1u);
    // An ethernet header of 14 bytes and an ARP packet of 28 make 42. The 12-byte header in front
    // of the frame is not counted on transmit, whereas the used length of a received frame
    // includes it.
    EXPECT_EQ(sent[0].second, 42u) << "the used length is the frame's";
    auto replies = live.await(1);
    ASSERT_EQ(replies.size(), 1u);
    guest::Frame const arp = guest::parse(replies[0].frame);
    ASSERT_TRUE(arp.valid);
    EXPECT_EQ(arp.arpOperation, 2u);
    EXPECT_EQ(replies[0].header.numBuffers, 1u);
    EXPECT_EQ(replies[0].usedLength, 12u + replies[0].frame.size());

    // An echo request whose ICMP checksum the device fills in.
    guest::Bytes icmp = guest::icmpEcho(8, 0x1234, 1, guest::Bytes(100, 0x5A));
    // The checksum is cleared so that a valid one can come from the device alone.
    icmp[2] = icmp[3] = 0;
    guest::Bytes const frame = guest::ipFrame(guest::ipv4(kGuestIp, kGatewayIp, 1, icmp), arp.arpSenderMac);
    Header partial;
    partial.flags = 1;
    // The ICMP message starts after 14 bytes of ethernet and 20 of IPv4 header, at 34. Its
    // checksum field is 2 bytes in, so the device stores the result at bytes 36 and 37.
    partial.csumStart = 34;
    partial.csumOffset = 2;
    live.driver.send(partial, frame);
    replies = live.await(1);
    ASSERT_EQ(replies.size(), 1u);
    guest::Frame const echo = guest::parse(replies[0].frame);
    EXPECT_EQ(echo.icmpType, 0u);
    EXPECT_TRUE(echo.icmpChecksumOk);
    // The echoed data begins with two bytes of identifier and two of sequence number, hence the 4.
    EXPECT_EQ(guest::Bytes(echo.data.begin() + 4, echo.data.end()), guest::Bytes(100, 0x5A)) << "after id and sequence";
    EXPECT_TRUE(live.rig.takeMessages().empty());
}

// There are two kinds of outcome. Bad contents cost just that frame: its chain is returned with
// length 0, with or without a warning. A failed memory read breaks the queue, keeps the chain and
// makes the device ask for a reset.
TEST(VirtioNet, TransmitWarningsAndQueueErrors)
{
    struct Case
    {
        char const* name;
        std::function<void(Rig&, NetDriver&)> send;
        char const* text;
        int severity;
        /// -1: the chain is not returned.
        std::int64_t usedLength;
    };
    // Queue 1 is the transmit queue. This goes around NetDriver::send, because the rows using it
    // need descriptors that a normal driver would not build.
    auto chain = [](Rig& rig, std::vector<Desc> descs) {
        rig.offer(1, rig.addChain(1, std::move(descs)));
        rig.notify(1);
    };
    Case const cases[] = {
        {"no readable buffer",
         [&](Rig& r, NetDriver&) {
             // The single descriptor is writable by the device, so the chain has nothing for it to
             // read.
             chain(r, {{kBufferBase, 100, kWrite, 0}});
         },
         "vnet: <vq1-tx> Found no readable buffer", 0, 0},
        {"header and 14 bytes", [](Rig&, NetDriver& d) { d.send(Header(), Bytes(14, 0xEE)); }, nullptr, 0, 0},
        {"frame of 65,550 bytes", [](Rig&, NetDriver& d) { d.send(Header(), Bytes(65550, 0xEE)); },
         "vnet: <vq1-tx> Too large frame with size 65550", 0, 0},
        {"checksum past the frame",
         [](Rig&, NetDriver& d) {
             Header h;
             h.flags = 1;
             // The field would start at 60 + 2 = 62 and take bytes 62 and 63, but the frame ends
             // after byte 61.
             h.csumStart = 60;
             h.csumOffset = 2;
             d.send(h, Bytes(62, 0xEE));
         },
         "vnet: <vq1-tx> Invalid TX frame", 0, 0},
        {"unreadable header",
         [&](Rig& r, NetDriver&) {
             chain(r, {{kAbortBase, 100, 0, 0}});
         },
         "vnet: <vq1-tx> Failed to read buffer", -1, -1},
        {"unreadable frame",
         [&](Rig& r, NetDriver&) {
             // The 12-byte header lies in ordinary memory and reads well. Reading the second
             // descriptor aborts, which gives the text that names the TX queue.
             chain(r, {{kBufferBase, 12, kNext, 0}, {kAbortBase, 100, 0, 0}});
         },
         "vnet: <vq1-tx> Failed to read buffer in TX queue", -1, -1},
        {"header and frame in one buffer, the frame unreadable",
         [&](Rig& r, NetDriver&) {
             // One descriptor straddles the border: its first 12 bytes, the header, can be read
             // and the 100 after them cannot. The error has to match the case with two
             // descriptors.
             chain(r, {{kAbortBase - 12, 112, 0, 0}});
         },
         "vnet: <vq1-tx> Failed to read buffer in TX queue", -1, -1},
        {"header and frame in one buffer, the header unreadable",
         [&](Rig& r, NetDriver&) {
             // Here the border falls inside the header, after 6 of its 12 bytes, so the header
             // read fails and the frame is not reached.
             chain(r, {{kAbortBase - 6, 106, 0, 0}});
         },
         "vnet: <vq1-tx> Failed to read buffer", -1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh device, because a row that breaks the queue would leave it
        // unusable for the next.
        LiveRig live(kNetVersion1);
        c.send(live.rig, live.driver);
        Messages const messages = live.rig.takeMessages();
        if (c.text == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(messages, (Messages{{c.text, c.severity}}));
        }
        auto const used = live.driver.sent();
        if (c.usedLength < 0) {
            EXPECT_TRUE(used.empty());
            EXPECT_EQ(live.rig.device().queues()[1]->state(), virtio_v1::VirtQueue::kBroken);
            // Bit 0x40 of Status is DEVICE_NEEDS_RESET, the sign by which a driver learns that the
            // queue broke.
            EXPECT_EQ(live.rig.reg(kStatus) & 0x40, 0x40u);
        } else {
            ASSERT_EQ(used.size(), 1u);
            EXPECT_EQ(used[0].second, static_cast<std::uint32_t>(c.usedLength));
        }
    }
}

/// A UDP frame of `length` bytes in all.
Bytes udpFrame(std::size_t length)
{
    // The headers take 14 (ethernet), 20 (IPv4) and 8 (UDP) bytes, 42 in all. The length must be
    // at least that, as the unsigned subtraction would wrap around. Shorter frames are made by
    // cutting one, as in ShortFramesAreNotMarkedValid.
    Bytes payload(length - 42);
    // Neighbouring bytes differ, so payload that is shifted or split in the wrong place shows up
    // when frames are compared.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    return guest::ipFrame(guest::ipv4(kGatewayIp, kGuestIp, 17, guest::udp(kGatewayIp, kGuestIp, 53, 4000, payload)),
                          guest::kGuestMac, guest::kStackMac);
}

// When a frame cannot be delivered, the result depends on the reason. A head that is too small to
// be of use is given back with length 0. If the frame simply does not fit, or the buffers run out
// midway, nothing is published.
TEST(VirtioNet, ReceivePaths)
{
    struct Case
    {
        char const* name;
        std::uint64_t features;
        std::uint32_t slot;
        std::uint32_t buffers;
        std::size_t length;
        char const* text;
        /// Used elements published, and the merged frame's buffers.
        std::size_t used;
        std::uint16_t numBuffers;
    };
    // The 12-byte header shares the buffers with the frame. 1,600 + 12 = 1,612 bytes fill one slot
    // of 1,526 and put 86 in a second; 1,514 + 12 fits one exactly. Without merging, a slot of 72
    // = 12 + 60 is already too small to be useful, while 1,000 is accepted as a head but cannot
    // hold this frame.
    Case const cases[] = {
        {"1,600 bytes in two merged buffers", kNetVersion1 | kNetMrgRxbuf, 1526, 4, 1600, nullptr, 2, 2},
        {"1,514 bytes in one buffer", kNetVersion1, 1526, 4, 1514, nullptr, 1, 1},
        {"70,000 bytes from a host without header in one buffer", kNetVersion1, 70012, 1, 70000, nullptr, 1, 1},
        {"head too small for the frame", kNetVersion1, 1000, 4, 1514,
         "vnet: <vq0-rx> Can not hold large frame in head buffer", 0, 0},
        {"head no larger than header and 60 bytes", kNetVersion1, 72, 4, 1514, "vnet: <vq0-rx> Invalid small buffer", 1,
         0},
        {"merged head below the header", kNetVersion1 | kNetMrgRxbuf, 8, 4, 100, "vnet: <vq0-rx> Invalid small buffer",
         1, 0},
        {"no buffer for the rest", kNetVersion1 | kNetMrgRxbuf, 1526, 1, 1600, "vnet: <vq0-rx> No available buffer", 0,
         0},
        {"no buffer at all", kNetVersion1, 1526, 0, 100, nullptr, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRig live(c.features, {}, c.slot);
        live.driver.offerReceiveBuffers(c.buffers);
        Bytes frame = udpFrame(c.length);
        live.rig.net().receiveFrame(frame.data(), static_cast<std::uint32_t>(frame.size()));
        // The frame is handed to the device directly, so the test has to publish the used elements
        // and raise the notification itself before it looks at the ring.
        live.rig.device().queues()[0]->flushAndNotify();
        Messages const messages = live.rig.takeMessages();
        if (c.text == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(messages, (Messages{{c.text, 0}}));
        }
        auto const used = live.rig.takeUsed(0);
        ASSERT_EQ(used.size(), c.used);
        if (c.numBuffers == 0) {
            if (c.used == 1) {
                EXPECT_EQ(used[0].second, 0u);
            }
            // Chains given back are taken again by the next frame.
            continue;
        }
        // takeUsed has already moved the driver's position past the new elements. Setting it back
        // to 0 lets receive find the same elements again and put the frame together.
        live.rig.rings[0].lastUsed = 0;
        auto const received = live.driver.receive();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].header.numBuffers, c.numBuffers);
        EXPECT_EQ(received[0].header.flags, 2u) << "DATA_VALID for UDP over IPv4";
        EXPECT_EQ(received[0].frame, frame);
    }
    // A frame larger than the MTU and its ethernet header is marked as a
    // segmentation offload: TCP gets gso_type 1 and a size of MTU - 60.
    LiveRig live(kNetVersion1 | kNetMrgRxbuf | kNetGuestTso);
    live.driver.offerReceiveBuffers(4);
    // The frame has 14 + 20 + 20 bytes of headers and 2,000 of payload, 2,054 in all, well over
    // the 1,514 that stay unmarked. With the header it takes 2,066 bytes and so two slots. The
    // size 1440 is 1500 - 60.
    Bytes frame =
        guest::ipFrame(guest::ipv4(kGatewayIp, kGuestIp, 6,
                                   guest::tcp(kGatewayIp, kGuestIp, 80, 4000, 1, 1, 0x10, 1000, Bytes(2000, 0x33))),
                       guest::kGuestMac, guest::kStackMac);
    live.rig.net().receiveFrame(frame.data(), static_cast<std::uint32_t>(frame.size()));
    live.rig.device().queues()[0]->flushAndNotify();
    auto const received = live.driver.receive();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header.gsoType, 1u);
    EXPECT_EQ(received[0].header.gsoSize, 1440u);
    EXPECT_EQ(received[0].header.numBuffers, 2u);
    EXPECT_TRUE(live.rig.intr.asserted());
}

TEST(VirtioNet, ShortFramesAreNotMarkedValid)
{
    // Only a frame that holds the IP protocol byte (offset 23) is looked at:
    // 23 bytes with an IPv4 type stay unmarked, and nothing past them is read.
    struct Case
    {
        std::size_t length;
        std::uint8_t flags;
    };
    for (Case const& c : {Case{23, 0}, Case{24, 2}}) {
        SCOPED_TRACE(c.length);
        LiveRig live(kNetVersion1);
        live.driver.offerReceiveBuffers(1);
        // A complete frame is built and then cut, as udpFrame cannot make one below 42 bytes.
        // Shrinking the vector keeps its storage, so a read of byte 23 beyond the 23-byte frame
        // could still find the UDP protocol number there and set the flag.
        Bytes frame = udpFrame(60);
        frame.resize(c.length);
        live.rig.net().receiveFrame(frame.data(), static_cast<std::uint32_t>(frame.size()));
        live.rig.device().queues()[0]->flushAndNotify();
        auto const received = live.driver.receive();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].header.flags, c.flags);
        EXPECT_EQ(received[0].frame, frame);
    }
}

TEST(VirtioNet, UnwritableReceiveBufferBreaksTheQueue)
{
    LiveRig live(kNetVersion1 | kNetMrgRxbuf);
    // The chain is offered by hand because its buffer must lie where memory accesses abort. Its
    // size is the normal 1526, so the failed write is the only thing wrong with it.
    live.rig.offer(0, live.rig.addChain(0, {{kAbortBase, 1526, kWrite, 0}}));
    Bytes frame = udpFrame(200);
    live.rig.net().receiveFrame(frame.data(), static_cast<std::uint32_t>(frame.size()));
    EXPECT_EQ(live.rig.takeMessages(), (Messages{{"vnet: <vq0-rx> Failed to write buffer", -1}}));
    // As on the transmit side, a memory error breaks the queue, while a badly sized buffer only
    // costs the frame.
    EXPECT_EQ(live.rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kBroken);
}

TEST(VirtioNet, ChecksumFixup)
{
    struct Case
    {
        char const* name;
        std::uint8_t flags;
        std::uint16_t start, offset;
        std::size_t length;
        bool ok;
    };
    // The two-byte field must end within the data: 0 + 8 + 2 = 10 fits ten bytes, 9 + 2 = 11 does
    // not. In the last row 0xFFFF + 0 + 2 would be 1 in 16-bit arithmetic and seem to fit, so the
    // sum has to be formed in a wider type.
    Case const cases[] = {
        {"not asked", 0, 0, 0, 10, true},           {"data valid only", 2, 0, 0, 10, true},
        {"odd length", 1, 2, 2, 11, true},          {"field at the end", 1, 0, 8, 10, true},
        {"field past the end", 1, 0, 9, 10, false}, {"start wraps in 16 bits", 1, 0xFFFF, 0, 10, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data(c.length);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
        virtio_v1::NetHeader h;
        h.flags = c.flags;
        h.csumStart = c.start;
        h.csumOffset = c.offset;
        // What the field holds beforehand is part of the sum. It is cleared so that the check over
        // the finished data comes out as 0.
        if (c.ok && c.flags == 1)
            data[c.start + c.offset] = data[c.start + c.offset + 1] = 0;
        Bytes const before = data;
        EXPECT_EQ(virtio_v1::VirtioNet::fixupChecksum(h, data.data(), static_cast<std::uint32_t>(data.size())), c.ok);
        // When nothing is asked for or the position is refused, the data must be untouched,
        // including the bytes near the end.
        if (c.flags != 1 || !c.ok) {
            EXPECT_EQ(data, before);
            continue;
        }
        EXPECT_EQ(guest::checksum(data, c.start, data.size()), 0u) << "the filled-in sum checks";
        // The request is consumed: the flag changes from 1, checksum needed, to 2, data valid, and
        // the position is cleared, so a second call with this header would change nothing.
        EXPECT_EQ(h.flags, 2u);
        EXPECT_EQ(h.csumStart, 0u);
        EXPECT_EQ(h.csumOffset, 0u);
    }
}

}  // namespace
}  // namespace virtio_test

namespace virtio_test {
namespace {

/// The bridge's ports answered by the test instead of the bridge: its state
/// items (worker running, offload flags, host header length, proposed
/// address) and the frames the device sends. The bridge gets its ports back
/// when the double goes.
struct HostDouble
{
    // The rig must have a child named "hostbridge", whose functions are taken off the ports before
    // the double's go on. onInit runs again after that, so the questions the device asks there,
    // such as the proposed address, are answered by the double.
    explicit HostDouble(Rig& rig, std::uint64_t headerLength, std::uint64_t mac, std::uint32_t offload = 0)
        : headerLength(headerLength), mac(mac), offload(offload)
    {
        for (zg::ComponentBase* child : rig.transport->getBusSlaves()) {
            if (child->getName() == "hostbridge")
                bridge = static_cast<HostBridgeComponent*>(child);
        }
        state = static_cast<zg::ValueStatePort64*>(bridge->getPort("state"));
        eth = static_cast<VirtualEthernet*>(bridge->getPort("eth"));
        state->setValue.unbindMember<&HostBridgeComponent::setState>(bridge);
        state->getValue.unbindMember<&HostBridgeComponent::getState>(bridge);
        eth->sendToSlave.unbindMember<&HostBridgeComponent::sendToSlave>(bridge);
        state->setValue.bind(this, &HostDouble::set);
        state->getValue.bind(this, &HostDouble::get);
        eth->sendToSlave.bind(this, &HostDouble::send);
        rig.net().onInit();
    }
    // The bridge is still used here, so the double has to go before the rig does. The tests ensure
    // this by declaring it after the rig.
    ~HostDouble()
    {
        state->setValue.unbind(this, &HostDouble::set);
        state->getValue.unbind(this, &HostDouble::get);
        eth->sendToSlave.unbind(this, &HostDouble::send);
        state->setValue.bindMember<&HostBridgeComponent::setState>(bridge);
        state->getValue.bindMember<&HostBridgeComponent::getState>(bridge);
        eth->sendToSlave.bindMember<&HostBridgeComponent::sendToSlave>(bridge);
    }
    HostDouble(HostDouble const&) = delete;
    HostDouble& operator=(HostDouble const&) = delete;

    // Writes come in pairs over one port: the first selects an item, the second gives its value,
    // and then nothing is selected. Writing 2 and then 0x10 logs {2, 0x10} and also updates the
    // offload flags, so a later read of item 2 returns the new value.
    static void set(void* self, unsigned long long value)
    {
        auto* d = static_cast<HostDouble*>(self);
        if (d->item == 0) {
            d->item = value;
            return;
        }
        d->writes.emplace_back(d->item, value);
        if (d->item == 2)
            d->offload = static_cast<std::uint32_t>(value);
        d->item = 0;
    }
    static unsigned long long get(void* self)
    {
        auto* d = static_cast<HostDouble*>(self);
        // A read uses up the selection just as a second write does. Without clearing it, the next
        // item number would be taken for a value.
        std::uint64_t const item = std::exchange(d->item, 0);
        // Item 1 always answers 2, worker running, whatever was written to it before. Item 2 gives
        // the offload flags, 3 the header length, and other numbers the address.
        return item == 1 ? 2 : item == 2 ? d->offload : item == 3 ? d->headerLength : d->mac;
    }
    static void send(void* self, EthernetFrame* frame)
    {
        // The bytes are copied, since the frame is the caller's and the tests look at it after the
        // call has returned.
        static_cast<HostDouble*>(self)->frames.emplace_back(frame->data, frame->data + frame->length);
    }

    HostBridgeComponent* bridge = nullptr;
    zg::ValueStatePort64* state = nullptr;
    VirtualEthernet* eth = nullptr;
    // 0 means that no item is selected, so the next write is taken as an item number.
    std::uint64_t item = 0;
    std::uint64_t headerLength;
    std::uint64_t mac;
    std::uint32_t offload;
    // Completed pairs of item and value in the order they were written; reads are not recorded.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;
    std::vector<Bytes> frames;
};

TEST(VirtioNet, AddressProposedByTheHost)
{
    struct Case
    {
        char const* parameter;
        bool message;
    };
    // The host's address wins over each kind of parameter. It is reported only when it replaces an
    // address the user gave, not a random one or one left to the driver.
    Case const cases[] = {{"12:34:56:78:9a:bc", true}, {"", false}, {"guest", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.parameter);
        Rig rig(netParams({{"mac_address", c.parameter}}));
        rig.takeMessages();
        // The first octet is in the lowest byte. 0x3412 + 0x1111 = 0x4523 changes just the first
        // two octets, from 12:34 to 23:45, so the result cannot be mistaken for the parameter.
        HostDouble host(rig, 0, 0x0000BC9A78563412ull + 0x1111);
        EXPECT_EQ(macText(rig.net().macAddress()), "23:45:56:78:9a:bc");
        EXPECT_EQ(rig.net().macMode(), 1u);
        EXPECT_EQ(rig.takeMessages(),
                  c.message ? (Messages{{"vnet: Override mac address with 23:45:56:78:9a:bc", 1}}) : Messages{});
        // Having an address now, the device offers NET_F_MAC even where the parameter "guest"
        // alone would not.
        EXPECT_EQ(rig.reg(kDeviceFeatures) & kNetMac, kNetMac);
    }
}

// The host header length the bridge gives is taken up to the longest header
// the bridge supports; a longer one is refused with a warning, and frames go
// without a host header.
TEST(VirtioNet, AHostHeaderLongerThanTheBridgeSupportsIsRefused)
{
    struct Case
    {
        std::uint64_t given;
        std::uint32_t taken;
        char const* warning;
    };
    // 19 is the last length accepted. 0x10000000A is 10 in its low 32 bits, so it would pass if it
    // were cut to 32 bits before the comparison; the warning has to show the full number. A
    // refused length counts as 0.
    Case const cases[] = {
        {19, 19, nullptr},
        {20, 0, "vnet: Host header length 20 exceeds the largest supported (19): frames go without a host header"},
        {0x10000000Aull, 0,
         "vnet: Host header length 4294967306 exceeds the largest supported (19): frames go without a host header"},
        {0xFFFFFFFFull, 0,
         "vnet: Host header length 4294967295 exceeds the largest supported (19): frames go without a host header"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given);
        Rig rig(netParams());
        HostDouble host(rig, c.given, 0, 0x10);
        // Earlier messages are removed before the driver starts, so the warning checked below is
        // one given while the driver brings the device up.
        rig.takeMessages();
        NetDriver driver(rig, kNetVersion1 | kNetCsum | kNetMrgRxbuf);
        EXPECT_EQ(c.taken, rig.net().hostHeaderLength());
        EXPECT_EQ((c.warning != nullptr ? Messages{{c.warning, 0}} : Messages{}), rig.takeMessages());
        // A frame from the guest reaches the host behind the header taken.
        Bytes const frame = udpFrame(100);
        driver.send(Header(), frame);
        ASSERT_EQ(1u, host.frames.size());
        // The 100-byte frame arrives as 119 bytes behind a header of 19, and as plain 100 when the
        // length was refused.
        EXPECT_EQ(frame.size() + c.taken, host.frames[0].size());
    }
}

TEST(VirtioNet, HostHeaderInFrontOfEveryFrame)
{
    Rig rig(netParams());
    HostDouble host(rig, 10, 0, 0x10);
    NetDriver driver(rig, kNetVersion1 | kNetCsum | kNetMrgRxbuf);
    // Reset, negotiation and activation as the host bridge sees them: the
    // worker stopped, the offload flags restored and written back, the
    // worker started.
    EXPECT_EQ(host.writes,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 1}, {2, 0x10}, {2, 0x10}, {1, 2}}));
    EXPECT_EQ(rig.net().hostHeaderLength(), 10u);
    EXPECT_FALSE(rig.net().txChecksum()) << "the host fills in checksums when it keeps bit 4";
    EXPECT_TRUE(rig.net().rxChecksum()) << "the driver did not take NET_F_GUEST_CSUM";

    Header partial;
    partial.flags = 1;
    partial.csumStart = 34;
    // The UDP header starts at 34 and its checksum is 6 bytes in, at byte 40.
    partial.csumOffset = 6;
    Bytes const frame = udpFrame(100);

    // From the host: its header asks for a checksum, which the device fills in.
    driver.offerReceiveBuffers(2);
    Bytes fromHost = partial.bytes(10);
    Bytes withoutSum = frame;
    // The field holds the pseudo-header sum, as a sender leaves it.
    std::uint32_t sum = guest::pseudoSum(kGatewayIp, kGuestIp, 17, frame.size() - 34);
    // Carries out of the low 16 bits are added back until none is left, as one's complement
    // addition requires; a single round can produce a new carry.
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    guest::set16(withoutSum, 40, sum);
    fromHost.insert(fromHost.end(), withoutSum.begin(), withoutSum.end());
    // The 110 bytes are the host header of 10 and the frame of 100. The temporary frame lives
    // until the end of this statement, which covers the whole call.
    rig.net().frameFromHost(std::make_unique<EthernetFrame>(fromHost.data(), 110).get());
    auto const received = driver.receive();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header.flags, 2u);
    EXPECT_TRUE(guest::parse(received[0].frame).transportChecksumOk);
    EXPECT_EQ(Bytes(fromHost.begin() + 10, fromHost.end()), withoutSum) << "the host's bytes stay as they were";
    // A frame no longer than the host header is refused.
    Bytes tiny(10, 0);
    rig.net().frameFromHost(std::make_unique<EthernetFrame>(tiny.data(), 10).get());
    EXPECT_EQ(rig.takeMessages(), (Messages{{"vnet: <vq0-rx> Invalid RX frame", 0}}));
    // A reset stops the worker and gives the host its offload flags back.
    host.writes.clear();
    rig.write(kStatus, 0);
    EXPECT_EQ(host.writes, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 1}, {2, 0x10}}));
}

// Sent frames carry the driver's header, unchanged when the host fills in
// checksums, as the host header; a host header longer than those 10 bytes
// has zeros after them, whatever the driver's header held there.
TEST(VirtioNet, HostHeadersInFrontOfSentFrames)
{
    // The lengths are exactly the 10 bytes taken from the driver's header, that plus 2, and that
    // plus 6.
    for (std::uint64_t const k : {10u, 12u, 16u}) {
        SCOPED_TRACE(k);
        Rig rig(netParams());
        HostDouble host(rig, k, 0, 0x10);
        NetDriver driver(rig, kNetVersion1 | kNetCsum | kNetMrgRxbuf);
        Header partial;
        partial.flags = 1;
        partial.csumStart = 34;
        partial.csumOffset = 6;
        // These are bytes 10 and 11 of the driver's header. With a host header of 12 or 16 bytes
        // they would show up in its tail if more than 10 bytes were copied; zeros are expected
        // there instead.
        partial.numBuffers = 0x5A5A;
        Bytes const frame = udpFrame(100);
        driver.send(partial, frame);
        ASSERT_EQ(host.frames.size(), 1u);
        Bytes expected = partial.bytes(10);
        expected.resize(k, 0);
        expected.insert(expected.end(), frame.begin(), frame.end());
        EXPECT_EQ(host.frames[0], expected);
        // The used length counts the host header as well as the frame, for example 112 for a
        // header of 12. Without a host header it is the frame's length alone.
        EXPECT_EQ(driver.sent(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 100 + k}}));
    }
}

}  // namespace
}  // namespace virtio_test
