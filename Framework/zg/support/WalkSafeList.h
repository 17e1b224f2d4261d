#ifndef FRAMEWORK_ZG_SUPPORT_WALKSAFELIST_H
#define FRAMEWORK_ZG_SUPPORT_WALKSAFELIST_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zg {

/// A small unordered list of pointers that the callees of its own walk may
/// change: the listener and observer sets of trace sources and bus channels,
/// the generators of a bus master. The first `Inline` entries live in the
/// object, further ones in an overflow vector that only adding may allocate.
///
/// Outside a walk a removal moves the last entry into the freed slot. During a
/// walk every removal leaves a hole (null) in place, the last slot's too, so
/// that an entry added meanwhile lands after the walk's position and is
/// visited by it; the outermost walk closes the holes when it ends, each with
/// the entry of the last slot. Order is therefore kept only until a removal.
///
/// Null is never an entry. Simulation thread only: safe against re-entry by
/// the walk's callees, not against other threads.
template <class T, std::size_t Inline>
class WalkSafeList
{
    static_assert(Inline != 0, "at least one inline slot");

public:
    /// One walk: begins an iteration on construction and ends it on
    /// destruction (closing the holes when it is the outermost).
    class Walk
    {
    public:
        explicit Walk(WalkSafeList& list) : list_(list) { list_.beginIteration(); }
        ~Walk() { list_.endIteration(); }
        Walk(Walk const&) = delete;
        Walk& operator=(Walk const&) = delete;

    private:
        WalkSafeList& list_;
    };

    WalkSafeList() = default;
    WalkSafeList(WalkSafeList const&) = delete;
    WalkSafeList& operator=(WalkSafeList const&) = delete;

    /// Slots in use, holes included.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// The entry in slot `index`, null for a hole. `index` < size().
    T* at(std::size_t index) const { return index < Inline ? inline_[index] : overflow_[index - Inline]; }
    bool isWalked() const { return nesting_ != 0; }

    /// Appends `entry` (added twice, held twice); a walk in progress visits it.
    void add(T* entry)
    {
        assert(entry != nullptr);
        if (count_ < Inline)
            inline_[count_] = entry;
        else
            overflow_.push_back(entry);
        ++count_;
    }

    /// Removes the first slot holding `entry`; false when there is none.
    bool remove(T const* entry)
    {
        if (entry == nullptr)
            return false;
        for (std::size_t i = 0; i < count_; ++i) {
            if (at(i) == entry) {
                removeAt(i);
                return true;
            }
        }
        return false;
    }

    /// Removes every slot holding `entry`.
    void removeAll(T const* entry)
    {
        if (entry == nullptr)
            return;
        for (std::size_t i = count_; i-- > 0;) {
            if (i < count_ && at(i) == entry)
                removeAt(i);
        }
    }

    bool contains(T const* entry) const
    {
        if (entry == nullptr)
            return false;
        for (std::size_t i = 0; i < count_; ++i) {
            if (at(i) == entry)
                return true;
        }
        return false;
    }

    /// Removes the entry of the last slot that is not a hole and returns it;
    /// null when there is none.
    T* takeLast()
    {
        if (nesting_ == 0) {
            // No walk, no holes: the last slot is the entry.
            if (count_ == 0)
                return nullptr;
            T* const last = at(count_ - 1);
            dropLast();
            return last;
        }
        for (std::size_t i = count_; i-- > 0;) {
            if (T* const last = at(i)) {
                removeAt(i);
                return last;
            }
        }
        return nullptr;
    }

    /// Drops every slot and frees the overflow. A walk in progress ends after
    /// its current call.
    void clear()
    {
        count_ = 0;
        holes_ = false;
        std::vector<T*>().swap(overflow_);
    }

    /// Calls `visit(entry)` for every entry, re-reading the length before each
    /// step: entries added meanwhile are visited, removed ones are not.
    template <class Visit>
    void walk(Visit&& visit)
    {
        Walk const scope(*this);
        for (std::size_t i = 0; i < count_; ++i) {
            if (T* const entry = at(i))
                visit(entry);
        }
    }

    void beginIteration() { ++nesting_; }
    /// Ends one walk; the outermost closes every hole.
    void endIteration()
    {
        assert(nesting_ != 0);
        if (--nesting_ == 0 && holes_)
            closeHoles();
    }

    /// The first slot at or after `index` that is not a hole, or size().
    std::size_t skipEmpty(std::size_t index) const
    {
        while (index < count_ && at(index) == nullptr)
            ++index;
        return index;
    }
    /// The entry of the last slot, null for a hole. The list must not be empty.
    T* lastSlot() const
    {
        assert(count_ != 0);
        return at(count_ - 1);
    }
    bool lastIsEmpty() const { return count_ != 0 && at(count_ - 1) == nullptr; }

private:
    T*& slot(std::size_t index) { return index < Inline ? inline_[index] : overflow_[index - Inline]; }

    void dropLast()
    {
        --count_;
        if (count_ >= Inline)
            overflow_.pop_back();
    }

    void dropTrailingHoles()
    {
        while (lastIsEmpty())
            dropLast();
    }

    void closeHoles()
    {
        holes_ = false;
        dropTrailingHoles();
        for (std::size_t i = 0; i < count_; ++i) {
            if (at(i) != nullptr)
                continue;
            slot(i) = at(count_ - 1);
            dropLast();
            dropTrailingHoles();
        }
    }

    void removeAt(std::size_t index)
    {
        if (nesting_ != 0) {
            slot(index) = nullptr;
            holes_ = true;
            return;
        }
        slot(index) = at(count_ - 1);
        dropLast();
    }

    T* inline_[Inline] = {};
    std::size_t count_ = 0;
    std::vector<T*> overflow_;
    std::uint32_t nesting_ = 0;
    /// A removal during the current walk left a hole.
    bool holes_ = false;
};

}  // namespace zg

#endif
