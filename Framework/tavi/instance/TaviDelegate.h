#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIDELEGATE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIDELEGATE_H

#include "Framework/tavi/TaviErrorCode.h"

namespace tavi {
namespace q0lyn {

/// The callback form of every add-on: an opaque context (not owned) and a
/// plain function that receives it first. Unset, it answers E_not_implemented.
/// Copying copies both parts; a call is one indirect call and allocates nothing.
template <typename... Args>
struct TaviDelegate
{
    using Function = TaviErrorCode (*)(void* context, Args... args);

    void* context = nullptr;
    Function function = &notImplemented;

    TaviDelegate() = default;
    TaviDelegate(void* ctx, Function fn) : context(ctx), function(fn) {}

    TaviErrorCode operator()(Args... args) const { return function(context, args...); }
    bool isSet() const { return function != &notImplemented; }
    void reset() { *this = TaviDelegate(); }

    /// A delegate that calls `Method` on `object`.
    template <class T, TaviErrorCode (T::*Method)(Args...)>
    static TaviDelegate bind(T* object)
    {
        return TaviDelegate(object, [](void* ctx, Args... args) { return (static_cast<T*>(ctx)->*Method)(args...); });
    }

    static TaviErrorCode notImplemented(void*, Args...) { return E_not_implemented; }
};

}  // namespace q0lyn
}  // namespace tavi

#endif
