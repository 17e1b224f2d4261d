/*
 * Serves bus and debugger accesses to a small register block in which one master may write four
 * words once per reset. Bus accesses come in at readAccess and writeAccess, are carried out by
 * readRegister and writeRegister, and end in finish, which turns the shared flag abortPending_
 * into the transaction's result. The debugger entry points use the same two workers but skip
 * finish, so they must not leave that flag set. Both kinds of reset meet in resetRegisters, which
 * gives back the write permissions held in writeArmed_.
 */
#include "platform/host_blocks/Halvo_Boot_InstructionRegs.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace boot_registers_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Halvo_Boot_InstructionRegs", "Peripheral", "Halvo Boot Instruction Registers", "unreleased");

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {0x000, "BIR[0]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x004, "BIR[1]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x008, "BIR[2]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x00C, "BIR[3]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x010, "BIR[4]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x014, "BIR[5]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x018, "BIR[6]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x01C, "BIR[7]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x020, "BIR[8]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x024, "BIR[9]",  "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x028, "BIR[10]", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x02C, "BIR[11]", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x030, "BIR[12]", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x034, "BIR[13]", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x038, "BIR[14]", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {0x03C, "BIR[15]", "Default", 32, "", 0, DebugWrite::ReadWrite},
};
// clang-format on

/// The identification words, reachable by bus only.
struct IdentificationWord
{
    std::uint32_t offset;
    std::uint32_t value;
};
constexpr IdentificationWord kIdentification[] = {
    {0xFD0, 0x04}, {0xFE0, 0x72}, {0xFE4, 0xB0}, {0xFE8, 0x0B}, {0xFEC, 0x00},
    {0xFF0, 0x0D}, {0xFF4, 0xF0}, {0xFF8, 0x05}, {0xFFC, 0xB1},
};

// Null means that no identification word lives at the offset: 0xFE4 finds the row with 0xB0, while
// 0xFD4 finds nothing and is then treated as reserved.
IdentificationWord const* findIdentification(std::uint32_t offset)
{
    return zg::findByOffset(kIdentification, sizeof kIdentification / sizeof kIdentification[0], offset);
}

constexpr std::uint32_t kAbort = 2;

// Each mask has one bit per log2 of an access width: reads may be 1, 2, 4 or 8 bytes wide, writes
// 4 bytes only. That is why readRegister handles narrow widths and writeAccess is given no width.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2) | (1u << 3), true}, {1u << 2, true}, pv::Tx_Result(kAbort), true};

}  // namespace boot_registers_detail

namespace Meridan_NMS {

GeneratedParameterRow const kHalvoBootInstructionRegsParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Boot_InstructionRegs::diagnostics>},
    {0x100000A2u, "RO_ACCESS", "Stream ID of master for BIR read access", 0, 32, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Boot_InstructionRegs::RO_ACCESS>},
    {0x1000006Du, "RW_ACCESS", "Stream ID of master for BIR write access", 0, 32, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Boot_InstructionRegs::RW_ACCESS>},
};

GeneratedRegisterTable const Component__Halvo_Boot_InstructionRegs::kRegisterTable = {
    boot_registers_detail::kRegisters,
    sizeof boot_registers_detail::kRegisters / sizeof boot_registers_detail::kRegisters[0]};

GeneratedTypeDescription const Component__Halvo_Boot_InstructionRegs::kType = {
    ComponentType::Halvo_Boot_InstructionRegs,
    "unreleased",
    "Halvo Boot Instruction Registers",
    "Peripheral",
    boot_registers_detail::kProperties.entries,
    kHalvoBootInstructionRegsParameters,
    sizeof kHalvoBootInstructionRegsParameters / sizeof kHalvoBootInstructionRegsParameters[0],
    host_blocks::kRegisterWindowChildren,
    2,
    &generatedRegisterTable<Component__Halvo_Boot_InstructionRegs>,
};

