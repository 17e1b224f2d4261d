// The board as the platform builds it, on the real scheduler mapping: a bus
// master on "wendra_s" reaching each window (or refused by the decoder or by
// the board's size checks), the messages those checks and the cards send,
// the clocks it publishes, and every lasting connection it makes.

#include "Framework/zg/objects/DirectedConnectorBase.h"
#include "Framework/zg/objects/PeerConnectorBase.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/board_devices/PS2Types.h"
#include "platform/top/Brenik_Board.h"

#include "tests/platform/board_devices/CardTestSupport.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/PortInspection.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_brenik_board_kernel {

using namespace host_blocks_kernel_test;
using Board = Meridan_NMS::Component__Brenik_Board;
using Messages = std::vector<std::pair<std::string, int>>;

/// The parameters with both cards' image files in `dir` (the default
/// "mmc.dat" would be looked for in the working folder).
zg::Params withCardFiles(zg::Params params, std::string const& dir)
{
    for (char const* card : {"msd_mmc", "msd_mmc_2"})
        if (params.find(std::string(card) + ".p_mmc_file") == params.end())
            zg::Params::Entry(params, std::string(card) + ".p_mmc_file").setCString((dir + "/no-" + card).c_str());
    return params;
}

/// The board elaborated as "top:board" with `params`, a bus master on its
/// "wendra_s" and on the children's own bus ports.
class BoardOnKernel
{
public:
    explicit BoardOnKernel(zg::Params const& params = zg::Params())
        : instance(harness, "top:board", withCardFiles(params, dir.path())),
          board(static_cast<Board&>(instance.component()))
    {
        instance.elaborate();
        harness.run(picoseconds(kUs));
    }

    /// One access through the board's bus input; the status (1 OK, 2 abort).
    std::uint8_t read(std::uint64_t address, std::uint64_t& value, int log2 = 2)
    {
        return masters.read(instance.port("wendra_s"), address, value, log2);
    }
    /// A debug write straight into a child's bus port, below the board's
    /// decoder and mappers.
    void plant(std::size_t child, char const* port, std::uint64_t offset, std::uint64_t value, int log2 = 2)
    {
        std::uint8_t status = 0;
        masters.on(board.child(child)->getPort(port)).write(offset, log2, &value, true, &status);
        ASSERT_EQ(status, 1) << "planting at " << offset;
    }

    zg_test::TempDir dir{"brenik_board"};
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::Brenik_Board_ComponentFactoryClass> instance;
    Board& board;
    Masters masters;
};

/// An access through the board and what it must reach: a child's bus port
/// at an offset (planted there first and read back through the board), a
/// device's register of known value (child kRegister, the value as offset),
/// or an abort (child kNone).
struct Access
{
    std::uint64_t address;
    int log2;
    std::size_t child;
    char const* port;
    std::uint64_t offset;
};

constexpr std::size_t kNone = Board::kChildCount;
/// A register window: the read must give `offset` as its value.
constexpr std::size_t kRegister = Board::kChildCount + 1;

struct Case
{
    char const* name;
    zg::Params params;
    std::vector<Access> accesses;
    /// The messages the board sends from elaboration to the end of the accesses.
    Messages messages;
};

std::string const kOutOfRange64 = "board: Address out of range: Flash size set to 64\n";
// At diagnostics 4 both cards, without images, report at the first reset.
std::string const kNoCard = "board: mmc_present set to 0\n";
std::string const kNoCard2 = "board: mmc_2_present set to 0\n";

