#ifndef FRAMEWORK_PV_CORE_OBSERVERLIST_H
#define FRAMEWORK_PV_CORE_OBSERVERLIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv {

/// A list of observer pointers that the observers it calls may change while
/// it is walked: `Inline` slots, then an overflow vector. Outside a walk a
/// removal moves the last entry into the freed slot; during a walk it leaves
/// a hole (null) unless the entry is the last, and the outermost walk closes
/// the holes the same way when it ends. Order is kept only until a removal.
/// Simulation thread only.
template <class T, std::size_t Inline>
class ObserverList
{
public:
    ObserverList() = default;
    ObserverList(ObserverList const&) = delete;
    ObserverList& operator=(ObserverList const&) = delete;

    /// Slots in use, holes included.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T* at(std::size_t index) const { return index < Inline ? inline_[index] : overflow_[index - Inline]; }
    bool isWalked() const { return nesting_ != 0; }

    /// Appends; an observer added during a walk is visited by it.
    void add(T* observer)
    {
        if (count_ < Inline)
            inline_[count_] = observer;
        else
            overflow_.push_back(observer);
        ++count_;
    }

    /// Removes the first occurrence; false when absent.
    bool remove(T* observer)
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (at(i) == observer) {
                removeAt(i);
                return true;
            }
        }
        return false;
    }

    /// Removes every occurrence.
    void removeAll(T* observer)
    {
        for (std::size_t i = count_; i-- > 0;) {
            if (i < count_ && at(i) == observer)
                removeAt(i);
        }
    }

    bool containsObserver(T const* observer) const
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (at(i) == observer)
                return true;
        }
        return false;
    }

    /// Takes out the last non-hole entry and returns it; null when none.
    T* takeLast()
    {
        while (count_ != 0) {
            T* last = at(count_ - 1);
            dropLast();
            if (last != nullptr)
                return last;
        }
        return nullptr;
    }

    /// Drops every entry and the overflow storage. Not during a walk.
    void clear()
    {
        count_ = 0;
        std::vector<T*>().swap(overflow_);
    }

    /// Calls `visit(observer)` for each entry, re-reading the length at every
    /// step so that entries added meanwhile are visited and removed ones are
    /// skipped.
    template <class Visit>
    void walk(Visit&& visit)
    {
        ++nesting_;
        struct End
        {
            ObserverList* list;
            ~End() { list->endWalk(); }
        } const end{this};
        for (std::size_t i = 0; i < count_; ++i) {
            T* observer = at(i);
            if (observer != nullptr)
                visit(observer);
        }
    }

private:
    T*& slot(std::size_t index) { return index < Inline ? inline_[index] : overflow_[index - Inline]; }

    void dropLast()
    {
        --count_;
        if (count_ >= Inline)
            overflow_.pop_back();
    }

    void removeAt(std::size_t index)
    {
        if (index + 1 == count_) {
            dropLast();
        } else if (nesting_ != 0) {
            slot(index) = nullptr;
        } else {
            slot(index) = at(count_ - 1);
            dropLast();
        }
    }

    void endWalk()
    {
        if (--nesting_ != 0)
            return;
        for (std::size_t i = 0; i < count_;) {
            if (at(i) != nullptr) {
                ++i;
                continue;
            }
            while (count_ > i && at(count_ - 1) == nullptr)
                dropLast();
            if (i < count_) {
                slot(i) = at(count_ - 1);
                dropLast();
            }
        }
    }

    T* inline_[Inline] = {};
    std::size_t count_ = 0;
    std::vector<T*> overflow_;
    std::uint32_t nesting_ = 0;
};

}  // namespace pv

#endif
