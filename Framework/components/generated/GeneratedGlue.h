#ifndef FRAMEWORK_COMPONENTS_GENERATED_GENERATEDGLUE_H
#define FRAMEWORK_COMPONENTS_GENERATED_GENERATEDGLUE_H

// Small pieces that every generated component may use: binding a member
// function to a behaviour, and the parameter id of the components whose only
// parameter is "diagnostics". Used while the platform is built and on the
// simulation thread; nothing here keeps state.

#include "Framework/zg/objects/MemberFunction.h"

#include <cstdint>
#include <string>

class FennickComponent;

namespace zg {

/// Binds Member of component to connector: the context is component converted
/// to the class that declares Member, so a member of any base can be bound.
/// The connector's arguments must convert to Member's. The component must
/// outlive the binding.
template <auto Member, class Connector, class Component>
void bindMemberImplementation(Connector& connector, Component* component)
{
    MemberClass<Member>* const object = component;
    connector.bind(bindingContext(object), &MemberTrampoline<Member, typename Connector::Signature>::call);
}

}  // namespace zg

/// The id that a component whose only parameter is "diagnostics" gives in its
/// parameter-write messages: 0x10000000 for "diagnostics", 0xFFFFFFFF for the
/// empty name, 0 for any other name (names compare case-sensitively).
std::uint32_t lookupDiagnosticsParameterId(FennickComponent* component, std::string const& name);

#endif