std::vector<Case> const& cases()
{
    static std::vector<Case> const table = {
        {"Defaults",
         {},
         {
             {0x40001000, 2, kNone, nullptr, 0},  // passed on by the SoC block, in no range
             {0x0C000000, 2, kNone, nullptr, 0},  // just above flash0's window
             {0x60000000, 2, kNone, nullptr, 0},  // below se_flash's window
             {0x6000FFFC, 2, kNone, nullptr, 0},
             {0x00000000, 2, kNone, nullptr, 0},
             {0x80000000, 2, Board::kDram, "wendra", 0},
             {0xFFFFFFFF, 0, Board::kDram, "wendra", 0x7FFFFFFF},
             {0x80001000, 2, Board::kDram, "wendra", 0x1000},
             {0x60010000, 2, Board::kSeFlash, "wendra", 0},
             {0x6001FFFC, 2, Board::kSeFlash, "wendra", 0xFFFC},
             {0x60020000, 2, kNone, nullptr, 0},
             {0x6080FFFC, 2, kNone, nullptr, 0},
             {0x08000000, 2, Board::kFlash0, "wendra", 0},
             {0x087FFFFC, 2, Board::kFlash0, "wendra", 0x7FFFFC},
             {0x08800000, 2, kNone, nullptr, 0},
             {0x0BFFFFFC, 2, kNone, nullptr, 0},
             {0x02000000, 2, Board::kSram, "wendra", 0},
             {0x03FFFFFC, 2, Board::kSram, "wendra", 0x1FFFFFC},
             {0x04000000, 2, kNone, nullptr, 0},
             // The device windows, each seen by an identification register.
             {0x40400000, 2, kRegister, nullptr, 0x74726976},  // virtio_net's magic value
             {0x40300FE0, 2, kRegister, nullptr, 0x80},        // msd_config's MCIPeriphID0
             {0x50000FE0, 2, kRegister, nullptr, 0x80},        // msd_config_2's
             {0x40310000, 2, kNone, nullptr, 0},
             {0x40500000, 2, kNone, nullptr, 0},
             {0x50100000, 2, kNone, nullptr, 0},
         },
         {}},
        // The ethernet controller answers on its window once its host
        // interface is enabled (before, it reads as zeros).
        {"EthernetControllerEnabled",
         {{"smsc_91c111.enabled", "true"}},
         {
             {0x4010000F, 0, kRegister, nullptr, 0x33},  // the bank select's high byte
             {0x40200000, 0, kNone, nullptr, 0},
         },
         // Enabled without a TAP device or user networking: its host bridge
         // warns.
         {{"hostbridge: No TAP device is specified", 0}}},
        {"WholeFlashAndSmallSram",
         {{"xnvm_size", "64"}, {"cvm_size", "4"}},
         {
             {0x0BFFFFFC, 2, Board::kFlash0, "wendra", 0x3FFFFFC},
             {0x08800000, 2, Board::kFlash0, "wendra", 0x800000},
             {0x023FFFFC, 2, Board::kSram, "wendra", 0x3FFFFC},
             {0x02400000, 2, kNone, nullptr, 0},
         },
         {}},
        {"ClampedSizes",
         {{"xnvm_size", "100"}, {"cvm_size", "1"}, {"se_flash_size", "10000"}},
         {
             {0x0BFFFFFC, 2, Board::kFlash0, "wendra", 0x3FFFFFC},
             {0x023FFFFC, 2, Board::kSram, "wendra", 0x3FFFFC},
             {0x02400000, 2, kNone, nullptr, 0},
             {0x6080FFFC, 2, Board::kSeFlash, "wendra", 0x7FFFFC},
         },
         {}},
        {"OutOfRangeReportedAtDiagnostics4",
         {{"diagnostics", "4"}},
         {
             {0x6001FFFC, 2, Board::kSeFlash, "wendra", 0xFFFC},
             {0x60020000, 2, kNone, nullptr, 0},
             {0x60400000, 2, kNone, nullptr, 0},
             {0x08800000, 2, kNone, nullptr, 0},  // the flash0 window reports nothing
         },
         {{kNoCard, 1}, {kNoCard2, 1}, {kOutOfRange64, -1}, {kOutOfRange64, -1}}},
        // Every refused access reaches the board, also one to a page the same
        // master was refused on before: one message each.
        {"EachRefusedAccessReportedAtDiagnostics4",
         {{"diagnostics", "4"}},
         {
             {0x60020000, 2, kNone, nullptr, 0},
             {0x60020000, 2, kNone, nullptr, 0},
             {0x60030000, 2, kNone, nullptr, 0},
             {0x60020004, 2, kNone, nullptr, 0},
             {0x6001FFFC, 2, Board::kSeFlash, "wendra", 0xFFFC},
             {0x6001FFFC, 2, Board::kSeFlash, "wendra", 0xFFFC},
         },
         {{kNoCard, 1},
          {kNoCard2, 1},
          {kOutOfRange64, -1},
          {kOutOfRange64, -1},
          {kOutOfRange64, -1},
          {kOutOfRange64, -1}}},
        {"OutOfRangeSilentAtDiagnostics3",
         {{"diagnostics", "3"}},
         {
             {0x60020000, 2, kNone, nullptr, 0},
         },
         {}},
        {"SeFlash256Accepted",
         {{"se_flash_size", "256"}},
         {
             {0x6004FFFC, 2, Board::kSeFlash, "wendra", 0x3FFFC},
             {0x60050000, 2, kNone, nullptr, 0},
         },
         {}},
        {"SeFlash100Refused",
         {{"se_flash_size", "100"}},
         {
             {0x6001FFFC, 2, Board::kSeFlash, "wendra", 0xFFFC},
             {0x60020000, 2, kNone, nullptr, 0},
         },
         {{"board: Unsupported SE Flash size 100KB. Defaulting to 64KB.\n", 1}}},
        {"SeFlash6144Refused",
         {{"se_flash_size", "6144"}, {"diagnostics", "4"}},
         {
             {0x60020000, 2, kNone, nullptr, 0},
         },
         {{"board: Unsupported SE Flash size 6144KB. Defaulting to 64KB.\n", 1},
          {kNoCard, 1},
          {kNoCard2, 1},
          {kOutOfRange64, -1}}},
        {"SeFlash8192",
         {{"se_flash_size", "8192"}},
         {
             {0x6080FFFC, 2, Board::kSeFlash, "wendra", 0x7FFFFC},
         },
         {}},
    };
    return table;
}

