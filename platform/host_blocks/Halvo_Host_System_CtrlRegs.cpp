/*
 * Keeps one 32-bit word per row of kRegisters and turns register writes into stored state and
 * output signals. Bus accesses pass from readAccess and writeAccess to readRegister and
 * writeRegister, which look the offset up in the table and then choose a case by its number.
 * words_ is indexed by row position, so the table fixes the addresses, the storage and the reset
 * values together. A full reset first zeroes the words and then calls resetRegisters, which
 * restores table values and drives the outputs to match. Invalid accesses are reported but still
 * complete with the same result as valid ones.
 */
#include "platform/host_blocks/Halvo_Host_System_CtrlRegs.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/zg/objects/IndexedPortBehaviour.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace ctrl_regs_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Halvo_Host_System_CtrlRegs", "Peripheral", "Halvo Host Base System Control Registers", "unreleased");

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {0x000, "CLUS_CFG",              "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x010, "PE0_CFG",               "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x014, "PE0_RVBARADDR_LW",      "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x018, "PE0_RVBARADDR_UP",      "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x020, "PE1_CFG",               "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x024, "PE1_RVBARADDR_LW",      "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x028, "PE1_RVBARADDR_UP",      "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x030, "PE2_CFG",               "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x034, "PE2_RVBARADDR_LW",      "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x038, "PE2_RVBARADDR_UP",      "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x040, "PE3_CFG",               "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x044, "PE3_RVBARADDR_LW",      "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x048, "PE3_RVBARADDR_UP",      "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x200, "HOST_RST_SYN",          "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x300, "HOST_CPU_BOOT_MSK",     "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x304, "HOST_CPU_CLUS_PWR_REQ", "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x308, "HOST_CPU_WAKEUP",       "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x310, "EXT_SYS0_RST_CTRL",     "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x314, "EXT_SYS0_RST_ST",       "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x318, "EXT_SYS1_RST_CTRL",     "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x31C, "EXT_SYS1_RST_ST",       "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x320, "EXT_SYS2_RST_CTRL",     "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x324, "EXT_SYS2_RST_ST",       "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x328, "EXT_SYS3_RST_CTRL",     "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x32C, "EXT_SYS3_RST_ST",       "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x400, "BSYS_PWR_REQ",          "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x404, "BSYS_PWR_ST",           "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x500, "HOST_SYS_LCTRL_ST",     "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0x504, "HOST_SYS_LCTRL_SET",    "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x508, "HOST_SYS_LCTRL_CLR",    "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x800, "HOSTCPUCLK_CTRL",       "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x804, "HOSTCPUCLK_DIV0",       "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x808, "HOSTCPUCLK_DIV1",       "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x810, "GICCLK_CTRL",           "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x814, "GICCLK_DIV0",           "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x820, "ACLK_CTRL",             "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x824, "ACLK_DIV0",             "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x830, "CTRLCLK_CTRL",          "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x834, "CTRLCLK_DIV0",          "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x840, "DBGCLK_CTRL",           "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x844, "DBGCLK_DIV0",           "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x850, "HOSTUARTCLK_CTRL",      "Default", 32, "", 0x1,   DebugWrite::ReadWrite},
    {0x854, "HOSTUARTCLK_DIV0",      "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0x860, "REFCLK_CTRL",           "Default", 32, "", 0x101, DebugWrite::ReadWrite},
    {0xA00, "CLKFORCE_ST",           "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xA04, "CLKFORCE_SET",          "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0xA08, "CLKFORCE_CLR",          "Default", 32, "", 0x0,   DebugWrite::ReadWrite},
    {0xA10, "PLL_ST",                "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xB00, "HOST_PPU_INT_ST",       "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xFD0, "PID4",                  "Default", 32, "", 0x04,  DebugWrite::ReadOnly},
    {0xFD4, "PID5",                  "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xFD8, "PID6",                  "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xFDC, "PID7",                  "Default", 32, "", 0x0,   DebugWrite::ReadOnly},
    {0xFE0, "PID0",                  "Default", 32, "", 0x78,  DebugWrite::ReadOnly},
    {0xFE4, "PID1",                  "Default", 32, "", 0xB0,  DebugWrite::ReadOnly},
    {0xFE8, "PID2",                  "Default", 32, "", 0x0B,  DebugWrite::ReadOnly},
    {0xFEC, "PID3",                  "Default", 32, "", 0x00,  DebugWrite::ReadOnly},
    {0xFF0, "CID0",                  "Default", 32, "", 0x0D,  DebugWrite::ReadOnly},
    {0xFF4, "CID1",                  "Default", 32, "", 0xF0,  DebugWrite::ReadOnly},
    {0xFF8, "CID2",                  "Default", 32, "", 0x05,  DebugWrite::ReadOnly},
    {0xFFC, "CID3",                  "Default", 32, "", 0xB1,  DebugWrite::ReadOnly},
};
// clang-format on
static_assert(sizeof kRegisters / sizeof kRegisters[0] == 61, "the block has 61 registers");

/// The registers that the register reset gives their table values; the
/// others keep theirs (the per-core and external-system words are reset by
/// their own steps).
constexpr std::uint32_t kResetByRegisterReset[] = {0x000, 0x300, 0x304, 0x308, 0x500, 0x504, 0x508, 0x800, 0x810,
                                                   0x820, 0x830, 0x840, 0x850, 0x860, 0xA00, 0xA04, 0xA08};

/// The per-core words (0x010 to 0x048) and the external-system words (0x310
/// to 0x32C): no clear touches them.
constexpr bool isArrayWord(std::uint32_t offset)
{
    // The bounds also take in holes such as 0x01C, which does no harm because clearRegisterState
    // asks only about offsets that have a row.
    return (offset >= 0x010 && offset <= 0x048) || (offset >= 0x310 && offset <= 0x32C);
}

constexpr bool isIdentification(std::uint32_t offset)
{
    // No upper bound is needed: readRegister asks after the table lookup has succeeded, and the
    // last row is 0xFFC.
    return offset >= 0xFD0;
}

// These three offsets have rows, so they are listed, yet a read of them is reported and gives 0
// like a read of an unknown offset.
constexpr bool isUnimplementedIdentification(std::uint32_t offset)
{
    return offset >= 0xFD4 && offset <= 0xFDC;
}

// Both masks hold only bit 2, so accesses are 4 bytes wide, which is why readAccess can ignore its
// width argument.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {{1u << 2, true}, {1u << 2, true}, pv::Tx_Result(2), false};

}  // namespace ctrl_regs_detail

