#ifndef FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVIEWS_H
#define FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVIEWS_H

#include "Framework/components/generated/ComponentTypes.h"
#include "Framework/components/generated/GeneratedVOKAView.h"

namespace Meridan_NMS {

/// Constructs a view of class View; the caller owns it.
template <class View>
GeneratedVOKAView* makeGeneratedView(FennickComponent* component, zg::ComponentBase* engine,
                                     GeneratedMemoryAccess const& memory)
{
    return new View(component, engine, memory);
}

// The view classes, Component__<Type>_VOKA, one per row of ComponentTypes.def.
#define MERIDAN_COMPONENT_TYPE(Type, Version, EtfrId, Memory, Registers, Report)                                       \
    class Component__##Type##_VOKA final : public GeneratedVOKAView                                                    \
    {                                                                                                                  \
    public:                                                                                                            \
        Component__##Type##_VOKA(FennickComponent* owner, zg::ComponentBase* engine,                                   \
                                 GeneratedMemoryAccess const& memory = GeneratedMemoryAccess())                        \
            : GeneratedVOKAView(ComponentType::Type, owner, engine, memory)                                            \
        {                                                                                                              \
        }                                                                                                              \
    };
#include "Framework/components/generated/ComponentTypes.def"
#undef MERIDAN_COMPONENT_TYPE

/// The component type table, indexed by ComponentType.
inline constexpr ComponentTypeRow kComponentTypes[] = {
#define MERIDAN_COMPONENT_TYPE(Type, Version, EtfrId, Memory, Registers, Report)                                       \
    {#Type,                                                                                                            \
     Version,                                                                                                          \
     EtfrId,                                                                                                           \
     MemoryFamily::Memory,                                                                                             \
     RegisterFamily::Registers,                                                                                        \
     ReadOnlyReport::Report,                                                                                           \
     &makeGeneratedView<Component__##Type##_VOKA>},
#include "Framework/components/generated/ComponentTypes.def"
#undef MERIDAN_COMPONENT_TYPE
};
static_assert(sizeof kComponentTypes / sizeof kComponentTypes[0] == kComponentTypeCount);

/// The component's generated register-table routine: hands the view its
/// register table, access functions and parameter accessors through
/// FennickComponent::setupVOKA.
using RegisterTableRoutine = void (*)(FennickComponent* component);

/// Makes the debug view of `component` (not null) while the component is
/// configured, after its subcomponents were given their parameters:
/// constructs it with `make` on the engine of the component's simulation
/// context, records it with setDebugView, runs `registerTable`
/// (FennickComponent::setupDefaultVOKA when null), connects the view's debug
/// port to the component's, runs the component's own populateVOKAMap (when
/// bound) with a scratch map and the empty prefix, and marks the
/// subcomponents' views for merging. The component's terminate behaviour
/// deletes the view. Elaborating thread.
GeneratedVOKAView* createDebugView(FennickComponent* component, MakeGeneratedView make,
                                   RegisterTableRoutine registerTable = nullptr,
                                   GeneratedMemoryAccess const& memory = GeneratedMemoryAccess());

/// createDebugView with a view of class View.
template <class View>
View* createDebugView(FennickComponent* component, RegisterTableRoutine registerTable = nullptr,
                      GeneratedMemoryAccess const& memory = GeneratedMemoryAccess())
{
    return static_cast<View*>(createDebugView(component, &makeGeneratedView<View>, registerTable, memory));
}

}  // namespace Meridan_NMS

#endif
