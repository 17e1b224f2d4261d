#ifndef FRAMEWORK_ZG_PORTS_PCHANNEL_H
#define FRAMEWORK_ZG_PORTS_PCHANNEL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>

namespace zg {

/// A power channel between a power policy unit (master side) and a device
/// (slave side). The device answers power-state requests; the policy unit
/// receives the device's active-mode bits. With no device behind it, a
/// channel denies every request.
class PChannel : public Port
{
public:
    enum presp_t : std::uint32_t
    {
        Accept = 0,  ///< the requester enters the requested state
        Deny = 1,    ///< the requester stays in its current state
    };

    PChannel();
    ~PChannel() override;

    /// The request carries the power mode in bits 3..0 and the operating
    /// mode in bits 7..4.
    SlaveConnector<presp_t(unsigned int)> prequest;
    MasterConnector<void(unsigned int)> pactive;

private:
    static presp_t denyRequest(void* port, unsigned int request);
    static void ignoreActive(void* port, unsigned int active);
};

}  // namespace zg

#endif
