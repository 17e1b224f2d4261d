#ifndef FRAMEWORK_ZG_OBJECTS_INDEXEDPORTBEHAVIOUR_H
#define FRAMEWORK_ZG_OBJECTS_INDEXEDPORTBEHAVIOUR_H

#include "Framework/zg/objects/ConcreteConnectorBase.h"
#include "Framework/zg/objects/MemberFunction.h"

#include <cstdint>
#include <memory>

namespace zg {

/// Dispatch of an indexed behaviour object: calls Member on the object kept in
/// the second identity word with the index kept in the first, then the call's
/// arguments.
template <auto Member, class R, class... Args>
R invokeIndexedBehaviour(void* context, Args... args)
{
    auto const* object = static_cast<BehaviourObject const*>(context);
    // The identity word holds the component's address as indexedBehaviourKey
    // stored it.
    auto* component = reinterpret_cast<MemberClass<Member>*>(object->identity[1]);  // NOLINT(performance-no-int-to-ptr)
    auto index = static_cast<std::int32_t>(static_cast<std::intptr_t>(object->identity[0]));
    return (component->*Member)(index, std::forward<Args>(args)...);
}

namespace detail {

template <auto Member, class R, class... Args>
BehaviourObject indexedBehaviourKey(std::int32_t index, MemberClass<Member>* component)
{
    R (*dispatch)(void*, Args...) = &invokeIndexedBehaviour<Member, R, Args...>;
    BehaviourObject key;
    key.identity[0] = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(index));
    key.identity[1] = reinterpret_cast<std::uintptr_t>(bindingContext(component));
    key.identity[2] = reinterpret_cast<std::uintptr_t>(dispatch);
    key.function = reinterpret_cast<AnyFunction>(dispatch);
    return key;
}

}  // namespace detail

/// Binds one element of a port array: a call of the connector reaches
/// component->*Member(index, arguments...). One member function serves the
/// whole array; generated code calls this once per element. The connector
/// owns the record it makes; the component must outlive the binding.
template <auto Member, class R, class... Args>
void bindIndexedPortBehaviour(ConcreteConnectorBase<R(Args...)>& connector, std::int32_t index,
                              MemberClass<Member>* component)
{
    auto object = std::make_unique<BehaviourObject>(detail::indexedBehaviourKey<Member, R, Args...>(index, component));
    object->context = object.get();
    connector.bindBehaviourObject(std::move(object));
}

/// Undoes bindIndexedPortBehaviour for the same index, component and member.
template <auto Member, class R, class... Args>
void unbindIndexedPortBehaviour(ConcreteConnectorBase<R(Args...)>& connector, std::int32_t index,
                                MemberClass<Member>* component)
{
    connector.unbindBehaviourObject(detail::indexedBehaviourKey<Member, R, Args...>(index, component));
}

}  // namespace zg

#endif
