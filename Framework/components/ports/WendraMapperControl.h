#ifndef FRAMEWORK_COMPONENTS_PORTS_WENDRAMAPPERCONTROL_H
#define FRAMEWORK_COMPONENTS_PORTS_WENDRAMAPPERCONTROL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/ports/PVTypes.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace pv {

/// The control port between a bus mapper (the master side) and its
/// controller (the slave side): the controller decides where each
/// transaction goes ("remap") and takes part in DVM message and snoop
/// handling; the mapper serves map changes, node lists, snoop injection and
/// its reset pulse. Thirteen behaviours in this order; no protocol name.
class WendraMapperControl : public zg::Port
{
public:
    WendraMapperControl();
    ~WendraMapperControl() override;

    /// Controller: the output for the request (0 to N-1), 0xFFFFFFFE to
    /// complete it without effect, anything else to abort it.
    zg::SlaveConnector<unsigned(RemapRequest&)> remap;
    zg::MasterConnector<void()> allBusMapChanging;
    zg::MasterConnector<void(unsigned)> sendAllBusMapChangingToUpstreamPort;
    zg::SlaveConnector<DVM::error_response_t(unsigned, void*, DVM::Message*)> handleUpstreamDVMMessageFromDownstream;
    zg::SlaveConnector<DVM::error_response_t(unsigned, void*, DVM::Message*)> handleDownstreamDVMMessageFromUpstream;
    zg::MasterConnector<bool(std::vector<DVMNodeRecord>&, std::vector<DVMNodeRecord>&)> getDVMNodesCanSendTo;
    zg::MasterConnector<DVM::error_response_t(DVMNodeRecord const&, DVM::Message*)> sendDVMMessage;
    zg::MasterConnector<void*()> getMyArcIdentifier;
    zg::MasterConnector<void(std::ostream&, std::string const&)> printDVMNodes;
    zg::SlaveConnector<void(ACE::SnoopRequest*, bool)> handleSnoopRequest;
    zg::MasterConnector<void(ACE::SnoopRequest*, bool)> injectSnoopRequest;
    zg::MasterConnector<void(unsigned, ACE::SnoopRequest*, bool)> injectSnoopRequestOnUpstreamPort;
    /// Mapper: a reset pulse (asserted, then released).
    zg::MasterConnector<void()> reset;
};

}  // namespace pv

#endif
