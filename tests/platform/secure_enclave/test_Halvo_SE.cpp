// The secure enclave built without a kernel (on a test scheduler): the values
// its children are made with, in the parameter log and in their own debug
// views; its published ports; the routes of its three decoders; its signal
// lines, direct reset, init and reset; its parameter accessors; its debug map.

#include "Framework/components/VOKABase.h"
#include "Framework/zg/objects/ComponentBase.h"

#include "tests/platform/secure_enclave/SeRig.h"
#include "tests/support/ParameterRefusals.h"
#include "tests/support/PortInspection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test_halvo_se {

using host_blocks_test::Log;
using se_test::given;
using se_test::SE;
using se_test::SeRig;

// One expected entry of the parameter log, with the value as text. No value means that the child
// was not given the key at all, which differs from being given "0".
struct Given
{
    char const* child;
    char const* key;
    std::optional<std::string> expected;
};

// Takes no rig: given() looks the child and key up in a log kept outside it, so a SeRig has to be
// constructed first. The trace names the row, for example "cpu.WIC".
void expectGiven(std::vector<Given> const& rows)
{
    for (Given const& row : rows) {
        SCOPED_TRACE(std::string(row.child) + "." + row.key);
        EXPECT_EQ(given(row.child, row.key), row.expected);
    }
}

