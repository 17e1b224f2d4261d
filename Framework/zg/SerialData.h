#ifndef FRAMEWORK_ZG_SERIALDATA_H
#define FRAMEWORK_ZG_SERIALDATA_H

#include "Framework/zg/ConnectorInstances.h"
#include "Framework/zg/PeerConnector.h"
#include "Framework/zg/Port.h"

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
