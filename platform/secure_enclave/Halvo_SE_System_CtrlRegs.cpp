/*
 * Turns bus accesses to a register window into reads and writes of stored words, and turns two
 * reset inputs into one reset output. Accesses come in through wendra_s, pass the children and end
 * in readRegister and writeRegister, which share the word array and the register table that
 * indexes it. Both reset inputs go through resetInput, which resets the block, notes the cause and
 * raises the output. The simulation reset takes the same resetRegisters path, but zeroes the words
 * first.
 */
#include "platform/secure_enclave/Halvo_SE_System_CtrlRegs.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"
#include "platform/secure_enclave/EnclaveFilters.h"

#include <algorithm>

namespace system_regs_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Halvo_SE_System_CtrlRegs", "Peripheral", "Halvo Secure Enclave System Control Registers", "unreleased");

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {0x000, "SE_RST_SYN",  "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x004, "SE_RST_MSK",  "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x008, "SE_PWR_CTRL", "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x014, "SE_GP0",      "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x018, "SE_GP1",      "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x01C, "SE_GP2",      "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x020, "SE_GP3",      "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {0x030, "SE_CLK_DIV",  "Default", 32, "", 0x1,        DebugWrite::ReadWrite},
    {0x0F8, "SE_BLD_CFG",  "Default", 32, "", 0x00800020, DebugWrite::ReadOnly},
    {0xFD0, "PID4",        "Default", 32, "", 0x04,       DebugWrite::ReadOnly},
    {0xFE0, "PID0",        "Default", 32, "", 0x79,       DebugWrite::ReadOnly},
    {0xFE4, "PID1",        "Default", 32, "", 0xB0,       DebugWrite::ReadOnly},
    {0xFE8, "PID2",        "Default", 32, "", 0x0B,       DebugWrite::ReadOnly},
    {0xFEC, "PID3",        "Default", 32, "", 0x00,       DebugWrite::ReadOnly},
    {0xFF0, "CID0",        "Default", 32, "", 0x0D,       DebugWrite::ReadOnly},
    {0xFF4, "CID1",        "Default", 32, "", 0xF0,       DebugWrite::ReadOnly},
    {0xFF8, "CID2",        "Default", 32, "", 0x05,       DebugWrite::ReadOnly},
    {0xFFC, "CID3",        "Default", 32, "", 0xB1,       DebugWrite::ReadOnly},
};
// clang-format on
static_assert(sizeof kRegisters / sizeof kRegisters[0] == 18, "the block has 18 registers");

// Each offset must also have a row in kRegisters, because word() dereferences the looked-up row
// without a check.
constexpr std::uint32_t kResetSyndrome = 0x000;
constexpr std::uint32_t kResetMask = 0x004;
constexpr std::uint32_t kPowerControl = 0x008;
constexpr std::uint32_t kClockDivider = 0x030;
constexpr std::uint32_t kBuildConfig = 0x0F8;

}  // namespace system_regs_detail

namespace Meridan_NMS {

// The defaults repeat the member initialisers in the class, and the upper bounds 4 and 7 are the
// limits that readRegister clamps to, so a change to one needs the other.
GeneratedParameterRow const kHalvoSESystemCtrlRegsParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_SE_System_CtrlRegs::diagnostics>},
    {0x100000ADu, "BootROM_config", "Trusted Boot ROM size (0=16KB, 1=32KB, 2=64KB,  3=128KB, 4=256KB)", 0, 4, 1, "1",
     false, &generatedParameterField<&Component__Halvo_SE_System_CtrlRegs::BootROM_config>},
    {0x1000003Eu, "trustedSRAM_config",
     "Trusted SRAM size (0=8KB 1=16KB, 2=32KB, 3=64KB, 4=128KB, 5=256KB, 6=512KB, 7=1024KB )", 0, 7, 4, "4", false,
     &generatedParameterField<&Component__Halvo_SE_System_CtrlRegs::trustedSRAM_config>},
};

GeneratedRegisterTable const Component__Halvo_SE_System_CtrlRegs::kRegisterTable = {
    system_regs_detail::kRegisters, sizeof system_regs_detail::kRegisters / sizeof system_regs_detail::kRegisters[0]};

GeneratedTypeDescription const Component__Halvo_SE_System_CtrlRegs::kType = {
    ComponentType::Halvo_SE_System_CtrlRegs,
    "unreleased",
    "Halvo Secure Enclave System Control Registers",
    "Peripheral",
    system_regs_detail::kProperties.entries,
    kHalvoSESystemCtrlRegsParameters,
    sizeof kHalvoSESystemCtrlRegsParameters / sizeof kHalvoSESystemCtrlRegsParameters[0],
    secure_enclave::kWindowChildren<ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs>,
    2,
    &generatedRegisterTable<Component__Halvo_SE_System_CtrlRegs>,
};