TEST(HalvoSE, DefaultsForcedOnTheChildren)
{
    SeRig rig;
    // Checked before start(), because the children receive these values while the enclave is being
    // constructed. The memory sizes are derived from the configuration numbers: 16 KB shifted left
    // by BootROM_config 1 is 32768, and 8 KB shifted left by trustedSRAM_config 4 is 131072. The
    // last row shows a child parameter on which the enclave has no opinion.
    expectGiven({
        {"trustedBootROM", "size", "32768"},
        {"trustedSRAM", "size", "131072"},
        {"clockWatcher", "diagnostics", "0"},
        {"firewall", "BYPASS_IF_ST", "1"},
        {"ChassisCtrlRegs", "HOST_CPUWAIT_WEN", "1"},
        {"SysCtrlRegs", "BootROM_config", "1"},
        {"SysCtrlRegs", "trustedSRAM_config", "4"},
        {"cpu", "NUM_MPU_REGION", "8"},
        {"cpu", "WIC", "0"},
        {"cpu", "VTOR", "1"},
        {"sarnic", "OTP_ADDR_WIDTH_DEF", "11"},
        {"cpu_labeller", "label", "0"},
        {"sarnic_labeller", "label", "0"},
        {"clk32Mhz", "mul", "32000000"},
        {"clk32Mhz", "div", "1"},
        {"clk25khz", "mul", "25000"},
        {"uart0", "revision", "r1p5"},
        {"nvm", "fill1", "0"},
        {"nvm", "fill2", "0"},
        {"nvm", "otp_enabled", "0"},
        {"nvm", "size", "8192"},
        {"secenc2ap_mhu_s", "NUM_CH", "32"},
        {"secenc2ap_mhu_ns", "NUM_CH", "32"},
        {"se_to_extsys0_mhu_s", "NUM_CH", "4"},
        {"se_to_extsys0_mhu_ns", "NUM_CH", "4"},
        {"se_to_extsys0_mhu_ns", "minor_revision", "1"},
        {"se_to_extsys0_mhu_ns", "product_id", "118"},
        {"ppu", "device_channels", "0"},
        {"ppu", "default_pwr_dyn_en", "1"},
        {"ppu", "mem_ret", "2"},
        {"ppu", "logic_ret", "0"},
        {"ppu", "full_ret", "0"},
        {"ppu", "mem_off", "0"},
        {"ppu", "func_ret", "0"},
        {"ppu", "dynamic_off", "1"},
        {"ppu", "dynamic_on", "1"},
        {"ppu", "dynamic_warm_reset", "0"},
        {"ppu", "use_active_signal", "0"},
        {"ppu", "num_opmode_cfg", "0"},
        {"ppu", "revision", "r1p1"},
        {"firewall", "NUM_FC", "1"},
        {"firewall", "LDE_LVL", "0"},
        {"firewall", "SE_LVL", "1"},
        {"firewall", "SRE_LVL", "0"},
        {"firewall", "PE_LVL", "0x1,0x2"},
        {"firewall", "ME_LVL", "0x0,0x2"},
        {"firewall", "TE_LVL", "0x0,0x2"},
        {"firewall", "RSE_LVL", "0x1,0x0"},
        {"firewall", "NUM_RGN", "0x2,0x7"},
        {"firewall", "MNRS", "0x7,0x7"},
        {"firewall", "MXRS", "0x15,0x20"},
        {"firewall", "NUM_MPE", "0x0,0x0"},
        {"firewall", "SINGLE_MST", "0x1,0x1"},
        {"firewall", "MA_SPT", "0x0,0x1"},
        {"firewall", "SH_SPT", "0x0,0x0"},
        {"firewall", "INST_SPT", "0x1,0x1"},
        {"firewall", "PRIV_SPT", "0x1,0x1"},
        {"firewall", "MST_ID_WIDTH", "0x0,0x0"},
        {"firewall", "PROT_SIZE", "0x15,0x20"},
        {"timer0", "diagnostics", std::nullopt},
    });

    rig.start();
    // The children's own views show what they took.
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kCpu), "NUM_MPU_REGION"), "8");
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kCpu), "WIC"), "0");
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kClockWatcher), "diagnostics"), "0");
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kSysCtrlRegs), "BootROM_config"), "1");
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kChassisCtrlRegs), "HOST_CPUWAIT_WEN"), "1");
    vexal::VOKA* const sysCtrl = rig.childView(SE::kSysCtrlRegs);
    ASSERT_NE(sysCtrl, nullptr);
    // The register reports both memory sizes in KB, the SRAM from bit 16 up and the ROM below:
    // 0x80 is 128 and 0x20 is 32. With the largest SRAM the routes test expects 0x400, or 1024, in
    // the upper part.
    EXPECT_EQ(zg_test::readRegister(*sysCtrl, "Default", "SE_BLD_CFG"), 0x00800020u);
    // The mailboxes' configuration registers (offset 0xF80 of each frame)
    // hold their channel counts.
    std::uint64_t channels = 0;
    // One sender frame towards the host and one towards the external system, to tell the
    // 32-channel mailboxes from the 4-channel ones.
    EXPECT_EQ(rig.coreRead(0x50003F80, channels), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(channels, 32u);
    EXPECT_EQ(rig.coreRead(0x50012F80, channels), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(channels, 4u);

    // The enclave's own parameters at their defaults.
    EXPECT_EQ(rig.se.diagnostics, 0);
    EXPECT_EQ(rig.se.BootROM_config, 1);
    EXPECT_EQ(rig.se.trustedSRAM_config, 4);
    EXPECT_FALSE(rig.se.monitor_clocks);
    EXPECT_TRUE(rig.se.SECENC_FW_BYPASS);
    EXPECT_TRUE(rig.se.HOST_CPUWAIT_WEN);
}

TEST(HalvoSE, CallersValuesClampedReplacedOrKept)
{
    // Mixes values for the enclave itself with dotted ones for its children. The children's keys
    // cover three outcomes: a value the enclave replaces, one it keeps in place of its own
    // default, and one it merely passes on.
    SeRig rig(zg::Params{{"BootROM_config", "7"},
                         {"trustedSRAM_config", "7"},
                         {"diagnostics", "9"},
                         {"monitor_clocks", "true"},
                         {"SECENC_FW_BYPASS", "false"},
                         {"HOST_CPUWAIT_WEN", "false"},
                         {"cpu.NUM_MPU_REGION", "4"},
                         {"cpu.WIC", "true"},
                         {"cpu.VTOR", "false"},
                         {"sarnic.OTP_ADDR_WIDTH_DEF", "8"},
                         {"firewall.NUM_FC", "5"},
                         {"ppu.mem_ret", "0"},
                         {"secenc2ap_mhu_s.NUM_CH", "2"},
                         {"SysCtrlRegs.BootROM_config", "0"},
                         {"timer0.diagnostics", "2"}});
    // The forced values win over the caller's: NUM_MPU_REGION 4 becomes 8, NUM_FC 5 becomes 1, and
    // SysCtrlRegs.BootROM_config 0 gives way to the enclave's 3. VTOR and OTP_ADDR_WIDTH_DEF are
    // defaults only, so the caller's value stays, in the caller's spelling: "false", not "0". The
    // sizes follow the clamped numbers: 16 KB shifted by 3 is 131072, 8 KB shifted by 7 is
    // 1048576.
    expectGiven({
        // BootROM_config 7 acts as 3, trustedSRAM_config 7 fills the window.
        {"trustedBootROM", "size", "131072"},
        {"trustedSRAM", "size", "1048576"},
        {"SysCtrlRegs", "BootROM_config", "3"},
        {"SysCtrlRegs", "trustedSRAM_config", "7"},
        {"clockWatcher", "diagnostics", "1"},
        {"firewall", "BYPASS_IF_ST", "0"},
        {"ChassisCtrlRegs", "HOST_CPUWAIT_WEN", "0"},
        {"cpu", "NUM_MPU_REGION", "8"},
        {"cpu", "WIC", "0"},
        {"cpu", "VTOR", "false"},
        {"sarnic", "OTP_ADDR_WIDTH_DEF", "8"},
        {"firewall", "NUM_FC", "1"},
        {"ppu", "mem_ret", "2"},
        {"secenc2ap_mhu_s", "NUM_CH", "32"},
        {"timer0", "diagnostics", "2"},
    });
    // The constructor clamps 9 to 4. The parameter accessor, tested further down, does not.
    EXPECT_EQ(rig.se.diagnostics, 4);
    EXPECT_EQ(rig.se.BootROM_config, 3);
    EXPECT_EQ(rig.se.trustedSRAM_config, 7);
    EXPECT_TRUE(rig.se.monitor_clocks);
    EXPECT_FALSE(rig.se.SECENC_FW_BYPASS);
    EXPECT_FALSE(rig.se.HOST_CPUWAIT_WEN);

    rig.start();
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kClockWatcher), "diagnostics"), "1");
    // The log kept the text "false"; the child's own view shows the value it became.
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kCpu), "VTOR"), "0");
    // The last byte of the 1 MB window is SRAM.
    std::uint64_t value = 0;
    // The word is little-endian, so its top byte 0xA5 lands at 0x300FFFFF, the address read next
    // as a single byte.
    EXPECT_EQ(rig.coreWrite(0x300FFFFC, 0xA5000000u), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.coreRead(0x300FFFFF, value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 0xA5u);
}

