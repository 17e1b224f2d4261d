#include "Framework/zg/ports/VirtualEthernet.h"

VirtualEthernet::VirtualEthernet()
{
    addBehaviour("sendToSlave", &sendToSlave);
    addBehaviour("sendToMaster", &sendToMaster);
}

VirtualEthernet::~VirtualEthernet() = default;
