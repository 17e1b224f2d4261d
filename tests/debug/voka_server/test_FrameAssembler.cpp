#include "debug/voka_server/FrameAssembler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vexal::FrameAssembler;

std::vector<uint8_t> frame(std::string const& payload)
{
    std::vector<uint8_t> bytes(4 + payload.size());
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(payload.size() >> (8 * i));
    std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
    return bytes;
}

// Frames come out whole and in order however the stream is cut, an empty
// frame included.
TEST(FrameAssembler, FramesSurviveEveryCut)
{
    std::vector<std::string> const payloads = {"abc", "", std::string(70000, 'x'), "z"};
    std::vector<uint8_t> stream;
    for (std::string const& payload : payloads) {
        std::vector<uint8_t> const bytes = frame(payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(5), size_t(4096), stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameAssembler assembler;
        std::vector<std::string> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            size_t const count = std::min(chunk, stream.size() - at);
            ASSERT_EQ(FrameAssembler::Result::ok,
                      assembler.feed(stream.data() + at, count, [&](uint8_t const* data, uint32_t size) {
                          got.emplace_back(reinterpret_cast<char const*>(data), size);
                          return true;
                      }));
        }
        EXPECT_EQ(payloads, got);
        EXPECT_FALSE(assembler.inFrame());
    }
}

// A length above 64 MiB is refused at its fourth byte, before any payload is
// held; exactly 64 MiB is a frame like any other.
TEST(FrameAssembler, LengthAboveTheLimitRefused)
{
    struct Case
    {
        uint32_t length;
        bool refused;
    } const cases[] = {{0xFFFFFFFFu, true}, {(64u << 20) + 1, true}, {64u << 20, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.length);
        FrameAssembler assembler;
        std::vector<uint8_t> const header = {uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.length >> 16),
                                             uint8_t(c.length >> 24)};
        uint32_t claimed = 0;
        FrameAssembler::Result const result = assembler.feed(
            header.data(), header.size(), [](uint8_t const*, uint32_t) { return true; }, &claimed);
        EXPECT_EQ(c.refused ? FrameAssembler::Result::tooLong : FrameAssembler::Result::ok, result);
        if (c.refused) {
            EXPECT_EQ(c.length, claimed);
        }
        EXPECT_EQ(0u, assembler.capacity());
    }
}

// Storage follows the bytes that arrived, not the length claimed.
TEST(FrameAssembler, StorageFollowsArrivedBytes)
{
    FrameAssembler assembler;
    std::vector<uint8_t> bytes = frame(std::string(1000, 'a'));
    bytes[0] = 0;
    bytes[1] = 0;
    bytes[2] = 0;
    bytes[3] = 4;  // 64 MiB claimed, 1,000 bytes sent
    assembler.feed(bytes.data(), bytes.size(), [](uint8_t const*, uint32_t) { return true; });
    EXPECT_TRUE(assembler.inFrame());
    EXPECT_LT(assembler.capacity(), size_t(4096));
}

}  // namespace