TEST(HalvoSE, PublishesItsPortsInternalOnesStayHidden)
{
    SeRig rig;
    std::size_t published = 0;
    // Names that begin with '$' are left out of the count; rfind with position 0 is a test for the
    // prefix.
    for (auto const& entry : rig.se.getPublishedPorts())
        published += entry.first.rfind('$', 0) == 0 ? 0 : 1;
    // The 128 are the external interrupts and the 4 the external system's mailbox resets. Array
    // ports are published element by element, as the indexed names below show.
    EXPECT_EQ(published, 12u + 4u + 128u + 15u);
    for (char const* name : {"master_clock", "ext_interrupts[127]", "extsys_mhu_reset[3]", "se_freq",
                             "extsys_to_se_wendra_s", "se_to_host_access_wendra_m"})
        EXPECT_EQ(rig.se.getPublishedPorts().count(name), 1u) << name;
    // These ports are members the tests can still reach through rig.se; what is checked is that a
    // lookup by name does not find them.
    for (char const* name :
         {"directreset", "cpu_poreset", "cpu_sysreset", "secenc_peripherals_reset", "spare_intisr[1]",
          "ahb_fc1_junction", "crypto_fc1_junction", "intisr4_clear", "stcalib_value", "tmp_addressmap_control"})
        EXPECT_EQ(rig.se.getPublishedPorts().count(name), 0u) << name;
}

/// Who issues an access in the routes table.
enum class From
{
    // Issued with coreRead, which returns a VOKA status; the other sources return a bus status,
    // where 1 is success.
    Core,
    /// A bus access beside the core on ahbdecoder, for devices that refuse
    /// debug accesses.
    Ahb,
    Crypto,
    Host,
    Extsys
};

/// Where an access ends: a recording slave at an address, a read of a
/// known value, or nowhere (the decoder's unmapped-address abort).
enum class To
{
    HostAccess,
    Host,
    Extsys,
    // The access completes inside the enclave and the value read is compared.
    Value,
    // The access completes inside the enclave; the value read is ignored, so a row like this
    // proves the route exists but not which device answered.
    Accepted,
    Unmapped
};

// One access and where it should end. A row that ends at a recording slave gives the address as
// seen there, which in this table equals the address issued.
struct Route
{
    From from;
    std::uint64_t address;
    To to;
    /// The address the recording slave sees, or the value read (one byte
    /// unless `bytes` says otherwise).
    std::uint64_t seen;
    // Used for From::Core alone. From::Ahb reads four bytes whatever this says, and the remaining
    // sources use the default width of their read().
    std::uint32_t bytes = 1;
};

