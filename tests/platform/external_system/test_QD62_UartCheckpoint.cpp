/*
 * Saves a UART's state through its checkpoint interface into a memory stream and restores it into
 * another port, once as a success and once for streams that must be refused. One helper brings a
 * port into a state with data waiting in both directions, another condenses the visible state into
 * a list of numbers to compare before and after. A refused stream is a good one with a single
 * value edited, and the port must then stand as it did before the attempt.
 */
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/serialization/JSONReader.h"
#include "platform/external_system/QD62_Uart.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_qd62_uart_checkpoint {

using namespace uart_test;

cp::CheckpointInterface& checkpointOf(UartRig& uart)
{
    auto* checkpoint = static_cast<cp::CheckpointInterface*>(
        uart.uart().getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    EXPECT_NE(checkpoint, nullptr);
    return *checkpoint;
}

/// A port with characters in both FIFOs, odd register values and a line.
void fill(UartRig& uart)
{
    uart.write(CR, 0x301);
    uart.write(LCR_H, 0x7A);
    uart.write(IFLS, 0x09);
    uart.write(IMSC, 0x50);
    uart.peer.input = {'r', 0x0173, 's'};
    // One tick takes one word. Bit 4 of the 0x7A in LCR_H has enabled the FIFOs, so all three
    // words are held until they are read.
    for (int i = 0; i < 3; ++i)
        uart.uart().characterTick();
    // With clear-to-send low, "t1" stays in the transmit FIFO. CR 0x201 then drops bit 8 of 0x301,
    // the transmit enable, and "u" still joins the FIFO behind them.
    uart.peer.modem = 0;
    uart.send("t1");
    uart.write(CR, 0x201);
    uart.send("u");
}

/// Everything a debugger sees of the port, and what it holds.
std::vector<std::uint32_t> snapshot(UartRig& uart)
{
    // Debugger reads pop nothing, so a snapshot leaves the FIFOs intact for the bus reads that
    // follow it.
    std::vector<std::uint32_t> values;
    for (std::uint32_t offset : {RSR, FR, IBRD, FBRD, LCR_H, CR, IFLS, IMSC, RIS})
        values.push_back(uart.rig.viewRead(offset));
    values.push_back(uart.rig.viewRead(DR));
    values.push_back(static_cast<std::uint32_t>(uart.uart().lineBuffer().size()));
    return values;
}

TEST(UartCheckpoint, RestoredIntoAFreshPortKeepsFifosRegistersAndLine)
{
    cp_test::MemoryStreamInterface streams;
    std::vector<std::uint32_t> saved;
    {
        UartRig source;
        fill(source);
        saved = snapshot(source);
        ASSERT_TRUE(checkpointOf(source).saveState(&streams));
    }
    UartRig target;
    ASSERT_TRUE(checkpointOf(target).restoreState(&streams));
    EXPECT_EQ(snapshot(target), saved);
    EXPECT_EQ(target.uart().lineBuffer(), "t1u");
    // The receive FIFO, oldest first, with its error flags.
    EXPECT_EQ(target.read(DR), std::uint32_t{'r'});
    EXPECT_EQ(target.read(DR), 0x173u);
    EXPECT_EQ(target.read(DR), std::uint32_t{'s'});
    EXPECT_EQ(target.read(FR) & 0x10, 0x10u);
    // The transmit FIFO goes out once transmitting is on and the line free.
    target.peer.modem = 2;
    target.take();
    target.write(CR, 0x301);
    for (int i = 0; i < 3; ++i)
        target.uart().characterTick();
    EXPECT_EQ(target.peer.transmitted, "t1u");
}

TEST(UartCheckpoint, RefusedStreamsChangeNothing)
{
    cp_test::MemoryStreamInterface good;
    {
        UartRig source;
        fill(source);
        ASSERT_TRUE(checkpointOf(source).saveState(&good));
    }
    std::string const stream = good.files["root"];
    struct Row
    {
        char const* name;
        std::string from;
        std::string to;
    };
    // 17 entries: one more than the depth of 16.
    std::string const seventeen = "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]";
    // The texts to find follow from fill: 371 is 0x173, and 122 is the 0x7A of LCR_H, an 8-bit
    // value that 256 no longer fits.
    std::vector<Row> const rows = {
        {"receive FIFO longer than the depth", "\"in\" : [114, 371, 115]", "\"in\" : " + seventeen},
        {"transmit FIFO longer than the depth", "\"out\" : [116, 49, 117]", "\"out\" : " + seventeen},
        {"value too wide for its key", "\"lcr_h\" : 122", "\"lcr_h\" : 256"},
        {"negative value", "\"ifls\" : 9", "\"ifls\" : -1"},
        {"timer not a text", "\"timer\" : \"None\"", "\"timer\" : 10"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bad = stream;
        // Were the text not found, the stream would stay good and the row would prove nothing, so
        // it stops here and prints the stream.
        std::size_t const at = bad.find(row.from);
        ASSERT_NE(at, std::string::npos) << bad;
        bad.replace(at, row.from.size(), row.to);
        UartRig target;
        target.write(CR, 0x301);
        target.peer.input = {'k'};
        target.uart().characterTick();
        target.send("ab");
        std::vector<std::uint32_t> const before = snapshot(target);
        cp_test::MemoryStreamInterface streams;
        streams.files["root"] = bad;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(checkpointOf(target).restoreState(&streams));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(snapshot(target), before);
        EXPECT_EQ(target.read(DR), std::uint32_t{'k'});
    }
}

}  // namespace test_qd62_uart_checkpoint
