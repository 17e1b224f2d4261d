#ifndef FRAMEWORK_ZG_PORTS_CLOCKRATECONTROL_H
#define FRAMEWORK_ZG_PORTS_CLOCKRATECONTROL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// The rate of a derived clock as the ratio mul / div. Both behaviours are
/// peer behaviours with no default: unconnected, a call reports the undefined
/// behaviour.
class ClockRateControl : public Port
{
public:
    ClockRateControl();
    ~ClockRateControl() override;

    PeerConnector<void(unsigned int, unsigned int)> set;
    PeerConnector<void(unsigned long long, unsigned long long)> set64;
};

}  // namespace zg

#endif