// clang-format off
Route const kRoutes[] = {
    // The core's map, every window at its first and last byte.
    {From::Core, 0x00000000, To::Accepted, 0},
    {From::Core, 0x0001FFFF, To::Accepted, 0},
    {From::Core, 0x00020000, To::Unmapped, 0},
    {From::Core, 0x2F000000, To::Accepted, 0, 4},        // the crypto accelerator: its
    {From::Core, 0x2F003FFC, To::Accepted, 0, 4},        // registers take aligned words
    {From::Core, 0x2F004000, To::Unmapped, 0, 4},
    {From::Core, 0x30000000, To::Accepted, 0},
    {From::Core, 0x300FFFFF, To::Accepted, 0},
    {From::Core, 0x50000000, To::Accepted, 0},
    {From::Core, 0x50000FFF, To::Accepted, 0},
    {From::Core, 0x50001000, To::Accepted, 0},
    {From::Core, 0x50001FFF, To::Accepted, 0},
    {From::Core, 0x50002000, To::Unmapped, 0},           // the gap after timer1
    {From::Core, 0x50002FFF, To::Unmapped, 0},
    {From::Core, 0x50003000, To::Accepted, 0},
    {From::Core, 0x50003FFF, To::Accepted, 0},
    {From::Core, 0x50003FE0, To::Value, 118},            // sender frame: its part number
    {From::Core, 0x50004000, To::Host, 0x50004000},
    {From::Core, 0x50004010, To::Host, 0x50004010},      // out unchanged
    {From::Core, 0x50004FFF, To::Host, 0x50004FFF},
    {From::Core, 0x50005000, To::Accepted, 0},
    {From::Core, 0x50005F80, To::Value, 32},
    {From::Core, 0x50005FFF, To::Accepted, 0},
    {From::Core, 0x50006000, To::Host, 0x50006000},
    {From::Core, 0x50006FFF, To::Host, 0x50006FFF},
    {From::Core, 0x50007000, To::Unmapped, 0},
    {From::Core, 0x50010000, To::Accepted, 0},
    {From::Core, 0x50010F80, To::Value, 4},
    {From::Core, 0x50010FFF, To::Accepted, 0},
    {From::Core, 0x50011000, To::Extsys, 0x50011000},
    {From::Core, 0x50011FFF, To::Extsys, 0x50011FFF},
    {From::Core, 0x50012000, To::Accepted, 0},
    {From::Core, 0x50012FFF, To::Accepted, 0},
    {From::Core, 0x50013000, To::Extsys, 0x50013000},
    {From::Core, 0x50013FFF, To::Extsys, 0x50013FFF},
    {From::Core, 0x50014000, To::Unmapped, 0},
    {From::Core, 0x50080000, To::Accepted, 0},
    {From::Core, 0x500800F8, To::Value, 0x04000020, 4}, // SE_BLD_CFG: 1 MB SRAM, 32 KB ROM
    {From::Core, 0x50080FFF, To::Accepted, 0},
    {From::Core, 0x50081000, To::Accepted, 0},
    {From::Core, 0x50081FFF, To::Accepted, 0},
    {From::Ahb, 0x5008D000, To::Accepted, 0, 4},
    {From::Ahb, 0x5008DFFC, To::Accepted, 0, 4},
    {From::Core, 0x5008E000, To::Accepted, 0},
    {From::Core, 0x5008EFE0, To::Value, 0x77},           // the chassis block's PID0
    {From::Core, 0x5008EFFF, To::Accepted, 0},
    {From::Core, 0x5008F000, To::Accepted, 0},
    {From::Core, 0x5008FFFF, To::Accepted, 0},
    {From::Core, 0x50090000, To::Accepted, 0},
    {From::Core, 0x50090FFF, To::Accepted, 0},
    {From::Ahb, 0x50200000, To::Accepted, 0, 4},
    {From::Ahb, 0x503FFFFC, To::Accepted, 0, 4},
    {From::Core, 0x60000000, To::HostAccess, 0x60000000},
    {From::Core, 0x70000000, To::HostAccess, 0x70000000}, // monitor, firewall component 1
    {From::Core, 0xDFFFFFFF, To::HostAccess, 0xDFFFFFFF},
    {From::Core, 0xE0000000, To::Unmapped, 0},
    {From::Core, 0xFFFFFFFF, To::Unmapped, 0},
    // The crypto accelerator's DMA: ROM, SRAM and the firewall path only.
    {From::Crypto, 0x00000000, To::Accepted, 0},
    {From::Crypto, 0x0001FFFF, To::Accepted, 0},
    {From::Crypto, 0x30000000, To::Accepted, 0},
    {From::Crypto, 0x300FFFFF, To::Accepted, 0},
    {From::Crypto, 0x60000000, To::HostAccess, 0x60000000},
    {From::Crypto, 0xDFFFFFFF, To::HostAccess, 0xDFFFFFFF},
    {From::Crypto, 0x2F000000, To::Unmapped, 0},
    {From::Crypto, 0x50003000, To::Unmapped, 0},
    {From::Crypto, 0x50080000, To::Unmapped, 0},
    {From::Crypto, 0xE0000000, To::Unmapped, 0},
    // The host and the external system share mhubus_decoder.
    {From::Host, 0x1B810000, To::Accepted, 0},
    {From::Host, 0x1B81FFFF, To::Accepted, 0},
    {From::Host, 0x1B810F80, To::Value, 32},
    {From::Host, 0x1B830000, To::Accepted, 0},
    {From::Host, 0x1B83FFFF, To::Accepted, 0},
    {From::Host, 0x40140000, To::Accepted, 0},
    {From::Host, 0x40140F80, To::Value, 4},              // se_to_extsys0_mhu_s's receiver frame
    {From::Host, 0x40140FFF, To::Accepted, 0},
    {From::Host, 0x40141000, To::Unmapped, 0},
    {From::Host, 0x50003000, To::Unmapped, 0},
    {From::Extsys, 0x40160000, To::Accepted, 0},
    {From::Extsys, 0x40160FFF, To::Accepted, 0},
    {From::Extsys, 0x1B830F80, To::Value, 32},
    {From::Extsys, 0x1B820000, To::Unmapped, 0},
};
// clang-format on