class BoardAccesses : public testing::TestWithParam<std::size_t>
{};

TEST_P(BoardAccesses, ReachTheirWindowOrAbort)
{
    Case const& c = cases()[GetParam()];
    BoardOnKernel rig(c.params);
    std::uint64_t planted = 0x5EED0000;
    for (Access const& access : c.accesses) {
        SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << access.address);
        std::uint64_t value = 0;
        if (access.child == kNone) {
            EXPECT_EQ(rig.read(access.address, value, access.log2), 2);
            continue;
        }
        if (access.child == kRegister) {
            EXPECT_EQ(rig.read(access.address, value, access.log2), 1);
            EXPECT_EQ(value, access.offset);
            continue;
        }
        std::uint64_t const mask = access.log2 == 0 ? 0xFF : 0xFFFFFFFF;
        ++planted;
        rig.plant(access.child, access.port, access.offset, planted & mask, access.log2);
        EXPECT_EQ(rig.read(access.address, value, access.log2), 1);
        EXPECT_EQ(value, planted & mask);
    }
    rig.harness.run(picoseconds(kUs));
    EXPECT_EQ(rig.instance.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardAccesses, testing::Range<std::size_t>(0, cases().size()),
                         [](testing::TestParamInfo<std::size_t> const& info) { return cases()[info.param].name; });

/// The rate of a clock output, through a peer joined to it.
double rate(zg::Port* output)
{
    Meridan_NMS::ClockSignal_63 peer;
    zg::Port::connectToWithResult(&peer, output);
    double const hz = peer.rateInHz();
    peer.disconnectFrom(output);
    return hz;
}

struct ClockCase
{
    char const* name;
    zg::Params params;
    double master;
    double s32k;
    double ref;
    double hz50;
};

class BoardClocks : public testing::TestWithParam<ClockCase>
{};

TEST_P(BoardClocks, RunAtTheForcedRatios)
{
    BoardOnKernel rig(GetParam().params);
    EXPECT_EQ(rate(rig.instance.port("master_clock")), GetParam().master);
    EXPECT_EQ(rate(rig.instance.port("S32KCLK")), GetParam().s32k);
    EXPECT_EQ(rate(rig.instance.port("REFCLK")), GetParam().ref);
    EXPECT_EQ(rate(rig.instance.port("clk50Hz")), GetParam().hz50);
    EXPECT_EQ(rig.board.ref_clk_frequency, static_cast<std::uint32_t>(GetParam().ref));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, BoardClocks,
    testing::Values(ClockCase{"Defaults", {}, 1, 32768, 50e6, 50},
                    ClockCase{"ReferenceClampedTo25MHz", {{"ref_clk_frequency", "24000000"}}, 1, 32768, 25e6, 50},
                    // The forced ratios win over the user's; an unforced div is the user's.
                    ClockCase{"ForcedMultipliersKept",
                              {{"clock32k.mul", "7"}, {"clockRef.mul", "3"}, {"clockRef.div", "2"}},
                              1,
                              32768,
                              50e6,
                              50},
                    ClockCase{"DividerHalvesS32KCLK", {{"clock32k.div", "2"}}, 1, 16384, 50e6, 50}),
    [](testing::TestParamInfo<ClockCase> const& info) { return info.param.name; });

using zg_test::joined;
using zg_test::linked;

constexpr std::size_t kSelf = Board::kChildCount;

struct Connection
{
    int number;
    std::size_t from;
    char const* fromPort;
    std::size_t to;
    char const* toPort;
};

