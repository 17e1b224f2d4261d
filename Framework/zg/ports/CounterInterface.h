#ifndef FRAMEWORK_ZG_PORTS_COUNTERINTERFACE_H
#define FRAMEWORK_ZG_PORTS_COUNTERINTERFACE_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// Between a system counter (master side) and each timer that follows it
/// (slave side). The counter answers the master behaviours, the timers the
/// slave ones. No defaults.
class CounterInterface : public Port
{
public:
    CounterInterface();
    ~CounterInterface() override;

    MasterConnector<unsigned long long()> getCounterValue;
    MasterConnector<void(unsigned long long)> requestSignalUpdate;
    SlaveConnector<void()> signalUpdate;
    SlaveConnector<void(bool)> setEnabled;
    MasterConnector<void(unsigned long long)> requestEventUpdate;
    SlaveConnector<void()> eventUpdate;
};

}  // namespace zg

#endif