TEST(HalvoSE, RoutesOfTheThreeDecoders)
{
    // The SRAM fills its window; the ROM is larger than its window.
    SeRig rig(zg::Params{{"trustedSRAM_config", "7"}});
    rig.start();
    // The core's reads go through this view, so without it no row can be judged.
    ASSERT_NE(rig.cpu, nullptr);
    for (Route const& route : kRoutes) {
        char where[40];
        // The source appears as its enumerator's number, so "0 0x50004000" is a Core access.
        std::snprintf(where, sizeof where, "%d 0x%llx", static_cast<int>(route.from),
                      static_cast<unsigned long long>(route.address));
        SCOPED_TRACE(where);
        std::uint64_t value = 0;
        bool ok = false;
        switch (route.from) {
        case From::Core:
            ok = rig.coreRead(route.address, value, route.bytes) == vexal::VOKA_STATUS_OK;
            break;
        case From::Ahb:
            // The size argument is a base-2 logarithm here: 2 means four bytes. coreRead above
            // takes a count of bytes.
            ok = rig.core.read(route.address, value, 2) == 1;
            break;
        case From::Crypto:
            ok = rig.crypto.read(route.address, value) == 1;
            break;
        case From::Host:
            ok = rig.fromHost.read(route.address, value) == 1;
            break;
        case From::Extsys:
            ok = rig.fromExtsys.read(route.address, value) == 1;
            break;
        }
        // All three recorders are emptied after each row, whatever the row expects. An access that
        // went out through the wrong port is caught in its own row and does not spill into the
        // next.
        std::vector<std::uint64_t> const hostAccess = rig.toHostAccess.take();
        std::vector<std::uint64_t> const host = rig.toHost.take();
        std::vector<std::uint64_t> const extsys = rig.toExtsys.take();
        // A vector of one element, so the comparison asks for exactly one access at exactly this
        // address. A second access or a changed address fails.
        std::vector<std::uint64_t> const seen{route.seen};
        std::vector<std::uint64_t> const none;
        // An unmapped address has to fail and leave the three recorders empty.
        EXPECT_EQ(ok, route.to != To::Unmapped);
        EXPECT_EQ(hostAccess, route.to == To::HostAccess ? seen : none);
        EXPECT_EQ(host, route.to == To::Host ? seen : none);
        EXPECT_EQ(extsys, route.to == To::Extsys ? seen : none);
        if (route.to == To::Value) {
            EXPECT_EQ(value, route.seen);
        }
    }
}

