#ifndef FRAMEWORK_ZG_PORTS_SERIALDATA_H
#define FRAMEWORK_ZG_PORTS_SERIALDATA_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

/// The line between a serial port model and its terminal: 16-bit data words
/// and 8-bit modem signals, all peer behaviours. No defaults.
class SerialData : public zg::Port
{
public:
    SerialData();
    ~SerialData() override;

    zg::PeerConnector<void(unsigned short)> dataTransmit;
    zg::PeerConnector<unsigned short()> dataReceive;
    zg::PeerConnector<void(unsigned char)> signalsSet;
    zg::PeerConnector<unsigned char()> signalsGet;
};

#endif
