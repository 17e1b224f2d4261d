/*
 * Builds the harness from tables: one lists the children with their forced parameters and filters,
 * another lists the decoder ranges, and the constructor turns both into components and
 * connections. The Child index ties the tables together, because connect() finds children by
 * position. Bus accesses come in through three ports, pass one of two decoders and end at the
 * flash, a mailbox frame or an outgoing port, while resets and interrupts are joined straight to
 * the mailboxes. Wiring is done within construction; later, configure() hands the parameters to
 * the children and then to the harness's own view.
 */
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <iterator>

namespace halvo_harness_detail {

using namespace Meridan_NMS;

// Positions in kChildren. The order here and the order of the rows there must change together, or
// connect() wires the wrong child. kChildCount sizes the table and also stands in a Mapping for
// "no child".
enum Child : std::size_t
{
    kFlash,
    kLoader,
    kCommon,
    kMailboxes,
    kToHostSecure,
    kToHostNonSecure,
    kToEnclaveSecure,
    kToEnclaveNonSecure,
    kChildCount
};

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Halvo_External_System_Harness_0", "", "", "1.0");

// 262144 is 0x40000, the same size as the flash range 0x00000000 to 0x0003FFFF in kMappings and
// the lowest value its filter row allows, so the three belong together. The null pair ends the
// list.
ForcedParameter const kFlashForced[] = {{"size", "262144"}, {nullptr, nullptr}};
// Shared by all four mailboxes, so a change here reaches each of them. The values lie within the
// bounds of kHarnessMailboxFilterRows, for example 4 channels within 1 to 124.
ForcedParameter const kMailboxForced[] = {
    {"NUM_CH", "4"}, {"minor_revision", "1"}, {"product_id", "118"}, {nullptr, nullptr}};

// Gives the child rows a plain function address for each filter type; every call allocates a new
// filter.
template <class Filter>
ParameterFilter* filter()
{
    return new Filter;
}

// The one place that picks the factory for the four mailbox rows.
zg::ComponentFactory* makeMailboxFactory()
{
    return MHUv2ComponentFactory::create();
}

// A row holds the instance name, the factory, the filter, an unused-here null and the forced
// parameters. The names are also what child() looks up. The array bound rejects a surplus row at
// compile time, but a forgotten one would be left as nulls.
CompositionChildRow const kChildren[kChildCount] = {
    {"extsys_flash", &IntelStrataFlashJ3_ComponentFactoryClass::create,
     &filter<ParameterFilter_extsys_flash_of_IntelStrataFlashJ3_to_Halvo_External_System_Harness_0>, nullptr,
     kFlashForced},
    {"extsys_flashloader", &makeFactory<FlashLoaderComponentFactory>, nullptr, nullptr, nullptr},
    {"common_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"mhu_busdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"extsys_to_host_mhu_s", &makeMailboxFactory,
     &filter<ParameterFilter_extsys_to_host_mhu_s_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0>, nullptr,
     kMailboxForced},
    {"extsys_to_host_mhu_ns", &makeMailboxFactory,
     &filter<ParameterFilter_extsys_to_host_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0>,
     nullptr, kMailboxForced},
    {"extsys_to_se_mhu_s", &makeMailboxFactory,
     &filter<ParameterFilter_extsys_to_se_mhu_s_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0>, nullptr,
     kMailboxForced},
    {"extsys_to_se_mhu_ns", &makeMailboxFactory,
     &filter<ParameterFilter_extsys_to_se_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0>, nullptr,
     kMailboxForced},
};

/// A decoder range onto a child's port, or onto one of the harness's own
/// outgoing bus ports (child kChildCount, `own` set).
struct Mapping
{
    // Either kCommon or kMailboxes; the range is added to that child's "wendra_m_range" port.
    std::size_t decoder;
    std::uint64_t first;
    // Inclusive, like targetLast. An address in none of a decoder's ranges, such as 0xA0000000 on
    // the common decoder, has no route.
    std::uint64_t last;
    // Child targets are rebased to 0, so 0x40110004 reaches the secure host mailbox's sender frame
    // at 0x004. Outgoing ports keep the full address: 0x60000010 leaves as 0x60000010.
    std::uint64_t targetFirst;
    std::uint64_t targetLast;
    std::size_t child;
    // Port name on the child; null when `own` is set.
    char const* port;
    // Pointer to a member of the harness, so that the table can be constant and still name a port
    // of whichever instance is being wired.
    Wendra_63 Component__Halvo_External_System_Harness_0::*own;
};

using Harness = Component__Halvo_External_System_Harness_0;

// In the order the harness maps them; neither decoder has a default route.
constexpr Mapping kMappings[] = {
    {kCommon, 0x00000000, 0x0003FFFF, 0x00000000, 0x0003FFFF, kFlash, "wendra", nullptr},
    {kCommon, 0x40110000, 0x40110FFF, 0x000, 0xFFF, kToHostSecure, "wendra_s_snd", nullptr},
    {kCommon, 0x40130000, 0x40130FFF, 0x000, 0xFFF, kToHostNonSecure, "wendra_s_snd", nullptr},
    {kCommon, 0x40100000, 0x40100FFF, 0x40100000, 0x40100FFF, kChildCount, nullptr, &Harness::extsys_to_host_wendra_m},
    {kCommon, 0x40120000, 0x40120FFF, 0x40120000, 0x40120FFF, kChildCount, nullptr, &Harness::extsys_to_host_wendra_m},
    {kCommon, 0x60000000, 0x9FFFFFFF, 0x60000000, 0x9FFFFFFF, kChildCount, nullptr, &Harness::extsys_to_host_wendra_m},
    {kCommon, 0xA0010000, 0xDFFFFFFF, 0xA0010000, 0xDFFFFFFF, kChildCount, nullptr, &Harness::extsys_to_host_wendra_m},
    {kCommon, 0x00040000, 0x1FFFFFFF, 0x00040000, 0x1FFFFFFF, kChildCount, nullptr, &Harness::extsys_to_host_wendra_m},
    {kMailboxes, 0x1B010000, 0x1B01FFFF, 0x0000, 0xFFFF, kToHostSecure, "wendra_s_rec", nullptr},
    {kMailboxes, 0x1B030000, 0x1B03FFFF, 0x0000, 0xFFFF, kToHostNonSecure, "wendra_s_rec", nullptr},
    {kCommon, 0x40150000, 0x40150FFF, 0x000, 0xFFF, kToEnclaveSecure, "wendra_s_snd", nullptr},
    {kCommon, 0x40170000, 0x40170FFF, 0x000, 0xFFF, kToEnclaveNonSecure, "wendra_s_snd", nullptr},
    {kCommon, 0x40140000, 0x40140FFF, 0x40140000, 0x40140FFF, kChildCount, nullptr, &Harness::extsys_to_se_wendra_m},
    {kCommon, 0x40160000, 0x40160FFF, 0x40160000, 0x40160FFF, kChildCount, nullptr, &Harness::extsys_to_se_wendra_m},
    {kMailboxes, 0x50011000, 0x50011FFF, 0x000, 0xFFF, kToEnclaveSecure, "wendra_s_rec", nullptr},
    {kMailboxes, 0x50013000, 0x50013FFF, 0x000, 0xFFF, kToEnclaveNonSecure, "wendra_s_rec", nullptr},
};

}  // namespace halvo_harness_detail

