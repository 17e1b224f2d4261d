/*
 * Builds a bus bridge out of two child components, a decoder and a dummy slave, and wires it up
 * once in the constructor, so no access runs through code in here afterwards. A transaction enters
 * at wendra_in, goes to the decoder, and leaves by wendra_out or ends in the dummy slave, as the
 * rows of kAddressMap decide. The tables come first because the constructor and the type
 * description both read them: kChildren says what to create, kAddressMap how to connect it. Later
 * configuration goes to the children before the component's own generated view.
 */
#include "platform/host_blocks/GIC_adaptor.h"

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/GeneratedViews.h"
#include "platform/host_blocks/DummyAPB.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <cstddef>

namespace gic_adaptor_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("GIC_adaptor", "Peripheral", "Adaptor for GICv3->GICv2 memory layout", "unreleased");

constexpr char const kReservedRegionMessage[] = "Access to reserved region of emulated-GICv3 memory map";

/// What the adaptor shows of its reserved-region slave's parameters: fail and
/// failmsg, which it forces, hidden.
class ReservedRegionsFilter final : public ParameterFilter
{
public:
    // The two names are the ones that kReservedRegionsForced sets; keep both lists in step, or the
    // listing would offer a parameter whose value is fixed.
    ReservedRegionsFilter()
    {
        findOrAddOverride(overrides, "fail") = vexal::VOKAParameterInfo_t(0x900000A4u, "fail", vexal::VOKA_PARAM_BOOL,
                                                                          "Abort all accesses", 0, 0, 1, 0, "false");
        findOrAddOverride(overrides, "failmsg") =
            vexal::VOKAParameterInfo_t(0x900000A5u, "failmsg", vexal::VOKA_PARAM_STRING,
                                       "String to print when 'fail'=true and access occurred", 0, 0, 0, 0, "");
    }
};

ParameterFilter* makeReservedRegionsFilter()
{
    return new ReservedRegionsFilter;
}

zg::ComponentFactory* makeDummyAPBFactory()
{
    return Meridan_NMS::DummyAPB_ComponentFactoryClass::create();
}

// The row of null pointers ends the list, since kChildren passes the table on without a count.
Meridan_NMS::ForcedParameter const kReservedRegionsForced[] = {
    {"fail", "true"}, {"failmsg", kReservedRegionMessage}, {nullptr, nullptr}};

// Order matters: the constructor fetches the decoder as child 0 and the reserved-region slave as
// child 1.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"GICv3_reserved_regions", &makeDummyAPBFactory, &makeReservedRegionsFilter, nullptr, kReservedRegionsForced},
};

/// One row of the address map: [inputBase, inputTop] of the wide layout onto
/// [outputBase, outputTop] of the interrupt controller (toController) or of
/// the reserved-region slave.
struct MapRow
{
    // Both ends are inclusive and the two ranges of a row are equally long: 0x2F000 to 0x2FFFF
    // maps onto 0x2000 to 0x2FFF, so input 0x2F010 stands for output 0x2010.
    std::uint64_t inputBase;
    std::uint64_t inputTop;
    std::uint64_t outputBase;
    std::uint64_t outputTop;
    // Rows with false count their output addresses from the start of the gap, so 0x11000 becomes 0
    // at the slave.
    bool toController;
};

// The seven frames first, then the reserved space between them: together
// 0x00000 to 0x8FFFF without gap or overlap.
constexpr MapRow kAddressMap[] = {
    {0x10000, 0x10FFF, 0x1000, 0x1FFF, true},    {0x2F000, 0x2FFFF, 0x2000, 0x2FFF, true},
    {0x30000, 0x30FFF, 0x3000, 0x3FFF, true},    {0x4F000, 0x4FFFF, 0x4000, 0x4FFF, true},
    {0x50000, 0x50FFF, 0x5000, 0x5FFF, true},    {0x6F000, 0x6FFFF, 0x6000, 0x6FFF, true},
    {0x70000, 0x70FFF, 0x7000, 0x7FFF, true},    {0x00000, 0x0FFFF, 0x0000, 0xFFFF, false},
    {0x11000, 0x2EFFF, 0x00000, 0x1DFFF, false}, {0x31000, 0x4EFFF, 0x00000, 0x1DFFF, false},
    {0x51000, 0x6EFFF, 0x00000, 0x1DFFF, false}, {0x71000, 0x8FFFF, 0x00000, 0x1EFFF, false},
};

}  // namespace gic_adaptor_detail

namespace Meridan_NMS {

GeneratedParameterRow const kGICAdaptorParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__GIC_adaptor::diagnostics>},
};

// The child count of 2 is written by hand and must follow kChildren; the closing null stands where
// a block with registers names its register table.
GeneratedTypeDescription const Component__GIC_adaptor::kType = {
    ComponentType::GIC_adaptor,
    "unreleased",
    "Adaptor for GICv3->GICv2 memory layout",
    "Peripheral",
    gic_adaptor_detail::kProperties.entries,
    kGICAdaptorParameters,
    sizeof kGICAdaptorParameters / sizeof kGICAdaptorParameters[0],
    gic_adaptor_detail::kChildren,
    2,
    nullptr,
};

Component__GIC_adaptor::Component__GIC_adaptor(std::string const& instancePath, zg::SimulationContext* context,
                                               zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, gic_adaptor_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__GIC_adaptor::configure>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"wendra_in", &wendra_in}, {"wendra_out", &wendra_out}});

    zg::ComponentBase* decoder = children_.child(0);
    zg::Port* reserved = children_.child(1)->getPort("wendra_s");
    zg::Port::connectToWithResult(&wendra_in, decoder->getPort("wendra_s"));
    // The loop connects this one decoder port once per row, so a new range needs just a new row in
    // kAddressMap.
    zg::Port* ranges = decoder->getPort("wendra_m_range");
    for (gic_adaptor_detail::MapRow const& row : gic_adaptor_detail::kAddressMap)
        host_blocks::mapDecoderRange(*ranges, row.inputBase, row.inputTop, row.outputBase, row.outputTop,
                                     row.toController ? wendra_out : *reserved);
    bindGeneratedBehaviours(this);
}

Component__GIC_adaptor::~Component__GIC_adaptor() = default;

void Component__GIC_adaptor::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

}  // namespace Meridan_NMS