TEST(BrenikBoardKernel, MakesItsFiftyLastingConnections)
{
    // In the order the board makes them; the decoder's range outputs (to
    // the mappers, dram and the four devices) are seen through the accesses
    // above.
    Connection const connections[] = {
        {1, Board::kClock, "clk_out", kSelf, "master_clock"},
        {2, Board::kClock, "clk_out", Board::kClock32k, "clk_in"},
        {3, Board::kClock, "clk_out", Board::kClock1MHz, "clk_in"},
        {4, Board::kClock, "clk_out", Board::kClock32MHz, "clk_in"},
        {5, Board::kClock, "clk_out", Board::kClock100Hz, "clk_in"},
        {6, Board::kClock, "clk_out", Board::kClock50Hz, "clk_in"},
        {7, Board::kClock, "clk_out", Board::kClockRef, "clk_in"},
        {8, Board::kClock, "clk_out", Board::kClock24MHz, "clk_in"},
        {9, Board::kClock32k, "clk_out", kSelf, "S32KCLK"},
        {10, Board::kClockRef, "clk_out", kSelf, "REFCLK"},
        {11, Board::kClock50Hz, "clk_out", kSelf, "clk50Hz"},
        {12, Board::kClock1MHz, "clk_out", Board::kQd70Watchdog, "clk_in"},
        {13, Board::kClock24MHz, "clk_out", Board::kMsdMmc, "clk_in"},
        {14, Board::kClock24MHz, "clk_out", Board::kMsdMmc2, "clk_in"},
        {15, Board::kQd70Watchdog, "reset_out", kSelf, "watchdog_reset_out"},
        {16, kSelf, "reset_in", Board::kQd70Watchdog, "reset_in"},
        {17, kSelf, "wendra_s", Board::kBusDecoder, "wendra_s"},
        {20, Board::kFlash0BusMapper, "wendra_m[0]", Board::kFlash0, "wendra"},
        {21, Board::kFlash0BusMapper, "control", kSelf, "xnvm_mapper_control"},
        {22, Board::kFlashLoader0, "flash_device0", Board::kFlash0, "flashloader"},
        {25, Board::kSeFlashBusMapper, "wendra_m[0]", Board::kSeFlash, "wendra"},
        {26, Board::kSeFlashBusMapper, "control", kSelf, "se_flash_mapper_control"},
        {27, Board::kSeFlashLoader, "flash_device0", Board::kSeFlash, "flashloader"},
        {30, Board::kSramBusMapper, "wendra_m[0]", Board::kSram, "wendra"},
        {31, Board::kSramBusMapper, "control", kSelf, "cvm_mapper_control"},
        {36, Board::kSmsc91c111, "intr", kSelf, "smsc_91c111_intr"},
        {37, Board::kClock32MHz, "clk_out", Board::kSmsc91c111, "clock"},
        {38, Board::kSmsc91c111, "eth", Board::kHostBridge, "eth"},
        {39, Board::kSmsc91c111, "state", Board::kHostBridge, "state"},
        {42, Board::kVirtioNet, "virtio_m", Board::kBusDecoder, "wendra_s"},
        {43, Board::kVirtioNet, "intr", kSelf, "virtio_net_intr"},
        {46, Board::kMsdConfig, "mmc_m", Board::kMsdMmc, "mmc"},
        {47, Board::kMsdMmc, "card_present", kSelf, "mmc_present_in"},
        {48, Board::kMsdConfig, "MCIINTR[0]", kSelf, "mci_intr"},
        {49, Board::kMsdConfig, "MCIINTR[1]", kSelf, "mci_intr"},
        {52, Board::kMsdConfig2, "mmc_m", Board::kMsdMmc2, "mmc"},
        {53, Board::kMsdMmc2, "card_present", kSelf, "mmc_2_present_in"},
        {54, Board::kMsdConfig2, "MCIINTR[0]", kSelf, "mci_2_intr"},
        {55, Board::kMsdConfig2, "MCIINTR[1]", kSelf, "mci_2_intr"},
        {56, Board::kClock32MHz, "clk_out", Board::kPs2Keyboard, "clk_in"},
        {57, Board::kPs2Keyboard, "ps2", Board::kQd66Kmi0, "ps2device"},
        {58, kSelf, "keyboard", Board::kPs2Keyboard, "keyboard"},
    };
    BoardOnKernel rig;
    auto port = [&rig](std::size_t index, char const* name) {
        return index == kSelf ? rig.board.boardPort(name) : rig.board.child(index)->getPort(name);
    };
    for (Connection const& connection : connections) {
        SCOPED_TRACE(connection.number);
        EXPECT_TRUE(joined(port(connection.from, connection.fromPort), port(connection.to, connection.toPort)));
    }
    // What stays unconnected: the keyboard interface's interrupt and clock,
    // the watchdog's interrupt, C0INCLK_OUT and the 100 Hz divider's output.
    EXPECT_FALSE(linked(port(Board::kQd66Kmi0, "intr")));
    for (std::size_t clock = Board::kClock; clock <= Board::kClockRef; ++clock)
        EXPECT_FALSE(joined(port(clock, "clk_out"), port(Board::kQd66Kmi0, "clock"))) << clock;
    EXPECT_FALSE(linked(port(Board::kQd70Watchdog, "irq_out")));
    EXPECT_FALSE(linked(port(kSelf, "C0INCLK_OUT")));
    EXPECT_FALSE(linked(port(Board::kClock100Hz, "clk_out")));
}

