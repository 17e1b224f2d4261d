#ifndef FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYSOURCEWITHOBSERVERS_H
#define FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYSOURCEWITHOBSERVERS_H

#include "Framework/zg/scheduler/FrequencySource.h"

#include <cstddef>
#include <vector>

namespace zg {

/// What every clock of the library shares: the set of observers and the walk
/// that tells them of a change. Simulation thread only; nothing is locked.
///
/// Observers are kept unique in pointer order. An observer may remove itself
/// or any other observer while it is being notified; the walk then goes on
/// with the observers after it and reaches each remaining one once. An
/// observer added during a walk is reached when it sorts after the current
/// one. Destroying the source tells every observer (notifyFrequencySourceDestroyed)
/// and ignores observers added meanwhile.
class FrequencySourceWithObservers : public v1_scheduler::FrequencySource
{
public:
    FrequencySourceWithObservers() = default;
    FrequencySourceWithObservers(FrequencySourceWithObservers const&) = delete;
    FrequencySourceWithObservers& operator=(FrequencySourceWithObservers const&) = delete;
    ~FrequencySourceWithObservers() override;

    /// Null, a second insertion and insertions during destruction are ignored.
    void addObserver(v1_scheduler::FrequencyObserver* observer) override;
    void removeObserver(v1_scheduler::FrequencyObserver* observer) override;
    /// getFrequency: a plain source does not know its frequency to be invalid.
    double getValidFrequency() override;
    /// The empty text.
    char const* getClockPath() override;
    void notifyObservers() override;

    std::size_t observerCount() const { return observers_.size(); }

private:
    // Sorted by pointer value, unique; a walk goes by index and allocates
    // nothing.
    std::vector<v1_scheduler::FrequencyObserver*> observers_;
    // Index of the next observer to notify while a walk runs.
    std::size_t cursor_ = 0;
    bool destroying_ = false;
};

}  // namespace zg

#endif
