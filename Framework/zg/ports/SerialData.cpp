#include "Framework/zg/ports/SerialData.h"

SerialData::SerialData()
{
    addBehaviour("dataTransmit", &dataTransmit);
    addBehaviour("dataReceive", &dataReceive);
    addBehaviour("signalsSet", &signalsSet);
    addBehaviour("signalsGet", &signalsGet);
}

SerialData::~SerialData() = default;
