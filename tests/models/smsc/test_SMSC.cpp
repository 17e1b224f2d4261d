// The ethernet controller component: its factory and parameters, the bus
// window as software sees it, the MAC address, the choice of packet back end,
// the reset with a host bridge attached, the interrupt output and the debug
// view.

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "models/smsc/PktBackends.h"
#include "models/smsc/SMSC.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/models/smsc/PipeServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using smsc_test::Bytes;

/// A controller "board.nic" made by its factory, a bus master on its window
/// and a probe on its interrupt output. interconnect and reset as the
/// platform runs them.
struct Rig
{
    // With start false the caller runs interconnect and reset itself.
    // ResetTakesTheBridgesMacAndStartsItsWorker relies on this to connect "state" before the reset
    // asks the bridge for an address.
    explicit Rig(Entries const& entries, bool start = true)
    {
        for (auto const& entry : entries)
            zg::Params::set(params, entry.first, entry.second);
        auto* const factory = new SMSC_Factory();
        // nic takes ownership of the component, so the factory's reference can be given up on the
        // next line. The static_cast checks nothing: it relies on this factory making an SMSC.
        nic.reset(static_cast<SMSC*>(factory->instantiate("board:nic", &sim.context, params)));
        factory->dereference();
        // Both ports are connected before interconnect and reset, so the probe's count can already
        // include drives made by the reset. A test that counts drives has to take its baseline
        // after construction.
        cpu.connect(nic->getPort("wendra"));
        zg::Port::connectToWithResult(&probe.port, nic->getPort("intr"));
        if (start) {
            nic->getControlPort().interconnect();
            nic->getControlPort().reset(0);
        }
    }

    // The bus master takes the log2 of the width, so 1 means two bytes, and it returns 1 for an
    // accepted access. A refused access fails the test but does not stop it.
    std::uint32_t read16(std::uint32_t offset)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(1, cpu.read(offset, value, 1)) << offset;
        return static_cast<std::uint32_t>(value);
    }
    void write16(std::uint32_t offset, std::uint32_t value) { EXPECT_EQ(1, cpu.write(offset, value, 1)) << offset; }
    // Offset 14 holds the bank select in every bank, so writing it first works from wherever the
    // last access left off. The bank stays selected afterwards, and later read16 and write16 calls
    // act on it.
    std::uint32_t reg(std::uint32_t bank, std::uint32_t offset)
    {
        write16(14, bank);
        return read16(offset);
    }

    // Members are destroyed in reverse order: probe and cpu, then nic, then params and sim. The
    // controller is given a pointer to sim.context, so sim has to stay declared above nic to
    // outlive it.
    zg_test::ManualSchedulerContext sim;
    zg::Params params;
    std::unique_ptr<SMSC> nic;
    zg_test::TestBusMaster cpu;
    zg_test::SignalProbe probe;
};

std::string kindOf(PktInterface* backend)
{
    return dynamic_cast<PktPipe*>(backend) != nullptr              ? "pipe"
           : dynamic_cast<PktVirtualEthernet*>(backend) != nullptr ? "vep"
           : dynamic_cast<PktNone*>(backend) != nullptr            ? "none"
                                                                   : "?";
}

