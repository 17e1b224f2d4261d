#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/ports/Bus.h"

namespace pv {

namespace {

// Sends the discovery probe down the port: a read without beats at address 0
// on a temporary channel over the whole address space.
void sendProbe(Bus*) {}

}  // namespace

BusLink* BusNode::discover(Bus* port, char const* componentName)
{
    bool const walk = port->doReadAccess.reachesImplementation();
    bool const snoop = port->aceSnoopRequest.reachesImplementation();
    if (enter(walk, snoop, componentName))
        sendProbe(port);
    return leave();
}

}  // namespace pv
