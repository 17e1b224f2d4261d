#include "platform/soc/Halvo_SoC.h"

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/pv/memory/WarningMemoryFactory.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/soc/Halvo_IORegs.h"
#include "platform/soc/Halvo_SCCRegs.h"
#include "platform/soc/Messages.h"

#include <cstddef>
#include <cstdint>

namespace Meridan_NMS {

/// What the block shows of a RAM stub's parameters: the two fill patterns,
/// which it forces to 0, hidden.
class ParameterFilter_RAMDevice_fill_to_Halvo_SoC : public ParameterFilter
{
public:
    ParameterFilter_RAMDevice_fill_to_Halvo_SoC()
    {
        findOrAddOverride(overrides, "fill1") = vexal::VOKAParameterInfo_t(
            0x90000012u, "fill1", vexal::VOKA_PARAM_INT,
            "Fill pattern 1, initialise memory at start of simulation with alternating fill1, fill2 pattern", 0, 0,
            0xFFFFFFFF, 0xDFDFDFCF, "0xdfdfdfcf");
        findOrAddOverride(overrides, "fill2") = vexal::VOKAParameterInfo_t(
            0x90000013u, "fill2", vexal::VOKA_PARAM_INT,
            "Fill pattern 2, initialise memory at start of simulation with alternating fill1, fill2 pattern", 0, 0,
            0xFFFFFFFF, 0xCFDFDFDF, "0xcfdfdfdf");
    }
};

class ParameterFilter_stub_i2c_of_RAMDevice_to_Halvo_SoC final : public ParameterFilter_RAMDevice_fill_to_Halvo_SoC
{};

class ParameterFilter_stub_i2s_of_RAMDevice_to_Halvo_SoC final : public ParameterFilter_RAMDevice_fill_to_Halvo_SoC
{};

/// What the block shows of its warning memory's parameters: the text and
/// the two abort flags, which it forces, hidden.
class ParameterFilter_reservedMem_of_WarningMemory_to_Halvo_SoC final : public ParameterFilter
{
public:
    ParameterFilter_reservedMem_of_WarningMemory_to_Halvo_SoC()
    {
        findOrAddOverride(overrides, "abort_on_reads") = vexal::VOKAParameterInfo_t(
            0x900000BEu, "abort_on_reads", vexal::VOKA_PARAM_BOOL, "Generate Abort on reads", 0, 0, 1, 0, "false");
        findOrAddOverride(overrides, "abort_on_writes") = vexal::VOKAParameterInfo_t(
            0x900000BFu, "abort_on_writes", vexal::VOKA_PARAM_BOOL, "Generate Abort on writes", 0, 0, 1, 0, "false");
        findOrAddOverride(overrides, "warning") = vexal::VOKAParameterInfo_t(
            0x900000C0u, "warning", vexal::VOKA_PARAM_STRING, "Warning string", 0, 0, 0, 0, "Invalid access");
    }
};

}  // namespace Meridan_NMS

namespace soc_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Halvo_SoC", "System", "Halvo on-chip peripherals model", "unreleased");

Meridan_NMS::ForcedParameter const kStubForced[] = {{"fill1", "0"}, {"fill2", "0"}, {nullptr, nullptr}};

Meridan_NMS::ForcedParameter const kReservedForced[] = {
    {"warning", "Access to Host Master Expansion reserved memory region"},
    {"abort_on_reads", "true"},
    {"abort_on_writes", "true"},
    {nullptr, nullptr}};

zg::ComponentFactory* makeWarningMemoryFactory()
{
    return WarningMemory_Factory::create();
}

ParameterFilter* makeStubI2cFilter()
{
    return new Meridan_NMS::ParameterFilter_stub_i2c_of_RAMDevice_to_Halvo_SoC;
}

ParameterFilter* makeStubI2sFilter()
{
    return new Meridan_NMS::ParameterFilter_stub_i2s_of_RAMDevice_to_Halvo_SoC;
}

ParameterFilter* makeReservedFilter()
{
    return new Meridan_NMS::ParameterFilter_reservedMem_of_WarningMemory_to_Halvo_SoC;
}

