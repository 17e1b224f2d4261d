#include "Framework/zg/ports/Bus.h"

#include "Framework/zg/ports/Messages.h"

namespace pv {

Bus::Bus(int withoutDVMDiscovery)
{
    setProtocolName(zg::msg::kBusProtocolName);
    addBehaviour("read", &read);
    addBehaviour("write", &write);
    addBehaviour("debugRead", &debugRead);
    addBehaviour("debugWrite", &debugWrite);
    addBehaviour("busMapChanged", &busMapChanged);
    if (withoutDVMDiscovery == 0) {
        addBehaviour("discoverDownstreamChildDVMNodes", &discoverDownstreamChildDVMNodes);
        addBehaviour("discoverUpstreamParentDVMNodes", &discoverUpstreamParentDVMNodes);
    }
    addBehaviour("aceSnoopRequest", &aceSnoopRequest);
    addBehaviour("debugACESnoopRequest", &debugACESnoopRequest);
    addBehaviour("doReadAccess", &doReadAccess);
    addBehaviour("doWriteAccess", &doWriteAccess);
}

Bus::~Bus() = default;

}  // namespace pv
