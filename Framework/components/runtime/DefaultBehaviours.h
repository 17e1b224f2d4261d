#ifndef FRAMEWORK_COMPONENTS_RUNTIME_DEFAULTBEHAVIOURS_H
#define FRAMEWORK_COMPONENTS_RUNTIME_DEFAULTBEHAVIOURS_H

// The implementations that generated components bind where they have nothing
// of their own, and the binding of a plain function whose first argument is
// the component. Bindings are made while the platform is built; the bound
// functions run on the simulation thread.

#include "Framework/zg/objects/MemberFunction.h"

#include <string>
#include <utility>

namespace zg {

/// The empty behaviour: takes the binding's context and any arguments and
/// does nothing. Only for behaviours without a result.
template <class... Args>
void emptyBehaviour(void* /*context*/, Args... /*args*/)
{
}

/// The empty behaviour for a connector of signature void(Args...).
template <class... Args>
auto emptyBehaviourFor(void (*)(Args...)) -> void (*)(void*, Args...)
{
    return &emptyBehaviour<Args...>;
}

/// Binds the empty behaviour to connector under context.
template <class Connector>
void bindEmptyBehaviour(Connector& connector, void* context)
{
    connector.bind(context, emptyBehaviourFor(static_cast<typename Connector::Signature*>(nullptr)));
}

/// Binds the empty behaviour to connector as its default binding: a call
/// reaches it only while no other binding is reachable, so a receiver linked
/// later takes every call alone, and the connector's gathered bindings still
/// tell whether anything receives.
template <class Connector>
void bindEmptyDefaultBehaviour(Connector& connector, void* context)
{
    connector.bindDefault(context, emptyBehaviourFor(static_cast<typename Connector::Signature*>(nullptr)));
}

/// Returns the empty text whatever it is asked; bound to "bypass" and
/// "callSimEngine" by components that answer neither.
std::string returnEmptyString(void* context, std::string const& text);

template <auto Function>
struct ContextFunctionTrampoline;

/// Calls Function with the binding's context converted back to the
/// component type under which it was bound.
template <class Component, class R, class... Args, R (*Function)(Component*, Args...)>
struct ContextFunctionTrampoline<Function>
{
    using ComponentType = Component;

    static R call(void* context, Args... args)
    {
        return Function(static_cast<Component*>(context), std::forward<Args>(args)...);
    }
};

/// Binds Function, a plain function whose first argument is the component, to
/// connector with component as the context. The arguments of the connector's
/// signature must be Function's remaining ones.
template <auto Function, class Connector>
void bindFunctionImplementation(Connector& connector,
                                typename ContextFunctionTrampoline<Function>::ComponentType* component)
{
    connector.bind(bindingContext(component), &ContextFunctionTrampoline<Function>::call);
}

/// Whether the connector carries a binding of its own (links not counted).
template <class Connector>
bool hasOwnBinding(Connector const& connector)
{
    return !connector.getOwnBindings().normal.empty() || !connector.getOwnBindings().callId.empty();
}

}  // namespace zg

#endif
