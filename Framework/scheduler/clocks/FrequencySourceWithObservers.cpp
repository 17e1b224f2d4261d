#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

#include <algorithm>

namespace zg {

FrequencySourceWithObservers::~FrequencySourceWithObservers()
{
    destroying_ = true;
    while (!observers_.empty()) {
        v1_scheduler::FrequencyObserver* observer = observers_.front();
        observer->notifyFrequencySourceDestroyed(this);
        // The observer may have removed itself (or others) meanwhile.
        auto at = std::lower_bound(observers_.begin(), observers_.end(), observer);
        if (at != observers_.end() && *at == observer)
            observers_.erase(at);
    }
}

void FrequencySourceWithObservers::addObserver(v1_scheduler::FrequencyObserver* observer)
{
    if (observer == nullptr || destroying_)
        return;
    auto at = std::lower_bound(observers_.begin(), observers_.end(), observer);
    if (at != observers_.end() && *at == observer)
        return;
    auto index = static_cast<std::size_t>(at - observers_.begin());
    observers_.insert(at, observer);
    // Keep the cursor on the same next observer.
    if (index < cursor_)
        ++cursor_;
}

void FrequencySourceWithObservers::removeObserver(v1_scheduler::FrequencyObserver* observer)
{
    auto at = std::lower_bound(observers_.begin(), observers_.end(), observer);
    if (at == observers_.end() || *at != observer)
        return;
    auto index = static_cast<std::size_t>(at - observers_.begin());
    observers_.erase(at);
    if (index < cursor_)
        --cursor_;
}

double FrequencySourceWithObservers::getValidFrequency()
{
    return getFrequency();
}

char const* FrequencySourceWithObservers::getClockPath()
{
    return "";
}

void FrequencySourceWithObservers::notifyObservers()
{
    // A walk started from inside an observer restarts from the first one and
    // runs to the end; the outer walk then ends too, every observer having
    // been told of the newer state.
    cursor_ = 0;
    while (cursor_ < observers_.size()) {
        v1_scheduler::FrequencyObserver* observer = observers_[cursor_];
        ++cursor_;
        observer->notifyFrequencyChanged(this);
    }
}

}  // namespace zg
