// The packet pipe: messages as they go on the wire, and the reader that takes
// whole messages from a byte stream however it is split.

#include "models/smsc/PacketPipe.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::uint8_t type, std::uint32_t payloadLength)
{
    return Bytes{'S', type, static_cast<std::uint8_t>(payloadLength), static_cast<std::uint8_t>(payloadLength >> 8)};
}

Bytes message(std::uint8_t type, Bytes const& payload)
{
    Bytes m = header(type, static_cast<std::uint32_t>(payload.size()));
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

/// A byte stream handed out in the given pieces, then its end.
struct Chunks
{
    std::vector<Bytes> pieces;
    std::size_t next = 0;
    std::size_t offset = 0;

    static int receive(void* self, std::uint8_t* buffer, std::uint32_t size)
    {
        auto& c = *static_cast<Chunks*>(self);
        if (c.next == c.pieces.size())
            return 0;
        Bytes const& piece = c.pieces[c.next];
        std::size_t const n = std::min<std::size_t>(size, piece.size() - c.offset);
        std::copy_n(piece.begin() + static_cast<long>(c.offset), n, buffer);
        c.offset += n;
        if (c.offset == piece.size()) {
            ++c.next;
            c.offset = 0;
        }
        return static_cast<int>(n);
    }
};

std::vector<Bytes> byteAtATime(Bytes const& bytes)
{
    std::vector<Bytes> pieces;
    for (std::uint8_t b : bytes)
        pieces.push_back(Bytes{b});
    return pieces;
}

TEST(PacketPipe, MessagesOnTheWire)
{
    pktpipe::SetupRecord setup = pktpipe::SetupRecord::initial();
    setup.bytes[pktpipe::SetupRecord::kMacAddress] = 0x52;
    ClientSetupPacket clientSetup;
    clientSetup.fill(setup);
    Bytes const wireSetup(clientSetup.data(), clientSetup.data() + clientSetup.totalLength());
    Bytes expectedSetup = {'S', 1, 28, 0, 1, 0, 0, 0, 28, 0, 0, 0, 0, 1, 0};
    expectedSetup.resize(32, 0);
    expectedSetup[4 + 19] = 0x52;
    EXPECT_EQ(expectedSetup, wireSetup);

    Bytes frame(60);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 3);
    DataPacket data(0, 60, frame.data());
    Bytes expectedData = {'S', 3, 62, 0, 0, 0};
    expectedData.insert(expectedData.end(), frame.begin(), frame.end());
    EXPECT_EQ(expectedData, Bytes(data.data(), data.data() + data.totalLength()));
    EXPECT_EQ(60, data.frameLength());

    setup.bytes[4] = 27;
    EXPECT_THROW(clientSetup.fill(setup), ClientSetupSizeError);
}

TEST(PacketPipe, ReaderTakesWholeMessagesOrEndsWithItsText)
{
    Bytes const largest = message(3, Bytes(2044, 0x11));
    Bytes const twoMessages = [] {
        Bytes m = message(2, Bytes{9});
        Bytes const second = message(3, Bytes{0x34, 0x12, 1, 2, 3});
        m.insert(m.end(), second.begin(), second.end());
        return m;
    }();
    struct Case
    {
        char const* name;
        std::vector<Bytes> pieces;
        std::vector<Bytes> messages;  // read in order before the end
        std::string output;           // on the standard output stream at the end
    };
    Case const cases[] = {
        {"largest payload, then the end", {largest}, {largest}, "Connection Closed.\n"},
        {"payload 2045", {header(3, 2045), Bytes(2045, 0)}, {}, "Message too long at 2049. Only space for 2048\n"},
        {"payload 65535", {header(3, 65535)}, {}, "Message too long at 65539. Only space for 2048\n"},
        {"byte at a time",
         byteAtATime(twoMessages),
         {message(2, Bytes{9}), message(3, Bytes{0x34, 0x12, 1, 2, 3})},
         "Connection Closed.\n"},
        {"payload split",
         {Bytes{'S', 3}, Bytes{5, 0, 0x34}, Bytes{0x12, 1}, Bytes{2, 3}},
         {message(3, Bytes{0x34, 0x12, 1, 2, 3})},
         "Connection Closed.\n"},
        {"ends inside a header", {Bytes{'S', 3, 5}}, {}, "Connection Closed.\n"},
        {"ends inside a payload", {Bytes{'S', 3, 7, 0, 1}}, {}, "Connection Closed.\n"},
        {"empty payload", {header(4, 0)}, {header(4, 0)}, "Connection Closed.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Chunks chunks{c.pieces};
        InternalPacketStream stream(&chunks, &Chunks::receive);
        InternalPacket packet;
        testing::internal::CaptureStdout();
        std::vector<Bytes> read;
        while (stream.readMessage(packet))
            read.emplace_back(packet.data(), packet.data() + packet.totalLength());
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.messages, read);
    }
}

TEST(PacketPipe, PacketFieldsAndTypes)
{
    struct Case
    {
        Bytes raw;
        bool magic;
        std::uint8_t type;
        std::uint16_t payloadLength;
    };
    Case const cases[] = {
        {message(1, Bytes(28)), true, 1, 28}, {message(4, {}), true, 4, 0},       {message(5, {}), true, 0, 0},
        {message(0, {}), true, 0, 0},         {Bytes{'T', 3, 0, 0}, false, 3, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.raw[1]));
        InternalPacket packet;
        packet.setRaw(static_cast<std::uint16_t>(c.raw.size()), c.raw.data());
        EXPECT_EQ(c.magic, packet.hasMagic());
        EXPECT_EQ(c.type, packet.type());
        EXPECT_EQ(c.payloadLength, packet.payloadLength());
        DataPacket moved;
        std::uint16_t const total = packet.totalLength();
        moved.adopt(total, packet.release());
        EXPECT_EQ(nullptr, packet.data());
        EXPECT_EQ(c.raw.size(), moved.totalLength());
    }
}

}  // namespace
