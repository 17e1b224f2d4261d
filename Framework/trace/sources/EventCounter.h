#ifndef FRAMEWORK_TRACE_SOURCES_EVENTCOUNTER_H
#define FRAMEWORK_TRACE_SOURCES_EVENTCOUNTER_H

#include <cstdint>

namespace zg {

class EventSourceBase;

/// The event count of one trace source. With a parent, the count follows the
/// parent's count from the moment the parent was set, starting from this
/// counter's own count at that moment. Simulation thread only.
class EventCounter
{
public:
    EventCounter() = default;
    EventCounter(EventCounter const&) = delete;
    EventCounter& operator=(EventCounter const&) = delete;
    virtual ~EventCounter();
    /// Called by nothing in the framework; a hook for derived counters.
    virtual void counterHook() {}

    /// The events counted so far (32-bit, wrapping).
    uint32_t current() const { return parent_ == nullptr ? count_ : parent_->current() + ownBase_ - parentBase_; }
    /// Follows `parent` from now on (null: counts on its own again, from the
    /// current count). `parent` must outlive this counter or be unset first.
    void setParent(EventCounter* parent);
    EventCounter* parent() const { return parent_; }

    bool isCounting() const { return countingOn_ != 0; }
    void setCounting(bool on) { countingOn_ = on ? 1 : 0; }

private:
    friend class EventSourceBase;

    EventCounter* parent_ = nullptr;
    uint32_t count_ = 0;
    uint32_t parentBase_ = 0;
    uint32_t ownBase_ = 0;
    uint8_t countingOn_ = 1;
    uint32_t nextTarget_ = 0xFFFFFFFFU;
};

/// Fires once when its source's count reaches base + target. Added to a source
/// with EventSourceBase::addCounterWatcher; the source clears `source` when it
/// lets go of the watcher (UnregisterAll), not when it is destroyed.
class CounterWatcher
{
public:
    CounterWatcher(uint32_t target, uint32_t base) : target_(target), base_(base) {}
    CounterWatcher(CounterWatcher const&) = delete;
    CounterWatcher& operator=(CounterWatcher const&) = delete;
    virtual ~CounterWatcher();
    /// The watched count reached `count`; runs inside the emit of the source,
    /// which may be changed (watchers added or removed) from here.
    virtual void fire(uint32_t count) = 0;

    EventSourceBase* source() const { return source_; }
    uint32_t target() const { return target_; }
    uint32_t base() const { return base_; }
    bool isActive() const { return active_ != 0; }
    void setActive(bool active) { active_ = active ? 1 : 0; }

private:
    friend class EventSourceBase;

    EventSourceBase* source_ = nullptr;
    uint32_t target_;
    uint32_t base_;
    uint8_t active_ = 1;
};

}  // namespace zg

#endif
