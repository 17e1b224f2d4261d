/*
 * Drives the register window, inputs and outputs of a host system control block and compares them
 * with tables of expected results. CtrlRig connects a master and a recorder to the outputs, starts
 * the block and empties both logs, so that the recorded entries belong to the test. Most tests
 * then write registers and check three things: what reads back, which outputs moved and in what
 * order, and which messages were logged. Others pulse the reset and interrupt inputs, step through
 * the external system handshake or look at the parameters. Taking a log empties it, so the next
 * comparison starts afresh.
 */
#include "platform/host_blocks/Halvo_Host_System_CtrlRegs.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_host_system_ctrl_regs {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__Halvo_Host_System_CtrlRegs;
using Factory = Meridan_NMS::Halvo_Host_System_CtrlRegs_ComponentFactoryClass;

/// A control block started (configured, initialised, reset) with `params`,
/// a master on its bus input and every output recorded.
class CtrlRig : public HostBlockRig<Component, Factory>
{
public:
    // The recorders are attached before the start and their log is emptied after it, so reset
    // values driven at start-up do not show in a test. Their connection also matters to the block:
    // with a recorder on extsys_reset_req the request counts as connected, which the handshake
    // tests undo on purpose.
    explicit CtrlRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:ctrl")
    {
        connectMaster();
        // Indices 0 to 3 are tried for each name. Where the block has no such element the port is
        // null, and it is passed on with an empty label.
        for (char const* name : {"cfgend", "cfgte", "vinithi", "aa64naa32", "cp15sdisable", "extsys_reset_req",
                                 "extsys_cpuwait", "cpu_wakeup"})
            for (int i = 0; i < 4; ++i)
                outputs.signal(element(name, i), element(name, i) != nullptr ? indexed(name, i) : "");
        for (int i = 0; i < 4; ++i)
            outputs.value64(element("rvbaraddr", i), indexed("rvbaraddr", i));
        for (char const* name :
             {"cryptodisable", "cfgsdisable", "interruptrouterlock", "firewall_lock", "hostcpu_clken", "uart_clken"})
            outputs.signal(block->getPort(name), name);
        for (char const* name : {"hostcpu_clksel", "uart_clksel"})
            outputs.value(block->getPort(name), name);
        for (char const* name : {"hostcpu_clkdiv0", "hostcpu_clkdiv1", "uart_clkdiv"})
            outputs.rate(block->getPort(name), name);
        start();
        outputs.take();
        takeMessages();
    }

    // Builds the port name, which is also the label in the log, so index 2 of "cpu_wakeup" appears
    // as "cpu_wakeup[2]".
    static std::string indexed(char const* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }
    zg::Port* element(char const* name, int i) { return block->getPort(indexed(name, i)); }
    // Applies one level through a short-lived driver and disconnects it before it is destroyed.
    // The block sees a change of state and keeps no pointer to the driver.
    void input(char const* name, zg::Signal::State state)
    {
        zg::Signal driver;
        zg::Port::connectToWithResult(&driver, block->getPort(name));
        driver.setValue(state);
        driver.disconnectFrom(block->getPort(name));
    }
};

zg::Params withType(unsigned type)
{
    return zg::Params{{"HOST_CPU_TYPE", std::to_string(type)}};
}

// Writes and the values they leave, from a freshly reset block.
struct RegisterCase
{
    char const* name;
    // Pairs of offset and value, carried out in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    // Defaults to an empty log, so a case without this entry also checks that the block stayed
    // silent.
    Messages messages = {};
};

