// The host's address map on the kernel: every range's first and last word,
// sent by each initiator that reaches its decoder, arrives at the address its
// target should see; what no range covers aborts.

#include "tests/platform/host/kernel/HostKernelRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace test_host_address_map_kernel {

using host_kernel_test::Host;
using host_kernel_test::HostKernelRig;
using host_kernel_test::Outcome;

constexpr std::uint32_t kPlain = HostKernelRig::kPlain;

enum class Decoder
{
    // busdecoder and the decoders behind it: the cluster and the enclave's
    // access port.
    Bus,
    // common_decoder: the enclave's port and external system 0.
    Common
};

enum class Out
{
    None,
    Ext,
    ToEnclave,
    ToExternalSystem
};

struct Range
{
    Decoder decoder;
    std::uint64_t base;
    std::uint64_t end;
    // Where it arrives: an outgoing port, or a child's bus input.
    Out out;
    std::size_t child;
    char const* port;
    std::uint32_t index;
    // What the target sees at `base`.
    std::uint64_t targetBase;
};

constexpr Range outgoing(Decoder decoder, std::uint64_t base, std::uint64_t end, Out out)
{
    return {decoder, base, end, out, 0, nullptr, kPlain, base};
}

constexpr Range device(Decoder decoder, std::uint64_t base, std::uint64_t end, std::size_t child, char const* port,
                       std::uint64_t targetBase = 0, std::uint32_t index = kPlain)
{
    return {decoder, base, end, Out::None, child, port, index, targetBase};
}

constexpr Decoder B = Decoder::Bus;
constexpr Decoder C = Decoder::Common;

// clang-format off
Range const kRanges[] = {
    device(B, 0x00000000, 0x00000FFF, Host::kBir, "wendra_s"),
    outgoing(B, 0x02000000, 0x03FFFFFF, Out::Ext),
    outgoing(B, 0x08000000, 0x0BFFFFFF, Out::Ext),
    device(B, 0x1A800000, 0x1A9FFFFF, Host::kFirewall, "wendra_program_iface"),
    outgoing(B, 0x40000000, 0x5FFFFFFF, Out::Ext),
    outgoing(B, 0x60000000, 0x7FFFFFFF, Out::Ext),
    outgoing(B, 0x80000000, 0xFFFFFFFF, Out::Ext),
    device(B, 0x1B000000, 0x1B00FFFF, Host::kHostToExtsys0MhuS, "wendra_s_snd"),
    outgoing(B, 0x1B010000, 0x1B01FFFF, Out::ToExternalSystem),
    device(B, 0x1B020000, 0x1B02FFFF, Host::kHostToExtsys0MhuNS, "wendra_s_snd"),
    outgoing(B, 0x1B030000, 0x1B03FFFF, Out::ToExternalSystem),
    device(B, 0x1B800000, 0x1B80FFFF, Host::kAp2SecEncMhuS, "wendra_s_snd"),
    outgoing(B, 0x1B810000, 0x1B81FFFF, Out::ToEnclave),
    device(B, 0x1B820000, 0x1B82FFFF, Host::kAp2SecEncMhuNS, "wendra_s_snd"),
    outgoing(B, 0x1B830000, 0x1B83FFFF, Out::ToEnclave),
    device(B, 0x1BC00000, 0x1BC0FFFF, Host::kClustopPpu, "wendra_s"),
    device(B, 0x1BC10000, 0x1BC1FFFF, Host::kCore0Ppu, "wendra_s"),
    device(B, 0x1BC20000, 0x1BC2FFFF, Host::kCore1Ppu, "wendra_s"),
    device(B, 0x1BC30000, 0x1BC3FFFF, Host::kCore2Ppu, "wendra_s"),
    device(B, 0x1BC40000, 0x1BC4FFFF, Host::kCore3Ppu, "wendra_s"),
    device(B, 0x1C000000, 0x1CFFFFFF, Host::kGicAdaptor, "wendra_in"),
    device(B, 0x1A000000, 0x1A00FFFF, Host::kHostSysId, "wendra_s"),
    device(B, 0x1A010000, 0x1A01FFFF, Host::kHostSysCtrlRegs, "wendra_s"),
    device(B, 0x1A200000, 0x1A20FFFF, Host::kRefCounter, "wendra_control_s"),
    device(B, 0x1A210000, 0x1A21FFFF, Host::kRefCounter, "wendra_read_s"),
    device(B, 0x1A220000, 0x1A22FFFF, Host::kApRefclk, "wendra_ctlbase_s"),
    device(B, 0x1A230000, 0x1A23FFFF, Host::kApRefclk, "wendra_base_s", 0, 0),
    device(B, 0x1A240000, 0x1A24FFFF, Host::kApRefclk, "wendra_base_s", 0, 1),
    device(B, 0x1A250000, 0x1A25FFFF, Host::kApRefclk, "wendra_base_s", 0, 2),
    device(B, 0x1A260000, 0x1A26FFFF, Host::kApRefclk, "wendra_base_s", 0, 3),
    device(B, 0x1A300000, 0x1A30FFFF, Host::kGenericWatchdog, "ctl_wendra_s"),
    device(B, 0x1A310000, 0x1A31FFFF, Host::kGenericWatchdog, "ref_wendra_s"),
    device(B, 0x1A320000, 0x1A32FFFF, Host::kTrustedWatchdog, "ctl_wendra_s"),
    device(B, 0x1A330000, 0x1A33FFFF, Host::kTrustedWatchdog, "ref_wendra_s"),
    device(B, 0x1A400000, 0x1A40FFFF, Host::kCounter32k, "wendra_control_s"),
    device(B, 0x1A410000, 0x1A41FFFF, Host::kCounter32k, "wendra_read_s"),
    device(B, 0x1A420000, 0x1A42FFFF, Host::kGenericTimer32k, "wendra_ctlbase_s"),
    device(B, 0x1A430000, 0x1A43FFFF, Host::kGenericTimer32k, "wendra_base_s", 0, 0),
    device(B, 0x1A440000, 0x1A44FFFF, Host::kGenericTimer32k, "wendra_base_s", 0, 1),
    device(B, 0x1A500000, 0x1A50FFFF, Host::kHostIntrRouter, "wendra_s"),
    device(B, 0x1A510000, 0x1A51FFFF, Host::kUart0, "wendra"),
    device(B, 0x1A520000, 0x1A52FFFF, Host::kUart1, "wendra"),
    device(B, 0x1A600000, 0x1A60FFFF, Host::kRtc, "wendra"),
    outgoing(C, 0x02000000, 0x03FFFFFF, Out::Ext),
    device(C, 0x40100000, 0x40100FFF, Host::kHostToExtsys0MhuS, "wendra_s_rec"),
    device(C, 0x40120000, 0x40120FFF, Host::kHostToExtsys0MhuNS, "wendra_s_rec"),
    device(C, 0x50004000, 0x50004FFF, Host::kAp2SecEncMhuS, "wendra_s_rec"),
    device(C, 0x50006000, 0x50006FFF, Host::kAp2SecEncMhuNS, "wendra_s_rec"),
    outgoing(C, 0x80000000, 0xDFFFFFFF, Out::Ext),
};
// clang-format on