namespace Meridan_NMS {

// The extern declaration in the header gives this const array external linkage and fixes its
// length; the filter alias takes it as a template argument, so both places must agree on the
// count.
FilterOverrideRow const kHarnessFlashFilterRows[1] = {
    {0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Memory Size", 0x40000, 0x100000000ll, 0x40000, "0x40000"},
};
// The defaults shown here are the mailbox's general ones and differ from what the harness forces:
// NUM_CH has 1 here but runs with 4.
FilterOverrideRow const kHarnessMailboxFilterRows[3] = {
    {0x9000003Au, "NUM_CH", vexal::VOKA_PARAM_INT, "Number of device channels", 1, 124, 1, "1"},
    {0x9000003Bu, "minor_revision", vexal::VOKA_PARAM_INT, "MHUv2 minor revision", 0, 1, 0, "0"},
    {0x9000003Cu, "product_id", vexal::VOKA_PARAM_INT, "MHU part number", 0, 0xFFF, 0, "0"},
};

// The id must equal the one lookupDiagnosticsParameterId() returns for the same name.
GeneratedParameterRow const kHarnessParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_External_System_Harness_0::diagnostics>},
};

// The version repeats the one in kProperties. The last entry is null because the harness has no
// register table.
GeneratedTypeDescription const Component__Halvo_External_System_Harness_0::kType = {
    ComponentType::Halvo_External_System_Harness_0,
    "1.0",
    "",
    "",
    halvo_harness_detail::kProperties.entries,
    kHarnessParameters,
    std::size(kHarnessParameters),
    halvo_harness_detail::kChildren,
    std::size(halvo_harness_detail::kChildren),
    nullptr,
};