TEST(HalvoSE, CryptoSideSeesTheSramAtItsOffset)
{
    SeRig rig;
    rig.start();
    // Written through the decoder of the crypto side as a single byte (size 0).
    EXPECT_EQ(rig.crypto.write(0x30000100, 0x5Au, 0), 1);
    vexal::VOKA* const sram = rig.childView(SE::kTrustedSRAM);
    ASSERT_NE(sram, nullptr);
    // The SRAM's own view counts from zero: 0x30000100 less the window's base 0x30000000 is 0x100.
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = 0x100;
    std::uint8_t byte = 0;
    std::uint32_t done = 0;
    EXPECT_EQ(sram->VOKAMemRead(where, 1, 1, &byte, &done, true), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(byte, 0x5Au);
    std::uint64_t value = 0;
    // The core reaches the same byte through its own decoder, so both routes end in one memory at
    // one offset.
    EXPECT_EQ(rig.coreRead(0x30000100, value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 0x5Au);
}

/// Recorders on the enclave's outgoing lines and on the internal lines it
/// drives itself.
struct Lines
{
    // Joins the recorder to ports of `se`, so the enclave has to outlive this object. The tests
    // declare it after the rig, which destroys it first. Built before start(), it also records
    // what the start drives, and tests that do not want that take the log once afterwards.
    explicit Lines(SE& se)
    {
        recorder.signal(&se.cpu_poreset, "poreset");
        recorder.signal(&se.cpu_sysreset, "sysreset");
        recorder.signal(&se.secenc_peripherals_reset, "peripherals");
        recorder.signal(&se.intisr4_clear, "intisr4");
        recorder.signal(&se.soc_reset_out, "soc_reset_out");
        recorder.value(&se.stcalib_value, "stcalib");
    }
    host_blocks_test::OutputRecorder recorder;
};

TEST(HalvoSE, ExternalInterruptReachesTheCoreOnlyThroughTheCollatorUnderTheMask)
{
    SeRig rig;
    rig.start();
    // Counts how often each core input has been driven up to now. Comparing counts catches even a
    // Set followed at once by a Clear, which the level alone would hide.
    std::vector<std::uint64_t> before(SE::kCoreInterrupts);
    for (std::uint32_t i = 0; i < SE::kCoreInterrupts; ++i)
        before[i] = rig.input("intisr[" + std::to_string(i) + "].count");
    SeRig::drive(&rig.se.ext_interrupts[5], zg::Signal::Set);
    // input() gives the state of the line as a number: 0 while it is Set and 1 while it is Clear.
    EXPECT_EQ(rig.input("intisr[0]"), 0u);
    // Starts at 1, since input 0 is the one the collator drives.
    for (std::uint32_t i = 1; i < SE::kCoreInterrupts; ++i)
        EXPECT_EQ(rig.input("intisr[" + std::to_string(i) + "].count"), before[i]) << i;
    // Masking line 5 in the chassis block clears the collated input.
    EXPECT_EQ(rig.core.write(0x5008E020, 1u << 5), 1);
    EXPECT_EQ(rig.input("intisr[0]"), 1u);
    // The external line is still Set, so lifting the mask raises the collated input again without
    // a new edge.
    EXPECT_EQ(rig.core.write(0x5008E020, 0), 1);
    EXPECT_EQ(rig.input("intisr[0]"), 0u);
    SeRig::drive(&rig.se.ext_interrupts[5], zg::Signal::Clear);
    EXPECT_EQ(rig.input("intisr[0]"), 1u);
}

TEST(HalvoSE, UnconnectedMailboxResetsAndTwoSourcesOnIntisr3)
{
    SeRig rig;
    Lines lines(rig.se);
    host_blocks_test::OutputRecorder outside;
    outside.signal(&rig.se.se_to_extsys0_mhu0_intr_rec_m, "mhu0");
    outside.signal(&rig.se.se_mhu_reset, "se_mhu_reset");
    rig.start();
    lines.recorder.take();
    outside.take();
    // A baseline, because the start may already have driven this input.
    std::uint64_t const counts = rig.input("intisr[3].count");
    // Only extsys_mhu_reset[0] leads to the mailboxes.
    EXPECT_TRUE(rig.se.extsys_mhu_reset[0].setValue.reachesImplementation());
    for (std::size_t i = 1; i < SE::kExtsysMhuResets; ++i)
        EXPECT_FALSE(rig.se.extsys_mhu_reset[i].setValue.reachesImplementation()) << i;
    // Although this element is wired, a Set on it moves none of the recorded lines, inside or
    // outside.
    SeRig::drive(&rig.se.extsys_mhu_reset[0], zg::Signal::Set);
    EXPECT_EQ(lines.recorder.take(), Log{});
    EXPECT_EQ(outside.take(), Log{});

    // The watchdog sets intisr[3], the crypto accelerator then clears it:
    // the last change wins.
    SeRig::drive(rig.se.child(SE::kWatchdog)->getPort("irq_out"), zg::Signal::Set);
    EXPECT_EQ(rig.input("intisr[3]"), 0u);
    // The two sources are not combined: the watchdog still holds its line Set, and an OR would
    // have kept the input at 0. The count rises by two, one for each source.
    SeRig::drive(rig.se.child(SE::kSarnic)->getPort("irq"), zg::Signal::Clear);
    EXPECT_EQ(rig.input("intisr[3]"), 1u);
    EXPECT_EQ(rig.input("intisr[3].count"), counts + 2);
}

TEST(HalvoSE, PoresetSetResetsEverythingThroughDirectReset)
{
    SeRig rig;
    Lines lines(rig.se);
    host_blocks_test::OutputRecorder outside;
    outside.signal(&rig.se.se_mhu_reset, "se_mhu_reset");
    rig.start();
    // Something to reset: timer0's reload register and the chassis block's
    // mask.
    EXPECT_EQ(rig.core.write(0x50000008, 0x1234), 1);
    EXPECT_EQ(rig.core.write(0x5008E020, 0xFF), 1);
    // Drops what the start drove, so that the logs below hold the effect of poreset alone.
    lines.recorder.take();
    outside.take();
    std::uint64_t const poresets = rig.input("poreset.count");

    SeRig::drive(&rig.se.poreset, zg::Signal::Set);
    // A Set raises the peripherals' line first and then pulses both core resets, so their Clear
    // comes within the same call. The peripherals' line and se_mhu_reset follow the level and stay
    // Set until poreset is cleared.
    EXPECT_EQ(lines.recorder.take(),
              (Log{"peripherals=Set", "poreset=Set", "sysreset=Set", "poreset=Clear", "sysreset=Clear"}));
    EXPECT_EQ(outside.take(), Log{"se_mhu_reset=Set"});
    EXPECT_EQ(rig.input("poreset"), 1u);
    EXPECT_EQ(rig.input("sysreset"), 1u);
    // Two more drives, Set and Clear, confirm that the core saw the whole pulse although it ends
    // at the level it began with.
    EXPECT_EQ(rig.input("poreset.count"), poresets + 2);
    std::uint64_t value = 0;
    // Zero here and in the mask below shows that the reset reached both the timer and the chassis
    // block.
    EXPECT_EQ(rig.core.read(0x50000008, value, 2), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig.coreRead(0x5008E020, value, 4), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 0u);

    // Clear resets nothing and drives the core's resets Clear again.
    EXPECT_EQ(rig.core.write(0x50000008, 0x1234), 1);
    SeRig::drive(&rig.se.poreset, zg::Signal::Clear);
    EXPECT_EQ(lines.recorder.take(), (Log{"peripherals=Clear", "poreset=Clear", "sysreset=Clear"}));
    EXPECT_EQ(outside.take(), Log{"se_mhu_reset=Clear"});
    EXPECT_EQ(rig.core.read(0x50000008, value, 2), 1);
    EXPECT_EQ(value, 0x1234u);
}

TEST(HalvoSE, DirectResetTraces)
{
    // `entry` expects the enter and leave lines of directreset, `lines` the messages between them.
    // The first needs level 4, the second level 1.
    struct Case
    {
        char const* diagnostics;
        bool entry;
        bool lines;
    } const cases[] = {{"0", false, false}, {"1", false, true}, {"4", true, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.diagnostics);
        SeRig rig(zg::Params{{"diagnostics", c.diagnostics}});
        rig.start();
        std::string const path = zg::instancePathBelowRoot(rig.se);
        // Both drives run under one capture, so the expected text is one block: the Set part
        // followed by the Clear part.
        zg_test::Output const output = zg_test::captured([&] {
            SeRig::drive(&rig.se.poreset, zg::Signal::Set);
            SeRig::drive(&rig.se.poreset, zg::Signal::Clear);
        });
        std::string expected;
        for (char const* state : {"Set", "Clear"}) {
            bool const set = std::string(state) == "Set";
            if (c.entry)
                expected += path + "::directreset(" + state + ") enter\n";
            if (c.lines) {
                expected += path + "::secenc_peripherals_reset(" + state + ") enter\n";
                // The two states differ in wording too: a Set pulses the core's resets, a Clear
                // only drives them Clear.
                expected += path + (set ? "::directreset: pulsing VantelL11 sysreset & poreset\n"
                                        : "::directreset: clearing VantelL11 sysreset & poreset\n");
            }
            if (c.entry)
                expected += path + "::directreset() leave\n";
        }
        // A substring search allows other components to print before and after, but the enclave's
        // lines have to be consecutive. At level 0 the expected text is empty and this check
        // passes on any output, so the one below covers that case.
        EXPECT_NE(output.out.find(expected), std::string::npos) << output.out << "---\n" << expected;
        if (!c.lines) {
            EXPECT_EQ(output.out.find(path + "::"), std::string::npos) << output.out;
        }
    }
}

TEST(HalvoSE, ResetRequestPulseLeavesTheSyndromeAndLeavesTheEnclave)
{
    SeRig rig;
    Lines lines(rig.se);
    rig.start();
    lines.recorder.take();
    zg::Port* const request = rig.se.child(SE::kCpu)->getPort("sysresetreq");
    // A local port joined to the core's sysresetreq plays the core's part for one pulse, and is
    // unjoined before the log is read.
    Meridan_NMS::Signal_63 core;
    zg::Port::connectToWithResult(&core, request);
    core.setValue(zg::Signal::Set);
    core.setValue(zg::Signal::Clear);
    core.disconnectFrom(request);
    Log const log = lines.recorder.take();
    // Looks for single entries and not for the whole log, because the request comes back as a
    // reset and drives further lines around them.
    EXPECT_NE(std::find(log.begin(), log.end(), "soc_reset_out=Set"), log.end()) << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "poreset=Set"), log.end()) << ::testing::PrintToString(log);
    std::uint64_t syndrome = 0;
    EXPECT_EQ(rig.coreRead(0x50080000, syndrome, 4), vexal::VOKA_STATUS_OK);
    // Offset 0 of the system control block is the syndrome. Bit 0 is still set after the reset
    // that the request itself caused, which the poreset entry above confirms.
    EXPECT_EQ(syndrome & 1u, 1u);
}