namespace Meridan_NMS {

// The upper limit of 4 for num_cores and num_extsys matches the four register groups in the table
// and the four entries of the port arrays; raising one means extending all of them.
GeneratedParameterRow const kHalvoHostSystemCtrlRegsParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Host_System_CtrlRegs::diagnostics>},
    {0x10000066u, "HOST_CPU_TYPE",
     "Host processor model: 0 a single-cluster 32-bit core, 1 a 32-bit core with cluster configuration, 2 and 3 "
     "64-bit cores with reset vector base",
     0, 3, 1, "1", false, &generatedParameterField<&Component__Halvo_Host_System_CtrlRegs::HOST_CPU_TYPE>},
    {0x10000067u, "num_cores", "Number of cores in cluster", 1, 4, 4, "4", false,
     &generatedParameterField<&Component__Halvo_Host_System_CtrlRegs::num_cores>},
    {0x10000068u, "num_extsys", "Number of External Systems", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Host_System_CtrlRegs::num_extsys>},
    {0x10000040u, "EXT_SYS0_CPUWAIT_WEN", "EXT_SYS0_RST_CTRL CPU WAIT field write enable", 0, 1, 1, "true", false,
     &generatedParameterField<&Component__Halvo_Host_System_CtrlRegs::EXT_SYS0_CPUWAIT_WEN>},
};

GeneratedRegisterTable const Component__Halvo_Host_System_CtrlRegs::kRegisterTable = {
    ctrl_regs_detail::kRegisters, sizeof ctrl_regs_detail::kRegisters / sizeof ctrl_regs_detail::kRegisters[0]};

GeneratedTypeDescription const Component__Halvo_Host_System_CtrlRegs::kType = {
    ComponentType::Halvo_Host_System_CtrlRegs,
    "unreleased",
    "Halvo Host Base System Control Registers",
    "Peripheral",
    ctrl_regs_detail::kProperties.entries,
    kHalvoHostSystemCtrlRegsParameters,
    sizeof kHalvoHostSystemCtrlRegsParameters / sizeof kHalvoHostSystemCtrlRegsParameters[0],
    host_blocks::kRegisterWindowChildren,
    2,
    &generatedRegisterTable<Component__Halvo_Host_System_CtrlRegs>,
};