TEST(SMSC, FactoryDescribesTheControllerAndItsParameters)
{
    auto* const factory = new SMSC_Factory();
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_STREQ("SMSC_91C111", entry->targetInfo->targetName);
    EXPECT_STREQ("1.00", entry->targetInfo->version);
    EXPECT_STREQ("SMSC 91C111 ethernet controller", entry->targetInfo->description);
    EXPECT_STREQ("Target", entry->targetInfo->componentType);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    // The expected text is built from the component's own default, so the table follows a change
    // of that default. Only bytes 0 and 3 are pinned to fixed values, at the end of the test.
    std::array<std::uint8_t, 6> const mac = SMSC::defaultMacAddress();
    char macText[32];
    std::snprintf(macText, sizeof macText, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    struct Expected
    {
        char const* name;
        std::string defaultText;
        std::int64_t defaultValue, minValue, maxValue;
        char const* description;
    };
    Expected const expected[] = {
        {"enabled", "", 0, 0, 1, "Host interface connection enabled"},
        {"mac_address", macText, 0, 0, 0, "Host/model MAC address"},
        {"promiscuous", "", 1, 0, 1, "Put host into promiscuous mode"},
        {"cache_size", "", 0x2000, 0x2000, 0x20000, "Size of cache memory in SMSC MMU"},
        {"not_lan911x", "", 0, 0, 1, "Gracefully fail SMSC LAN911x driver probe"},
    };
    // This has to be an ASSERT: with a differing count the loop below could index past the end of
    // parameterInfos.
    ASSERT_EQ(std::size(expected), entry->parameterCount);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        EXPECT_STREQ(expected[i].name, info.name);
        EXPECT_EQ(expected[i].defaultText, info.defaultString);
        EXPECT_EQ(expected[i].defaultValue, info.defaultValue);
        EXPECT_EQ(expected[i].minValue, info.minValue);
        EXPECT_EQ(expected[i].maxValue, info.maxValue);
        EXPECT_STREQ(expected[i].description, info.description);
    }
    EXPECT_EQ(0x00, mac[0]);
    EXPECT_EQ(0xEF, mac[3]);
    factory->dereference();
}

// Disabled: the window reads 0 (bus and debug reads alike) and takes writes
// without effect; no parameter but `enabled` is read; the back end is "none".
TEST(SMSC, DisabledControllerReadsZero)
{
    // No "enabled" entry is given, and its default is 0, so this controller is disabled. The
    // address and cache size given here differ from the defaults, so finding the defaults further
    // down shows that neither was read.
    Rig rig(Entries{{"mac_address", "12:34:56:78:9a:bc"}, {"cache_size", "5000"}});
    EXPECT_EQ(0u, rig.cpu.read32(0x0E));
    rig.write16(0x0E, 3);
    EXPECT_EQ(0u, rig.cpu.read32(0x08));
    // Starting from 0xFF tells a read that delivers 0 from one that leaves the value untouched.
    std::uint64_t value = 0xFF;
    EXPECT_EQ(1, rig.cpu.read(0x0A, value, 1, true));
    EXPECT_EQ(0u, value) << "a debug read of a disabled controller";
    EXPECT_EQ(SMSC::defaultMacAddress(), rig.nic->macAddress());
    EXPECT_EQ(8192u, rig.nic->cacheSize());
    EXPECT_EQ("none", kindOf(rig.nic->hsif().backend()));
    EXPECT_FALSE(rig.nic->enabled());
}

TEST(SMSC, MacAddressTexts)
{
    std::array<std::uint8_t, 6> const base = SMSC::defaultMacAddress();
    struct Case
    {
        Entries params;
        std::array<std::uint8_t, 6> mac;
    };
    // Separators may be colons, dashes or absent. A short text replaces only the leading bytes:
    // "12:34" keeps bytes 2 to 5 of the default. An empty field counts as a zero byte, so "a:b::c"
    // gives 0A 0B 00 0C and then the default's last two. "ethernet_mac" is accepted as another
    // name for the parameter.
    Case const cases[] = {
        {{{"mac_address", "00:02:f7:ef:12:34"}}, {0x00, 0x02, 0xF7, 0xEF, 0x12, 0x34}},
        {{{"mac_address", "00-02-F7-EF-12-34"}}, {0x00, 0x02, 0xF7, 0xEF, 0x12, 0x34}},
        {{{"mac_address", "0002f7ef1234"}}, {0x00, 0x02, 0xF7, 0xEF, 0x12, 0x34}},
        {{{"mac_address", "12:34"}}, {0x12, 0x34, base[2], base[3], base[4], base[5]}},
        {{{"ethernet_mac", "52:54:00:01:02:03"}}, {0x52, 0x54, 0x00, 0x01, 0x02, 0x03}},
        {{{"mac_address", "a:b::c"}}, {0x0A, 0x0B, 0x00, 0x0C, base[4], base[5]}},
        {{}, base},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.params.empty() ? "none" : c.params[0].second);
        Entries params = c.params;
        params.emplace_back("enabled", "true");
        Rig rig(params);
        EXPECT_EQ(c.mac, rig.nic->macAddress());
        // Bank 1 holds the address at offsets 4, 6 and 8, two bytes to a register with the earlier
        // byte low: 00:02 reads as 0x0200 and f7:ef as 0xEFF7.
        EXPECT_EQ(static_cast<std::uint32_t>(c.mac[0] | c.mac[1] << 8), rig.reg(1, 4));
        EXPECT_EQ(static_cast<std::uint32_t>(c.mac[2] | c.mac[3] << 8), rig.reg(1, 6));
        EXPECT_EQ(static_cast<std::uint32_t>(c.mac[4] | c.mac[5] << 8), rig.reg(1, 8));
    }
    for (char const* text : {"auto", "automatic"}) {
        SCOPED_TRACE(text);
        Rig rig(Entries{{"enabled", "1"}, {"mac_address", text}});
        std::uint8_t const first = rig.nic->macAddress()[0];
        // In the first byte of a MAC address bit 0 marks multicast and bit 1 a locally
        // administered address, so the low two bits must be 10 in binary. 0x52 would pass, 0x53
        // and 0x50 would not.
        EXPECT_EQ(0x02, first & 0x03) << "locally administered unicast";
    }
}

