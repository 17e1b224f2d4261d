#ifndef FRAMEWORK_ZG_PORTS_VALUEPORT64_H
#define FRAMEWORK_ZG_PORTS_VALUEPORT64_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// A 64-bit value line; every connected side may set it and observe it.
/// Unconnected, setValue does nothing.
class ValuePort64 : public Port
{
public:
    ValuePort64();
    ~ValuePort64() override;

    PeerConnector<void(unsigned long long)> setValue;

private:
    static void ignoreValue(void* port, unsigned long long value);
};

}  // namespace zg

#endif