TEST(HalvoSE, InitSendsTheCalibrationOnceResetClearsTheInternalDrivers)
{
    SeRig rig(zg::Params{{"ClkCtrl.clkSelect.diagnostics", "1"}});
    Lines lines(rig.se);
    // Configure and init are called by hand in place of start(), which leaves out the reset. What
    // the recorder holds next therefore comes from init alone.
    rig.rig.block->controlPort().configure(zg::Params());
    rig.rig.block->controlPort().init();
    EXPECT_EQ(lines.recorder.take(), Log{"stcalib=0x1000147"});
    // Since start() is not used in this test, the core's view is fetched here, before the first
    // rig.input() call.
    rig.cpu = rig.childView(SE::kCpu);
    EXPECT_EQ(rig.input("stcalib"), 0x01000147u);
    EXPECT_EQ(rig.input("stcalib.count"), 1u);

    // Leaves the peripherals' line Set, so that the reset below has a line to bring back.
    SeRig::drive(&rig.se.poreset, zg::Signal::Set);
    lines.recorder.take();
    rig.rig.block->controlPort().reset(0);
    // se_mhu_reset shares its line with the peripherals reset that feeds
    // it.
    EXPECT_EQ(lines.recorder.take(), (Log{"poreset=Clear", "sysreset=Clear", "peripherals=Clear", "intisr4=Clear"}));
    EXPECT_EQ(rig.input("intisr[4]"), 1u);
    // Still one: the calibration value belongs to init and is not sent again by a reset.
    EXPECT_EQ(rig.input("stcalib.count"), 1u);
}

