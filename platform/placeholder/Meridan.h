#ifndef PLATFORM_PLACEHOLDER_MERIDAN_H
#define PLATFORM_PLACEHOLDER_MERIDAN_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The top component of the platform: a composition of the platform's
/// subsystems, relaying the control protocol to them in creation order. Its
/// own parameter is the diagnostic level. From each reset on, simulated time
/// advances in quanta of the processors' clock, one timer expiry per quantum,
/// as processors that run would move it; the processors count their
/// instructions from it. Built and driven on the simulation thread by the
/// exported subsystem.
class Component__Meridan : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__Meridan(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Meridan() override;

    /// 0 to 4.
    std::uint32_t diagnostics = 0;

protected:
    /// The platform with the children of type, a selection of this type's.
    Component__Meridan(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                       GeneratedTypeDescription const& type);

    /// The child of that row name; null when the platform has none.
    zg::ComponentBase* child(char const* name) const;

private:
    void configure(zg::Params const& params);
    /// The children's reset, then the first quantum.
    void reset(int level);
    /// The next quantum, in cycles.
    unsigned long long quantumEnded();

    CompositionChildren children_;
    GeneratedTypeDescription const& type_;
    TimerCallback64_63 quantumCallback_;
    TimerControl64_63 quantumControl_;
};

/// The platform without the processor models from Zentra (clocks, memories
/// and the quantum timer alone): the floor that the platform's benchmark sets
/// the models against.
class Component__MeridanWithoutProcessors : public Component__Meridan
{
public:
    static GeneratedTypeDescription const kType;

    Component__MeridanWithoutProcessors(std::string const& instanceName, zg::SimulationContext* context,
                                        zg::Params const& params);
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

/// The factory of the platform without the processor models.
class MeridanWithoutProcessors_ComponentFactoryClass final
    : public Meridan_NMS::GeneratedComponentFactory<Meridan_NMS::Component__MeridanWithoutProcessors>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create();
};

#endif