// Several registers echo a field. 0x800 keeps three bits and copies them 8 bits up, so 0xFF reads
// 0x707; 0x824 keeps five bits and copies them 16 up, giving 0x1F001F. 0x810 turns 0x12345678 into
// 0x12007878: the low byte, its copy and the top byte. Others gather bits: 0x300 resets to 1, and
// writing 0x1E gives 0xF, as four bits are kept and ORed in. In 0x860 the top byte, once set,
// stays after a write of 0. Bit 31 of 0x500 makes later clears ineffective.
std::vector<RegisterCase> const kRegisterCases = {
    {"ResetValues",
     {},
     {{0x000, 0x0},
      {0x300, 0x1},
      {0x800, 0x1},
      {0x810, 0x1},
      {0x850, 0x1},
      {0x860, 0x101},
      {0xFD0, 0x04},
      {0xFE0, 0x78},
      {0xFE4, 0xB0},
      {0xFE8, 0x0B},
      {0xFEC, 0x0},
      {0xFF0, 0x0D},
      {0xFF4, 0xF0},
      {0xFF8, 0x05},
      {0xFFC, 0xB1}}},
    {"RefclkOnlyGainsItsTopByte", {{0x860, 0xFFFFFFFF}, {0x860, 0}}, {{0x860, 0xFF000101}}},
    {"HostCpuClockKeepsThreeBitsAndACopy", {{0x800, 0xFF}}, {{0x800, 0x707}}},
    {"ClockControlKeepsSelectionCopyAndDelay", {{0x810, 0x12345678}}, {{0x810, 0x12007878}}},
    {"DividerKeepsFiveBitsAndACopy", {{0x824, 0xFFFFFFFF}, {0x804, 0x3}}, {{0x824, 0x1F001F}, {0x804, 0x30003}}},
    {"ClockForceSetThenClear", {{0xA04, 0xFF}, {0xA08, 0x02}}, {{0xA00, 0x5C}, {0xA04, 0}, {0xA08, 0}}},
    {"BasePowerStatusTakesOnlyBitsFiveToTwo", {{0x400, 0x3}}, {{0x400, 0x3}, {0x404, 0x0}}},
    {"BasePowerRequestAccumulates", {{0x400, 0x3}, {0x400, 0x4}}, {{0x400, 0x7}, {0x404, 0x4}}},
    {"BootMaskAndPowerRequestOrIn", {{0x300, 0x1E}, {0x304, 0x6}, {0x304, 0x1}}, {{0x300, 0xF}, {0x304, 0x3}}},
    {"ResetVectorBaseDropsLowBitsAndKeepsTwelveUpper",
     {{0x024, 0x12345677}, {0x028, 0xFFFFFABC}},
     {{0x024, 0x12345674}, {0x028, 0xABC}},
     {{"PE_RVBAR_LW not implemented for HOST_CPU_TYPE=1\n", 1},
      {"PE_RVBAR_LW not implemented for HOST_CPU_TYPE=1\n", 1}}},
    {"LockSetAndClearWriteOnlyRead0", {{0x504, 0x800000FF}}, {{0x500, 0x800000FF}, {0x504, 0}, {0x508, 0}}},
    {"LockedClearIsIgnored", {{0x504, 0x80000001}, {0x508, 0x1}}, {{0x500, 0x80000001}}},
    {"StatusRegistersIgnoreWrites",
     {{0x200, 0xF}, {0x500, 0xF}, {0xA00, 0xF}, {0xA10, 0xF}, {0xB00, 0xF}},
     {{0x200, 0}, {0x500, 0}, {0xA00, 0}, {0xA10, 0}, {0xB00, 0}}},
    {"ProcessorConfigKeepsFourBits", {{0x030, 0xFF}}, {{0x030, 0xF}}},
};

