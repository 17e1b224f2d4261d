#include "models/ethernet_backend/FrameRing.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kBlock = 131200;

std::vector<std::uint8_t> patterned(std::uint32_t length, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 131 + i * 7 + (i >> 8));
    return bytes;
}

std::uint32_t little32(std::uint8_t const* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Takes the next frame, checks it against the expected bytes and releases it.
void expectFront(FrameRing& ring, std::vector<std::uint8_t> const& expected)
{
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(ring.front(&data, &length));
    ASSERT_EQ(expected.size(), length);
    EXPECT_EQ(0, std::memcmp(expected.data(), data, length));
    ring.pop();
}

// With the reader stalled at the start, the writer fills the ring up to the
// record that would reach the reader; that one is refused, and everything
// accepted comes out in order once the reader moves.
TEST(FrameRing, StalledReaderFillsRingUpToTheRecordThatWouldReachIt)
{
    struct Case
    {
        char const* what;
        std::uint32_t length;
        std::uint32_t accepted;
        std::uint32_t blocks;
    };
    Case const cases[] = {
        // 1520-byte records: 86 per block, each block ends in a skip record;
        // the last block's skip would bring the writer onto the reader.
        {"records leaving a gap at each block end", 1500, 16 * 86, 16},
        // 16,400-byte records fill a block exactly: the writer may not end on
        // the reader's position, so the last record of the ring is refused.
        {"records filling blocks exactly", 16384, 16 * 8 - 1, 16},
        {"one record per block", FrameRing::kLargestPayload, 15, 15},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRing ring;
        std::uint32_t accepted = 0;
        while (accepted < c.accepted + 5 && ring.push(patterned(c.length, accepted).data(), c.length))
            ++accepted;
        EXPECT_EQ(c.accepted, accepted);
        EXPECT_EQ(c.blocks, ring.allocatedBlocks());
        for (std::uint32_t i = 0; i < accepted; ++i)
            expectFront(ring, patterned(c.length, i));
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        EXPECT_FALSE(ring.front(&data, &length));
        EXPECT_TRUE(ring.empty());
        EXPECT_TRUE(ring.push(patterned(c.length, 99).data(), c.length)) << "room again once read";
    }
}

// A record that fills a whole block, written behind the skip record of a
// crossing frame, would end exactly on a reader waiting at the start of the
// block after: the ring would look empty with every frame still queued.
TEST(FrameRing, BlockFillingRecordAfterSkipNeverEndsOnTheReader)
{
    FrameRing ring;
    std::uint32_t const full = FrameRing::kLargestPayload;
    ASSERT_TRUE(ring.push(patterned(full, 0).data(), full));
    expectFront(ring, patterned(full, 0));  // the reader waits at the start of slot 1
    for (std::uint32_t i = 1; i <= 14; ++i)
        ASSERT_TRUE(ring.push(patterned(full, i).data(), full)) << i;  // slots 1 to 14
    ASSERT_TRUE(ring.push(patterned(60, 15).data(), 60));              // slot 15
    EXPECT_FALSE(ring.push(patterned(full, 16).data(), full)) << "slot 0 would end on the reader";
    EXPECT_FALSE(ring.empty());
    for (std::uint32_t i = 1; i <= 14; ++i)
        expectFront(ring, patterned(full, i));
    expectFront(ring, patterned(60, 15));
    EXPECT_TRUE(ring.empty());
}

TEST(FrameRing, FrameCrossingBlockEndLeavesSkipRecordBehind)
{
    FrameRing ring;
    // 130,000-byte payload: a 130,016-byte record, 1,184 bytes left in the block.
    std::vector<std::uint8_t> const big = patterned(130000, 1);
    std::vector<std::uint8_t> const next = patterned(1200, 2);
    ASSERT_TRUE(ring.push(big.data(), 130000));
    expectFront(ring, big);
    ASSERT_TRUE(ring.push(next.data(), 1200));
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(ring.front(&data, &length)) << "the reader passes the skip record";
    EXPECT_EQ(1200u, length);
    EXPECT_EQ(0, std::memcmp(next.data(), data, 1200));
    std::uint8_t const* header = data - 16;
    EXPECT_EQ(0x1234ABCDu, little32(header));
    EXPECT_EQ(16u, little32(header + 4)) << "stored at the start of the next block";
    EXPECT_EQ(1200u, little32(header + 8));
    EXPECT_EQ(0, header[12]);
    ring.pop();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(2u, ring.allocatedBlocks());
}

TEST(FrameRing, RecordLargerThanOneBlockIsRefused)
{
    FrameRing ring;
    std::vector<std::uint8_t> const bytes = patterned(kBlock, 3);
    EXPECT_EQ(nullptr, ring.reserve(kBlock - 15));
    EXPECT_EQ(nullptr, ring.reserve(0xFFFFFFF8u)) << "no wrap-around of the record size";
    EXPECT_TRUE(ring.empty());
    ASSERT_TRUE(ring.push(bytes.data(), kBlock - 16)) << "a record of exactly one block fits";
    expectFront(ring, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + (kBlock - 16)));
}

