#ifndef FRAMEWORK_ZG_PORTS_VALUEPORT_H
#define FRAMEWORK_ZG_PORTS_VALUEPORT_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// A 32-bit value line; every connected side may set it and observe it.
/// Unconnected, setValue does nothing.
class ValuePort : public Port
{
public:
    ValuePort();
    ~ValuePort() override;

    PeerConnector<void(unsigned int)> setValue;

private:
    static void ignoreValue(void* port, unsigned int value);
};

}  // namespace zg

#endif