TEST(CtrlRegsRegisterTest, WritesLeaveTheStatedValues)
{
    for (RegisterCase const& c : kRegisterCases) {
        SCOPED_TRACE(c.name);
        // A fresh block per case, since many registers accumulate bits from one write to the next.
        CtrlRig rig;
        for (auto const& w : c.writes)
            EXPECT_EQ(rig.write(w.first, w.second), 1);
        for (auto const& r : c.reads)
            EXPECT_EQ(rig.read(r.first), r.second) << std::hex << r.first;
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

// Accesses the window refuses, and the error paths of the register map.
TEST(CtrlRegsAccessTest, OnlyAlignedWordsAreTakenAndUnknownOffsetsWarn)
{
    CtrlRig rig;
    std::uint64_t value = 0;
    // Half word, misaligned word, double word and byte accesses abort, without a message and
    // without changing the register.
    EXPECT_EQ(rig.read(0x800, value, 1), 2);
    EXPECT_EQ(rig.read(0x802, value, 2), 2);
    EXPECT_EQ(rig.read(0x800, value, 3), 2);
    EXPECT_EQ(rig.write(0x800, 0x2, 0), 2);
    EXPECT_EQ(rig.read(0x800), 0x1u);
    EXPECT_EQ(rig.takeMessages(), Messages{});

    // An aligned word at an unknown offset is served with 0 and a warning instead of an abort.
    // 0xFEC also reads 0, but it is a known register and adds no message.
    EXPECT_EQ(rig.read(0xFD4, value), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig.read(0x100, value), 1);
    EXPECT_EQ(rig.read(0xFEC), 0u);
    // 0x404 can be read but not written, so the write is reported as an invalid address although
    // its status is 1.
    EXPECT_EQ(rig.write(0x404, 0x3C), 1);
    EXPECT_EQ(rig.write(0xFE0, 1), 1);
    EXPECT_EQ(rig.read(0x404), 0u);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"ctrl: Read access error: Invalid address 0xfd4\n", 0},
                                            {"ctrl: Read access error: Invalid address 0x100\n", 0},
                                            {"ctrl: Write access error: Invalid address 0x404\n", 0},
                                            {"ctrl: Write access error: Invalid address 0xfe0\n", 0}}));
    // Beyond the window the decoder refuses.
    EXPECT_EQ(rig.read(0x1000, value), 2);
}

TEST(CtrlRegsAccessTest, ExternalSystemsBeyondTheCountReadZeroAndIgnoreWrites)
{
    CtrlRig rig(zg::Params{{"num_extsys", "2"}});
    // The register pairs are 8 bytes apart from 0x310, so with two systems 0x318 belongs to the
    // last one. 0x320 would be the third: it reads 0 and drops writes, without the warning that an
    // unknown offset gets.
    EXPECT_EQ(rig.read(0x318), 0x1u);
    EXPECT_EQ(rig.read(0x320), 0u);
    EXPECT_EQ(rig.write(0x320, 0x3), 1);
    EXPECT_EQ(rig.read(0x320), 0u);
    EXPECT_EQ(rig.read(0x324), 0u);
    EXPECT_EQ(rig.takeMessages(), Messages{});
    EXPECT_EQ(rig.outputs.take(), Log{});
}

TEST(CtrlRegsAccessTest, DiagnosticsFourTracesEveryWriteBeforeItsWarning)
{
    CtrlRig rig(zg::Params{{"diagnostics", "4"}});
    EXPECT_EQ(rig.write(0x100, 0xAB), 1);
    EXPECT_EQ(rig.write(0x304, 0x1), 1);
    // The trace has severity 1 and comes before the warning for the same write. A write to a known
    // register leaves the trace alone.
    EXPECT_EQ(rig.takeMessages(), (Messages{{"ctrl: write of 0xab to 0x100\n", 1},
                                            {"ctrl: Write access error: Invalid address 0x100\n", 0},
                                            {"ctrl: write of 0x1 to 0x304\n", 1}}));
}