Component__Halvo_Host_System_CtrlRegs::Component__Halvo_Host_System_CtrlRegs(std::string const& instancePath,
                                                                             zg::SimulationContext* context,
                                                                             zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, host_blocks::kRegisterWindowChildren), device_(*this, ctrl_regs_detail::kPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_Host_System_CtrlRegs::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_Host_System_CtrlRegs::init>(this);
    controlPort().reset.bindMember<&Component__Halvo_Host_System_CtrlRegs::reset>(this);
    children_.bindLifecycle();
    // One handler serves all five inputs; the index bound with it tells it which input changed.
    for (std::int32_t i = 0; i < 5; ++i)
        zg::bindIndexedPortBehaviour<&Component__Halvo_Host_System_CtrlRegs::onPpuInterrupt>(
            host_ppu_intr_input[i].setValue, i, this);
    sysresetreq.setValue.bindMember<&Component__Halvo_Host_System_CtrlRegs::onSysresetreq>(this);
    poreset.setValue.bindMember<&Component__Halvo_Host_System_CtrlRegs::onPoreset>(this);

    for (int i = 0; i < 5; ++i)
        publishPorts(*this, {{"host_ppu_intr_input", &host_ppu_intr_input[i], i}});
    publishPorts(*this, {{"sysresetreq", &sysresetreq}, {"poreset", &poreset}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"cfgend", &cfgend[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"cfgte", &cfgte[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"vinithi", &vinithi[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"aa64naa32", &aa64naa32[i], i}});
    publishPorts(*this, {{"cryptodisable", &cryptodisable}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"cp15sdisable", &cp15sdisable[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"rvbaraddr", &rvbaraddr[i], i}});
    publishPorts(*this, {{"cfgsdisable", &cfgsdisable},
                         {"wendra_s", &wendra_s},
                         {"interruptrouterlock", &interruptrouterlock},
                         {"firewall_lock", &firewall_lock},
                         {"hostcpu_clksel", &hostcpu_clksel},
                         {"hostcpu_clken", &hostcpu_clken},
                         {"hostcpu_clkdiv0", &hostcpu_clkdiv0},
                         {"hostcpu_clkdiv1", &hostcpu_clkdiv1}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"extsys_reset_req", &extsys_reset_req[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"extsys_cpuwait", &extsys_cpuwait[i], i}});
    for (int i = 0; i < 4; ++i)
        publishPorts(*this, {{"cpu_wakeup", &cpu_wakeup[i], i}});
    publishPorts(*this, {{"uart_clksel", &uart_clksel}, {"uart_clkdiv", &uart_clkdiv}, {"uart_clken", &uart_clken}});

    // Gives the words a defined 0 before the window is connected. Table values such as 0x1 at
    // 0x300 appear only with the first reset.
    clearRegisterState();
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_Host_System_CtrlRegs::~Component__Halvo_Host_System_CtrlRegs() = default;

void Component__Halvo_Host_System_CtrlRegs::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Halvo_Host_System_CtrlRegs::init()
{
    deliverPendingMessages();
    resetInputState_ = zg::Signal::Clear;
    children_.init();
}

void Component__Halvo_Host_System_CtrlRegs::reset(int level)
{
    defaultReset(this, level);
    // Must come before resetRegisters, or it would wipe the table values restored there, such as
    // 0x101 at 0x860. It also zeroes words that resetRegisters leaves alone, such as the dividers
    // and 0x400.
    clearRegisterState();
    resetRegisters(level);
}

// The offset must have a row, since the lookup result is used without a test. Callers pass fixed
// table offsets or ones they have already looked up. The result is a reference, so the same call
// serves for reading and for updating in place: word(0x018) is words_[3].
std::uint32_t& Component__Halvo_Host_System_CtrlRegs::word(std::uint32_t offset)
{
    return words_[kRegisterTable.indexOf(*kRegisterTable.find(offset))];
}

// Writes 0 and not the table value, so 0x860 holds 0 until resetRegisters gives it 0x101.
void Component__Halvo_Host_System_CtrlRegs::clearRegisterState()
{
    for (std::size_t i = 0; i < kRegisterTable.count; ++i)
        if (!ctrl_regs_detail::isArrayWord(kRegisterTable.rows[i].offset))
            words_[i] = 0;
}

// Reports success for each offset, so a guest that reads an invalid one gets 0 and no abort; only
// the warning shows it.
pv::Tx_Result Component__Halvo_Host_System_CtrlRegs::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                                std::uint64_t& value, bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset));
    return pv::Tx_Result(1);
}

