/*
 * Builds a bus pass-through around one mapper child and gives that child its routing answer.
 * Transactions enter at wendra_s, cross the wendramodifier child and leave at wendra_m. The child
 * asks its question over its control port, which the constructor joins to control_, so it arrives
 * in remap, where the label is written into the attributes and output 0 is chosen.
 */
#include "platform/host_blocks/Labeller.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "platform/host_blocks/HostBlockSupport.h"

namespace labeller_detail {

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties("Labeller", "Bus", "", "11.23.25");

zg::ComponentFactory* makeModifierFactory()
{
    return pv::WendraModifierFactory::create();
}

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"wendramodifier", &makeModifierFactory, nullptr, nullptr, nullptr},
};

}  // namespace labeller_detail

namespace Meridan_NMS {

GeneratedParameterRow const kLabellerParameters[] = {
    {0x1000002Au, "label", "The label to apply to all transactions flowing through the labeller", 0, 0xFFFF, 0, "0",
     false, &generatedParameterField<&Component__Labeller::label>},
};

// The literal 1 is the number of rows in kChildren, so a row added there needs a new count here.
GeneratedTypeDescription const Component__Labeller::kType = {
    ComponentType::Labeller,
    "11.23.25",
    "",
    "Bus",
    labeller_detail::kProperties.entries,
    kLabellerParameters,
    sizeof kLabellerParameters / sizeof kLabellerParameters[0],
    labeller_detail::kChildren,
    1,
    nullptr,
};

Component__Labeller::Component__Labeller(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, labeller_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Labeller::configure>(this);
    children_.bindLifecycle();
    control_.remap.bindMember<&Component__Labeller::remap>(this);
    publishPorts(*this, {{"wendra_s", &wendra_s}, {"wendra_m", &wendra_m}});

    zg::ComponentBase* modifier = children_.child(0);
    zg::Port::connectToWithResult(&wendra_s, modifier->getPort("wendra_s"));
    // Joined from the child to control_ because the child is the caller here: this join is what
    // brings its questions to remap.
    zg::Port::connectToWithResult(modifier->getPort("control"), &control_);
    zg::Port::connectToWithResult(modifier->getPort("wendra_m"), &wendra_m);
    bindGeneratedBehaviours(this);
}

Component__Labeller::~Component__Labeller() = default;

void Component__Labeller::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

unsigned Component__Labeller::remap(pv::RemapRequest& request)
{
    // A request that brings no live attributes is left unlabelled but still goes to output 0.
    if (request.liveAttributes != nullptr)
        request.liveAttributes->setMasterId16(label);
    // The label is set before the simulation starts.
    request.sameForEqualAttributes = 1;
    return 0;
}

}  // namespace Meridan_NMS
