#include "Framework/components/VOKABase.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "platform/external_system/QD62_Uart.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_qd62_uart_kernel {

using namespace host_blocks_kernel_test;
using Meridan_NMS::Component__QD62_Uart;
using Meridan_NMS::QD62_Uart_ComponentFactoryClass;
using uart_test::Log;
using uart_test::SerialPeer;

constexpr std::uint32_t DR = 0x000, FR = 0x018, IBRD = 0x024, LCR_H = 0x02C, CR = 0x030;
constexpr std::uint64_t kTxfe = 0x80;

/// The reference clock of 1.6 MHz divided for 10,000 baud: a character
/// time of 10 divided ticks is one millisecond.
zg::Params timedParams()
{
    zg::Params p;
    p["uart_enable"] = "true";
    p["untimed_fifos"] = "false";
    p["clock_rate"] = "1600000";
    p["baud_rate"] = "10000";
    return p;
}

/// A terminal that logs the simulated time of every word it gets.
class TimedPeer
{
public:
    TimedPeer() : peer(log)
    {
        peer.port.dataTransmit.bind(this, [](void* self, unsigned short word) {
            auto* timed = static_cast<TimedPeer*>(self);
            timed->times.push_back(std::string(1, static_cast<char>(word)) + "@" + std::to_string(now() / kUs));
        });
    }
    /// What the recording terminal logs besides.
    Log log;
    SerialPeer peer;
    /// "<character>@<microseconds>" per word received.
    Log times;
};

/// One port elaborated with `params`, its timed terminal on "serial_out", its
/// 1.6 MHz reference clock and a bus master on "wendra".
struct TimedUart
{
    explicit TimedUart(zg::Params const& params) : uart(harness, "top:uart", params)
    {
        zg::Port::connectToWithResult(&terminal.peer.port, uart.port("serial_out"));
        clock.drive(uart.port("clk_in_ref"), true);
        uart.elaborate();
    }

    kernel_test::KernelHarness harness;
    Instance<QD62_Uart_ComponentFactoryClass> uart;
    TimedPeer terminal;
    ClockSource clock{1600000.0};
    Masters masters;
};

TEST(UartKernel, OneCharacterEachWayPerCharacterTime)
{
    TimedUart rig(timedParams());
    kernel_test::KernelHarness& harness = rig.harness;
    Instance<QD62_Uart_ComponentFactoryClass>& uart = rig.uart;
    TimedPeer& terminal = rig.terminal;
    Masters& masters = rig.masters;
    zg::Port* bus = uart.port("wendra");

    std::uint64_t value = 0;
    EXPECT_EQ(masters.read(bus, IBRD, value), 1);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(masters.write(bus, LCR_H, 0x70), 1);
    for (char c : std::string("xyz"))
        masters.write(bus, DR, static_cast<unsigned char>(c));
    terminal.peer.input = {'A', 'B', 'C'};
    harness.run(picoseconds(500 * kUs));
    EXPECT_TRUE(terminal.times.empty());
    harness.run(picoseconds(3000 * kUs));
    EXPECT_EQ(terminal.times, (Log{"x@1000", "y@2000", "z@3000"}));
    // The three received characters wait in the FIFO.
    std::string received;
    for (int i = 0; i < 3; ++i) {
        masters.read(bus, DR, value);
        received += static_cast<char>(value);
    }
    EXPECT_EQ(received, "ABC");

    // IBRD 0 cancels the timer: nothing moves any more.
    terminal.times.clear();
    EXPECT_EQ(masters.write(bus, IBRD, 0), 1);
    masters.write(bus, DR, 'q');
    terminal.peer.input = {'D'};
    harness.run(picoseconds(5000 * kUs));
    EXPECT_TRUE(terminal.times.empty());
    EXPECT_EQ(masters.read(bus, FR, value), 1);
    EXPECT_EQ(value & 0x10, 0x10u);
    // Writing it again restarts the character time.
    EXPECT_EQ(masters.write(bus, IBRD, 10), 1);
    harness.run(picoseconds(1500 * kUs));
    EXPECT_EQ(terminal.times, Log{"q@9500"});
    EXPECT_TRUE(uart.messages.empty());
}

