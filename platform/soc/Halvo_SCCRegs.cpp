/*
 * Models a window of 32-bit configuration and identification registers, one of which drives an
 * output line. Bus accesses pass the window's children and device_ to readAccess or writeAccess,
 * and on to readRegister and writeRegister. The parameters cpuwait, applicationNote, architecture
 * and configRegisterCount act through setResetValues, which init and both reset paths reach; it
 * therefore has to run after configuration, and a later parameter change shows at the next reset.
 * The reset value of CFG_REG6 and writes to it both go through setCpuWait, which drives
 * cpuwait_out when the stored bit changes.
 */
#include "platform/soc/Halvo_SCCRegs.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

#include <cstddef>

namespace scc_regs_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Halvo_SCCRegs", "Peripheral", "Halvo Drel Serial Communication Control(SCC) Registers", "unreleased");

constexpr std::uint32_t kConfig0 = 0x000;
constexpr std::uint32_t kConfig1 = 0x004;
constexpr std::uint32_t kConfig2 = 0x008;
// Has no table row and no storage: a write here is dropped without a warning and a read gives 0.
constexpr std::uint32_t kReserved = 0x00C;
constexpr std::uint32_t kConfig4 = 0x010;
constexpr std::uint32_t kConfig5 = 0x014;
constexpr std::uint32_t kConfig6 = 0x018;
constexpr std::uint32_t kConfig7 = 0x01C;
constexpr std::uint32_t kConfigDataReturn = 0x0A0;
constexpr std::uint32_t kConfigDataOut = 0x0A4;
constexpr std::uint32_t kAuxiliaryId = 0xFF8;
constexpr std::uint32_t kId = 0xFFC;

/// CFG_REG4's fixed value and the two fields of SCC_AID (bits 27..24 and
/// 23..20).
constexpr std::uint32_t kConfig4Value = 2;
constexpr std::uint32_t kAuxiliaryIdHigh = 2;
constexpr std::uint32_t kAuxiliaryIdLow = 1;
/// CFG_REG5 after reset: 32 MHz.
constexpr std::uint32_t kConfig5Reset = 32000000;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kConfig0,          "CFG_REG0",        "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfig1,          "CFG_REG1",        "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfig2,          "CFG_REG2",        "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfig4,          "CFG_REG4",        "Default", 32, "", kConfig4Value, DebugWrite::ReadOnly},
    {kConfig5,          "CFG_REG5",        "Default", 32, "", kConfig5Reset, DebugWrite::ReadWrite},
    {kConfig6,          "CFG_REG6",        "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfig7,          "CFG_REG7",        "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfigDataReturn, "SYS_CFGDATA_RTN", "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kConfigDataOut,    "SYS_CFGDATA_OUT", "Default", 32, "", 0x0,           DebugWrite::ReadWrite},
    {kAuxiliaryId,      "SCC_AID",         "Default", 32, "", 0x02100008,    DebugWrite::ReadOnly},
    {kId,               "SCC_ID",          "Default", 32, "", 0x410421F0,    DebugWrite::ReadOnly},
};
// clang-format on

/// Aligned reads of 1, 2 and 4 bytes, aligned 4-byte writes; everything else
/// aborts without a message.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(2), false};

}  // namespace scc_regs_detail

namespace Meridan_NMS {

// The upper limits matter to setResetValues: 0xFFF, 8 and 21 keep the three numbers inside their
// own bits of SCC_ID and SCC_AID, where they are merged without masking.
GeneratedParameterRow const kHalvoSCCRegsParameters[] = {
    {0x100000C1u, "cpuwait", "Whether to hold SE L11 CPU in reset at boot", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__Halvo_SCCRegs::cpuwait>},
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_SCCRegs::diagnostics>},
    {0x100000C2u, "SCC_ID.AN", "SCC_ID[15:4], Primary part number i.e. Application Note number", 0, 0xFFF, 543, "543",
     false, &generatedParameterField<&Component__Halvo_SCCRegs::applicationNote>},
    {0x100000C3u, "IP_ARCH", "IP Architecture", 0, 8, 4, "0x4", false,
     &generatedParameterField<&Component__Halvo_SCCRegs::architecture>},
    {0x100000C4u, "CFGREGNUM", "Number of SCC Config Registers", 0, 21, 8, "0x8", false,
     &generatedParameterField<&Component__Halvo_SCCRegs::configRegisterCount>},
};

