#ifndef FRAMEWORK_ZG_PORTS_TIMERCONTROL_H
#define FRAMEWORK_ZG_PORTS_TIMERCONTROL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// Controls a clock timer counting in unsigned 64-bit ticks of its clock. The
/// timer takes the slave side and implements every behaviour; the model that
/// arms it calls them. No defaults.
class TimerControl64 : public Port
{
public:
    TimerControl64();
    ~TimerControl64() override;

    /// Leaves the timer unset.
    SlaveConnector<void()> cancel;
    /// Arms the timer for the given ticks from now, replacing any earlier setting.
    SlaveConnector<void(unsigned long long)> set;
    SlaveConnector<bool()> isSet;
    /// Ticks until the next signal.
    SlaveConnector<unsigned long long()> remaining;
};

/// TimerControl64 with unsigned 32-bit ticks.
class TimerControl : public Port
{
public:
    TimerControl();
    ~TimerControl() override;

    SlaveConnector<void()> cancel;
    SlaveConnector<void(unsigned int)> set;
    SlaveConnector<bool()> isSet;
    SlaveConnector<unsigned int()> remaining;
};

}  // namespace zg

#endif