// diagnostics is declared ahead of device_ in the class, so it already holds its initial value
// when device_ is built from it. In the body the handlers are bound before the ports are published
// and the window is connected.
Component__Halvo_Boot_InstructionRegs::Component__Halvo_Boot_InstructionRegs(std::string const& instancePath,
                                                                             zg::SimulationContext* context,
                                                                             zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, host_blocks::kRegisterWindowChildren),
      device_(*this, boot_registers_detail::kPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_Boot_InstructionRegs::configure>(this);
    controlPort().reset.bindMember<&Component__Halvo_Boot_InstructionRegs::reset>(this);
    children_.bindLifecycle();
    poreset.setValue.bindMember<&Component__Halvo_Boot_InstructionRegs::onPoreset>(this);
    publishPorts(*this, {{"poreset", &poreset}, {"wendra_s", &wendra_s}});
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_Boot_InstructionRegs::~Component__Halvo_Boot_InstructionRegs() = default;

void Component__Halvo_Boot_InstructionRegs::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Clears the words here and leaves the rest to resetRegisters, so that onPoreset can share that
// part without losing them.
void Component__Halvo_Boot_InstructionRegs::reset(int level)
{
    defaultReset(this, level);
    for (std::uint32_t& word : bir_)
        word = 0;
    resetRegisters(level);
}

void Component__Halvo_Boot_InstructionRegs::resetRegisters(int level)
{
    // This component is passed along for tracing from diagnostics level 4 up; below that a null
    // pointer is passed.
    host_blocks::resetChildrenTraced(children_, level, diagnostics > 3 ? this : nullptr);
    for (bool& armed : writeArmed_)
        armed = true;
    abortPending_ = false;
    debugAccess_ = false;
}

// Both levels are traced, but only Set acts, and the level is not remembered: the words can be
// written again while the input is still Set.
void Component__Halvo_Boot_InstructionRegs::onPoreset(zg::Signal::State state)
{
    if (diagnostics != 0)
        host_blocks::trace(host_blocks::msg::kBirResetEnter, zg::instancePathBelowRoot(this).c_str(),
                           host_blocks::stateName(state));
    if (state == zg::Signal::Set)
        resetRegisters(0);
}

// Fits formats that take the instance path and an offset; the wrong-master message also needs the
// master id, so writeRegister prints that one directly.
void Component__Halvo_Boot_InstructionRegs::warn(char const* format, std::uint32_t offset)
{
    printMessage(kSeverityWarning, format, zg::instancePathBelowRoot(this).c_str(), offset);
}

std::uint32_t Component__Halvo_Boot_InstructionRegs::readRegister(std::uint32_t offset, std::uint32_t width)
{
    namespace msg = host_blocks::msg;
    // Covers the sixteen aligned slots 0x000 to 0x03C; a misaligned offset such as 0x002 drops
    // through to the reserved case.
    if (offset <= 0x03C && offset % 4 == 0) {
        // Offset 0x024 is slot 9, and 9 % 4 = 1, so it shows bir_[1].
        std::uint32_t const value = bir_[(offset / 4) % 4];
        // Narrow reads keep the low end without a shift, as the offset is a multiple of 4 here:
        // 0x11223344 read with width 1 gives 0x44.
        if (width == 1)
            return value & 0xFF;
        if (width == 2)
            return value & 0xFFFF;
        // Widths 4 and 8 both end here; for 8 the upper half of the caller's 64-bit value is zero.
        return value;
    }
    // The width is not applied, because each constant fits in one byte and a narrow read gives the
    // same result.
    if (auto const* word = boot_registers_detail::findIdentification(offset))
        return word->value;
    if (debugAccess_) {
        warn(msg::kDebugReservedRead, offset);
    } else {
        warn(msg::kReservedRead, offset);
        abortPending_ = true;
    }
    return 0;
}

void Component__Halvo_Boot_InstructionRegs::writeRegister(std::uint32_t offset, std::uint32_t value,
                                                          std::uint32_t master)
{
    namespace msg = host_blocks::msg;
    // The master is checked before the offset, so a foreign master gets the same warning at any
    // address and cannot use up a write permission.
    if (master != RW_ACCESS) {
        printMessage(kSeverityWarning, msg::kWrongMaster, zg::instancePathBelowRoot(this).c_str(), master, offset);
        abortPending_ = true;
        return;
    }
    if (offset <= 0x00C && offset % 4 == 0) {
        unsigned const index = offset / 4;
        // The first write to 0x008 stores the value and clears writeArmed_[2], even if the value
        // is 0; a second one falls through to the warning and the first value stays.
        if (writeArmed_[index]) {
            bir_[index] = value;
            writeArmed_[index] = false;
            return;
        }
        warn(msg::kWriteOnce, offset);
    } else if ((offset <= 0x03C && offset % 4 == 0) || boot_registers_detail::findIdentification(offset) != nullptr) {
        // Taken by slots 4 to 15 as well: 0x010 reads the same word as 0x000 but cannot be used to
        // write it.
        warn(msg::kReadOnlyWrite, offset);
    } else {
        warn(msg::kReservedWrite, offset);
    }
    abortPending_ = true;
}

std::uint32_t Component__Halvo_Boot_InstructionRegs::debugReadRegister(std::uint32_t offset)
{
    // The mark is raised just around the call, so a reserved offset gets the debug message and
    // leaves abortPending_ alone.
    debugAccess_ = true;
    std::uint32_t const value = readRegister(offset, 4);
    debugAccess_ = false;
    return value;
}

void Component__Halvo_Boot_InstructionRegs::debugWriteRegister(std::uint32_t offset, std::uint32_t value)
{
    // Naming RW_ACCESS as the master makes the first check in writeRegister pass whatever the
    // parameter is set to.
    writeRegister(offset, value, RW_ACCESS);
    // A debugger's refused write leaves nothing pending for the bus.
    abortPending_ = false;
}

pv::Tx_Result Component__Halvo_Boot_InstructionRegs::finish()
{
    if (abortPending_) {
        // Without this the next accepted access would be aborted too.
        abortPending_ = false;
        return pv::Tx_Result(boot_registers_detail::kAbort);
    }
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Halvo_Boot_InstructionRegs::readAccess(std::uint64_t offset, std::uint32_t widthLog2,
                                                                std::uint64_t& value, bool debug)
{
    debugAccess_ = debug;
    // The width arrives as a power of two, so widthLog2 = 2 asks for 4 bytes.
    value = readRegister(static_cast<std::uint32_t>(offset), 1u << widthLog2);
    debugAccess_ = false;
    return finish();
}

// The debug flag is ignored: a debug transaction needs the right master id and uses up the
// permission like an ordinary one.
pv::Tx_Result Component__Halvo_Boot_InstructionRegs::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                                 pv::WriteTransaction const& access, bool /*debug*/)
{
    writeRegister(static_cast<std::uint32_t>(offset), value, access.masterId16());
    return finish();
}

}  // namespace Meridan_NMS
