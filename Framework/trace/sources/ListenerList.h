#ifndef FRAMEWORK_TRACE_SOURCES_LISTENERLIST_H
#define FRAMEWORK_TRACE_SOURCES_LISTENERLIST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zg {

/// A small list of listener pointers that the listeners it calls may change
/// while it is walked. Four inline slots, then an overflow vector; a slot left
/// null by a removal during a walk is a hole that the outermost walk closes by
/// moving the last listener into it, so the order of listeners is not kept.
/// Simulation thread only: safe against re-entry, not against other threads.
class ListenerList
{
public:
    /// Told about the value of a ListenerListOwner.
    class Listener
    {
    public:
        /// The owner's value changed to `value`.
        virtual void valueChanged(uint8_t value) = 0;
        /// The owner is being destroyed; the list is freed right after.
        virtual void ownerGoingAway() = 0;

    protected:
        ~Listener() = default;
    };

    /// One walk over a list: begins an iteration on construction and ends it
    /// on destruction (closing holes when it is the outermost).
    class Walk
    {
    public:
        explicit Walk(ListenerList& list) : list_(list) { list_.beginIteration(); }
        ~Walk() { list_.endIteration(); }
        Walk(Walk const&) = delete;
        Walk& operator=(Walk const&) = delete;

    private:
        ListenerList& list_;
    };

    ListenerList() = default;
    ListenerList(ListenerList const&) = delete;
    ListenerList& operator=(ListenerList const&) = delete;

    /// Appends `listener`; a listener added during a walk is visited by it.
    void add(Listener* listener);
    /// Removes the first slot holding `listener`; nothing when it is absent.
    void remove(Listener* listener);
    /// Drops every slot. Not while the list is walked.
    void clear();

    /// Slots in use, holes included.
    std::size_t size() const { return static_cast<std::size_t>(inlineCount_) + overflow_.size(); }
    /// The listener in slot `index`, null for a hole. `index` < size().
    Listener* at(std::size_t index) const
    {
        return index < kInlineSlots ? inline_[index] : overflow_[index - kInlineSlots];
    }

    void beginIteration() { ++nesting_; }
    /// Ends one walk; the outermost closes every hole.
    void endIteration();
    bool isWalked() const { return nesting_ != 0; }

    /// The first slot at or after `index` that is not a hole, or size().
    std::size_t skipEmpty(std::size_t index) const;
    /// The last slot. The list must not be empty.
    Listener*& lastSlot();
    bool lastIsEmpty() const { return size() != 0 && at(size() - 1) == nullptr; }

    /// Calls `visit(listener)` for every listener, re-reading the length before
    /// each step so that listeners added meanwhile are visited too.
    template <class Visit>
    void walk(Visit&& visit)
    {
        Walk const scope(*this);
        for (std::size_t i = skipEmpty(0); i < size(); i = skipEmpty(i + 1))
            visit(at(i));
    }

private:
    static constexpr std::size_t kInlineSlots = 4;

    Listener*& slot(std::size_t index)
    {
        return index < kInlineSlots ? inline_[index] : overflow_[index - kInlineSlots];
    }
    void dropLast();

    Listener* inline_[kInlineSlots] = {};
    uint64_t inlineCount_ = 0;
    std::vector<Listener*> overflow_;
    uint32_t nesting_ = 0;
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