Component__Halvo_SE_System_CtrlRegs::Component__Halvo_SE_System_CtrlRegs(std::string const& instancePath,
                                                                         zg::SimulationContext* context,
                                                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(
          *this,
          secure_enclave::kWindowChildren<ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs>),
      device_(*this, secure_enclave::kRegisterBlockPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_SE_System_CtrlRegs::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_SE_System_CtrlRegs::init>(this);
    controlPort().reset.bindMember<&Component__Halvo_SE_System_CtrlRegs::reset>(this);
    children_.bindLifecycle();
    secenc_reset.setValue.bindMember<&Component__Halvo_SE_System_CtrlRegs::onSecencReset>(this);
    secenc_watchdog_reset.setValue.bindMember<&Component__Halvo_SE_System_CtrlRegs::onSecencWatchdogReset>(this);

    publishPorts(*this, {{"secenc_reset", &secenc_reset},
                         {"secenc_watchdog_reset", &secenc_watchdog_reset},
                         {"wendra_s", &wendra_s},
                         {"secenc_reset_out", &secenc_reset_out}});
    // Needs children_ and device_ to be built already, since it joins the outer port to the device
    // through the child components.
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_SE_System_CtrlRegs::~Component__Halvo_SE_System_CtrlRegs() = default;

void Component__Halvo_SE_System_CtrlRegs::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Leaves words_ alone: the register values come from reset(), not from here.
void Component__Halvo_SE_System_CtrlRegs::init()
{
    deliverPendingMessages();
    // Forgets the last input level, so the first Set after init counts as a change and resets the
    // block.
    resetInputState_ = zg::Signal::Clear;
    host_blocks::drive(secenc_reset_out, zg::Signal::Clear);
    children_.init();
}

void Component__Halvo_SE_System_CtrlRegs::reset(int level)
{
    defaultReset(this, level);
    // Clears what resetRegisters keeps: the syndrome, the mask and the general-purpose words. It
    // has to run before resetRegisters, or it would wipe the clock divider's 1.
    for (std::uint32_t& value : words_)
        value = 0;
    resetRegisters(level);
}

// The index is the row's position in the table, not offset / 4: offset 0x014 is the fourth row and
// so uses words_[3]. The offset must be in the table.
std::uint32_t& Component__Halvo_SE_System_CtrlRegs::word(std::uint32_t offset)
{
    return words_[kRegisterTable.indexOf(*kRegisterTable.find(offset))];
}

std::uint32_t Component__Halvo_SE_System_CtrlRegs::readRegister(std::uint32_t offset)
{
    GeneratedRegisterRow const* row = kRegisterTable.find(offset);
    if (row == nullptr) {
        secure_enclave::reportInvalidAddress(*this, true, offset);
        return 0;
    }
    // Identification registers are constants answered from the table; their entries in words_ are
    // never read.
    if (offset >= 0xFD0)
        return row->resetValue;
    if (offset == system_regs_detail::kBuildConfig) {
        // Values written at run time beyond the parameters' ranges read as
        // their range's end.
        std::uint32_t const sram = std::min<std::uint32_t>(trustedSRAM_config, 7);
        std::uint32_t const rom = std::min<std::uint32_t>(BootROM_config, 4);
        // Each size sets a single bit: bits 19 to 26 for the SRAM and bits 4 to 8 for the ROM, so
        // the two clamped fields cannot overlap. With the defaults 4 and 1 this is 0x800000 | 0x20
        // = 0x00800020, the reset value in the table.
        return 0x80000u << sram | 0x10u << rom;
    }
    return words_[kRegisterTable.indexOf(*row)];
}

void Component__Halvo_SE_System_CtrlRegs::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace system_regs_detail;
    switch (offset) {
    case kResetSyndrome:
    case kBuildConfig:
        return;
    case kResetMask:
        // Only bit 2 can be stored; the other bits read back as 0.
        word(kResetMask) = value & 0x4;
        return;
    case kPowerControl:
        word(kPowerControl) = value & 0x1;
        return;
    case 0x014:
    case 0x018:
    case 0x01C:
    case 0x020:
        word(offset) = value;
        return;
    case kClockDivider:
        // The low five bits are kept and copied to bits 16 to 20: writing 0x25 stores 0x00050005.
        // After a reset the word is plain 1, without the upper copy, until firmware writes it.
        word(kClockDivider) = (value & 0x1F) | (value & 0x1F) << 16;
        return;
    // Also taken by the identification registers from 0xFD0 up: they can be read, but a write to
    // them is reported.
    default:
        secure_enclave::reportInvalidAddress(*this, false, offset);
        return;
    }
}

// Words not named here survive, so firmware can still read the syndrome, the mask and the
// general-purpose words after a reset through the inputs.
void Component__Halvo_SE_System_CtrlRegs::resetRegisters(int level)
{
    // The children's reset is traced only when diagnostics is exactly 4; other values pass null.
    host_blocks::resetChildrenTraced(children_, level, diagnostics == 4 ? this : nullptr);
    word(system_regs_detail::kPowerControl) = 0;
    word(system_regs_detail::kClockDivider) = 1;
    host_blocks::drive(secenc_reset_out, zg::Signal::Clear);
}

void Component__Halvo_SE_System_CtrlRegs::resetInput(zg::Signal::State state, std::uint32_t syndrome)
{
    // A repeated level does nothing, so an input that reports Set twice resets the block once.
    if (state == resetInputState_)
        return;
    resetInputState_ = state;
    if (state != zg::Signal::Set)
        return;
    // The order matters: resetRegisters drives the output Clear, so the output can be Set only
    // afterwards.
    resetRegisters(0);
    // Causes add up, since resetRegisters keeps this word: a reset that is released and then
    // followed by a watchdog reset leaves 0x1 | 0x2 = 0x3. The simulation reset returns it to 0.
    word(system_regs_detail::kResetSyndrome) |= syndrome;
    host_blocks::drive(secenc_reset_out, zg::Signal::Set);
}

void Component__Halvo_SE_System_CtrlRegs::onSecencReset(zg::Signal::State state)
{
    // Bit 0 of the syndrome stands for this input, bit 1 for the watchdog's.
    resetInput(state, 0x1);
}

void Component__Halvo_SE_System_CtrlRegs::onSecencWatchdogReset(zg::Signal::State state)
{
    resetInput(state, 0x2);
}

}  // namespace Meridan_NMS
