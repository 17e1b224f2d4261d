#include "models/ethernet_backend/EthernetFrame.h"

EthernetFrame::EthernetFrame(std::uint8_t* frameData, std::uint32_t frameLength)
    : data(frameData), length(frameLength), destination(frameData), source(frameData + 6), type(frameData + 12),
      checkSequence(frameLength >= 4 ? frameData + frameLength - 4 : frameData)
{
}
