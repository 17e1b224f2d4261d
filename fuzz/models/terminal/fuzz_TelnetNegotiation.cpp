// What a telnet client sends, through the recognition of its answers to the
// option offers, split into segments as the input says. The input: a byte n,
// then n & 15 segment lengths (used in turn, 0 taken as 1), then the client's
// bytes. Each segment is given in a buffer of exactly the length plus the
// bytes held, so that a write past it is seen. The bytes kept must be the
// same as when the whole stream comes in one segment or byte by byte, held
// bytes stay within their bound, only whole answers are taken out (at most
// one per offer), and a stream without IAC passes unchanged.

#include "models/terminal/TelnetNegotiation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/// The bytes kept from stream given in segments of the lengths in turn.
std::vector<std::uint8_t> kept(std::uint8_t const* stream, std::size_t size, std::uint8_t const* lengths,
                               std::size_t lengthCount)
{
    TelnetNegotiation negotiation;
    negotiation.start(TelnetNegotiation::Clock::now());
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    std::size_t turn = 0;
    while (at < size) {
        std::size_t length = size - at;
        if (lengthCount > 0)
            length = std::min<std::size_t>(std::max<std::uint8_t>(lengths[turn++ % lengthCount], 1), length);
        std::size_t const held = negotiation.held();
        if (held > TelnetNegotiation::kMaxHeld)
            std::abort();
        std::unique_ptr<std::uint8_t[]> const buffer(new std::uint8_t[length + held]);
        std::memcpy(buffer.get(), stream + at, length);
        std::size_t const count = negotiation.filter(buffer.get(), length);
        if (count > length + held)
            std::abort();
        out.insert(out.end(), buffer.get(), buffer.get() + count);
        at += length;
    }
    std::uint8_t last[TelnetNegotiation::kMaxHeld];
    std::size_t const released = negotiation.finish(last);
    out.insert(out.end(), last, last + released);
    // After the end everything passes.
    std::uint8_t probe[3] = {telnet::kIAC, telnet::kWILL, telnet::kSuppressGoAhead};
    if (negotiation.held() != 0 || negotiation.filter(probe, 3) != 3)
        std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    std::size_t const lengthCount = std::min<std::size_t>(data[0] & 15u, size - 1);
    std::uint8_t const* const lengths = data + 1;
    std::uint8_t const* const stream = lengths + lengthCount;
    std::size_t const streamSize = size - 1 - lengthCount;
    std::vector<std::uint8_t> const whole = kept(stream, streamSize, nullptr, 0);
    if (kept(stream, streamSize, lengths, lengthCount) != whole)
        std::abort();
    std::uint8_t const byteByByte = 1;
    if (kept(stream, streamSize, &byteByByte, 1) != whole)
        std::abort();
    std::size_t const taken = streamSize - whole.size();
    if (whole.size() > streamSize || taken % 3 != 0 || taken / 3 > TelnetNegotiation::kOfferCount)
        std::abort();
    if (std::find(stream, stream + streamSize, telnet::kIAC) == stream + streamSize &&
        !std::equal(whole.begin(), whole.end(), stream, stream + streamSize))
        std::abort();
    return 0;
}
