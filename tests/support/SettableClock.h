#ifndef TESTS_SUPPORT_SETTABLECLOCK_H
#define TESTS_SUPPORT_SETTABLECLOCK_H

#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

namespace zg_test {

// A clock whose frequency the test sets; observers hear of every change.
class TestClock : public zg::FrequencySourceWithObservers
{
public:
    explicit TestClock(double hertz) : hertz_(hertz) {}
    void setFrequency(double hertz)
    {
        hertz_ = hertz;
        notifyObservers();
    }
    char const* getName() override { return "clock"; }
    double getFrequency() override { return hertz_; }

private:
    double hertz_;
};

}  // namespace zg_test

#endif
