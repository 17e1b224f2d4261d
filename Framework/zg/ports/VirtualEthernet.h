#ifndef FRAMEWORK_ZG_PORTS_VIRTUALETHERNET_H
#define FRAMEWORK_ZG_PORTS_VIRTUALETHERNET_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

/// One Ethernet frame of the networking models; passed by pointer only, never
/// created or freed by the port.
class EthernetFrame;

/// The link between an Ethernet controller or virtual network device (master
/// side) and the host network bridge (slave side): sendToSlave carries a frame
/// towards the host, sendToMaster a frame from the host to the device. No
/// defaults.
class VirtualEthernet : public zg::Port
{
public:
    VirtualEthernet();
    ~VirtualEthernet() override;

    zg::SlaveConnector<void(EthernetFrame*)> sendToSlave;
    zg::MasterConnector<void(EthernetFrame*)> sendToMaster;
};

#endif