struct CardCase
{
    char const* name;
    char const* diagnostics;
    /// The card given a Python-made image; the other has none.
    char const* cardWithImage;
    bool mmc;
    bool mmc2;
    Messages messages;
};

class BoardCards : public testing::TestWithParam<CardCase>
{};

// A card with an image reports Set at its reset, one without reports Clear;
// the board keeps each as its flag and, at diagnostics 4 only, says so.
TEST_P(BoardCards, PresenceFromAPythonMadeImage)
{
    zg_test::TempDir images("brenik_cards");
    card_test::python(images.path(), "open(d + '/card.img', 'wb').write(pattern(1024 * 1024))\n");
    BoardOnKernel rig({{"diagnostics", GetParam().diagnostics},
                       {std::string(GetParam().cardWithImage) + ".p_mmc_file", images.file("card.img")}});
    EXPECT_EQ(rig.board.mmc_present, GetParam().mmc);
    EXPECT_EQ(rig.board.mmc_2_present, GetParam().mmc2);
    EXPECT_EQ(rig.instance.messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, BoardCards,
    testing::Values(CardCase{"FirstAtDiagnostics4",
                             "4",
                             "msd_mmc",
                             true,
                             false,
                             {{"board: mmc_present set to 1\n", 1}, {"board: mmc_2_present set to 0\n", 1}}},
                    CardCase{"SecondAtDiagnostics4",
                             "4",
                             "msd_mmc_2",
                             false,
                             true,
                             {{"board: mmc_present set to 0\n", 1}, {"board: mmc_2_present set to 1\n", 1}}},
                    CardCase{"SecondAtDiagnostics3", "3", "msd_mmc_2", false, true, {}}),
    [](testing::TestParamInfo<CardCase> const& info) { return info.param.name; });

// A key pressed at the board's "keyboard" reaches the PS/2 keyboard, which
// sends its scan code to the keyboard interface: software there (reached on
// the interface's own bus port, since the board maps it nowhere) sees it.
TEST(BrenikBoardKernel, KeysReachTheKeyboardInterface)
{
    BoardOnKernel rig;
    zg::Port* const kmi = rig.board.child(Board::kQd66Kmi0)->getPort("wendra");
    constexpr std::uint64_t KMICR = 0x000, KMISTAT = 0x004, KMIDATA = 0x008;
    EXPECT_EQ(rig.masters.write(kmi, KMICR, 0x14), 1);
    Meridan_NMS::KeyboardStatus_63 keys;
    zg::Port::connectToWithResult(&keys, rig.instance.port("keyboard"));
    keys.keyDown(static_cast<ATKeyCode>(35));
    rig.harness.run(picoseconds(kMs));
    std::uint64_t status = 0;
    EXPECT_EQ(rig.masters.read(kmi, KMISTAT, status), 1);
    EXPECT_EQ(status & 0x10, 0x10u) << std::hex << status;
    std::uint64_t data = 0;
    EXPECT_EQ(rig.masters.read(kmi, KMIDATA, data), 1);
    EXPECT_EQ(data, 0x15u);
    keys.disconnectFrom(rig.instance.port("keyboard"));
}

// Elaboration as the platform does it reports no wiring fault.
TEST(BrenikBoardKernel, ElaboratesWithoutReports)
{
    zg_test::Output const output = zg_test::captured([] {
        BoardOnKernel rig;
        rig.harness.run(picoseconds(kMs));
    });
    std::string const all = output.out + output.err;
    for (char const* report : {"findPort() failed", "*** ERROR: incompatible", "ERROR: "})
        EXPECT_EQ(all.find(report), std::string::npos) << report << "\n" << all;
}

}  // namespace test_brenik_board_kernel
