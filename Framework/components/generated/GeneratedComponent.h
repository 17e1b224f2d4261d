#ifndef FRAMEWORK_COMPONENTS_GENERATED_GENERATEDCOMPONENT_H
#define FRAMEWORK_COMPONENTS_GENERATED_GENERATEDCOMPONENT_H

// How a generated component declares itself: one GeneratedTypeDescription
// (its type row, target-information texts, properties, parameters bound to
// its fields, children and register table), one factory line, and a
// constructor that builds its ports and calls bindGeneratedBehaviours last.
//
//   class Component__Probe : public FennickComponent {
//   public:
//       static GeneratedTypeDescription const kType;
//       Component__Probe(std::string const& name, zg::SimulationContext* context, zg::Params const& params)
//           : FennickComponent(name.c_str(), context, params, kType.properties)
//       {
//           // bind own behaviours and port implementations here
//           Meridan_NMS::publishPorts(*this, {{"clk_in", &clk_in}, {"freq_changed", &freq_changed}});
//           Meridan_NMS::bindGeneratedBehaviours(this);
//       }
//       std::uint32_t diagnostics = 0;
//       ...
//   };
//   class Probe_ComponentFactoryClass final
//       : public Meridan_NMS::GeneratedComponentFactory<Component__Probe> {};
//
// Everything here runs on the thread that builds the platform, except the
// parameter accessors, which the debug view calls on the simulation thread.

#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/runtime/DefaultBehaviours.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace Meridan_NMS {

template <class T>
struct DataMemberTraits;

template <class C, class T>
struct DataMemberTraits<T C::*>
{
    using Class = C;
    using Type = T;
};

/// How a generated component keeps one parameter: an integer of 8, 16 or 32
/// bits (signed or unsigned), a flag or a text.
enum class ParameterFieldKind : std::uint8_t
{
    U8,
    U16,
    U32,
    S32,
    U64,
    Bool,
    Text
};

/// One parameter field of a component: its address and how it is kept.
struct GeneratedParameterField
{
    void* address;
    ParameterFieldKind kind;
};

template <class T>
struct ParameterFieldKindOf;
template <>
struct ParameterFieldKindOf<std::uint8_t>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::U8;
};
template <>
struct ParameterFieldKindOf<std::uint16_t>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::U16;
};
template <>
struct ParameterFieldKindOf<std::uint32_t>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::U32;
};
template <>
struct ParameterFieldKindOf<std::int32_t>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::S32;
};
template <>
struct ParameterFieldKindOf<std::uint64_t>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::U64;
};
template <>
struct ParameterFieldKindOf<bool>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::Bool;
};
template <>
struct ParameterFieldKindOf<std::string>
{
    static constexpr ParameterFieldKind value = ParameterFieldKind::Text;
};

/// One parameter of a generated component, kept in a field of the component
/// whose type decides the parameter's kind: an integer field (8, 16 or 32
/// bits, signed or unsigned, or unsigned 64 bits) makes an integer parameter, a bool a flag, a
/// std::string a text. The debug view reads an integer zero- or sign-extended
/// to 64 bits and writes its low bits without clamping, reads a flag as 0 or 1
/// and writes it as "not zero"; texts go through the string accessors.
/// Construction reads the field from the parameter set: an integer with the
/// default, clamped into the range; a flag with the default value (0 or 1); a
/// text with the default text.
struct GeneratedParameterRow
{
    std::uint32_t id;
    char const* name;
    char const* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;
    char const* defaultText;
    bool runTime;
    /// The field in the component: generatedParameterField<&Component::field>.
    GeneratedParameterField (*field)(FennickComponent* component);
};

/// The field Field (a data member of one of the kinds above) of component;
/// for a null component the kind alone, with a null address.
template <auto Field>
GeneratedParameterField generatedParameterField(FennickComponent* component)
{
    using Class = typename DataMemberTraits<decltype(Field)>::Class;
    using Type = typename DataMemberTraits<decltype(Field)>::Type;
    constexpr ParameterFieldKind kind = ParameterFieldKindOf<Type>::value;
    if (component == nullptr)
        return {nullptr, kind};
    return {&(static_cast<Class*>(component)->*Field), kind};
}

/// Everything a generated component type declares about itself. The arrays
/// are static tables of the type; a null array goes with a count of 0.
struct GeneratedTypeDescription
{
    /// The row of ComponentTypes.def: view class, target name, view version.
    ComponentType type;
    /// The target-information version (may differ from the view's).
    char const* version;
    char const* description;
    /// The target-information class ("Scheduler", "Clocking", "Other", "").
    char const* category;
    /// The property table handed to FennickComponent; may be null.
    FennickComponent::PropertyEntry const* properties;
    GeneratedParameterRow const* parameters;
    std::size_t parameterCount;
    /// Children published by the factory under their names (each through its
    /// filter) and built by a CompositionChildren over the same rows.
    CompositionChildRow const* children;
    std::size_t childCount;
    /// The register-table routine of configure; null for the "ETFR" register
    /// alone (FennickComponent::setupDefaultVOKA).
    RegisterTableRoutine registers;
};

/// The type's own target-information entry (empty instance path): target
/// name from the type row, the description's version, description and
/// class, and its parameter records followed by one blank record. Built once
/// per description and kept until the program ends.
zg::TargetInfoEntry const& generatedTargetInfo(GeneratedTypeDescription const& type);

