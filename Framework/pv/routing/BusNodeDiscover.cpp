#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/ports/Bus.h"

namespace pv {

namespace BusNodeDiscover_cpp {

// The discovery probe: a read without beats at address 0, on a temporary
// channel over the whole address space, sent into the port's "doReadAccess".
// The component behind it recognises the probe through
// BusMapSingleton::linkTarget and runs its own discovery step.
void sendProbe(Bus* port)
{
    Request record;
    record.beats = 0;
    BusPortHandler<AccessRead> handler(port);
    Channel<AccessRead>* channel = Channel<AccessRead>::open(handler, TransactionAttributes{});
    DownstreamRequest<AccessRead> probe(0, &record, channel);
    handler.handle(probe);
    // The last reference: the channel tells its observers and goes.
    channel->release();
}

}  // namespace BusNodeDiscover_cpp

BusLink* BusNode::discover(Bus* port, char const* componentName)
{
    bool const walk = port->doReadAccess.reachesImplementation();
    bool const snoop = port->aceSnoopRequest.reachesImplementation();
    if (enter(walk, snoop, componentName))
        BusNodeDiscover_cpp::sendProbe(port);
    return leave();
}

}  // namespace pv