TEST(CtrlRegsDebugTest, DebugWritesFollowTheTableAndReadOnlyOnesWarn)
{
    // Type 2 is needed because the reset vector outputs are not driven for type 1.
    CtrlRig rig(withType(2));
    EXPECT_EQ(rig.viewWrite(0x014, 0x1000), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0x014), 0x1000u);
    EXPECT_EQ(rig.outputs.take(), Log{"rvbaraddr[0]=0x1000"});
    // The debugger may write 0x014 but not 0x018, which stays 0 and draws a warning.
    rig.viewWrite(0x018, 0xABC);
    EXPECT_EQ(rig.read(0x018), 0u);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"ctrlWrite access error: Read only register - 0x18\n", 0}}));
    // A bus write of the same register is stored and drives the output.
    EXPECT_EQ(rig.write(0x018, 0xABC), 1);
    EXPECT_EQ(rig.viewRead(0x018), 0xABCu);
    // The two registers form one address: 0xABC goes above the 32 bits of 0x1000, which gives
    // 0xabc00001000.
    EXPECT_EQ(rig.outputs.take(), Log{"rvbaraddr[0]=0xabc00001000"});
    EXPECT_EQ(rig.viewRead(0xFFC), 0xB1u);
}

// Outputs driven by register writes, in the order the recording peers see
// them.
struct OutputCase
{
    char const* name;
    // Value for HOST_CPU_TYPE, which decides whether some of these registers act at all.
    unsigned type;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    // The complete list in order; an output driven again with the same level counts as a further
    // entry.
    Log outputs;
    Messages messages;
};

// Bit 7 of the lock register blocks the configuration registers until it is cleared. Bits 2 to 5
// set cp15sdisable[0] to [3], and clearing them drives nothing there. A wake-up write acts on bits
// that are new, and on the highest of those: 0x6 wakes core 2, repeating it wakes none, and 0x7
// then wakes core 0. A divider field n is sent as set(1, n + 1), so 3 gives set(1,4); selection 2
// sends it to clkdiv0, selection 4 to clkdiv1, and selection 1 sends nothing.
std::vector<OutputCase> const kOutputCases = {
    {"LockRefusesClusterConfigUntilCleared",
     1,
     {{0x504, 0x80}, {0x000, 0x1}, {0x508, 0x80}, {0x000, 0x1}},
     {"cfgsdisable=Clear", "interruptrouterlock=Clear", "firewall_lock=Clear", "cfgsdisable=Clear",
      "interruptrouterlock=Clear", "firewall_lock=Clear", "cryptodisable=Set"},
     {{"HOST_LOCK is set, cannot write to CLUS_CFG register\n", 1}}},
    {"LockRefusesProcessorConfig",
     1,
     {{0x504, 0x80}, {0x020, 0x1}},
     {"cfgsdisable=Clear", "interruptrouterlock=Clear", "firewall_lock=Clear"},
     {{"HOST_LOCK is set, cannot write to PE_CFG1registers\n", 1}}},
    {"TypeZeroHasNoClusterConfig", 0, {{0x000, 0x1}}, {}, {{"CLUS_CFG not implemented for all HOST_CPU_TYPE\n", 1}}},
    {"LockedLockRegister",
     1,
     {{0x504, 0x80000001}, {0x508, 0x1}},
     {"cfgsdisable=Clear", "interruptrouterlock=Clear", "firewall_lock=Set"},
     {}},
    {"Cp15sdisableKeepsItsValueWhenItsBitsClear",
     1,
     {{0x504, 0x3C}, {0x508, 0x3C}},
     {"cfgsdisable=Clear", "cp15sdisable[0]=Set", "cp15sdisable[1]=Set", "cp15sdisable[2]=Set", "cp15sdisable[3]=Set",
      "interruptrouterlock=Clear", "firewall_lock=Clear", "cfgsdisable=Clear", "interruptrouterlock=Clear",
      "firewall_lock=Clear"},
     {}},
    {"TypeOneProcessorConfigLeavesAa64naa32",
     1,
     {{0x010, 0xF}, {0x014, 0x100}},
     {"vinithi[0]=Set", "cfgte[0]=Set", "cfgend[0]=Set"},
     {{"PE_RVBAR_LW not implemented for HOST_CPU_TYPE=1\n", 1}}},
    {"TypeTwoProcessorConfigDrivesAa64naa32",
     2,
     {{0x010, 0x9}},
     {"aa64naa32[0]=Set", "vinithi[0]=Clear", "cfgte[0]=Clear", "cfgend[0]=Set"},
     {}},
    {"TypeTwoResetVectorBase",
     2,
     {{0x024, 0x12345678}, {0x028, 0xABC}},
     {"rvbaraddr[1]=0x12345678", "rvbaraddr[1]=0xabc12345678"},
     {}},
    {"WakeUpOnlyTheHighestNewCore",
     1,
     {{0x308, 0x6}, {0x308, 0x6}, {0x308, 0x7}},
     {"cpu_wakeup[2]=Clear", "cpu_wakeup[0]=Clear"},
     {}},
    {"DividerFollowsSelectionTwo",
     1,
     {{0x800, 2}, {0x808, 3}, {0x804, 0}},
     {"hostcpu_clken=Set", "hostcpu_clksel=0x1", "hostcpu_clkdiv0=set(1,4)", "hostcpu_clkdiv0=set(1,1)"},
     {}},
    {"DividerFollowsSelectionFour",
     1,
     {{0x800, 4}, {0x804, 0x21}},
     {"hostcpu_clken=Set", "hostcpu_clksel=0x2", "hostcpu_clkdiv1=set(1,2)"},
     {}},
    {"DividerWithSelectionOneDrivesNothing",
     1,
     {{0x800, 1}, {0x804, 3}, {0x808, 3}},
     {"hostcpu_clken=Set", "hostcpu_clksel=0x0"},
     {}},
    {"HostCpuClockGated", 1, {{0x800, 0}}, {"hostcpu_clken=Clear"}, {}},
    {"UartClockNeverEnabled", 1, {{0x850, 0}, {0x850, 2}, {0x854, 5}}, {"uart_clken=Clear", "uart_clksel=0x1"}, {}},
};

