#ifndef FRAMEWORK_ZG_PORTS_CLOCKSIGNAL_H
#define FRAMEWORK_ZG_PORTS_CLOCKSIGNAL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {
namespace v1_scheduler {
/// A clock frequency source of the clock library (Framework/zg/FrequencySource.h);
/// passed by pointer only, never created or freed by the ports.
class FrequencySource;
}  // namespace v1_scheduler

/// A clock line: its rate in hertz, its tick count, and the frequency source
/// behind it. All behaviours are peer behaviours. Unconnected, getClock
/// answers null and setClock does nothing; rateInHz and currentTicks have no
/// default and report the undefined behaviour, answering 0.
class ClockSignal : public Port
{
public:
    ClockSignal();
    ~ClockSignal() override;

    PeerConnector<double()> rateInHz;
    PeerConnector<unsigned long long()> currentTicks;
    PeerConnector<v1_scheduler::FrequencySource*()> getClock;
    PeerConnector<void(v1_scheduler::FrequencySource*)> setClock;

private:
    static v1_scheduler::FrequencySource* noClock(void* port);
    static void ignoreClock(void* port, v1_scheduler::FrequencySource* source);
};

}  // namespace zg

#endif