class AddressMap : public testing::Test, public HostKernelRig
{
protected:
    /// A 4-byte read by initiator `from` of the entries reaching `decoder`
    /// (0: the cluster or the enclave's first port, 1: the other).
    Outcome send(Decoder decoder, int from, std::uint64_t address)
    {
        if (decoder == Decoder::Bus)
            return from == 0 ? coreRead(address) : masterRead(instance.port("se_to_host_access_wendra_s"), address);
        return masterRead(from == 0 ? instance.port("se_to_host_wendra_s")
                                    : host.getIndexedPort("extsys_to_host_wendra_s", 0),
                          address);
    }
    std::vector<std::uint64_t> taken(Out out)
    {
        switch (out) {
        case Out::Ext:
            return ext.take();
        case Out::ToEnclave:
            return toEnclave.take();
        case Out::ToExternalSystem:
            return toExternalSystem.take();
        case Out::None:
            break;
        }
        return {};
    }
    std::vector<std::uint64_t> takeAll()
    {
        std::vector<std::uint64_t> all = ext.take();
        for (std::uint64_t address : toEnclave.take())
            all.push_back(address);
        for (std::uint64_t address : toExternalSystem.take())
            all.push_back(address);
        return all;
    }
};

constexpr Outcome kAbort{2, 0};

