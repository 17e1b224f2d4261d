#ifndef MODELS_TERMINAL_TERMINAL_H
#define MODELS_TERMINAL_TERMINAL_H

#include "Framework/zg/objects/Component.h"

#include <string>

class SerialData;

/// The far end of a UART's serial data port. Simulation thread.
class Terminal : public zg::Component
{
public:
    using zg::Component::Component;

    virtual SerialData* getSerialPort() = 0;
    /// One character from the UART ("dataTransmit").
    virtual void transmitByte(unsigned short data) = 0;
    /// One character for the UART, or 0x1000 when none waits ("dataReceive").
    virtual unsigned short receiveByte() = 0;
};

#endif