// The checkpoint carries the character timer: a restored port goes on
// sending its restored characters at the saved pace.
TEST(UartKernel, CheckpointKeepsTheCharacterTimer)
{
    kernel_test::KernelHarness harness;
    Instance<QD62_Uart_ComponentFactoryClass> source(harness, "top:source", timedParams());
    zg::Params idle = timedParams();
    idle["uart_enable"] = "false";
    Instance<QD62_Uart_ComponentFactoryClass> target(harness, "top:target", idle);
    TimedPeer sourceTerminal;
    TimedPeer targetTerminal;
    zg::Port::connectToWithResult(&sourceTerminal.peer.port, source.port("serial_out"));
    zg::Port::connectToWithResult(&targetTerminal.peer.port, target.port("serial_out"));
    ClockSource clock(1600000.0);
    clock.drive(source.port("clk_in_ref"), true);
    ClockSource clock2(1600000.0);
    clock2.drive(target.port("clk_in_ref"), true);
    Masters masters;
    source.elaborate();
    target.elaborate();

    masters.write(source.port("wendra"), LCR_H, 0x70);
    for (char c : std::string("abcd"))
        masters.write(source.port("wendra"), DR, static_cast<unsigned char>(c));
    harness.run(picoseconds(1400 * kUs));
    EXPECT_EQ(sourceTerminal.times, Log{"a@1000"});

    cp_test::MemoryStreamInterface streams;
    auto* sourceCheckpoint = static_cast<cp::CheckpointInterface*>(
        source.component().getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    ASSERT_NE(sourceCheckpoint, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sourceCheckpoint->saveState(&streams));
    auto* targetCheckpoint = static_cast<cp::CheckpointInterface*>(
        target.component().getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    ASSERT_NE(targetCheckpoint, nullptr);
    EXPECT_TRUE(targetCheckpoint->restoreState(&streams));
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("needs serialization"), std::string::npos) << printed;

    harness.run(picoseconds(3000 * kUs));
    EXPECT_EQ(sourceTerminal.times, (Log{"a@1000", "b@2000", "c@3000", "d@4000"}));
    EXPECT_EQ(targetTerminal.times, (Log{"b@2000", "c@3000", "d@4000"}));
    EXPECT_TRUE(target.messages.empty());
}

// Untimed, with no baud timer (IBRD 0 after reset), characters move at
// register accesses; those the terminal refused are sent again once per
// character time of the reset baud settings (1,600,000 / 10,000: 10 bits of
// 160 reference ticks, one millisecond), as many as it takes, so the FIFO
// drains without another write. Reads of UARTFR move nothing.
TEST(UartKernel, RefusedCharactersAreRetriedOncePerCharacterTime)
{
    zg::Params params = timedParams();
    params["uart_enable"] = "false";
    params["untimed_fifos"] = "true";
    TimedUart rig(params);
    TimedPeer& terminal = rig.terminal;
    Masters& masters = rig.masters;
    zg::Port* bus = rig.uart.port("wendra");
    terminal.peer.modem = 0x00;

    // Enabled, then the FIFOs: the line control write cancels the baud
    // timer that enabling started, as IBRD is 0.
    EXPECT_EQ(masters.write(bus, CR, 0x301), 1);
    EXPECT_EQ(masters.write(bus, LCR_H, 0x70), 1);
    for (char c : std::string("abc"))
        masters.write(bus, DR, static_cast<unsigned char>(c));
    std::uint64_t value = 0;
    rig.harness.run(picoseconds(1500 * kUs));
    EXPECT_TRUE(terminal.times.empty());
    EXPECT_EQ(masters.read(bus, FR, value), 1);
    EXPECT_EQ(value & kTxfe, 0u);

    terminal.peer.modem = 0x02;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(masters.read(bus, FR, value), 1);
    EXPECT_TRUE(terminal.times.empty());
    rig.harness.run(picoseconds(1000 * kUs));
    EXPECT_EQ(terminal.times, (Log{"a@2000", "b@2000", "c@2000"}));
    EXPECT_EQ(masters.read(bus, FR, value), 1);
    EXPECT_EQ(value & kTxfe, kTxfe);
    EXPECT_TRUE(rig.uart.messages.empty());
}

}  // namespace test_qd62_uart_kernel