TEST(CtrlRegsOutputTest, WritesDriveTheStatedOutputs)
{
    for (OutputCase const& c : kOutputCases) {
        SCOPED_TRACE(c.name);
        CtrlRig rig(withType(c.type));
        // Refused writes also return 1 on the bus; a refusal shows in the missing output and in
        // the message.
        for (auto const& w : c.writes)
            EXPECT_EQ(rig.write(w.first, w.second), 1);
        EXPECT_EQ(rig.outputs.take(), c.outputs);
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

TEST(CtrlRegsOutputTest, LockedConfigurationKeepsItsValues)
{
    CtrlRig rig;
    // The lock must come first: the three writes after it are ignored, and the registers read
    // their reset values, which is 1 for 0x300.
    rig.write(0x504, 0x80);
    rig.write(0x000, 1);
    rig.write(0x010, 0xF);
    rig.write(0x300, 0xF);
    EXPECT_EQ(rig.read(0x000), 0u);
    EXPECT_EQ(rig.read(0x010), 0u);
    EXPECT_EQ(rig.read(0x300), 1u);
}

TEST(CtrlRegsOutputTest, ClockMessagesFromDiagnosticsOne)
{
    CtrlRig rig(zg::Params{{"diagnostics", "1"}});
    rig.write(0x800, 0x2);
    rig.write(0x800, 0x0);
    rig.write(0x808, 0x3);
    // One write logs twice, first with the selection and then with the delay. The fields are
    // printed in decimal: 0x78 is 120 and the top byte 0x12 is 18.
    rig.write(0x810, 0x12345678);
    // Selection 0 is reported as gated, and the top byte still supplies the delay of 5.
    rig.write(0x820, 0x05000000);
    rig.write(0x854, 0x1);
    // The texts are compared whole, line breaks included, so any change of wording in the block
    // shows up here. Divider messages give the stored field plus one: 3 is logged as 4.
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"ctrl: HOSTCPUCLK_CTRL set to 0x2 (new clkselect: 2)clksel: 2)\n", 1},
                        {"ctrl: HOSTCPUCLK_CTRL set to 0x0 (new clkselect: 0)Gated)\n", 1},
                        {"ctrl: HOSTCPUCLK_DIV1 set to 0x3 ( divider: 4)\n", 1},
                        {"ctrl: GICCLK_CTRL set to 0x12345678 (new clkselect: 120)\n", 1},
                        {"ctrl: GICCLK_CTRL set to 0x12345678 (new clkselect: 120)\nclkselect: 120delay: 18)\n", 1},
                        {"ctrl: ACLK_CTRL set to 0x5000000 (new clkselect: 0)\n", 1},
                        {"ctrl: ACLK_CTRL set to 0x5000000 (new clkselect: 0)\nGateddelay: 5)\n", 1},
                        {"ctrl: HOSTUARTCLK_DIV0 set to 0x1 ( divider: 2)\n", 1}}));
}

