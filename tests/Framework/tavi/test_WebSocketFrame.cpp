#include "Framework/tavi/WebSocketFrame.h"

#include <gtest/gtest.h>
#include <string>

namespace tavi {
namespace impl {
namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST(Base64Test, Rfc4648TestVectors)
{
    const std::pair<char const*, char const*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto const& v : vectors) {
        SCOPED_TRACE(v.first);
        EXPECT_EQ(base64Encode(v.first), v.second);
    }
    EXPECT_EQ(base64Encode(bytes({0xFB, 0xFF, 0xBF})), "+/+/");
    EXPECT_EQ(base64Encode(bytes({0x00})), "AA==");
}

TEST(Base64Test, DigestIsUnavailable)
{
    EXPECT_EQ(sha1Digest("dGhlIHNhbXBsZSBub25jZQ==258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), "");
    EXPECT_EQ(base64Encode(sha1Digest("x")), "");
}

// One frame of every length class, masked and unmasked, written and read back.
TEST(WebSocketFrameTest, RoundTripEveryLengthClass)
{
    struct Case
    {
        size_t length;
        bool masked;
        size_t headerSize;
        int lengthCode;
    };
    const Case cases[] = {
        {0, false, 2, 0}, {125, false, 2, 125}, {126, false, 4, 126}, {65535, false, 4, 126}, {65536, false, 10, 127},
        {0, true, 6, 0},  {125, true, 6, 125},  {300, true, 8, 126},  {65536, true, 14, 127},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.masked ? " masked" : ""));
        std::string payload(c.length, '\0');
        for (size_t i = 0; i < c.length; ++i) {
            payload[i] = static_cast<char>(i * 7 + 3);
        }
        WebSocketFrame frame(2, payload);
        frame.masked = c.masked ? 1 : 0;
        const uint8_t key[4] = {0x37, 0xFA, 0x21, 0x3D};
        std::copy(key, key + 4, frame.maskingKey);
        const std::string wire = serialize(frame);
        ASSERT_EQ(wire.size(), c.headerSize + c.length);
        EXPECT_EQ(static_cast<uint8_t>(wire[0]), 0x82);
        EXPECT_EQ(static_cast<uint8_t>(wire[1]), (c.masked ? 0x80 : 0) | c.lengthCode);
        if (c.masked && c.length > 0) {
            EXPECT_EQ(static_cast<uint8_t>(wire[c.headerSize]), static_cast<uint8_t>(payload[0] ^ 0x37));
        }
        size_t position = 0;
        std::unique_ptr<WebSocketFrame> back = parseFrame(wire, position);
        ASSERT_TRUE(back);
        EXPECT_EQ(position, wire.size());
        EXPECT_EQ(back->payload, payload);
        EXPECT_EQ(back->fin, 1);
        EXPECT_EQ(back->opcode, 2);
        EXPECT_EQ(back->masked, c.masked ? 1 : 0);
        // Every proper prefix is incomplete.
        for (size_t cut : {size_t{0}, size_t{1}, c.headerSize - 1, wire.size() - 1}) {
            if (cut < wire.size()) {
                size_t unused = 0;
                EXPECT_FALSE(parseFrame(std::string_view(wire).substr(0, cut), unused)) << cut;
            }
        }
    }
}

TEST(WebSocketFrameTest, SixtyFourBitLengthBytes)
{
    const std::string wire = serialize(WebSocketFrame(1, std::string(65536, 'x')));
    EXPECT_EQ(wire.substr(1, 9), bytes({127, 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(WebSocketFrameTest, EmptyFrameAndHeaderBits)
{
    size_t position = 99;
    std::unique_ptr<WebSocketFrame> frame = parseFrame(bytes({0x79, 0x00}), position);
    ASSERT_TRUE(frame);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(frame->payload, "");
    EXPECT_EQ(frame->fin, 0);
    EXPECT_EQ(frame->rsv1, 1);
    EXPECT_EQ(frame->rsv2, 1);
    EXPECT_EQ(frame->rsv3, 1);
    EXPECT_EQ(frame->opcode, 9);
    EXPECT_EQ(serialize(*frame), bytes({0x79, 0x00}));
}

TEST(WebSocketFrameTest, PartialExtendedLengthThenSecondFrame)
{
    std::string wire = bytes({0x82, 126, 0x01, 0x2C}) + std::string(200, 'a');
    size_t position = 0;
    EXPECT_FALSE(parseFrame(wire, position));
    EXPECT_EQ(position, 0u);
    wire += std::string(100, 'b') + bytes({0x81, 0x01, 'z'});
    std::unique_ptr<WebSocketFrame> frame = parseFrame(wire, position);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->payload, std::string(200, 'a') + std::string(100, 'b'));
    EXPECT_EQ(position, 304u);
    EXPECT_EQ(wire[position], '\x81');
}

TEST(WebSocketFrameTest, HugeAnnouncedLengthIsIncomplete)
{
    const std::string wire = bytes({0x82, 127, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    size_t position = 0;
    EXPECT_FALSE(parseFrame(wire, position));
}

TEST(WebSocketFrameTest, FragmentedMessage)
{
    WebSocketFrame head(1, "Hel");
    head.fin = 0;
    WebSocketFrame tail(0, "lo");
    const std::string wire = serialize(head) + serialize(tail) + "rest";

    size_t position = 10;
    EXPECT_FALSE(parseMessage(std::string_view(wire).substr(0, serialize(head).size()), position));
    EXPECT_EQ(position, 10u);
    EXPECT_FALSE(hasFinalFrame(&head));

    std::unique_ptr<WebSocketFrame> message = parseMessage(wire, position);
    ASSERT_TRUE(message);
    EXPECT_EQ(position, 10u + wire.size() - 4);
    EXPECT_EQ(message->payload, "Hel");
    EXPECT_EQ(message->opcode, 1);
    ASSERT_TRUE(message->next);
    EXPECT_EQ(message->next->payload, "lo");
    EXPECT_EQ(message->next->opcode, 0);
    EXPECT_FALSE(message->next->next);
    EXPECT_TRUE(hasFinalFrame(message.get()));
    EXPECT_FALSE(hasFinalFrame(nullptr));
}

// A peer may send a very long run of continuation frames; building and
// freeing the chain must not recurse per frame.
TEST(WebSocketFrameTest, LongChainIsFreedWithoutRecursion)
{
    std::string wire;
    int const frames = 200000;
    for (int i = 0; i < frames; ++i) {
        wire += bytes({i + 1 == frames ? 0x80 : 0x00, 0x00});
    }
    size_t position = 0;
    std::unique_ptr<WebSocketFrame> message = parseMessage(wire, position);
    ASSERT_TRUE(message);
    EXPECT_EQ(position, wire.size());
    message.reset();
}

}  // namespace
}  // namespace impl
}  // namespace tavi
