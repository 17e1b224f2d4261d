#include "platform/board_devices/MMC.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"
#include "tests/platform/board_devices/CardTestSupport.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_card_kernel {

using Card = Meridan_NMS::Component__MMC;
using components_kernel_test::ClockSource;
using components_kernel_test::Instance;
using components_kernel_test::kUs;
using components_kernel_test::now;
using components_kernel_test::picoseconds;

/// The controller's side of the card bus: logs each block the card hands
/// over with its simulated time in microseconds, "Rx@<us>" or "Tx@<us>".
struct Controller
{
    Controller()
    {
        port.Rx.bind(this, [](void* self, unsigned char const* data, unsigned) {
            auto* controller = static_cast<Controller*>(self);
            controller->log.push_back("Rx@" + std::to_string(now() / kUs));
            controller->rxData = data;
            return true;
        });
        port.Tx.bind(this, [](void* self, unsigned char*, unsigned) {
            static_cast<Controller*>(self)->log.push_back("Tx@" + std::to_string(now() / kUs));
            return true;
        });
    }
    std::uint32_t command(std::uint32_t index, std::uint32_t argument)
    {
        std::uint32_t words[4] = {};
        EXPECT_EQ(32u, port.cmd(static_cast<mmc_cmd_t>(index), argument, words)) << "CMD" << index;
        return words[0];
    }

    Meridan_NMS::MMC_Protocol_63 port;
    std::vector<std::string> log;
    unsigned char const* rxData = nullptr;
};

// With a 1 MHz clk_in and no fast access, a read's block comes 4096 ticks
// after the command; a multiple-block write hands over its first block at
// once and each further one 4096 ticks after the previous Tx_done; CMD12
// during such a wait answers in RECEIVE and cancels the step.
TEST(CardKernel, BlocksWait4096ClockTicks)
{
    zg_test::TempDir dir("card_kernel");
    card_test::python(dir.path(), "open(d + '/image', 'wb').write(pattern(1024 * 1024))\n");
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::MMC_ComponentFactoryClass> card(
        harness, "top:card", zg::Params{{"p_mmc_file", dir.file("image")}, {"p_fast_access", "false"}});
    Controller controller;
    zg::Port::connectToWithResult(&controller.port, card.port("mmc"));
    ClockSource clock(1e6);
    clock.drive(card.port("clk_in"), true);
    card.elaborate();
    auto& component = static_cast<Card&>(card.component());

    controller.command(3, 0x10000);
    controller.command(7, 0x10000);
    controller.command(17, 5);
    harness.run(picoseconds(4095 * kUs));
    EXPECT_TRUE(controller.log.empty());
    harness.run(picoseconds(2 * kUs));
    ASSERT_EQ(std::vector<std::string>{"Rx@4096"}, controller.log);
    EXPECT_EQ(card_test::patternByte(5 * 512), controller.rxData[0]);
    controller.port.Rx_rdy();
    EXPECT_EQ(Card::TRANSFER, component.state());

    controller.log.clear();
    controller.command(23, 3);
    controller.command(25, 8);
    controller.port.Tx_done();
    harness.run(picoseconds(5000 * kUs));
    controller.port.Tx_done();
    harness.run(picoseconds(1000 * kUs));
    EXPECT_EQ((std::vector<std::string>{"Tx@4097", "Tx@8193"}), controller.log);
    EXPECT_EQ(Card::RECEIVE << 9 | 0x100u, controller.command(12, 0));
    EXPECT_EQ(Card::TRANSFER, component.state());
    harness.run(picoseconds(10000 * kUs));
    EXPECT_EQ(2u, controller.log.size());
    EXPECT_TRUE(card.messages.empty());
}

}  // namespace test_card_kernel