TEST(CtrlRegsResetTest, ResetInputsShareOneStateAndLeaveTheirSyndrome)
{
    CtrlRig rig;
    rig.write(0x300, 0xF);
    // Going from Clear to Set puts the registers back to their reset values, so 0x300 falls from
    // 0xF to 1.
    rig.input("poreset", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x300), 1u);
    rig.write(0x300, 0xF);
    rig.input("poreset", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x300), 0xFu) << "a second Set resets nothing";
    rig.input("sysresetreq", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x300), 0xFu) << "the state is shared";
    // Either input can release the shared state. After this Clear, the Set on the other input is a
    // change again and does reset.
    rig.input("poreset", zg::Signal::Clear);
    rig.input("sysresetreq", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x300), 1u);
    // After poreset alone this register reads 0x1, as the next test shows; the later sysresetreq
    // brings it to 0x9. The simulation reset below clears it.
    EXPECT_EQ(rig.read(0x200), 0x9u);
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x200), 0u);
}

TEST(CtrlRegsResetTest, RegisterResetKeepsDividersAndDrivesTheCoreOutputs)
{
    // Two cores and one external system keep the list of outputs short, and show that no output
    // beyond those counts is driven.
    CtrlRig rig(zg::Params{{"HOST_CPU_TYPE", "2"}, {"num_cores", "2"}, {"num_extsys", "1"}});
    rig.write(0x804, 0x3);
    rig.write(0x400, 0x3C);
    rig.write(0x860, 0xFF000000);
    // Drops what the setup writes drove, so the list below comes from the reset input alone.
    rig.outputs.take();
    rig.input("poreset", zg::Signal::Set);
    // The divider and the power request survive this reset, while 0x860 loses its top byte, which
    // no write can clear.
    EXPECT_EQ(rig.read(0x804), 0x30003u);
    EXPECT_EQ(rig.read(0x400), 0x3Cu);
    EXPECT_EQ(rig.read(0x860), 0x101u);
    EXPECT_EQ(rig.read(0x200), 0x1u);
    // Outputs are driven core by core, then the shared ones, then the external system, even where
    // the level has not changed.
    EXPECT_EQ(rig.outputs.take(),
              (Log{"rvbaraddr[0]=0x0", "vinithi[0]=Clear", "cfgte[0]=Clear", "cfgend[0]=Clear", "aa64naa32[0]=Clear",
                   "cp15sdisable[0]=Clear", "rvbaraddr[1]=0x0", "vinithi[1]=Clear", "cfgte[1]=Clear", "cfgend[1]=Clear",
                   "aa64naa32[1]=Clear", "cp15sdisable[1]=Clear", "cryptodisable=Clear", "cfgsdisable=Clear",
                   "interruptrouterlock=Clear", "firewall_lock=Clear", "extsys_cpuwait[0]=Set",
                   "extsys_reset_req[0]=Clear"}));
}

