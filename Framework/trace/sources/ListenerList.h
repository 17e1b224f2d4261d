#ifndef FRAMEWORK_TRACE_SOURCES_LISTENERLIST_H
#define FRAMEWORK_TRACE_SOURCES_LISTENERLIST_H

#include "Framework/zg/support/WalkSafeList.h"

#include <cstdint>
#include <memory>

namespace zg {

/// Told about the value of a ListenerListOwner.
class ValueListener
{
public:
    /// The owner's value changed to `value`.
    virtual void valueChanged(uint8_t value) = 0;
    /// The owner is being destroyed; the list is freed right after.
    virtual void ownerGoingAway() = 0;

protected:
    ~ValueListener() = default;
};

/// The listeners of an observable value: four inline slots, walk-safe as
/// WalkSafeList says (listeners added during a walk are visited by it, a
/// removal leaves a hole that the outermost walk closes).
class ListenerList : public WalkSafeList<ValueListener, 4>
{
public:
    using Listener = ValueListener;
};

/// An observable byte: setting a different value tells every listener.
/// Destroying the owner tells every listener that it is going away.
class ListenerListOwner
{
public:
    explicit ListenerListOwner(uint8_t value = 0) : value_(value), list_(new ListenerList) {}
    ~ListenerListOwner();
    ListenerListOwner(ListenerListOwner const&) = delete;
    ListenerListOwner& operator=(ListenerListOwner const&) = delete;

    uint8_t get() const { return value_; }
    /// Stores `value`; when it differs from the stored one, walks the list
    /// calling valueChanged(value).
    void set(uint8_t value);
    ListenerList& listeners() { return *list_; }

private:
    uint8_t value_;
    std::unique_ptr<ListenerList> list_;
};

}  // namespace zg

#endif
