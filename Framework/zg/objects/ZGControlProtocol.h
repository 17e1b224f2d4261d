#ifndef FRAMEWORK_ZG_OBJECTS_ZGCONTROLPROTOCOL_H
#define FRAMEWORK_ZG_OBJECTS_ZGCONTROLPROTOCOL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

#include <map>
#include <string>

namespace cp {
class SerializationInterface;
}

namespace vexal {
class Plexon;
}

namespace zg {

class Params;
class SimulationEngine;

/// The control port of a component ("ORVAN::Builtin.ControlProtocol"): its
/// lifecycle, debug-interface collection, property queries, and the messages
/// and requests it sends out. Slave behaviours are implemented by the
/// component behind a "$control" port and called from above (parent, engine);
/// master behaviours are implemented above and called by the component; idle
/// is a peer behaviour. The generated control port carries behaviours 1 to 20
/// under the same names; setParameterAttribute exists only here.
///
/// This class builds the port only; what is bound to it is up to the
/// components and the engine. Used on the simulation thread.
class ZGControlProtocol : public Port
{
public:
    using VOKAMap = std::map<std::string, vexal::Plexon*>;

    ZGControlProtocol();
    ~ZGControlProtocol() override;

    SlaveConnector<void(Params const&)> configure;
    SlaveConnector<void()> init;
    SlaveConnector<void()> interconnect;
    SlaveConnector<void(int)> reset;
    SlaveConnector<void(std::string const&)> loadApplicationFile;
    SlaveConnector<void(char const*, cp::SerializationInterface*)> serializeState;
    SlaveConnector<void()> interrupt;
    SlaveConnector<void()> disconnect;
    SlaveConnector<void()> terminate;
    /// Fills the map with the debug interfaces below the port, each key the
    /// prefix followed by the interface's name.
    SlaveConnector<void(VOKAMap&, std::string const&)> populateVOKAMap;
    SlaveConnector<void()> step;
    SlaveConnector<std::string(std::string const&)> getProperty;
    SlaveConnector<std::string(std::string const&)> bypass;
    MasterConnector<std::string(std::string const&)> callSimEngine;
    SlaveConnector<void()> run;
    SlaveConnector<void()> stop;
    PeerConnector<void()> idle;
    MasterConnector<void()> quit;
    SlaveConnector<void(SimulationEngine*)> setSimulationEngine;
    /// Text and severity: -2 fatal, -1 error, 0 warning, 1 information, 2 debug.
    MasterConnector<void(std::string const&, int)> message;
    SlaveConnector<void(std::string const&, std::string const&, std::string const&)> setParameterAttribute;
};

}  // namespace zg

#endif
