#ifndef FRAMEWORK_ZG_OBJECTS_BINDING_H
#define FRAMEWORK_ZG_OBJECTS_BINDING_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zg {

class ConnectorBase;

/// The untyped form of an implementation function. A connector casts it back
/// to its own signature: (context, arguments...) for a normal binding,
/// (context, call id, arguments...) for a call-id binding.
using AnyFunction = void (*)();

/// An implementation bound to a connector: a context and a function that takes
/// the context first. Equal when both parts are equal.
struct Binding
{
    void* context = nullptr;
    AnyFunction function = nullptr;

    bool operator==(Binding const& other) const { return context == other.context && function == other.function; }
    bool operator!=(Binding const& other) const { return !(*this == other); }
};

/// Bindings in insertion order, duplicates allowed: call-id bindings, then
/// normal bindings.
struct BindingSet
{
    std::vector<Binding> callId;
    std::vector<Binding> normal;

    bool empty() const { return callId.empty() && normal.empty(); }
    void clear()
    {
        callId.clear();
        normal.clear();
    }
    void append(BindingSet const& other)
    {
        callId.insert(callId.end(), other.callId.begin(), other.callId.end());
        normal.insert(normal.end(), other.normal.begin(), other.normal.end());
    }
};

/// Removes the first entry equal to the binding; nothing when there is none.
inline void removeFirstBinding(std::vector<Binding>& list, Binding const& binding)
{
    auto it = std::find(list.begin(), list.end(), binding);
    if (it != list.end())
        list.erase(it);
}

/// Identifies one call made through a call-id multicast: the connector that
/// made it and a sequence number that rises by one per call on that connector.
struct CallId
{
    ConnectorBase const* identity = nullptr;
    std::int64_t sequence = 0;
};

/// An implementation record that a connector owns and frees. Its maker chooses
/// the three identity words (for an indexed port behaviour: the index, the
/// object and the dispatch function), by which it is found again for unbinding.
/// The binding is (context, function); the context is usually the record itself.
struct BehaviourObject
{
    std::uintptr_t identity[3] = {0, 0, 0};
    void* context = nullptr;
    AnyFunction function = nullptr;

    Binding binding() const { return Binding{context, function}; }
};

}  // namespace zg

#endif
