#ifndef FRAMEWORK_TRACE_SOURCES_WALKSAFEVECTOR_H
#define FRAMEWORK_TRACE_SOURCES_WALKSAFEVECTOR_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zg {

/// An ordered vector that the callees of its own walk may change: an entry
/// removed during a walk becomes a null entry (T{}) that the outermost walk
/// drops, keeping the order of the rest; entries appended during a walk are
/// visited by it. T is compared with == and T{} is the null entry, which
/// callers never store. Simulation thread only.
template <class T>
class WalkSafeVector
{
public:
    /// Appends `value` (twice added, twice held).
    void append(T const& value) { items_.push_back(value); }

    /// Removes the first entry equal to `value`; false when there is none.
    bool removeFirst(T const& value)
    {
        auto const found = std::find(items_.begin(), items_.end(), value);
        if (value == T{} || found == items_.end())
            return false;
        if (nesting_ != 0) {
            *found = T{};
            ++removed_;
        } else
            items_.erase(found);
        return true;
    }

    /// Drops every entry; a walk in progress ends after its current call.
    void clear()
    {
        items_.clear();
        removed_ = 0;
    }

    std::size_t size() const { return items_.size(); }
    T const& operator[](std::size_t index) const { return items_[index]; }
    /// Entries that are not null.
    std::size_t liveCount() const { return items_.size() - static_cast<std::size_t>(removed_); }
    bool isWalked() const { return nesting_ != 0; }

    /// Calls `visit(entry)` for every entry that is not null, in order,
    /// re-reading the size before each step.
    template <class Visit>
    void walk(Visit&& visit)
    {
        hold();
        visitFrom(0, visit);
        release();
    }

    // A walk in pieces, for a caller that makes the first call itself:
    // hold(), the caller's call of the entry it knows to be first, then
    // visitFrom(1, visit) and release(). Between hold and release the vector
    // behaves as during a walk.

    void hold() { ++nesting_; }
    /// Visits the entries from `start` on, as walk does.
    template <class Visit>
    void visitFrom(std::size_t start, Visit&& visit)
    {
        for (std::size_t i = start; i < items_.size(); ++i) {
            T const entry = items_[i];
            if (!(entry == T{}))
                visit(entry);
        }
    }
    /// Ends what hold began; the outermost end drops the null entries.
    void release()
    {
        if (nesting_ == 1 && removed_ != 0) {
            items_.erase(std::remove(items_.begin(), items_.end(), T{}), items_.end());
            removed_ = 0;
        }
        --nesting_;
    }
    /// release() after a hold during which no entry was removed.
    void releaseNothingRemoved() { --nesting_; }

private:
    std::vector<T> items_;
    uint32_t nesting_ = 0;
    uint64_t removed_ = 0;
};

}  // namespace zg

#endif
