#include "Framework/zg/interfaces/StreamInterface.h"

#include "tests/support/MemoryStreamInterface.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using cp_test::MemoryStreamInterface;

TEST(StreamInterfaceTest, ReadAllOfAnEmptyStreamSucceedsEmpty)
{
    MemoryStreamInterface streams;
    streams.files["empty"] = "";
    std::stringstream content("stale");
    EXPECT_TRUE(streams.readStream("empty", content));
    EXPECT_EQ(content.str(), "");
    EXPECT_EQ(streams.calls, 1);
    EXPECT_EQ(streams.openHandles(), 0u);
}

TEST(StreamInterfaceTest, ReadAllAsksForBlocksUntilTheEnd)
{
    MemoryStreamInterface streams;
    streams.files["data"] = std::string(2500, 'x') + "end";
    std::stringstream content;
    EXPECT_TRUE(streams.readStream("data", content));
    EXPECT_EQ(content.str(), streams.files["data"]);
    EXPECT_EQ(streams.calls, 4);  // 1024, 1024, 455, then the end
}

TEST(StreamInterfaceTest, StreamsThatCannotOpenFail)
{
    MemoryStreamInterface streams;
    std::stringstream content("kept");
    EXPECT_FALSE(streams.readStream("missing", content));
    EXPECT_FALSE(streams.writeStream("Upper", content));
    EXPECT_EQ(content.str(), "kept");
}

TEST(StreamInterfaceTest, PiecewiseTransfersComplete)
{
    MemoryStreamInterface streams;
    streams.maxTransfer = 3;
    std::stringstream content("0123456789");
    EXPECT_TRUE(streams.writeStream("piece.bin", content));
    EXPECT_EQ(streams.files["piece.bin"], "0123456789");
    uint32_t handle = streams.open("piece.bin", cp::StreamInterface::ModeRead);
    char buffer[10] = {};
    EXPECT_TRUE(streams.readFully(handle, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer, sizeof buffer), "0123456789");
    streams.close(handle);
}

TEST(StreamInterfaceTest, TransfersWithoutProgressEndInsteadOfSpinning)
{
    MemoryStreamInterface streams;
    streams.files["short"] = "abc";
    uint32_t handle = streams.open("short", cp::StreamInterface::ModeRead);
    char buffer[8];
    // The stream ends after 3 of 8 bytes: read returns 0 from then on.
    EXPECT_FALSE(streams.readFully(handle, buffer, sizeof buffer));
    EXPECT_EQ(streams.calls, 2);
    streams.close(handle);

    streams.calls = 0;
    streams.stall = true;
    handle = streams.open("out", cp::StreamInterface::ModeWrite);
    EXPECT_FALSE(streams.writeFully(handle, "data", 4));
    std::stringstream content("data");
    EXPECT_FALSE(streams.writeAll(handle, content));
    EXPECT_EQ(streams.calls, 2);
}

TEST(StreamInterfaceTest, FailedTransfersReportFalse)
{
    MemoryStreamInterface streams;
    char buffer[4];
    std::stringstream content("x");
    EXPECT_FALSE(streams.readFully(7, buffer, sizeof buffer));
    EXPECT_FALSE(streams.writeFully(7, "abcd", 4));
    EXPECT_FALSE(streams.readAll(7, content));
    EXPECT_EQ(content.str(), "x");
    EXPECT_FALSE(streams.writeAll(7, content));
    EXPECT_TRUE(streams.readFully(7, buffer, 0));
}

}  // namespace