TEST(SMSC, WindowAccessesAndTheOtherFamilysProbe)
{
    // Status 1 is an accepted access and 2 a refused one. Widths are given as log2, so 3 is an
    // eight-byte access.
    struct Case
    {
        bool notLan911x;
        std::uint64_t address;
        std::int32_t log2Size;
        std::uint8_t status;
        std::uint64_t value;
    };
    // Offsets 0x64 and 0x84 answer only with not_lan911x set, the first with all ones, while 0x68
    // is refused either way. The last row reads two registers at once: INTERRUPT 0x0004 in the low
    // half and the bank select 0x3302 in the high half.
    Case const cases[] = {
        {true, 0x64, 2, 1, 0xFFFFFFFF}, {true, 0x84, 2, 1, 0},           {true, 0x68, 2, 2, 0},
        {false, 0x64, 2, 2, 0},         {false, 0x84, 2, 2, 0},          {false, 0x68, 2, 2, 0},
        {false, 0x00, 3, 2, 0},         {false, 0x50, 2, 1, 0},          {false, 0x0A, 1, 1, 0x3391},
        {false, 0x0F, 0, 1, 0x33},      {false, 0x0C, 2, 1, 0x33020004},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.notLan911x) + " " + std::to_string(c.address) + "/" + std::to_string(c.log2Size));
        Rig rig(Entries{{"enabled", "true"}, {"not_lan911x", c.notLan911x ? "true" : "false"}});
        // REVISION at 0x0A is in bank 3. The other rows run in bank 2, which the last row's
        // expected value includes.
        rig.write16(14, c.address == 0x0A ? 3 : 2);
        std::uint64_t value = 0;
        EXPECT_EQ(c.status, rig.cpu.read(c.address, value, c.log2Size));
        EXPECT_EQ(c.value, value);
        // A write is accepted only where the read was and the address lies in the 16-byte register
        // window. Offset 0x50, for instance, reads with status 1 but must refuse the write.
        // Whatever status other than 1 comes back is folded to 2 before comparing.
        EXPECT_EQ(c.status == 1 && c.address < 0x10 ? 1 : 2, rig.cpu.write(c.address, 0, c.log2Size) == 1 ? 1 : 2);
    }
}

