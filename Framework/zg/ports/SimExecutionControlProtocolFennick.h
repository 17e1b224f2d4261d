#ifndef FRAMEWORK_ZG_PORTS_SIMEXECUTIONCONTROLPROTOCOLFENNICK_H
#define FRAMEWORK_ZG_PORTS_SIMEXECUTIONCONTROLPROTOCOLFENNICK_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <string>

namespace vexal {
class Plexon;
}

namespace zg {

/// Simulation control from the components' debug views (master side) to the
/// simulation engine (slave side, its one port "simExec"): stop, stop with a
/// fatal error, shut down, print a message, hand out the global interface.
/// Every behaviour is a slave behaviour; none has a default.
class SimExecutionControlProtocolFennick : public Port
{
public:
    SimExecutionControlProtocolFennick();
    ~SimExecutionControlProtocolFennick() override;

    SlaveConnector<void()> stop;
    SlaveConnector<void(std::string const&)> stopAndFatalError;
    SlaveConnector<void()> simShutdown;
    SlaveConnector<void(char const*)> simMessage;
    SlaveConnector<void()> simKilled;
    SlaveConnector<vexal::Plexon*()> getGlobalInterface;
};

}  // namespace zg

#endif
