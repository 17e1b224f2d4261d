#include "platform/placeholder/Meridan.h"

#include <iterator>

namespace meridan_detail {

Meridan_NMS::GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Meridan_NMS::Component__Meridan::diagnostics>},
};

}  // namespace meridan_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__Meridan::kType = {
    ComponentType::Meridan,
    "1.0",
    "",
    "",
    nullptr,
    meridan_detail::kParameters,
    std::size(meridan_detail::kParameters),
    nullptr,
    0,
    nullptr,
};

Component__Meridan::Component__Meridan(std::string const& instanceName, zg::SimulationContext* context,
                                       zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      children_(*this, kType.children, kType.childCount)
{
    controlPort().configure.bindMember<&Component__Meridan::configure>(this);
    children_.bindLifecycle();
    bindGeneratedBehaviours(this);
}

Component__Meridan::~Component__Meridan() = default;

void Component__Meridan::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

}  // namespace Meridan_NMS

zg::ComponentFactory* Meridan_ComponentFactoryClass::create()
{
    return new Meridan_ComponentFactoryClass;
}
