#ifndef FRAMEWORK_ZG_SCHEDULER_FREQUENCYSOURCE_H
#define FRAMEWORK_ZG_SCHEDULER_FREQUENCYSOURCE_H

#include "Framework/zg/scheduler/SchedulerObject.h"

namespace zg {
namespace v1_scheduler {

class FrequencyObserver;

/// A clock: the frequency of a clock line, which observers follow. Implemented
/// by the clock library; ports and the scheduler only pass it by pointer and
/// neither create nor free it. Used on the simulation thread.
class FrequencySource : public SchedulerObject
{
public:
    ~FrequencySource() override;

    /// Observers are not owned; each must be removed before it is destroyed.
    virtual void addObserver(FrequencyObserver* observer) = 0;
    virtual void removeObserver(FrequencyObserver* observer) = 0;
    /// The current frequency in hertz. A value not greater than 0 makes every
    /// conversion of this clock's ticks into scheduler time yield 0.
    virtual double getFrequency() = 0;
    /// The frequency when it is known to be valid; -1.0 when it is known to be
    /// invalid.
    virtual double getValidFrequency() = 0;
    /// The clock names from the root clock to this one, separated by "/".
    virtual char const* getClockPath() = 0;
    /// Calls notifyFrequencyChanged with this source on every observer.
    virtual void notifyObservers() = 0;
};

/// Follows the frequency of a FrequencySource.
class FrequencyObserver : public SchedulerObject
{
public:
    ~FrequencyObserver() override;

    virtual void notifyFrequencyChanged(FrequencySource* source) = 0;
    /// The source is being destroyed; the observer must not use it afterwards.
    virtual void notifyFrequencySourceDestroyed(FrequencySource* source) = 0;
};

}  // namespace v1_scheduler
}  // namespace zg

#endif
