#ifndef FRAMEWORK_COMPONENTS_GENERATED_VIEWCALLABLES_H
#define FRAMEWORK_COMPONENTS_GENERATED_VIEWCALLABLES_H

// The callback records that generated register tables, parameter accessors
// and memory views hand their debug view: a plain function made callable
// (the function kept in the record's object slot, a trampoline as its
// function), or a member function of the component bound to it.

#include "Framework/components/VOKAViewTables.h"
#include "Framework/components/generated/ComponentTypes.h"
#include "Framework/zg/objects/MemberFunction.h"

#include <cstdint>

namespace zg {

template <class F>
struct DelegateSignature;

/// The signature a member function needs to serve a record of type F: F
/// without its leading object.
template <class R, class... Args>
struct DelegateSignature<R(void*, Args...)>
{
    using type = R(Args...);
};

/// Fills `out` with Member called on `object` (which must outlive every call)
/// and returns it: makeMemberDelegate<&Uart::readData>(record, uart).
template <auto Member, class F>
VOKAFunction<F>& makeMemberDelegate(VOKAFunction<F>& out, MemberClass<Member>* object)
{
    out.object = bindingContext(object);
    out.function = &MemberTrampoline<Member, typename DelegateSignature<F>::type>::call;
    return out;
}

}  // namespace zg

namespace Meridan_NMS {

namespace view_callables {

template <class T>
struct Plain
{
    using type = T;
};

template <class F>
void* keep(F* function)
{
    // The record's object slot holds the plain function; the trampoline
    // turns it back. Function and object pointers have one size here.
    return reinterpret_cast<void*>(function);
}

template <class F>
F* restore(void* function)
{
    return reinterpret_cast<F*>(function);
}

}  // namespace view_callables

/// Trampolines of made-callable records: call the function kept in the
/// object slot with (32-bit id, pointer), (32-bit id, pointer, flag) and
/// (handle, pointer, flag).
template <class P>
zg::AccessFuncResult callFunctionCallable2(void* function, std::uint32_t id, P pointer)
{
    return view_callables::restore<zg::AccessFuncResult(std::uint32_t, P)>(function)(id, pointer);
}

template <class P>
zg::AccessFuncResult callFunctionCallable3(void* function, std::uint32_t id, P pointer, bool doSideEffects)
{
    return view_callables::restore<zg::AccessFuncResult(std::uint32_t, P, bool)>(function)(id, pointer, doSideEffects);
}

template <class P>
zg::AccessFuncResult callFunctionCallable3R(void* function, void* handle, P pointer, bool doSideEffects)
{
    return view_callables::restore<zg::AccessFuncResult(void*, P, bool)>(function)(handle, pointer, doSideEffects);
}

/// A parameter accessor's function (id, value pointer) as a record; the
/// empty record for a null function. Returns `out`.
template <class P>
zg::VOKAFunction<zg::AccessFuncResult(void*, std::uint32_t, P)>&
makeFunctionCallable2(zg::VOKAFunction<zg::AccessFuncResult(void*, std::uint32_t, P)>& out,
                      typename view_callables::Plain<zg::AccessFuncResult (*)(std::uint32_t, P)>::type function)
{
    out.object = function != nullptr ? view_callables::keep(function) : nullptr;
    out.function = function != nullptr ? &callFunctionCallable2<P> : nullptr;
    return out;
}

/// A wide or string register function (id, value, side effects) as a record;
/// the empty record for a null function. Returns `out`.
template <class P>
zg::VOKAFunction<zg::AccessFuncResult(void*, std::uint32_t, P, bool)>&
makeFunctionCallable3(zg::VOKAFunction<zg::AccessFuncResult(void*, std::uint32_t, P, bool)>& out,
                      typename view_callables::Plain<zg::AccessFuncResult (*)(std::uint32_t, P, bool)>::type function)
{
    out.object = function != nullptr ? view_callables::keep(function) : nullptr;
    out.function = function != nullptr ? &callFunctionCallable3<P> : nullptr;
    return out;
}

/// A byte register function (handle, bytes, side effects) as a record; the
/// empty record for a null function. Returns `out`.
template <class P>
zg::VOKAFunction<zg::AccessFuncResult(void*, void*, P, bool)>&
makeFunctionCallable3R(zg::VOKAFunction<zg::AccessFuncResult(void*, void*, P, bool)>& out,
                       typename view_callables::Plain<zg::AccessFuncResult (*)(void*, P, bool)>::type function)
{
    out.object = function != nullptr ? view_callables::keep(function) : nullptr;
    out.function = function != nullptr ? &callFunctionCallable3R<P> : nullptr;
    return out;
}

/// The memory of a memory view: `size` bytes through the component's raw
/// read and write member functions (zg::MemoryRawReadFunction and
/// zg::MemoryRawWriteFunction without the object).
template <auto Read, auto Write>
GeneratedMemoryAccess bindMemoryAccess(zg::MemberClass<Read>* component, std::uint64_t size)
{
    GeneratedMemoryAccess memory;
    memory.size = size;
    zg::makeMemberDelegate<Read>(memory.read, component);
    zg::makeMemberDelegate<Write>(memory.write, component);
    return memory;
}

}  // namespace Meridan_NMS

#endif
