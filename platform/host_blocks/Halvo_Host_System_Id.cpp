#include "platform/host_blocks/Halvo_Host_System_Id.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace system_id_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Halvo_Host_System_Id", "Peripheral", "Halvo Host System ID Register", "unreleased");

// The identification words.
constexpr std::uint32_t kPid0 = 0x49;
constexpr std::uint32_t kPid1 = 0xB7;
constexpr std::uint32_t kPid2 = 0x1B;
constexpr std::uint32_t kPid3 = 0x00;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {0x000, "BSYS_CFG[0]", "Default", 32, "", 0x4,        DebugWrite::ReadOnly},
    {0x004, "BSYS_CFG[1]", "Default", 32, "", 0x3,        DebugWrite::ReadOnly},
    {0x008, "BSYS_CFG[2]", "Default", 32, "", 0x01220000, DebugWrite::ReadOnly},
    {0x00C, "BSYS_CFG[3]", "Default", 32, "", 0x0,        DebugWrite::ReadOnly},
    {0x040, "SOC_ID",      "Default", 32, "", 0x7620043B, DebugWrite::ReadOnly},
    {0xFC8, "IIDR",        "Default", 32, "", 0x04F1043B, DebugWrite::ReadOnly},
    {0xFD0, "PID4",        "Default", 32, "", 0x04,       DebugWrite::ReadOnly},
    {0xFD4, "PID5",        "Default", 32, "", 0x0,        DebugWrite::ReadOnly},
    {0xFD8, "PID6",        "Default", 32, "", 0x0,        DebugWrite::ReadOnly},
    {0xFDC, "PID7",        "Default", 32, "", 0x0,        DebugWrite::ReadOnly},
    {0xFE0, "PID0",        "Default", 32, "", kPid0,      DebugWrite::ReadOnly},
    {0xFE4, "PID1",        "Default", 32, "", kPid1,      DebugWrite::ReadOnly},
    {0xFE8, "PID2",        "Default", 32, "", kPid2,      DebugWrite::ReadOnly},
    {0xFEC, "PID3",        "Default", 32, "", kPid3,      DebugWrite::ReadOnly},
    {0xFF0, "CID0",        "Default", 32, "", 0x0D,       DebugWrite::ReadOnly},
    {0xFF4, "CID1",        "Default", 32, "", 0xF0,       DebugWrite::ReadOnly},
    {0xFF8, "CID2",        "Default", 32, "", 0x05,       DebugWrite::ReadOnly},
    {0xFFC, "CID3",        "Default", 32, "", 0xB1,       DebugWrite::ReadOnly},
};
// clang-format on

/// The debug view lists PID0 to PID3 before PID4 to PID7.
constexpr std::uint16_t kListing[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 6, 7, 8, 9, 14, 15, 16, 17};
static_assert(sizeof kListing / sizeof kListing[0] == sizeof kRegisters / sizeof kRegisters[0],
              "every register is listed");

Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {1u << 2, true}, {Meridan_NMS::AccessWidthRule::kAnyWidth, false}, pv::Tx_Result(0), true};

constexpr std::uint32_t interfaceIdentification()
{
    return (((((kPid1 << 4) | kPid3) & 0xF0) | (kPid0 & 0xFF) << 4) << 4 | (kPid2 & 0xF0)) << 12 | 0x43B;
}
static_assert(interfaceIdentification() == 0x04F1043B, "IIDR follows from the identification words");

}  // namespace system_id_detail

