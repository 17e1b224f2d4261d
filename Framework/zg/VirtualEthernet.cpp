#include "Framework/zg/VirtualEthernet.h"

VirtualEthernet::VirtualEthernet()
{
    addBehaviour("sendToSlave", &sendToSlave);
    addBehaviour("sendToMaster", &sendToMaster);
}

VirtualEthernet::~VirtualEthernet() = default;