// children_ is built in the initializer list, so the children exist by the time connect() asks
// them for their ports.
Component__Halvo_External_System_Harness_0::Component__Halvo_External_System_Harness_0(std::string const& instancePath,
                                                                                       zg::SimulationContext* context,
                                                                                       zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, halvo_harness_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_External_System_Harness_0::configure>(this);
    children_.bindLifecycle();
    // The two interrupt arrays publish both elements under one name, told apart by index: 0
    // carries the host mailbox's line and 1 the enclave's, as connect() joins them.
    publishPorts(*this, {{"extsys_mhu_reset", &extsys_mhu_reset},
                         {"host_mhu_reset", &host_mhu_reset},
                         {"se_mhu_reset", &se_mhu_reset},
                         {"extsys_harness_reset", &extsys_harness_reset},
                         {"extsys_mhu0_irq_m", &extsys_mhu0_irq_m[0], 0},
                         {"extsys_mhu0_irq_m", &extsys_mhu0_irq_m[1], 1},
                         {"extsys_mhu1_irq_m", &extsys_mhu1_irq_m[0], 0},
                         {"extsys_mhu1_irq_m", &extsys_mhu1_irq_m[1], 1},
                         {"extsys_to_host_mhu0_intr_rec_m", &extsys_to_host_mhu0_intr_rec_m},
                         {"extsys_to_host_mhu1_intr_rec_m", &extsys_to_host_mhu1_intr_rec_m},
                         {"extsys_to_se_mhu0_intr_rec_m", &extsys_to_se_mhu0_intr_rec_m},
                         {"extsys_to_se_mhu1_intr_rec_m", &extsys_to_se_mhu1_intr_rec_m},
                         {"extsys_wendra_s", &extsys_wendra_s},
                         {"extsys_to_host_wendra_m", &extsys_to_host_wendra_m},
                         {"host_to_extsys_wendra_s", &host_to_extsys_wendra_s},
                         {"extsys_to_se_wendra_m", &extsys_to_se_wendra_m},
                         {"se_to_extsys_wendra_s", &se_to_extsys_wendra_s}});
    connect();
    bindGeneratedBehaviours(this);
}

Component__Halvo_External_System_Harness_0::~Component__Halvo_External_System_Harness_0() = default;

std::uint32_t Component__Halvo_External_System_Harness_0::lookupDiagnosticsParameterId(std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    return name == "diagnostics" ? 0x10000000u : 0u;
}

zg::ComponentBase* Component__Halvo_External_System_Harness_0::child(std::string const& name) const
{
    return children_.child(name);
}

// Wires buses first, then the decoder ranges, then the mailboxes' interrupts and resets. A
// misspelt port name in the tables would show up here, at construction.
void Component__Halvo_External_System_Harness_0::connect()
{
    using namespace halvo_harness_detail;
    // Looks up by Child index, so the index must be below kChildCount.
    auto port = [this](std::size_t index, char const* name) { return children_.child(index)->getPort(name); };
    auto join = [](zg::Port* from, zg::Port* to) { zg::Port::connectToWithResult(from, to); };

    join(&extsys_wendra_s, port(kCommon, "wendra_s"));
    join(port(kLoader, "flash_device0"), port(kFlash, "flashloader"));
    // Host and enclave join the same decoder port and therefore see one address map: either can
    // address the receiver frames at 0x1B010000 and at 0x50011000.
    join(&host_to_extsys_wendra_s, port(kMailboxes, "wendra_s"));
    join(&se_to_extsys_wendra_s, port(kMailboxes, "wendra_s"));
    for (Mapping const& mapping : kMappings) {
        // `own` is tested first because such a row has kChildCount as its child and a null port
        // name, neither of which may reach port().
        zg::Port& target =
            mapping.own != nullptr ? static_cast<zg::Port&>(this->*mapping.own) : *port(mapping.child, mapping.port);
        host_blocks::mapDecoderRange(*port(mapping.decoder, "wendra_m_range"), mapping.first, mapping.last,
                                     mapping.targetFirst, mapping.targetLast, target);
    }

    // The lines that differ from mailbox to mailbox; the sender's reset is the same for all and is
    // joined in the loop.
    struct MailboxLines
    {
        std::size_t child;
        Signal_63* receiverInterrupt;
        Signal_63* senderInterrupt;
        Signal_63* receiverReset;
    };
    // The two host mailboxes share host_mhu_reset and the two enclave mailboxes share
    // se_mhu_reset, so secure and non-secure receivers of one side reset together.
    MailboxLines const mailboxes[] = {
        {kToHostSecure, &extsys_to_host_mhu0_intr_rec_m, &extsys_mhu0_irq_m[0], &host_mhu_reset},
        {kToHostNonSecure, &extsys_to_host_mhu1_intr_rec_m, &extsys_mhu1_irq_m[0], &host_mhu_reset},
        {kToEnclaveSecure, &extsys_to_se_mhu0_intr_rec_m, &extsys_mhu0_irq_m[1], &se_mhu_reset},
        {kToEnclaveNonSecure, &extsys_to_se_mhu1_intr_rec_m, &extsys_mhu1_irq_m[1], &se_mhu_reset},
    };
    for (MailboxLines const& lines : mailboxes) {
        join(port(lines.child, "mhu_combined_irq"), lines.receiverInterrupt);
        join(port(lines.child, "snd_combined_irq"), lines.senderInterrupt);
        // The external system is the sender in all four, so the sender half follows the harness
        // reset while the receiver half follows the reset of the side that reads it.
        join(&extsys_harness_reset, port(lines.child, "reset_snd"));
        join(lines.receiverReset, port(lines.child, "reset_rec"));
    }
    // Passes the incoming harness reset on to the extsys_mhu_reset port as well.
    join(&extsys_harness_reset, &extsys_mhu_reset);
}

void Component__Halvo_External_System_Harness_0::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

}  // namespace Meridan_NMS
