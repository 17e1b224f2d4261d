#include "models/ethernet_backend/EthernetFrame.h"

namespace {

// No arithmetic on a null pointer: an empty frame may come without bytes.
std::uint8_t* at(std::uint8_t* frameData, std::uint32_t offset)
{
    return frameData == nullptr ? nullptr : frameData + offset;
}

}  // namespace

EthernetFrame::EthernetFrame(std::uint8_t* frameData, std::uint32_t frameLength)
    : data(frameData), length(frameLength), destination(frameData), source(at(frameData, 6)), type(at(frameData, 12)),
      checkSequence(frameLength >= 4 ? at(frameData, frameLength - 4) : frameData)
{
}