TEST(CtrlRegsResetTest, PowerPolicyInterruptsShowInTheirStatus)
{
    CtrlRig rig;
    rig.input("host_ppu_intr_input[4]", zg::Signal::Set);
    // Input i shows as bit i + 3: input 4 gives 0x80 and input 0 gives 0x08. Clearing an input
    // removes its bit.
    EXPECT_EQ(rig.read(0xB00), 0x80u);
    rig.input("host_ppu_intr_input[0]", zg::Signal::Set);
    rig.input("host_ppu_intr_input[4]", zg::Signal::Clear);
    EXPECT_EQ(rig.read(0xB00), 0x08u);
}

// The external-system handshake: each write from the state the previous
// ones left, with the register pair and the outputs after it.
struct ExtSysStep
{
    std::uint32_t write;
    // Expected value of 0x310 after the write, which can differ from the value written.
    std::uint32_t control;
    // Expected value of 0x314 after the write.
    std::uint32_t status;
    Log outputs;
};

struct ExtSysCase
{
    char const* name;
    // Sets EXT_SYS0_CPUWAIT_WEN. When it is false, no step of the table drives extsys_cpuwait.
    bool cpuWaitWriteEnable;
    // False removes the recorder from the request output before the steps run.
    bool requestConnected;
    std::vector<ExtSysStep> steps;
};

// A request (bit 1) that reaches a peer reads back as control 0x1 with status 4, and the next
// write without that bit returns the status to 0. With no peer the request bit stays in control
// and the status is 6. In the first case the wait bit cannot be set again by writing 1 once it has
// been cleared: the last step writes 0x1 and control stays 0x0, whereas the request in the second
// step did bring it back.
std::vector<ExtSysCase> const kExtSysCases = {
    {"HeldRunningRequestedReleased",
     true,
     true,
     {{0x0, 0x0, 0, {"extsys_reset_req[0]=Clear", "extsys_cpuwait[0]=Clear"}},
      {0x2, 0x1, 4, {"extsys_reset_req[0]=Set", "extsys_cpuwait[0]=Set"}},
      {0x1, 0x1, 0, {"extsys_reset_req[0]=Clear"}},
      {0x0, 0x0, 0, {"extsys_reset_req[0]=Clear", "extsys_cpuwait[0]=Clear"}},
      {0x1, 0x0, 0, {"extsys_reset_req[0]=Clear"}}}},
    {"WithoutWriteEnable",
     false,
     true,
     {{0x0, 0x0, 0, {"extsys_reset_req[0]=Clear"}},
      {0x3, 0x1, 4, {"extsys_reset_req[0]=Set"}},
      {0x0, 0x0, 0, {"extsys_reset_req[0]=Clear"}}}},
    {"UnconnectedRequest", true, false, {{0x2, 0x2, 6, {"extsys_cpuwait[0]=Clear"}}}},
    {"UnconnectedRequestWhileHeld", true, false, {{0x3, 0x3, 6, {}}}},
};

TEST(CtrlRegsExternalSystemTest, TheHandshakeFollowsItsStateTable)
{
    for (ExtSysCase const& c : kExtSysCases) {
        SCOPED_TRACE(c.name);
        CtrlRig rig(zg::Params{{"num_extsys", "1"}, {"EXT_SYS0_CPUWAIT_WEN", c.cpuWaitWriteEnable ? "1" : "0"}});
        if (!c.requestConnected)
            rig.block->getPort("extsys_reset_req[0]")->disconnectAll();
        // Reset again after the possible disconnection, so the handshake starts from its reset
        // state with the final wiring.
        rig.block->controlPort().reset(0);
        // The wait bit comes out of reset set when it is writable and clear when it is not.
        EXPECT_EQ(rig.read(0x310), c.cpuWaitWriteEnable ? 0x1u : 0x0u);
        EXPECT_EQ(rig.read(0x314), 0u);
        // Removes the entries of this reset, so that step 0 is compared with its own outputs.
        rig.outputs.take();
        // All steps of a case share one block, because each expected row depends on the state that
        // the earlier writes left.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            ExtSysStep const& step = c.steps[i];
            SCOPED_TRACE(i);
            rig.write(0x310, step.write);
            EXPECT_EQ(rig.read(0x310), step.control);
            EXPECT_EQ(rig.read(0x314), step.status);
            EXPECT_EQ(rig.outputs.take(), step.outputs);
        }
    }
}

