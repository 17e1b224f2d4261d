#ifndef FRAMEWORK_ZG_PORTS_DEVICE_H
#define FRAMEWORK_ZG_PORTS_DEVICE_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/ports/PVTypes.h"

namespace pv {

/// The device port ("ORVAN::pv.PVDevice") through which a bus slave hands
/// accesses to the component that owns it (the slave side binds read, write,
/// debugRead and debugWrite) and through which the owner revokes prefetched
/// ranges. No defaults: an access with nothing behind it reports the undefined
/// behaviour and fails with the zero Tx_Result.
class Device : public zg::Port
{
public:
    Device();
    ~Device() override;

    zg::SlaveConnector<Tx_Result(ReadTransaction)> read;
    zg::SlaveConnector<Tx_Result(WriteTransaction)> write;
    zg::SlaveConnector<Tx_Result(ReadTransaction)> debugRead;
    zg::SlaveConnector<Tx_Result(WriteTransaction)> debugWrite;
    zg::MasterConnector<void(RevokeTransaction*, zg::range_t<unsigned long long>)> revokePrefetch;
};

}  // namespace pv

#endif
