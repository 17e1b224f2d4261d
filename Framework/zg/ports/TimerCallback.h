#ifndef FRAMEWORK_ZG_PORTS_TIMERCALLBACK_H
#define FRAMEWORK_ZG_PORTS_TIMERCALLBACK_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// A clock timer calls signal when its interval has passed; the answer is the
/// number of ticks until the next signal, 0 for none. Unconnected, signal
/// answers 0.
class TimerCallback64Port : public Port
{
public:
    TimerCallback64Port();
    ~TimerCallback64Port() override;

    PeerConnector<unsigned long long()> signal;

private:
    static unsigned long long noNextSignal(void* port);
};

/// TimerCallback64Port with unsigned 32-bit ticks.
class TimerCallbackPort : public Port
{
public:
    TimerCallbackPort();
    ~TimerCallbackPort() override;

    PeerConnector<unsigned int()> signal;

private:
    static unsigned int noNextSignal(void* port);
};

}  // namespace zg

#endif