// Neither the master nor the debug flag is looked at: a debugger's write has the same side effects
// as a guest's.
pv::Tx_Result Component__Halvo_Host_System_CtrlRegs::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                                 pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::readRegister(std::uint32_t offset)
{
    using namespace ctrl_regs_detail;
    GeneratedRegisterRow const* row = kRegisterTable.find(offset);
    if (row == nullptr || isUnimplementedIdentification(offset)) {
        printMessage(kSeverityWarning, host_blocks::msg::kCtrlInvalidRead, zg::instancePathBelowRoot(this).c_str(),
                     offset);
        return 0;
    }
    // The value comes from the table because clearRegisterState has zeroed the stored word of this
    // row.
    if (isIdentification(offset))
        return row->resetValue;
    // Each external system has a pair of words 8 bytes apart from the next. With num_extsys = 1,
    // offset 0x31C gives 0xC / 8 = 1, a system that is not there, and reads 0 without a warning.
    if (offset >= 0x310 && offset <= 0x32C && (offset - 0x310) / 8 >= num_extsys)
        return 0;
    switch (offset) {
    // The set and clear registers hold no value of their own; their effect is read back at 0x500
    // and 0xA00.
    case 0x504:
    case 0x508:
    case 0xA04:
    case 0xA08:
        return 0;
    default:
        return words_[kRegisterTable.indexOf(*row)];
    }
}

void Component__Halvo_Host_System_CtrlRegs::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    namespace msg = host_blocks::msg;
    // Traces at level 4 before the offset is checked, so writes that are then ignored or reported
    // show up as well.
    if (diagnostics == 4)
        printMessage(kSeverityInfo, msg::kCtrlWriteTrace, zg::instancePathBelowRoot(this).c_str(), value, offset);
    GeneratedRegisterRow const* row = kRegisterTable.find(offset);
    // The row test keeps holes such as 0x01C out of this branch; they end in the default case with
    // a warning.
    if (row != nullptr && offset >= 0x010 && offset <= 0x048) {
        // Offset 0x034 gives 0x24 / 0x10 = 2, so it belongs to core 2 with base 0x030, and base +
        // 4 makes it the low half of that core's reset vector.
        unsigned const core = (offset - 0x010) / 0x10;
        std::uint32_t const base = 0x010 + 0x10 * core;
        // The reset vector is always handed over as a low and high pair: a write to one half takes
        // the other from its stored word, so a guest may write the halves in either order.
        if (offset == base)
            writeProcessorConfig(core, value);
        else if (offset == base + 4)
            writeResetVectorBase(core, value, word(base + 8));
        else
            writeResetVectorBase(core, word(base + 4), value);
        return;
    }
    if (row != nullptr && offset >= 0x310 && offset <= 0x32C) {
        unsigned const system = (offset - 0x310) / 8;
        // Bit 2 of the offset marks the second word of a pair, the status: 0x318 acts on system 1,
        // 0x31C does nothing. Writes to a status or to an absent system are dropped without a
        // warning.
        if ((offset & 4) == 0 && system < num_extsys)
            handleExternalSystemReset(system, value);
        return;
    }
    // Offsets without a row match no case and reach the default, so the cases that use row->name
    // have a valid row.
    switch (offset) {
    case 0x000:
        writeClusterConfig(value);
        return;
    // These status words ignore a write silently, unlike the default case.
    case 0x200:  // HOST_RST_SYN
    case 0x500:  // HOST_SYS_LCTRL_ST
    case 0xA00:  // CLKFORCE_ST
    case 0xA10:  // PLL_ST
    case 0xB00:  // HOST_PPU_INT_ST
        return;
    case 0x300:
        // Bit 7 of 0x500 locks this register. While unlocked, a write can add bits but not remove
        // them: 0x1 after reset and a write of 0x4 give 0x5.
        if ((word(0x500) & 0x80) == 0)
            word(0x300) |= value & 0xF;
        return;
    case 0x304:
        word(0x304) |= value & 0x3;
        return;
    case 0x308:
        wakeCpus(value);
        return;
    case 0x400: {
        // Requests add up over writes, and bits 2 to 5 of the sum show in the status word at once:
        // writing 0x05 to a cleared register leaves 0x05 in 0x400 and sets 0x04 in 0x404.
        std::uint32_t const request = word(0x400) | (value & 0x3F);
        word(0x400) = request;
        word(0x404) |= request & 0x3C;
        return;
    }
    case 0x504:
        // Only bits 0 to 7 and bit 31 can be set. The outputs are driven after the update so that
        // they follow the new word.
        word(0x500) |= value & 0x800000FFu;
        driveLockOutputs(word(0x500));
        return;
    case 0x508:
        // Once bit 31 is set, writes here are ignored, so the locks hold until a reset zeroes
        // 0x500.
        if ((word(0x500) & 0x80000000u) != 0)
            return;
        // Ones in the written value clear bits: 0x85 with 0x80 written becomes 0x05. The mask
        // loses nothing, since bit 31 is known to be 0 here.
        word(0x500) = (word(0x500) & ~value) & 0xFF;
        driveLockOutputs(word(0x500));
        return;
    case 0x800:
        word(0x800) = writeHostCpuClockControl(row->name, value);
        return;
    case 0x804:
    case 0x808:
        word(offset) = writeHostCpuClockDivider(row->name, value);
        return;
    case 0x810:
    case 0x820:
    case 0x830:
    case 0x840:
        // Four clocks share this helper, and the row name is all that tells it which one is being
        // written.
        word(offset) = writeClockControl(row->name, value);
        return;
    case 0x814:
    case 0x824:
    case 0x834:
    case 0x844:
    case 0x854:
        // The UART divider 0x854 goes through this common helper too, although its control
        // register has one of its own.
        word(offset) = writeClockDivider(row->name, value);
        return;
    case 0x850:
        word(0x850) = writeUartClockControl(value);
        return;
    case 0x860:
        // A write can only add bits in the top byte: 0x101 after reset and a write of 0xFF000002
        // give 0xFF000101.
        word(0x860) |= value & 0xFF000000u;
        return;
    case 0xA04:
        // The mask lets through bits 1 to 4 and 6, so writing 0x03 sets bit 1 only.
        word(0xA00) |= value & 0x5E;
        return;
    case 0xA08:
        // Uses the same mask as the set register: 0x1E with 0x06 written becomes 0x18, and writing
        // 0 changes nothing.
        word(0xA00) &= ~(value & 0x5E);
        return;
    default:
        // Also reached by rows that have no case above, such as the identification words.
        printMessage(kSeverityWarning, msg::kCtrlInvalidWrite, zg::instancePathBelowRoot(this).c_str(), offset);
        return;
    }
}

