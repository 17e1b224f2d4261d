#include "Framework/components/ports/WendraMapperControl.h"

namespace pv {

WendraMapperControl::WendraMapperControl()
{
    addBehaviour("remap", &remap);
    addBehaviour("allBusMapChanging", &allBusMapChanging);
    addBehaviour("sendAllBusMapChangingToUpstreamPort", &sendAllBusMapChangingToUpstreamPort);
    addBehaviour("handleUpstreamDVMMessageFromDownstream", &handleUpstreamDVMMessageFromDownstream);
    addBehaviour("handleDownstreamDVMMessageFromUpstream", &handleDownstreamDVMMessageFromUpstream);
    addBehaviour("getDVMNodesCanSendTo", &getDVMNodesCanSendTo);
    addBehaviour("sendDVMMessage", &sendDVMMessage);
    addBehaviour("getMyArcIdentifier", &getMyArcIdentifier);
    addBehaviour("printDVMNodes", &printDVMNodes);
    addBehaviour("handleSnoopRequest", &handleSnoopRequest);
    addBehaviour("injectSnoopRequest", &injectSnoopRequest);
    addBehaviour("injectSnoopRequestOnUpstreamPort", &injectSnoopRequestOnUpstreamPort);
    addBehaviour("reset", &reset);
}

WendraMapperControl::~WendraMapperControl() = default;

}  // namespace pv
