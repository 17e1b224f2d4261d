// Fuzz target of the packet pipe's receiving side: the first byte sets how
// many bytes each receive hands over (1 to 256), the rest is what the server
// sends. Messages are read as the receive thread reads them and handled by a
// pipe that has not connected. Nothing may crash; the ring never holds more
// than 127 frames, none longer than 2042 bytes.
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/smsc/PacketPipe.h"
#include "models/smsc/PktBackends.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Source
{
    std::uint8_t const* data;
    std::size_t size;
    std::size_t piece;

    static int receive(void* self, std::uint8_t* buffer, std::uint32_t wanted)
    {
        auto& s = *static_cast<Source*>(self);
        std::size_t const n = std::min<std::size_t>({s.piece, s.size, wanted});
        std::memcpy(buffer, s.data, n);
        s.data += n;
        s.size -= n;
        return static_cast<int>(n);
    }
};

struct Owner : PktInterface::Listener
{
    VirtualEthernet& getEthernetPort() override { return eth; }
    VirtualEthernet eth;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    Source source{data + 1, size - 1, static_cast<std::size_t>(data[0]) + 1};
    Owner owner;
    MsgInterface sink;
    PktPipe pipe(owner, sink);
    InternalPacketStream stream(&source, &Source::receive);
    InternalPacket message;
    while (stream.readMessage(message) && pipe.handleMessage(message)) {
    }
    unsigned waiting = 0;
    while (pipe.hasPacket()) {
        PktInterface::Packet* const packet = pipe.popPacket();
        if (packet == nullptr || packet->length > 2042 || pipe.peekLength() != packet->length)
            std::abort();
        pipe.freePacket(packet);
        ++waiting;
    }
    if (waiting > 127)
        std::abort();
    return 0;
}
