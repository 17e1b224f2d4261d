/*
 * Models a small block of 32-bit I/O registers behind a bus window. Bus accesses enter at
 * wendra_s, pass the window's children and the width policy of device_, and end in readAccess or
 * writeAccess, which hand them to the same readRegister and writeRegister that the debug view
 * uses. Init, a control reset and a change of io_reset_in into Set all finish in setResetValues,
 * so the fields get their reset values in one place.
 */
#include "platform/soc/Halvo_IORegs.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace io_regs_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Halvo_IORegs", "Peripheral", "Halvo Drel System Control and I/O Registers", "unreleased");

constexpr std::uint32_t kButton = 0x08;
constexpr std::uint32_t kSwitch = 0x28;
constexpr std::uint32_t kGeneralPurpose1 = 0x50;
constexpr std::uint32_t kGeneralPurpose2 = 0x54;
// The fixed words answered at 0x58 and 0x5C. Those offsets are spelled out both in the register
// table and in readRegister, so a change has to reach both.
constexpr std::uint32_t kPattern3 = 0xF00FF00F;
constexpr std::uint32_t kPattern4 = 0xABBA1234;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kButton,          "FPGAIO_BUTTON",  "Default", 32, "", 0x0,        DebugWrite::ReadWrite},
    {kSwitch,          "FPGAIO_SWITCH",  "Default", 32, "", 0x0,        DebugWrite::ReadOnly},
    {kGeneralPurpose1, "FPGAIO_GP_REG1", "Default", 32, "", 0xFFFFFFFF, DebugWrite::ReadWrite},
    {kGeneralPurpose2, "FPGAIO_GP_REG2", "Default", 32, "", 0xFFFFFFFF, DebugWrite::ReadWrite},
    {0x58,             "FPGAIO_GP_REG3", "Default", 32, "", kPattern3,  DebugWrite::ReadOnly},
    {0x5C,             "FPGAIO_GP_REG4", "Default", 32, "", kPattern4,  DebugWrite::ReadOnly},
};
// clang-format on

/// Aligned reads of 1, 2 and 4 bytes, aligned 4-byte writes; everything else
/// aborts without a message.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(2), false};

}  // namespace io_regs_detail

namespace Meridan_NMS {

GeneratedParameterRow const kHalvoIORegsParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_IORegs::diagnostics>},
};

GeneratedRegisterTable const Component__Halvo_IORegs::kRegisterTable = {
    io_regs_detail::kRegisters, sizeof io_regs_detail::kRegisters / sizeof io_regs_detail::kRegisters[0]};

// The child count 2 is given by hand and has to match host_blocks::kRegisterWindowChildren, from
// which the constructor also builds children_; the parameter count follows its array.
GeneratedTypeDescription const Component__Halvo_IORegs::kType = {
    ComponentType::Halvo_IORegs,
    "unreleased",
    "Halvo Drel System Control and I/O Registers",
    "Peripheral",
    io_regs_detail::kProperties.entries,
    kHalvoIORegsParameters,
    sizeof kHalvoIORegsParameters / sizeof kHalvoIORegsParameters[0],
    host_blocks::kRegisterWindowChildren,
    2,
    &generatedRegisterTable<Component__Halvo_IORegs>,
};

// Binds the lifecycle and the reset input, publishes the ports, then links wendra_s through the
// children to device_.port. diagnostics is declared ahead of device_, so it already has its
// initial value when device_ is constructed with it.
Component__Halvo_IORegs::Component__Halvo_IORegs(std::string const& instancePath, zg::SimulationContext* context,
                                                 zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, host_blocks::kRegisterWindowChildren), device_(*this, io_regs_detail::kPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_IORegs::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_IORegs::init>(this);
    controlPort().reset.bindMember<&Component__Halvo_IORegs::controlReset>(this);
    children_.bindLifecycle();
    io_reset_in.setValue.bindMember<&Component__Halvo_IORegs::onResetInput>(this);
    publishPorts(*this, {{"io_reset_in", &io_reset_in}, {"wendra_s", &wendra_s}});
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_IORegs::~Component__Halvo_IORegs() = default;

void Component__Halvo_IORegs::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// The general-purpose fields start as 0 in the class, so without the call to setResetValues they
// would not read 0xFFFFFFFF before the first reset.
void Component__Halvo_IORegs::init()
{
    children_.init();
    setResetValues();
}

void Component__Halvo_IORegs::controlReset(int level)
{
    defaultReset(this, level);
    // These zeros last only while the children are reset: reset ends in setResetValues, which puts
    // both general-purpose words back to 0xFFFFFFFF.
    button_ = switch_ = generalPurpose1_ = generalPurpose2_ = 0;
    reset(level);
}

void Component__Halvo_IORegs::reset(int level)
{
    // The parameter row limits diagnostics to 4, so only that top level turns the trace on.
    host_blocks::resetChildrenTraced(children_, level, diagnostics > 3 ? this : nullptr);
    setResetValues();
}

// The same values stand in the reset column of kRegisters; change both together.
void Component__Halvo_IORegs::setResetValues()
{
    button_ = 0;
    switch_ = 0;
    generalPurpose1_ = 0xFFFFFFFFu;
    generalPurpose2_ = 0xFFFFFFFFu;
}

void Component__Halvo_IORegs::onResetInput(zg::Signal::State state)
{
    // Only a change into Set counts: from Clear, the sequence Set, Set, Clear, Set resets twice,
    // at the first and the last Set. The state is stored on every call, or Clear could not arm the
    // next reset.
    bool const entersSet = state == zg::Signal::Set && state != lastResetInput_;
    lastResetInput_ = state;
    if (entersSet)
        reset(0);
}

std::uint32_t Component__Halvo_IORegs::readRegister(std::uint32_t offset) const
{
    using namespace io_regs_detail;
    switch (offset) {
    case kButton:
        return button_;
    case kSwitch:
        return switch_;
    case kGeneralPurpose1:
        return generalPurpose1_;
    case kGeneralPurpose2:
        return generalPurpose2_;
    case 0x58:
        return kPattern3;
    case 0x5C:
        return kPattern4;
    // Gaps read as 0 without a warning, unlike writes to them.
    default:
        return 0;
    }
}

void Component__Halvo_IORegs::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace io_regs_detail;
    switch (offset) {
    case kButton:
        // Bits above the width are dropped: 0xFF written here is kept as 0x3.
        button_ = value & 0x3u;
        return;
    case kSwitch:
        switch_ = value & 0xFFu;
        return;
    case kGeneralPurpose1:
        generalPurpose1_ = value;
        return;
    case kGeneralPurpose2:
        generalPurpose2_ = value;
        return;
    default:
        printMessage(kSeverityWarning, host_blocks::msg::kCtrlInvalidWrite, zg::instancePathBelowRoot(this).c_str(),
                     offset);
        return;
    }
}

pv::Tx_Result Component__Halvo_IORegs::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                  std::uint64_t& value, bool /*debug*/)
{
    // Narrow reads may start inside a word: 0x52 & ~3 is 0x50, so FPGAIO_GP_REG1 answers with its
    // whole word.
    value = readRegister(static_cast<std::uint32_t>(offset) & ~3u);
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Halvo_IORegs::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                   pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    // Needs no rounding, as kPolicy lets through just aligned 4-byte writes. The result is OK even
    // when writeRegister has warned.
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