GeneratedRegisterTable const Component__Halvo_SCCRegs::kRegisterTable = {
    scc_regs_detail::kRegisters, sizeof scc_regs_detail::kRegisters / sizeof scc_regs_detail::kRegisters[0]};

GeneratedTypeDescription const Component__Halvo_SCCRegs::kType = {
    ComponentType::Halvo_SCCRegs,
    "unreleased",
    "Halvo Drel Serial Communication Control(SCC) Registers",
    "Peripheral",
    scc_regs_detail::kProperties.entries,
    kHalvoSCCRegsParameters,
    sizeof kHalvoSCCRegsParameters / sizeof kHalvoSCCRegsParameters[0],
    host_blocks::kRegisterWindowChildren,
    2,
    &generatedRegisterTable<Component__Halvo_SCCRegs>,
};

// The control calls, the children's lifecycle and scc_reset_in are bound before the ports are
// published; the window is connected after that, from wendra_s through the children to
// device_.port.
Component__Halvo_SCCRegs::Component__Halvo_SCCRegs(std::string const& instancePath, zg::SimulationContext* context,
                                                   zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, host_blocks::kRegisterWindowChildren), device_(*this, scc_regs_detail::kPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_SCCRegs::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_SCCRegs::init>(this);
    controlPort().reset.bindMember<&Component__Halvo_SCCRegs::controlReset>(this);
    children_.bindLifecycle();
    scc_reset_in.setValue.bindMember<&Component__Halvo_SCCRegs::onResetInput>(this);
    publishPorts(*this, {{"scc_reset_in", &scc_reset_in}, {"wendra_s", &wendra_s}, {"cpuwait_out", &cpuwait_out}});
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_SCCRegs::~Component__Halvo_SCCRegs() = default;

std::uint32_t Component__Halvo_SCCRegs::lookupParameterId(std::string const& name)
{
    // The empty name gets a value of its own, so a caller can tell it from an unknown name.
    if (name.empty())
        return 0xFFFFFFFFu;
    // Matching is exact, case included: "SCC_ID.AN" gives 0x100000C2, while "scc_id.an" matches no
    // row and gives 0, an id that no row uses.
    for (std::size_t i = 0; i < kType.parameterCount; ++i)
        if (name == kType.parameters[i].name)
            return kType.parameters[i].id;
    return 0;
}

void Component__Halvo_SCCRegs::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// The children are initialised first because setResetValues may already drive cpuwait_out.
void Component__Halvo_SCCRegs::init()
{
    children_.init();
    setResetValues();
}

void Component__Halvo_SCCRegs::controlReset(int level)
{
    defaultReset(this, level);
    // CFG_REG6 too, without driving cpuwait_out.
    config0_ = config1_ = config2_ = config4_ = config5_ = config6_ = config7_ = 0;
    // The identification words are cleared as well and stay 0 until reset, at its end, rebuilds
    // them from the parameters.
    configDataReturn_ = configDataOut_ = auxiliaryId_ = id_ = 0;
    reset(level);
}

// Reached from controlReset and, with level 0, from scc_reset_in. The second path skips the
// zeroing, so setCpuWait then compares with the bit stored last.
void Component__Halvo_SCCRegs::reset(int level)
{
    host_blocks::resetChildrenTraced(children_, level, diagnostics > 3 ? this : nullptr);
    setResetValues();
}

void Component__Halvo_SCCRegs::setResetValues()
{
    using namespace scc_regs_detail;
    config1_ = 0;
    config2_ = 0;
    config4_ = kConfig4Value & 0xFu;
    config5_ = kConfig5Reset;
    // Goes through setCpuWait instead of assigning config6_, so that a changed bit also reaches
    // cpuwait_out.
    setCpuWait(cpuwait ? 1 : 0);
    config7_ = 0;
    configDataReturn_ = 0;
    configDataOut_ = 0;
    // (2 << 4 | 1) << 20 is 0x02100000, and the default count 8 makes it 0x02100008, the value
    // listed in kRegisters. Another count changes this word but not that table entry.
    auxiliaryId_ = (((kAuxiliaryIdHigh << 4) | kAuxiliaryIdLow) << 20) | configRegisterCount;
    // With the defaults, 543 is 0x21F, so (0x21F | 0x04100000) << 4 is 0x410021F0, and 4 << 16
    // adds 0x40000, giving 0x410421F0. The part number fills bits 15..4 and the architecture bits
    // 19..16.
    id_ = ((applicationNote | 0x04100000u) << 4) | (static_cast<std::uint32_t>(architecture) << 16);
}

// bit must be 0 or 1, since it is stored unmasked; setResetValues passes one of the two and
// writeRegister masks its value.
void Component__Halvo_SCCRegs::setCpuWait(std::uint32_t bit)
{
    // The comparison has to come before the store, or it would never find a change. An unchanged
    // bit sends no signal, and during the drive config6_ still holds the old bit.
    if (bit != (config6_ & 1u))
        host_blocks::drive(cpuwait_out, bit != 0 ? zg::Signal::Set : zg::Signal::Clear);
    config6_ = bit;
}

void Component__Halvo_SCCRegs::onResetInput(zg::Signal::State state)
{
    // A repeated Set is ignored until another state has been seen, so a line held at Set resets
    // once.
    bool const entersSet = state == zg::Signal::Set && state != lastResetInput_;
    lastResetInput_ = state;
    if (entersSet)
        reset(0);
}

std::uint32_t Component__Halvo_SCCRegs::readRegister(std::uint32_t offset) const
{
    using namespace scc_regs_detail;
    switch (offset) {
    case kConfig1:
        return config1_;
    case kConfig2:
        return config2_;
    // Answered from the constant, so it reads 2 even while controlReset has config4_ at 0.
    case kConfig4:
        return kConfig4Value & 0xFu;
    case kConfig5:
        return config5_;
    case kConfig6:
        return config6_;
    case kConfig7:
        return config7_;
    case kConfigDataReturn:
        return configDataReturn_;
    case kConfigDataOut:
        return configDataOut_;
    case kAuxiliaryId:
        return auxiliaryId_;
    case kId:
        return id_;
    // CFG_REG0, the reserved word and the gaps all read as 0 here, without a warning.
    default:
        return 0;
    }
}

void Component__Halvo_SCCRegs::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace scc_regs_detail;
    switch (offset) {
    // These three offsets take a write and drop it silently, unlike the default case.
    case kConfig0:
    case kReserved:
    case kConfig4:
        return;
    case kConfig1:
        config1_ = value;
        return;
    case kConfig2:
        // Only bit 0 is kept: writing 3 stores 1, writing 2 stores 0.
        config2_ = value & 1u;
        return;
    case kConfig5:
        config5_ = value;
        return;
    case kConfig6:
        setCpuWait(value & 1u);
        return;
    case kConfig7:
        config7_ = value & 1u;
        return;
    // SYS_CFGDATA_RTN, SYS_CFGDATA_OUT, SCC_AID and SCC_ID have no case above, so writing them
    // warns just as writing a gap does.
    default:
        printMessage(kSeverityWarning, host_blocks::msg::kCtrlInvalidWrite, zg::instancePathBelowRoot(this).c_str(),
                     offset);
        return;
    }
}

pv::Tx_Result Component__Halvo_SCCRegs::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                   std::uint64_t& value, bool /*debug*/)
{
    // A byte read at 0xFFE is rounded down to 0xFFC and gets the whole SCC_ID word.
    value = readRegister(static_cast<std::uint32_t>(offset) & ~3u);
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Halvo_SCCRegs::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                    pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    // The policy has already refused narrow and misaligned writes, so the offset is a multiple of
    // 4 and can match the cases exactly. Dropped and warned writes complete as OK too.
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