TEST(SMSC, InterfaceVariableChoosesTheBackEnd)
{
    smsc_test::PipeServer server;
    ASSERT_NE(0, server.port);
    struct Case
    {
        char const* variable;  // null: unset
        bool enabled;
        char const* kind;
        std::uint16_t port;  // the pipe's, when it is one
        std::string error;
    };
    // The table below keeps pointers into these two strings, so they have to live as long as it
    // does.
    std::string const pipeAtServer = "pipe:" + std::to_string(server.port);
    std::string const hostAndPort = "pipe:127.0.0.1:" + std::to_string(server.port);
    // A set variable overrides the enabled parameter: a disabled controller still gets "pipe" or
    // "vep". Unset, enabled decides between "vep" and "none". An unknown kind or a failed pipe
    // falls back to "none". The bare "pipe" row expects connection refused (111 on Linux), so
    // nothing may be listening on port 4152 of the host running the test.
    Case const cases[] = {
        {nullptr, true, "vep", 0, ""},
        {nullptr, false, "none", 0, ""},
        {pipeAtServer.c_str(), false, "pipe", server.port, ""},
        {hostAndPort.c_str(), true, "pipe", server.port, ""},
        {"none", true, "none", 0, ""},
        {"pipe", true, "none", 0, "Failed to connect to port 4152. Error=111\n"},
        {"pipe:80", true, "none", 0, ""},
        {"vep:", false, "vep", 0, ""},
        {"tap", true, "none", 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.variable != nullptr ? c.variable : "unset");
        // Held by pointer so that the setting lasts to the end of the iteration; rig is declared
        // later and so is destroyed while the variable is still set.
        std::unique_ptr<zg_test::ScopedEnv> env;
        if (c.variable != nullptr)
            env = std::make_unique<zg_test::ScopedEnv>("TOVARO_SMSC_INTERFACE", c.variable);
        else
            ::unsetenv("TOVARO_SMSC_INTERFACE");
        // Capture has to begin before the Rig is built, because the back end is chosen and
        // connected while it is constructed.
        testing::internal::CaptureStderr();
        Rig rig(Entries{{"enabled", c.enabled ? "true" : "false"}});
        std::string const error = testing::internal::GetCapturedStderr();
        // Other lines on the standard error stream (a first use of the
        // process-wide registry) are not the controller's.
        if (c.error.empty()) {
            EXPECT_EQ(std::string::npos, error.find("Failed to")) << error;
        } else {
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
        EXPECT_EQ(c.kind, kindOf(rig.nic->hsif().backend()));
        // Two rows connect to the same server, so each takes its connection and hangs up before
        // the next row begins.
        if (auto* pipe = dynamic_cast<PktPipe*>(rig.nic->hsif().backend())) {
            EXPECT_EQ(c.port, pipe->socket()->port());
            EXPECT_TRUE(server.accept());
            server.hangUp();
        }
    }
}

/// The host bridge's side of "state": proposes a MAC address for item 4 and
/// records every value written.
struct BridgeStateDouble
{
    // Both callbacks receive this object's address, so a bound double must not be copied or moved.
    BridgeStateDouble()
    {
        port.setValue.bind(this, [](void* self, unsigned long long value) {
            static_cast<BridgeStateDouble*>(self)->written.push_back(value);
        });
        // The last value written selects the item to read: the proposal is returned only straight
        // after a 4, and 0 in any other state.
        port.getValue.bind(this, [](void* self) -> unsigned long long {
            auto* d = static_cast<BridgeStateDouble*>(self);
            return d->written.empty() || d->written.back() != 4 ? 0 : d->proposed;
        });
    }
    zg::ValueStatePort64 port;
    std::uint64_t proposed = 0;
    std::vector<unsigned long long> written;
};

TEST(SMSC, ResetTakesTheBridgesMacAndStartsItsWorker)
{
    ::unsetenv("TOVARO_SMSC_INTERFACE");
    Rig rig(Entries{{"enabled", "true"}, {"mac_address", "00:02:f7:ef:00:01"}}, false);
    BridgeStateDouble bridge;
    // The lowest byte is the first of the address, so this proposes 66:77:88:99:AA:BB. Registers 4
    // and 8 of bank 1 then read 0x7766 and 0xBBAA, where the parameter's address would give 0x0200
    // and 0x0100.
    bridge.proposed = 0x0000BBAA99887766ull;
    zg::Port::connectToWithResult(&bridge.port, rig.nic->getPort("state"));
    rig.nic->getControlPort().interconnect();
    rig.nic->getControlPort().reset(0);
    EXPECT_EQ((std::vector<unsigned long long>{4, 1, 2}), bridge.written);
    EXPECT_EQ(0x7766u, rig.reg(1, 4));
    EXPECT_EQ(0xBBAAu, rig.reg(1, 8));

    // The address from the first reset has to survive, rather than fall back to the mac_address
    // parameter.
    bridge.proposed = 0;
    rig.nic->getControlPort().reset(0);
    EXPECT_EQ(0x7766u, rig.reg(1, 4)) << "0 proposes nothing";
}

TEST(SMSC, InterruptOutputFollowsStatusAndMask)
{
    Rig rig(Entries{{"enabled", "true"}});
    EXPECT_FALSE(rig.probe.asserted());
    int const drivesAfterReset = rig.probe.drives;
    rig.write16(14, 2);
    // The low byte of offset 12 acknowledges and the high byte is the mask. 0x0400 therefore
    // acknowledges nothing and unmasks bit 0x04, which is already pending, so the output rises at
    // once.
    rig.write16(0x0C, 0x0400);  // mask TX_EMPTY, which is set
    EXPECT_TRUE(rig.probe.asserted());
    rig.write16(0x0C, 0x0000);
    EXPECT_FALSE(rig.probe.asserted());
    EXPECT_EQ(drivesAfterReset + 2, rig.probe.drives) << "driven on changes only";
}

// Frames from a packet server reach packet memory through the asynchronous
// signal on the simulation thread, with the server's status word.
TEST(SMSC, PipeFramesArriveThroughTheAsynchronousSignal)
{
    smsc_test::PipeServer server;
    ASSERT_NE(0, server.port);
    std::string const variable = "pipe:" + std::to_string(server.port);
    zg_test::ScopedEnv env("TOVARO_SMSC_INTERFACE", variable.c_str());
    Rig rig(Entries{{"enabled", "true"}});
    ASSERT_TRUE(server.accept());
    // The two setup messages are read off first, which also shows that the controller sent them
    // before any frame arrived.
    EXPECT_EQ(32u, server.receiveMessage().size());
    EXPECT_EQ(32u, server.receiveMessage().size()) << "the MAC address after the reset";
    server.send(smsc_test::pipeMessage(2, {}));
    server.send(smsc_test::pipeData(0x0C00, smsc_test::frameOf(60, 1)));
    // 0x80 is what rxHead gives while no packet has been received. The scheduler is run from this
    // thread, so the frame can be taken in only during this call.
    ASSERT_TRUE(zg_test::drainUntil(rig.sim.scheduler, [&] { return rig.nic->core().mmu().rxHead() != 0x80; }));
    rig.write16(14, 2);
    // Points at the start of the received packet with auto-increment on, so the two reads of
    // offset 8 return consecutive words.
    rig.write16(6, 0xC000);
    EXPECT_EQ(0x0C00u, rig.read16(8)) << "status word";
    // The count covers the 60 frame bytes plus six more: the status word, the count itself and the
    // control word.
    EXPECT_EQ(66u, rig.read16(8)) << "byte count";
}

TEST(SMSC, DebugViewRegisters)
{
    Rig rig(Entries{{"enabled", "true"}, {"mac_address", "00:02:f7:ef:56:78"}});
    SMSC_VOKA& view = rig.nic->view();
    struct Case
    {
        std::uint32_t registerIndex;  // position in the view
        std::uint64_t value;
    };
    // Position 10 holds the last two address bytes, 56:78, as 0x7856. Position 28 is the bank
    // select, which still shows bank 0 after registers of other banks were read through the view.
    Case const cases[] = {{0, 0x0000}, {4, 0x0404}, {8, 0x0200}, {10, 0x7856}, {26, 0x3391}, {28, 0x3300}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.registerIndex);
        for (bool sideEffects : {false, true}) {
            std::uint64_t words[2] = {};
            EXPECT_EQ(0u, view.RegisterRead(c.registerIndex, words, sideEffects));
            EXPECT_EQ(c.value, words[0] & 0xFFFF);
        }
    }
    // MMU_COMMAND is in bank 2, so starting from bank 1 makes a bank select left changed by the
    // view visible.
    rig.write16(14, 1);
    std::uint64_t words[2] = {0x0002};
    EXPECT_EQ(0u, view.RegisterWrite(13, words, true));  // MMU_COMMAND: the busy bit alone runs nothing
    // The allocate command lowers the free count in the high byte of bank 0's offset 8 from 4 to
    // 3: 0x0404 becomes 0x0304.
    words[0] = 0x0020;
    EXPECT_EQ(0u, view.RegisterWrite(13, words, true));
    EXPECT_EQ(1u, rig.read16(14) & 0xFF) << "the bank select is restored";
    EXPECT_EQ(0x0304u, rig.reg(0, 8)) << "the allocation ran";
}

}  // namespace
