#ifndef FRAMEWORK_ZG_OBJECTS_MEMBERFUNCTION_H
#define FRAMEWORK_ZG_OBJECTS_MEMBERFUNCTION_H

#include <utility>

namespace zg {

template <class M>
struct MemberFunctionTraits;

template <class C, class R, class... Args>
struct MemberFunctionTraits<R (C::*)(Args...)>
{
    using Class = C;
    using Signature = R(Args...);
};

template <class C, class R, class... Args>
struct MemberFunctionTraits<R (C::*)(Args...) const>
{
    using Class = C const;
    using Signature = R(Args...);
};

/// The class that declares the member function Member.
template <auto Member>
using MemberClass = typename MemberFunctionTraits<decltype(Member)>::Class;

template <auto Member>
using MemberSignature = typename MemberFunctionTraits<decltype(Member)>::Signature;

template <auto Member, class F>
struct MemberTrampoline;

/// A plain function with the calling form of a binding, (context, arguments),
/// that calls Member on the context. The context is the object already
/// converted to the member's class, so no adjustment happens on the call.
/// The arguments are those of the caller's signature F and may differ from
/// Member's as far as they convert.
template <auto Member, class R, class... Args>
struct MemberTrampoline<Member, R(Args...)>
{
    static R call(void* context, Args... args)
    {
        return (static_cast<MemberClass<Member>*>(context)->*Member)(std::forward<Args>(args)...);
    }
};

/// The untyped context under which an object is bound.
template <class T>
void* bindingContext(T* object)
{
    return const_cast<void*>(static_cast<void const*>(object));
}

template <class F>
struct BoundMemberCallback;

/// A member function bound to its object: call function with context.
template <class R, class... Args>
struct BoundMemberCallback<R(Args...)>
{
    void* context = nullptr;
    R (*function)(void*, Args...) = nullptr;

    R operator()(Args... args) const { return function(context, std::forward<Args>(args)...); }
};

/// Binds Member to object: bindMemberFunction<&Ram::read>(ram). The object
/// must outlive every call through the callback.
template <auto Member>
BoundMemberCallback<MemberSignature<Member>> bindMemberFunction(MemberClass<Member>* object)
{
    BoundMemberCallback<MemberSignature<Member>> callback;
    callback.context = bindingContext(object);
    callback.function = &MemberTrampoline<Member, MemberSignature<Member>>::call;
    return callback;
}

}  // namespace zg

#endif
