#ifndef FRAMEWORK_PV_MEMORY_RANGEMAP_H
#define FRAMEWORK_PV_MEMORY_RANGEMAP_H

#include <cstdint>
#include <map>

namespace pv {

/// A value of T for every 64-bit address, kept as runs: an ordered map from
/// the first address of each run to its value. The first key is always 0 and
/// neighbouring runs never hold equal values (T's operator== decides).
/// Not thread-safe; the owning slave uses it on the simulation thread.
template <class T>
class RangeMap
{
public:
    using Runs = std::map<std::uint64_t, T>;
    using const_iterator = typename Runs::const_iterator;

    explicit RangeMap(T const& initial = T()) { runs_.emplace(0, initial); }

    /// The value in force at `address`.
    T const& at(std::uint64_t address) const { return runAt(address)->second; }

    /// The run that holds `address`.
    const_iterator runAt(std::uint64_t address) const { return std::prev(runs_.upper_bound(address)); }

    /// The last address of the run at `run` (inclusive).
    std::uint64_t runLast(const_iterator run) const
    {
        auto const next = std::next(run);
        return next == runs_.end() ? ~std::uint64_t{0} : next->first - 1;
    }

    /// Whether no run starts inside (first, last]: one value covers [first, last].
    bool isUniform(std::uint64_t first, std::uint64_t last) const
    {
        auto const next = runs_.upper_bound(first);
        return next == runs_.end() || next->first > last;
    }

    /// Gives [first, last] (inclusive) the value; first above last changes
    /// nothing.
    void assign(std::uint64_t first, std::uint64_t last, T const& value)
    {
        if (first > last)
            return;
        bool const toEnd = last == ~std::uint64_t{0};
        T after{};
        if (!toEnd)
            after = at(last + 1);
        auto const from = runs_.upper_bound(first);
        auto const to = toEnd ? runs_.end() : runs_.upper_bound(last + 1);
        runs_.erase(from, to);
        if (!toEnd && !(after == value))
            runs_[last + 1] = after;
        if (first == 0 || !(at(first - 1) == value))
            runs_[first] = value;
        else
            runs_.erase(first);
    }

    const_iterator begin() const { return runs_.begin(); }
    const_iterator end() const { return runs_.end(); }
    std::size_t runCount() const { return runs_.size(); }

private:
    Runs runs_;
};

}  // namespace pv

#endif