namespace Meridan_NMS {

GeneratedParameterRow const kHalvoHostSystemIdParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::diagnostics>},
    {0x1000009Bu, "NUM_HOST_CPU", "Number of CPUs in Host System", 1, 4, 4, "0x4", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::NUM_HOST_CPU>},
    {0x10000069u, "NUM_EXTSYS", "Number of External System Implemented", 0, 4, 1, "1", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::NUM_EXTSYS>},
    {0x1000009Cu, "EXTSYS_ORVAN_TZ", " External Systems implemented with Orvan Tezlon", 0, 1, 1, "true", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::EXTSYS_ORVAN_TZ>},
    {0x1000009Du, "OCVM_EN", "Indicates if the OCVM interface is supported", 0, 1, 1, "0x1", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::OCVM_EN>},
    {0x1000009Eu, "NUM_EXP_MST", "Number of Expansion Master interfaces", 1, 4, 2, "0x2", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::NUM_EXP_MST>},
    {0x1000009Fu, "NUM_EXP_SLV", "Number of Expansion Slave interfaces", 1, 4, 2, "0x2", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::NUM_EXP_SLV>},
    {0x100000A0u, "VARIANT", "Major revision of SOC", 0, 15, 0, "0x0", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::VARIANT>},
    {0x100000A1u, "REVISION", "Minor revision of SOC", 0, 15, 0, "0x0", false,
     &generatedParameterField<&Component__Halvo_Host_System_Id::REVISION>},
};

GeneratedRegisterTable const Component__Halvo_Host_System_Id::kRegisterTable = {
    system_id_detail::kRegisters, sizeof system_id_detail::kRegisters / sizeof system_id_detail::kRegisters[0],
    system_id_detail::kListing};

GeneratedTypeDescription const Component__Halvo_Host_System_Id::kType = {
    ComponentType::Halvo_Host_System_Id,
    "unreleased",
    "Halvo Host System ID Register",
    "Peripheral",
    system_id_detail::kProperties.entries,
    kHalvoHostSystemIdParameters,
    sizeof kHalvoHostSystemIdParameters / sizeof kHalvoHostSystemIdParameters[0],
    host_blocks::kRegisterWindowChildren,
    2,
    &generatedRegisterTable<Component__Halvo_Host_System_Id>,
};

Component__Halvo_Host_System_Id::Component__Halvo_Host_System_Id(std::string const& instancePath,
                                                                 zg::SimulationContext* context,
                                                                 zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, host_blocks::kRegisterWindowChildren), device_(*this, system_id_detail::kPolicy, diagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_Host_System_Id::configure>(this);
    controlPort().reset.bindMember<&Component__Halvo_Host_System_Id::reset>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"wendra_s", &wendra_s}});
    host_blocks::connectRegisterWindow(children_, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__Halvo_Host_System_Id::~Component__Halvo_Host_System_Id() = default;

void Component__Halvo_Host_System_Id::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Halvo_Host_System_Id::reset(int level)
{
    // No register changes: they are constants or follow the parameters.
    defaultReset(this, level);
    host_blocks::resetChildrenTraced(children_, level, diagnostics > 3 ? this : nullptr);
}

std::uint32_t Component__Halvo_Host_System_Id::readRegister(std::uint32_t offset)
{
    switch (offset) {
    case 0x000:
        return NUM_HOST_CPU & 0xFu;
    case 0x004: {
        std::uint32_t const nibble = EXTSYS_ORVAN_TZ ? 3 : 2;
        std::uint32_t value = 0;
        if (NUM_EXTSYS >= 1 && NUM_EXTSYS <= 4)
            for (unsigned system = 0; system < NUM_EXTSYS; ++system)
                value |= nibble << (4 * system);
        return value;
    }
    case 0x008:
        return ((static_cast<std::uint32_t>(OCVM_EN) << 4 | NUM_EXP_MST) << 4 | NUM_EXP_SLV) << 16;
    case 0x040:
        return (static_cast<std::uint32_t>(VARIANT) << 4 | REVISION) << 12 | 0x7620043Bu;
    case 0xFC8:
        return system_id_detail::interfaceIdentification();
    case 0xFD4:
    case 0xFD8:
    case 0xFDC:
        break;
    default:
        if (GeneratedRegisterRow const* row = kRegisterTable.find(offset))
            return row->resetValue;
        break;
    }
    printMessage(kSeverityWarning, host_blocks::msg::kReservedRead, zg::instancePathBelowRoot(this).c_str(), offset);
    return 0;
}

pv::Tx_Result Component__Halvo_Host_System_Id::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                          std::uint64_t& value, bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Halvo_Host_System_Id::writeAccess(std::uint64_t /*offset*/, std::uint32_t /*value*/,
                                                           pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