void Component__Halvo_Host_System_CtrlRegs::resetRegisters(int level)
{
    host_blocks::resetChildrenTraced(children_, level, nullptr);
    // Each listed offset must have a row in kRegisters, because the lookup result is used
    // directly.
    for (std::uint32_t offset : ctrl_regs_detail::kResetByRegisterReset)
        word(offset) = kRegisterTable.find(offset)->resetValue;
    // The second bound keeps the index inside the four-entry port arrays whatever num_cores holds.
    // Words of cores beyond num_cores are left as they are.
    for (unsigned core = 0; core < num_cores && core < 4; ++core) {
        std::uint32_t const base = 0x010 + 0x10 * core;
        word(base) = 0;
        word(base + 4) = 0;
        word(base + 8) = 0;
        // Storing zeros does not by itself tell anyone about the new address, so the helper used
        // for guest writes is called with the cleared pair as well.
        writeResetVectorBase(core, 0, 0);
        host_blocks::drive(vinithi[core], zg::Signal::Clear);
        host_blocks::drive(cfgte[core], zg::Signal::Clear);
        host_blocks::drive(cfgend[core], zg::Signal::Clear);
        // This output is driven only for models 2 and 3, which the parameter text describes as
        // 64-bit cores.
        if (HOST_CPU_TYPE >= 2)
            host_blocks::drive(aa64naa32[core], zg::Signal::Clear);
        host_blocks::drive(cp15sdisable[core], zg::Signal::Clear);
    }
    // These four outputs are not per core, so they are driven once. Words 0x000 and 0x500 are
    // already back at 0 by now.
    host_blocks::drive(cryptodisable, zg::Signal::Clear);
    host_blocks::drive(cfgsdisable, zg::Signal::Clear);
    host_blocks::drive(interruptrouterlock, zg::Signal::Clear);
    host_blocks::drive(firewall_lock, zg::Signal::Clear);
    // Counts down with the decrement inside the test: two systems are reset in the order 1, 0, and
    // with none the body is skipped, so the unsigned index cannot wrap while in use.
    for (unsigned system = num_extsys < 4 ? num_extsys : 4; system-- > 0;)
        resetExternalSystem(system);
}

}  // namespace Meridan_NMS
