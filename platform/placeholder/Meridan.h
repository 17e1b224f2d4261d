#ifndef PLATFORM_PLACEHOLDER_MERIDAN_H
#define PLATFORM_PLACEHOLDER_MERIDAN_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The top component of the platform: a composition of the platform's
/// subsystems, relaying the control protocol to them in creation order. Its
/// own parameter is the diagnostic level. Built and driven on the simulation
/// thread by the exported subsystem.
class Component__Meridan : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__Meridan(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Meridan() override;

    /// 0 to 4.
    std::uint32_t diagnostics = 0;

private:
    void configure(zg::Params const& params);

    CompositionChildren children_;
};

}  // namespace Meridan_NMS

/// The factory of the top component.
class Meridan_ComponentFactoryClass final
    : public Meridan_NMS::GeneratedComponentFactory<Meridan_NMS::Component__Meridan>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create();
};

#endif