/// The describe step of a generated factory: the own entry, then the
/// children's entries under their names, through their filters.
void describeGeneratedType(ComponentFactoryBase& factory, GeneratedTypeDescription const& type);

/// The parameter read of the debug view: a null value answers
/// IllegalArgument; a declared integer or flag id stores the field widened to
/// 64 bits and answers OK; any other id (a text's included) prints "error:
/// Component__<Type>::parameter_read_func: undefined parameter id '0x<id>'"
/// on standard output and answers GeneralError.
zg::AccessFuncResult readGeneratedParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                            std::uint32_t id, std::int64_t* value);
/// The parameter write: the same checks, with parameter_write_func in the
/// error; a declared id stores *value unclamped, cut to the field's width (a
/// flag: not zero).
zg::AccessFuncResult writeGeneratedParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                             std::uint32_t id, std::int64_t* value);
/// The text accessors: a declared text id copies the text and answers OK; a
/// null text answers IllegalArgument; any other id prints the error of
/// parameter_read_string_func or parameter_write_string_func and answers
/// GeneralError.
zg::AccessFuncResult readGeneratedStringParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                                  std::uint32_t id, std::string* value);
zg::AccessFuncResult writeGeneratedStringParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                                   std::uint32_t id, char const* value);

/// The debug-port behaviours GetParameterValues and SetParameters over the
/// accessors above (a text's id through the text accessors, its value in
/// stringValue); the debug view hands them every id it is given.
vexal::VOKAReturn_t getGeneratedParameterValues(FennickComponent* component, GeneratedTypeDescription const& type,
                                                std::uint32_t count, std::uint32_t* actual,
                                                vexal::VOKAParameterValue_t* values);
vexal::VOKAReturn_t setGeneratedParameters(FennickComponent* component, GeneratedTypeDescription const& type,
                                           std::uint32_t count, vexal::VOKAParameterValue_t* values,
                                           vexal::VOKAFactoryErrorMessage_t* error);

/// Copies the parameter records into the component's list and gives each
/// field its value from the component's parameter set (default, clamped
/// into the range), through the write path.
void applyGeneratedParameters(FennickComponent* component, GeneratedTypeDescription const& type);

/// The debug view of the type, made as createDebugView does, with the type's
/// register-table routine. Compositions call it from their configure after
/// their children's configure.
GeneratedVOKAView* configureGeneratedView(FennickComponent* component, GeneratedTypeDescription const& type);

/// One published port; index >= 0 publishes "name[index]".
struct GeneratedPortRow
{
    char const* name;
    zg::Port* port;
    int index = -1;
};

/// Publishes the ports in the order given.
void publishPorts(FennickComponent& component, std::initializer_list<GeneratedPortRow> ports);

namespace generated_component_detail {

template <class Component>
struct Behaviours
{
    static void configure(Component* component, zg::Params const& /*params*/)
    {
        configureGeneratedView(component, Component::kType);
    }
    static void init(Component* component) { component->deliverPendingMessages(); }
    static vexal::VOKAReturn_t getValues(Component* component, std::uint32_t count, std::uint32_t* actual,
                                         vexal::VOKAParameterValue_t* values)
    {
        return getGeneratedParameterValues(component, Component::kType, count, actual, values);
    }
    static vexal::VOKAReturn_t setValues(Component* component, std::uint32_t count, vexal::VOKAParameterValue_t* values,
                                         vexal::VOKAFactoryErrorMessage_t* error)
    {
        return setGeneratedParameters(component, Component::kType, count, values, error);
    }
};

template <auto Function, class Connector, class Component>
void bindUnlessBound(Connector& connector, Component* component)
{
    if (!zg::hasOwnBinding(connector))
        zg::bindFunctionImplementation<Function>(connector, component);
}

}  // namespace generated_component_detail

/// The last step of a generated constructor, after the component bound its
/// own behaviours (and a composition its CompositionChildren lifecycle):
/// applies Component::kType's parameters, binds the debug port's parameter
/// behaviours when the type has parameters, configure (the type's view;
/// leaves only: a composition binds its own) and init
/// (deliverPendingMessages) where nothing is bound, then the shared defaults
/// (FennickComponent::bindDefaultBehaviours).
template <class Component>
void bindGeneratedBehaviours(Component* component)
{
    using generated_component_detail::bindUnlessBound;
    using B = generated_component_detail::Behaviours<Component>;
    applyGeneratedParameters(component, Component::kType);
    if (Component::kType.parameterCount != 0) {
        bindUnlessBound<&B::getValues>(component->debugPort().GetParameterValues, component);
        bindUnlessBound<&B::setValues>(component->debugPort().SetParameters, component);
    }
    bindUnlessBound<&B::configure>(component->controlPort().configure, component);
    bindUnlessBound<&B::init>(component->controlPort().init, component);
    component->bindDefaultBehaviours();
}

/// The factory of a generated type: instantiate constructs Component from
/// (instance name, context, parameters); describe is describeGeneratedType
/// of Component::kType. Each type names its own factory class
/// (<Type>_ComponentFactoryClass) as a final subclass.
template <class Component>
class GeneratedComponentFactory : public ComponentFactoryBase
{
public:
    void dereference() override { delete this; }
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        return new Component(instanceName, context, params);
    }

protected:
    void describe() override { describeGeneratedType(*this, Component::kType); }
};

/// A new factory of class Factory, for CompositionChildRow::makeFactory.
template <class Factory>
zg::ComponentFactory* makeFactory()
{
    return new Factory;
}

}  // namespace Meridan_NMS

#endif
