#ifndef MODELS_ETHERNET_BACKEND_ETHERNETFRAME_H
#define MODELS_ETHERNET_BACKEND_ETHERNETFRAME_H

#include <cstdint>

/// A view of one Ethernet frame handed through a VirtualEthernet port. It
/// points into the sender's bytes and owns nothing: a receiver that keeps the
/// frame copies it before the call returns.
class EthernetFrame
{
public:
    /// Fills every field from the bytes: destination data, source data + 6,
    /// type data + 12, frame check sequence data + length - 4 (data itself
    /// for a frame shorter than four bytes); all null when data is null.
    EthernetFrame(std::uint8_t* frameData, std::uint32_t frameLength);

    std::uint8_t* data;
    std::uint32_t length;
    std::uint8_t* destination;
    std::uint8_t* source;
    std::uint8_t* type;
    std::uint8_t* checkSequence;
};

#endif