TEST_F(AddressMap, EachRangesFirstAndLastWordArriveAtTheTargetsAddress)
{
    ASSERT_NE(view("host.cluster0.cpu0"), nullptr);
    for (Range const& range : kRanges) {
        for (std::uint64_t const address : {range.base, range.end - 3}) {
            std::uint64_t const expected = address - range.base + range.targetBase;
            for (int from = 0; from < 2; ++from) {
                SCOPED_TRACE(testing::Message() << std::hex << "0x" << address << " from " << from);
                Outcome const outcome = send(range.decoder, from, address);
                if (range.out != Out::None) {
                    EXPECT_EQ(outcome.status, 1);
                    EXPECT_EQ(taken(range.out), std::vector<std::uint64_t>{expected});
                    EXPECT_EQ(takeAll(), std::vector<std::uint64_t>{});
                    continue;
                }
                EXPECT_EQ(takeAll(), std::vector<std::uint64_t>{});
                EXPECT_EQ(outcome, masterRead(childPort(range.child, range.port, range.index), expected));
            }
        }
    }
    // Twins (the two UARTs, the timer frames, the power policy units, the
    // mailboxes) read alike: a value of the range's own, debug-written
    // straight into the first register near the window's start that keeps
    // it, must be what the initiators read there.
    std::size_t witnessed = 0;
    for (std::size_t row = 0; row < std::size(kRanges); ++row) {
        Range const& range = kRanges[row];
        if (range.out != Out::None)
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << "range 0x" << range.base);
        zg::Port* const target = childPort(range.child, range.port, range.index);
        std::uint64_t const mark = 0x100 + row;
        for (std::uint64_t offset = 0; offset < 0x100; offset += 4) {
            Outcome const before = masterRead(target, range.targetBase + offset);
            if (before.status != 1 || masterWrite(target, range.targetBase + offset, mark) != 1)
                continue;
            bool const kept = masterRead(target, range.targetBase + offset) == Outcome{1, mark};
            if (kept) {
                ++witnessed;
                for (int from = 0; from < 2; ++from)
                    EXPECT_EQ(send(range.decoder, from, range.base + offset), (Outcome{1, mark}))
                        << "offset 0x" << offset << " from " << from;
            }
            masterWrite(target, range.targetBase + offset, before.value);
            if (kept)
                break;
        }
    }
    // Read-only blocks (identity, boot registers) and the stand-in interrupt
    // controller keep nothing; the rest keep a value somewhere.
    EXPECT_GE(witnessed, 15u);
    // Device registers as the devices hold them: the SoC identity, and
    // uart0's flag register 4 bytes into its window.
    EXPECT_EQ(coreRead(0x1A000040), (Outcome{1, 0x7620043B}));
    EXPECT_EQ(masterRead(instance.port("se_to_host_access_wendra_s"), 0x1A000040), (Outcome{1, 0x7620043B}));
    EXPECT_EQ(coreRead(0x1A510004), masterRead(childPort(Host::kUart0, "wendra"), 0x4));
}

TEST_F(AddressMap, WhatNoRangeCoversAborts)
{
    struct Case
    {
        char const* name;
        Decoder decoder;
        int from;
        std::uint64_t address;
    } const cases[] = {
        {"past the boot registers", Decoder::Bus, 0, 0x00001000},
        {"between two host peripherals", Decoder::Bus, 0, 0x1A100000},
        {"past the last host peripheral", Decoder::Bus, 1, 0x1A610000},
        {"past the firewall's interface", Decoder::Bus, 0, 0x1AA00000},
        {"past the power policy units", Decoder::Bus, 0, 0x1BC50000},
        {"the enclave past its external window", Decoder::Common, 0, 0xE0000000},
        {"external system 0 at the host peripherals", Decoder::Common, 1, 0x1A000000},
        {"the cluster above 32 bits", Decoder::Bus, 0, 0x100000000},
        {"the enclave's access port above 32 bits", Decoder::Bus, 1, 0x100000000},
        {"the enclave above 32 bits", Decoder::Common, 0, 0x100000000},
        {"external system 0 above 32 bits", Decoder::Common, 1, 0x100000000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.decoder, c.from, c.address), kAbort);
        EXPECT_EQ(takeAll(), std::vector<std::uint64_t>{});
    }
    // fc1_decoder's windows in busdecoder leave it no gap reachable from
    // there: one of its gaps, straight at its input.
    EXPECT_EQ(masterRead(childPort(Host::kFc1Decoder, "wendra_s"), 0x1B040000), kAbort);
    EXPECT_EQ(masterRead(childPort(Host::kFc2Decoder, "wendra_s"), 0x1A100000), kAbort);
}

TEST_F(AddressMap, TheLastByteOfTheMapLeavesOnTheExternalPort)
{
    EXPECT_EQ(coreRead(0xFFFFFFFF, 1), (Outcome{1, 0}));
    EXPECT_EQ(ext.take(), std::vector<std::uint64_t>{0xFFFFFFFF});
}

// A word written through the cluster's memory space reaches the real-time
// clock's match register and reads back; the register block refuses a byte.
TEST_F(AddressMap, TheMemorySpaceWritesHostRegistersInWords)
{
    ASSERT_TRUE(coreWrite(0x1A600004, 0x12345678));
    EXPECT_EQ(coreRead(0x1A600004), (Outcome{1, 0x12345678}));
    vexal::VOKA* const rtc = view("host.rtc");
    ASSERT_NE(rtc, nullptr);
    EXPECT_EQ(zg_test::readRegister(*rtc, "Default", "RTCMR"), 0x12345678u);
    EXPECT_FALSE(coreWrite(0x1A600004, 0x9A, 1));
    EXPECT_EQ(coreRead(0x1A600004), (Outcome{1, 0x12345678}));
}

TEST(AddressMapWithFirewall, TheClusterIsRefusedTheEnclavesAccessPortIsNot)
{
    HostKernelRig rig(zg::Params{{"HOST_FW_BYPASS", "false"}});
    EXPECT_EQ(rig.coreRead(0x1A000040).status, 2);
    EXPECT_EQ(rig.masterRead(rig.instance.port("se_to_host_access_wendra_s"), 0x0),
              rig.masterRead(rig.childPort(Host::kBir, "wendra_s"), 0x0));
    EXPECT_EQ(rig.masterRead(rig.instance.port("se_to_host_access_wendra_s"), 0x0).status, 1);
}

}  // namespace test_host_address_map_kernel