TEST(HalvoSE, ParameterAccessorsOnlyStore)
{
    SeRig rig;
    std::int64_t value = -1;
    EXPECT_EQ(rig.se.parameter_read_func(0x100000AD, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 1);
    // Only the low 32 bits are stored, which gives 5. The constructor would have clamped that to
    // 4; the accessor stores it as it is.
    std::int64_t wide = 0x500000005ll;
    EXPECT_EQ(rig.se.parameter_write_func(0x10000000, &wide), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.se.diagnostics, 5);
    // A boolean looks at all 64 bits, so a value whose low half is zero still counts as true.
    std::int64_t upper = 0x100000000ll;
    EXPECT_EQ(rig.se.parameter_write_func(0x10000028, &upper), vexal::VOKA_STATUS_OK);
    EXPECT_TRUE(rig.se.monitor_clocks);
    // Only stored: the children keep what they were made with.
    std::int64_t seven = 7;
    EXPECT_EQ(rig.se.parameter_write_func(0x1000003E, &seven), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.se.trustedSRAM_config, 7);
    // Started after the writes, and the children still show the defaults 0 and 4. Their values
    // were fixed when the enclave was constructed, so a later write to the enclave does not travel
    // down.
    rig.start();
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kClockWatcher), "diagnostics"), "0");
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kSysCtrlRegs), "trustedSRAM_config"), "4");

    // The refused id is the memory size of the NVM child, which the enclave's own accessors do not
    // know.
    zg_test::expectParameterRefusals(
        rig.se, 0x1000000F, 0x10000000,
        "error: Component__Halvo_SE::parameter_read_func: undefined parameter id '0x1000000f'\n",
        "error: Component__Halvo_SE::parameter_write_func: undefined parameter id '0x1000000f'\n");
}

/// The keys of a map below a prefix, without it.
std::set<std::string> keysBelow(zg::ComponentBase::VOKAMap const& map, std::string const& prefix)
{
    std::set<std::string> keys;
    // rfind with position 0 matches at the start of the key only. A key equal to the prefix gives
    // an empty string, and the set makes two results comparable whatever the order of insertion.
    for (auto const& entry : map)
        if (entry.first.rfind(prefix, 0) == 0)
            keys.insert(entry.first.substr(prefix.size()));
    return keys;
}

TEST(HalvoSE, DebugMapUnderAnyPrefixFilteredChildrenThroughTheirProxies)
{
    SeRig rig;
    rig.start();
    zg::ComponentBase::VOKAMap map;
    vexal::Plexon* const held = rig.se.getDebugView();
    // Occupies one key in advance with a view that is clearly not the timer's, to show that
    // populating the map keeps an entry it finds.
    map["p.se.timer0"] = held;
    rig.se.controlPort().populateVOKAMap(map, "p.");
    rig.se.controlPort().populateVOKAMap(map, "q.");
    // Compared before the lookups with operator[] below, which would insert a key that is not
    // there.
    EXPECT_EQ(keysBelow(map, "p."), keysBelow(map, "q."));
    EXPECT_EQ(map["p.se.timer0"], held);
    // Under the other prefix the key was free, so the timer's own view went in.
    EXPECT_NE(map["q.se.timer0"], held);
    EXPECT_EQ(map["q.se"], rig.se.getDebugView());
    EXPECT_EQ(map.count("p.se.nvm"), 1u);
    // The map goes deeper than the direct children: the memory's bus slave is listed under its
    // parent's path.
    EXPECT_EQ(map.count("p.se.nvm.bus_slave"), 1u);
    std::size_t children = 0;
    // Counts the direct children that have an entry. The bound is a minimum, so a child may lack a
    // view without failing the test.
    for (std::size_t i = 0; i < SE::kChildCount; ++i)
        children += map.count(std::string("p.se.") + SE::kType.children[i].name);
    EXPECT_GE(children, 30u);

    // The enclave's SysCtrlRegs hides what it sets, and clamps a write into
    // the filter's range; the block's own view lists it.
    auto* const sysCtrl = static_cast<vexal::VOKA*>(map["q.se.SysCtrlRegs"]);
    ASSERT_NE(sysCtrl, nullptr);
    EXPECT_EQ(SeRig::parameter(sysCtrl, "BootROM_config"), std::nullopt);
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kSysCtrlRegs), "BootROM_config"), "1");
    // The parameter is hidden from the proxy's list, but a write by its id is still accepted. 9
    // becomes 4, the maximum of the block's declared range, whereas the enclave's constructor
    // stops at 3.
    vexal::VOKAParameterValue_t nine(0x100000AD, vexal::VOKA_PARAM_INT, 9, "");
    vexal::VOKAFactoryErrorMessage_t error{};
    EXPECT_EQ(sysCtrl->VOKASetParameters(1, &nine, &error), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(SeRig::parameter(rig.childView(SE::kSysCtrlRegs), "BootROM_config"), "4");
    auto* const cpu = static_cast<vexal::VOKA*>(map["q.se.cpu"]);
    // Forced by the enclave and therefore hidden here, while VTOR, which a caller may set, stays
    // listed with its default.
    EXPECT_EQ(SeRig::parameter(cpu, "NUM_MPU_REGION"), std::nullopt);
    EXPECT_EQ(SeRig::parameter(cpu, "VTOR"), "1");
}

}  // namespace test_halvo_se
