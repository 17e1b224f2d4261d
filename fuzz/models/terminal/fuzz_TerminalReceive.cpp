// Bytes a client sends, on their way through the receive step into the
// receive ring and out to the UART. The input is a list of operations: a byte
// n with its low bit set stores the next n >> 1 input bytes as one receive
// call; with it clear the UART takes up to n >> 1 bytes. What the UART gets
// must be what was stored, in order, and a store takes exactly what fits.

#include "models/terminal/SocketIO.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    constexpr std::int32_t kRing = 64;
    SocketIO io("fuzz", kRing);
    SocketIO::RingBuffer& ring = io.receiveRing();
    std::deque<std::uint8_t> expected;
    std::vector<std::uint8_t> block;
    std::size_t at = 0;
    while (at < size) {
        unsigned const op = data[at++];
        std::size_t const n = op >> 1;
        if ((op & 1) != 0) {
            std::size_t const length = std::min(n, size - at);
            block.assign(data + at, data + at + length);
            at += length;
            std::size_t const room = static_cast<std::size_t>(kRing - 1) - expected.size();
            std::size_t const stored = io.storeReceived(block.data(), block.size());
            if (stored != std::min(room, length))
                std::abort();
            expected.insert(expected.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(stored));
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                int const byte = ring.pop();
                if (expected.empty() ? byte != -1 : byte != expected.front())
                    std::abort();
                if (!expected.empty())
                    expected.pop_front();
            }
        }
        if (static_cast<std::size_t>(ring.fill()) != expected.size())
            std::abort();
    }
    return 0;
}