// clang-format off
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busdecoder",  &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"stub_i2c",    &Meridan_NMS::RAMDevice_ComponentFactoryClass::create, &makeStubI2cFilter, nullptr, kStubForced},
    {"stub_i2s",    &Meridan_NMS::RAMDevice_ComponentFactoryClass::create, &makeStubI2sFilter, nullptr, kStubForced},
    {"SCCRegs",     &Meridan_NMS::Halvo_SCCRegs_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"IORegs",      &Meridan_NMS::Halvo_IORegs_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"reservedMem", &makeWarningMemoryFactory, &makeReservedFilter, nullptr, kReservedForced},
};
// clang-format on

enum Child : std::size_t
{
    kDecoder,
    kStubI2c,
    kStubI2s,
    kSystemControl,
    kInputOutput,
    kReservedMemory
};

/// One range of the decoder: [base, top] onto [targetBase, targetTop] of a
/// child's bus input, or of the block's own "wendra_m" (toOutput).
struct MapRow
{
    std::uint64_t base;
    std::uint64_t top;
    std::uint64_t targetBase;
    std::uint64_t targetTop;
    bool toOutput;
    Child child;
    char const* port;
};

// In the order they are made: where ranges overlap, the later one wins.
// clang-format off
constexpr MapRow kAddressMap[] = {
    {0x40000000, 0x7FFFFFFF, 0x40000000, 0x7FFFFFFF, false, kReservedMemory, "wendra_s"},
    {0x00000000, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, true,  kDecoder,        nullptr},
    {0x40000000, 0x40000FFF, 0x000,      0xFFF,      false, kSystemControl,  "wendra_s"},
    {0x40010000, 0x40010FFF, 0x000,      0xFFF,      false, kInputOutput,    "wendra_s"},
    {0x40020000, 0x4002FFFF, 0x0000,     0xFFFF,     false, kStubI2s,        "wendra"},
    {0x40030000, 0x4003FFFF, 0x0000,     0xFFFF,     false, kStubI2c,        "wendra"},
};
// clang-format on

}  // namespace soc_detail

namespace Meridan_NMS {

GeneratedParameterRow const kHalvoSoCParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_SoC::diagnostics>},
};

GeneratedTypeDescription const Component__Halvo_SoC::kType = {
    ComponentType::Halvo_SoC,
    "unreleased",
    "Halvo on-chip peripherals model",
    "System",
    soc_detail::kProperties.entries,
    kHalvoSoCParameters,
    sizeof kHalvoSoCParameters / sizeof kHalvoSoCParameters[0],
    soc_detail::kChildren,
    sizeof soc_detail::kChildren / sizeof soc_detail::kChildren[0],
    nullptr,
};

Component__Halvo_SoC::Component__Halvo_SoC(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties), children_(*this, soc_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_SoC::configure>(this);
    controlPort().reset.bindMember<&Component__Halvo_SoC::reset>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"wendra_m", &wendra_m}, {"wendra_s", &wendra_s}, {"soc_reset_in", &soc_reset_in}});

    zg::ComponentBase* decoder = children_.child(soc_detail::kDecoder);
    zg::Port::connectToWithResult(&wendra_s, decoder->getPort("wendra_s"));
    zg::Port* ranges = decoder->getPort("wendra_m_range");
    for (soc_detail::MapRow const& row : soc_detail::kAddressMap)
        host_blocks::mapDecoderRange(*ranges, row.base, row.top, row.targetBase, row.targetTop,
                                     row.toOutput ? wendra_m : *children_.child(row.child)->getPort(row.port));
    zg::Port::connectToWithResult(&soc_reset_in, children_.child(soc_detail::kSystemControl)->getPort("scc_reset_in"));
    zg::Port::connectToWithResult(&soc_reset_in, children_.child(soc_detail::kInputOutput)->getPort("io_reset_in"));
    bindGeneratedBehaviours(this);
}

Component__Halvo_SoC::~Component__Halvo_SoC() = default;

void Component__Halvo_SoC::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Halvo_SoC::reset(int level)
{
    defaultReset(this, level);
    if (diagnostics > 3)
        host_blocks::trace("%s", soc::msg::kSocReset);
    host_blocks::resetChildrenTraced(children_, level, nullptr);
}

}  // namespace Meridan_NMS
