#ifndef FRAMEWORK_ZG_PORTS_BUS_H
#define FRAMEWORK_ZG_PORTS_BUS_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/ports/PVTypes.h"

namespace pv {

/// The bus port ("ORVAN::pv.Wendra"): accesses travel from master to slave
/// through the slave behaviours, bus-map changes and snoops back through the
/// master ones. No defaults: an access with nothing behind it reports the
/// undefined behaviour and fails with the zero Tx_Result.
class Bus : public zg::Port
{
public:
    /// A nonzero flag leaves the two DVM node discovery behaviours out of the
    /// behaviour list (their connectors exist all the same). The platform's
    /// components all pass 0, which is also what an element of a port array
    /// gets.
    explicit Bus(int withoutDVMDiscovery = 0);
    ~Bus() override;

    zg::SlaveConnector<Tx_Result(ReadTransaction)> read;
    zg::SlaveConnector<Tx_Result(WriteTransaction)> write;
    zg::SlaveConnector<Tx_Result(ReadTransaction)> debugRead;
    zg::SlaveConnector<Tx_Result(WriteTransaction)> debugWrite;
    zg::MasterConnector<void(unsigned long long, unsigned long long)> busMapChanged;
    zg::SlaveConnector<void(DVM::DownstreamVisitor*)> discoverDownstreamChildDVMNodes;
    zg::MasterConnector<void(DVM::UpstreamVisitor*)> discoverUpstreamParentDVMNodes;
    zg::MasterConnector<void(ACE::SnoopRequest*)> aceSnoopRequest;
    zg::MasterConnector<void(ACE::SnoopRequest*)> debugACESnoopRequest;
    zg::SlaveConnector<Tx_Result(DownstreamRequest<AccessRead>*)> doReadAccess;
    zg::SlaveConnector<Tx_Result(DownstreamRequest<AccessWrite>*)> doWriteAccess;
};

}  // namespace pv

#endif
