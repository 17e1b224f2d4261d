#ifndef FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYCONSTANT1HZ_H
#define FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYCONSTANT1HZ_H

#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

#include <string>

namespace zg {

/// The root of a clock tree: 1 Hz for ever. Its name, the instance name of
/// the master clock that owns it, is also its clock path.
class FrequencyConstant1Hz : public FrequencySourceWithObservers
{
public:
    explicit FrequencyConstant1Hz(std::string name);
    ~FrequencyConstant1Hz() override;

    char const* getName() override;
    double getFrequency() override;
    char const* getClockPath() override;

private:
    std::string name_;
};

}  // namespace zg

#endif