TEST(CtrlRegsTraceTest, DiagnosticsFourTracesInputsAndHandshakesOnStandardOutput)
{
    CtrlRig rig(zg::Params{{"diagnostics", "4"}, {"num_extsys", "1"}});
    zg_test::Output const out = zg_test::captured([&] {
        rig.input("poreset", zg::Signal::Set);
        rig.input("sysresetreq", zg::Signal::Clear);
        rig.input("host_ppu_intr_input[2]", zg::Signal::Set);
        rig.write(0x308, 0x3);
    });
    // These traces go to standard output and not to the message log. Setting poreset runs the
    // whole reset with its handshake, while the Clear on sysresetreq enters and leaves without
    // one. Of the two cores in 0x3, the trace names the higher, CPU-1.
    EXPECT_EQ(out.out, "ctrl::poreset(Set) enter\n"
                       "ctrl::es_reset() enter\n"
                       "ctrl::es_reset_handler() enter\n"
                       "ctrlEXT_SYS0_RST_CTRL set to 0x1\n"
                       "ctrl::es_reset_handler() leave\n"
                       "ctrl::es_reset() leave\n"
                       "ctrl::sysresetreq(Clear) enter\n"
                       "ctrl::sysresetreq() leave\n"
                       "ctrl::host_ppu_intr_input[2](Set) enter\n"
                       "ctrlTurning on CPU-1...\n");
}

TEST(CtrlRegsTypeTest, ParametersKeepDefaultsClampAndReportUnknownIds)
{
    // Two values above their limits come down to 4 and 3, and the switch accepts the word "false".
    CtrlRig rig(zg::Params{{"num_cores", "9"}, {"HOST_CPU_TYPE", "7"}, {"EXT_SYS0_CPUWAIT_WEN", "false"}});
    EXPECT_EQ(rig.block->num_cores, 4u);
    EXPECT_EQ(rig.block->HOST_CPU_TYPE, 3u);
    EXPECT_FALSE(rig.block->EXT_SYS0_CPUWAIT_WEN);
    EXPECT_EQ(rig.block->diagnostics, 0u);
    // No external systems by default, which is why the handshake tests pass num_extsys themselves.
    EXPECT_EQ(rig.block->num_extsys, 0u);

    zg::ComponentFactory* const factory = Factory::create();
    vexal::VOKATargetInfo_t const* info = factory->getTargetInfo(0)->targetInfo;
    EXPECT_STREQ(info->targetName, "Halvo_Host_System_CtrlRegs");
    EXPECT_STREQ(info->description, "Halvo Host Base System Control Registers");
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    ASSERT_EQ(entry->parameterCount, 5u);
    EXPECT_STREQ(entry->parameterInfos[4].name, "EXT_SYS0_CPUWAIT_WEN");
    EXPECT_EQ(entry->parameterInfos[4].dataType, vexal::VOKA_PARAM_BOOL);
    EXPECT_EQ(entry->parameterInfos[2].maxValue, 4);
    // The reference is returned once info and entry are no longer needed.
    factory->dereference();

    std::int64_t value = 0;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000040u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 0);
    // A boolean parameter takes any number through this path; 5 is not 0 and therefore turns the
    // switch on.
    value = 5;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000040u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_TRUE(rig.block->EXT_SYS0_CPUWAIT_WEN);
    zg_test::Output const out = zg_test::captured([&] {
        // An unknown id fails with a general error and a line on standard output that names the id
        // in hexadecimal.
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Halvo_Host_System_CtrlRegs::parameter_read_func: undefined parameter id "
                       "'0x10000001'\n");
}

}  // namespace test_host_system_ctrl_regs