TEST(FrameRing, EmptyFrameIsNeverDelivered)
{
    FrameRing ring;
    std::vector<std::uint8_t> const one = patterned(60, 4);
    ASSERT_TRUE(ring.push(nullptr, 0));
    ASSERT_TRUE(ring.push(one.data(), 60));
    ASSERT_TRUE(ring.push(nullptr, 0));
    EXPECT_FALSE(ring.empty());
    expectFront(ring, one);
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    EXPECT_FALSE(ring.front(&data, &length));
    EXPECT_TRUE(ring.empty());
}

// Memory grows only while the reader lags, and blocks are reused as it moves.
TEST(FrameRing, BlocksAreRecycledBehindTheReader)
{
    FrameRing ring;
    std::vector<std::uint8_t> const frame = patterned(9000, 5);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(ring.push(frame.data(), 9000));
        expectFront(ring, frame);
    }
    EXPECT_LE(ring.allocatedBlocks(), 2u) << "a reader that keeps up needs the writer's block and at most one more";
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(ring.push(frame.data(), 9000));
    EXPECT_EQ(4u, ring.allocatedBlocks()) << "14 records per block: 40 lagging records span four blocks";
    ring.clear();
    EXPECT_EQ(0u, ring.allocatedBlocks());
    EXPECT_TRUE(ring.empty());
}

// One writer and one reader thread: frames of mixed sizes, crossing block
// ends and filling the ring, arrive in order and byte-exact.
TEST(FrameRing, WriterAndReaderThreadsExchangeMixedFramesInOrder)
{
    FrameRing ring;
    std::uint32_t const sizes[] = {60, 1514, 0, 65568, 9000, 17, 131184, 4096, 1};
    std::size_t const kinds = sizeof sizes / sizeof sizes[0];
    int const frames = 3000;
    // One pattern per size; each frame's first bytes carry its number.
    std::vector<std::vector<std::uint8_t>> patterns;
    for (std::size_t k = 0; k < kinds; ++k)
        patterns.push_back(patterned(sizes[k], static_cast<std::uint32_t>(k)));
    auto frameOf = [&](int i) {
        std::vector<std::uint8_t> bytes = patterns[static_cast<std::size_t>(i) % kinds];
        for (std::size_t b = 0; b < bytes.size() && b < 2; ++b)
            bytes[b] = static_cast<std::uint8_t>(i >> (8 * b));
        return bytes;
    };
    // Set when the reader gives up, so that a writer waiting for room ends.
    std::atomic<bool> readerDone{false};
    std::thread writer([&] {
        for (int i = 0; i < frames; ++i) {
            std::vector<std::uint8_t> const bytes = frameOf(i);
            while (!ring.push(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
                if (readerDone.load())
                    return;
                std::this_thread::yield();
            }
        }
    });
    std::string failure;
    int received = 0;
    for (int i = 0; i < frames && failure.empty(); ++i) {
        std::vector<std::uint8_t> const expected = frameOf(i);
        if (expected.empty())
            continue;  // never delivered
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        while (!ring.front(&data, &length))
            std::this_thread::yield();
        if (length != expected.size() || std::memcmp(expected.data(), data, length) != 0)
            failure = "frame " + std::to_string(i) + " differs";
        ring.pop();
        ++received;
    }
    readerDone.store(true);
    writer.join();
    EXPECT_EQ("", failure);
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    EXPECT_FALSE(ring.front(&data, &length)) << "only the records of empty frames are left";
    EXPECT_TRUE(ring.empty());
    EXPECT_GT(received, 2000);
}

}  // namespace
