// The board without the kernel: what its factory publishes, what it builds
// and forces on its children, its parameters as read and as the debug view
// reads and writes them, the size it enforces on the secure-enclave flash,
// and its lifecycle calls.

#include "Framework/components/VOKAParameterProxy.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/top/Brenik_Board.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/ParameterRefusals.h"
#include "tests/support/PortInspection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_brenik_board {

using Meridan_NMS::Brenik_Board_ComponentFactoryClass;
using Meridan_NMS::Component__Brenik_Board;
using Board = Component__Brenik_Board;

/// The board as the platform holds it, built as "top:board" on a test
/// scheduler, both cards without an image file.
class BoardRig
{
public:
    // The caller's parameters pass through withoutCards before the board is built, so a value a
    // test gives for either card's p_mmc_file does not reach it.
    explicit BoardRig(zg::Params const& params = zg::Params()) : rig(withoutCards(params), "top:board", &scheduler) {}

    // Works on its own copy, so the caller's set stays unchanged, and writes the two card entries
    // after whatever that set already held.
    static zg::Params withoutCards(zg::Params params)
    {
        for (char const* card : {"msd_mmc", "msd_mmc_2"})
            zg::Params::Entry(params, std::string(card) + ".p_mmc_file").setCString("");
        return params;
    }

    // The order of these three members matters: the scheduler must exist before the rig is given
    // its address and must outlive it, and the reference is bound last, from the block the
    // finished rig holds.
    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Board, Brenik_Board_ComponentFactoryClass> rig;
    Board& board = *rig.block;
};

/// A factory released at the end of the scope.
struct Factory
{
    // Holds the one reference that create() hands over and gives it back in the destructor.
    // Copying is deleted because a copy would release the same reference a second time.
    Factory() : factory(Brenik_Board_ComponentFactoryClass::create()) {}
    ~Factory() { factory->dereference(); }
    Factory(Factory const&) = delete;
    Factory& operator=(Factory const&) = delete;
    zg::ComponentFactory* operator->() const { return factory; }
    zg::ComponentFactory* factory;
};

/// Every parameter the factory publishes, as "<instance path>.<name>" (the
/// board's own without a path).
std::set<std::string> publishedNames(zg::ComponentFactory* factory)
{
    // Being a set, it merges names published twice, so a count of 1 in the tests means present,
    // not published once.
    std::set<std::string> names;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        // The path "flash0" and the name "size" give "flash0.size", while the board's own entry
        // has an empty path and gives plain "diagnostics".
        std::string const prefix = entry->instancePath.empty() ? "" : entry->instancePath + ".";
        for (std::uint32_t k = 0; k < entry->parameterCount; ++k)
            names.insert(prefix + entry->parameterInfos[k].name);
    }
    return names;
}

TEST(BrenikBoardDescription, OwnEntryWithItsFiveParameters)
{
    Factory factory;
    zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
    // Stops the test here, since the checks below dereference the entry.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->instancePath, "");
    EXPECT_STREQ(own->targetInfo->targetName, "Brenik_Board");
    EXPECT_STREQ(own->targetInfo->version, "unreleased");
    EXPECT_STREQ(own->targetInfo->description, "Components available on board for Meridan model");
    EXPECT_STREQ(own->targetInfo->componentType, "System");
    EXPECT_EQ(own->targetInfo->numberOfParameters, 5u);

    // Rows are compared with the published records by index, so the order of the parameters is
    // checked as well as their contents. The ids are the same ones that parameter_read_func and
    // parameter_write_func take in the later tests.
    struct Record
    {
        std::uint32_t id;
        char const* name;
        char const* description;
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t defaultValue;
        char const* defaultText;
    } const expected[] = {
        {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0"},
        {0x1000000a, "ref_clk_frequency", "Reference clock frequency in Hz: default 50MHz", 25000000, 1000000000,
         50000000, "50000000"},
        {0x1000000b, "xnvm_size", "Onchip Non-volatile memory Size (MB): 4, 8, 16, 32, 64 supported", 4, 64, 8, "8"},
        {0x1000000c, "cvm_size", "Onchip Volatile Memory Size (MB): 4, 8, 16, 32 supported", 4, 32, 32, "32"},
        {0x1000000d, "se_flash_size", "SE Flash Size (KB): 64, 128, 512, 1024, 2048, 4096, 8192", 64, 8192, 64, "64"},
    };
    // Fatal on a mismatch, because the loop below indexes five records and would read past the end
    // of a shorter array.
    ASSERT_EQ(own->parameterCount, 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        vexal::VOKAParameterInfo_t const& record = own->parameterInfos[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(record.id, expected[i].id);
        EXPECT_STREQ(record.name, expected[i].name);
        EXPECT_EQ(record.dataType, vexal::VOKA_PARAM_INT);
        EXPECT_STREQ(record.description, expected[i].description);
        // The parameters are published as not changeable at run time, yet parameter_write_func
        // still accepts a write after init, as SeFlashSizeDecidedAtInit shows.
        EXPECT_EQ(record.isRunTime, 0u);
        EXPECT_EQ(record.minValue, expected[i].minimum);
        EXPECT_EQ(record.maxValue, expected[i].maximum);
        EXPECT_EQ(record.defaultValue, expected[i].defaultValue);
        EXPECT_STREQ(record.defaultString, expected[i].defaultText);
    }
}

TEST(BrenikBoardDescription, ChildrenInRowOrderWithoutWhatTheBoardSets)
{
    Factory factory;
    std::uint32_t const count = factory->getNumberOfTargetInfos();
    EXPECT_EQ(factory->getNumberOfTargetInfos(), count);  // described once

    // The children with a description of their own (the decoder, the
    // mappers and the master clock have none), in row order.
    std::vector<std::string> children;
    // Starts at 1 because entry 0 is the board's own.
    for (std::uint32_t i = 1; i < count; ++i) {
        // A dot in the path marks something below a direct child, so only paths without one are
        // collected.
        std::string const& path = factory->getTargetInfo(i)->instancePath;
        if (path.find('.') == std::string::npos)
            children.push_back(path);
    }
    EXPECT_EQ(children,
              (std::vector<std::string>{"flash0",      "flashloader0", "se_flash",  "se_flashloader", "sram",
                                        "dram",        "clock32k",     "clock1MHz", "clock32MHz",     "clock100Hz",
                                        "clock50Hz",   "clock24MHz",   "clockRef",  "qd70_watchdog",  "ps2keyboard",
                                        "qd66_kmi0",   "msd_config",   "msd_mmc",   "msd_config_2",   "msd_mmc_2",
                                        "smsc_91c111", "hostbridge",   "virtio_net"}));

    std::set<std::string> const names = publishedNames(factory.factory);
    // What the board sets itself must not be offered to the user. Most clocks hide only mul and
    // keep div visible, while clockRef hides both.
    for (char const* hidden :
         {"flash0.size", "flash0.enable_read_status_logic", "se_flash.size", "se_flash.enable_read_status_logic",
          "sram.size", "dram.size", "clock32k.mul", "clock1MHz.mul", "clock32MHz.mul", "clock100Hz.mul",
          "clock50Hz.mul", "clock24MHz.mul", "clockRef.mul", "clockRef.div"})
        EXPECT_EQ(names.count(hidden), 0u) << hidden;
    // The counterpart of the loop above: a filter that dropped whole children instead of single
    // parameters would pass there and fail here.
    for (char const* shown : {"diagnostics", "se_flash_size", "clock32k.div", "clock24MHz.div", "flash0.diagnostics",
                              "dram.fill1", "msd_mmc.p_mmc_file", "flashloader0.fname"})
        EXPECT_EQ(names.count(shown), 1u) << shown;
}

TEST(BrenikBoard, ChildrenInRowOrderBuiltAtTheForcedSizes)
{
    // Gives sizes that differ from the forced ones, to show that the board's values win: flash0 is
    // given 0x40000 and must end at 0x4000000, and dram is given 4096 and must end at 0x80000000.
    BoardRig rig(zg::Params{{"flash0.size", "0x40000"}, {"sram.size", "4096"}, {"dram.size", "4096"}});
    // Child i must carry the name of row i in the type's table. The index constants used below,
    // such as kFlash0, rely on that same order.
    for (std::size_t i = 0; i < Board::kChildCount; ++i) {
        ASSERT_NE(rig.board.child(i), nullptr) << i;
        EXPECT_EQ(rig.board.child(i)->getName(), Board::kType.children[i].name);
    }
    // The cast yields null when the child at this index has another type, which the ASSERT lines
    // catch before any field is read.
    auto flash = [&rig](std::size_t index) {
        return dynamic_cast<Meridan_NMS::Component__IntelStrataFlashJ3*>(rig.board.child(index));
    };
    auto ram = [&rig](std::size_t index) {
        return dynamic_cast<Meridan_NMS::Component__RAMDevice*>(rig.board.child(index));
    };
    ASSERT_NE(flash(Board::kFlash0), nullptr);
    ASSERT_NE(flash(Board::kSeFlash), nullptr);
    ASSERT_NE(ram(Board::kSram), nullptr);
    ASSERT_NE(ram(Board::kDram), nullptr);
    EXPECT_EQ(flash(Board::kFlash0)->size, 0x4000000u);
    EXPECT_TRUE(flash(Board::kFlash0)->enable_read_status_logic);
    // 0x800000 is 8192 times 1024, which matches the upper bound of se_flash_size in KB. The flash
    // is built at that size although the parameter stands at 64 here; the limit in force is kept
    // apart, in active_se_flash_size.
    EXPECT_EQ(flash(Board::kSeFlash)->size, 0x800000u);
    EXPECT_TRUE(flash(Board::kSeFlash)->enable_read_status_logic);
    EXPECT_EQ(ram(Board::kSram)->size, 0x2000000u);
    EXPECT_EQ(ram(Board::kDram)->size, 0x80000000u);
    EXPECT_FALSE(rig.board.mmc_present);
    EXPECT_FALSE(rig.board.mmc_2_present);
    // The rig is not started in this test, so this is the value from construction, before init
    // decides it.
    EXPECT_EQ(rig.board.active_se_flash_size, 64u);
}

// One parameter with the text it is given and the value that must result. The field is a pointer
// to member, so a single test body can check both the board's field and what the debug view reads
// for the id.
struct ParameterCase
{
    char const* name;
    std::uint32_t id;
    char const* given;
    std::uint32_t Board::*field;
    std::uint32_t expected;
};

class BrenikBoardParameters : public testing::TestWithParam<ParameterCase>
{};

TEST_P(BrenikBoardParameters, ClampedIntoTheirRanges)
{
    BoardRig rig(zg::Params{{GetParam().name, GetParam().given}});
    EXPECT_EQ(rig.board.*GetParam().field, GetParam().expected);
    // Starts at a value that no case expects, so a read that reports success without storing
    // anything fails the comparison below.
    std::int64_t value = -1;
    EXPECT_EQ(rig.board.parameter_read_func(GetParam().id, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, GetParam().expected);
}

// Only the bounds are enforced: an xnvm_size of 5 stays 5, although the description lists 4, 8,
// 16, 32 and 64. For diagnostics, "-1" must give 0, so the clamp has to see the signed value; as
// an unsigned 32-bit number it would be 4294967295 and end at 4.
INSTANTIATE_TEST_SUITE_P(
    Clamping, BrenikBoardParameters,
    testing::Values(ParameterCase{"ref_clk_frequency", 0x1000000a, "24000000", &Board::ref_clk_frequency, 25000000},
                    ParameterCase{"ref_clk_frequency", 0x1000000a, "2000000000", &Board::ref_clk_frequency, 1000000000},
                    ParameterCase{"xnvm_size", 0x1000000b, "100", &Board::xnvm_size, 64},
                    ParameterCase{"xnvm_size", 0x1000000b, "5", &Board::xnvm_size, 5},
                    ParameterCase{"cvm_size", 0x1000000c, "1", &Board::cvm_size, 4},
                    ParameterCase{"se_flash_size", 0x1000000d, "10000", &Board::se_flash_size, 8192},
                    ParameterCase{"se_flash_size", 0x1000000d, "1", &Board::se_flash_size, 64},
                    ParameterCase{"diagnostics", 0x10000000, "9", &Board::diagnostics, 4},
                    ParameterCase{"diagnostics", 0x10000000, "-1", &Board::diagnostics, 0}));

TEST(BrenikBoard, ParameterAccessors)
{
    BoardRig rig;
    struct Known
    {
        std::uint32_t id;
        std::int64_t value;
    } const defaults[] = {{0x10000000, 0}, {0x1000000a, 50000000}, {0x1000000b, 8}, {0x1000000c, 32}, {0x1000000d, 64}};
    for (Known const& known : defaults) {
        std::int64_t value = -1;
        EXPECT_EQ(rig.board.parameter_read_func(known.id, &value), vexal::VOKA_STATUS_OK) << known.id;
        EXPECT_EQ(value, known.value) << known.id;
    }
    // Written unclamped.
    std::int64_t hundred = 100;
    // The same 100 given at construction ends as 64, so the range is kept only on that path and
    // not for writes through the debug view.
    EXPECT_EQ(rig.board.parameter_write_func(0x1000000b, &hundred), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.board.xnvm_size, 100u);

    zg_test::expectParameterRefusals(
        rig.board, 0x10000001, 0x10000000,
        "error: Component__Brenik_Board::parameter_read_func: undefined parameter id '0x10000001'\n",
        "error: Component__Brenik_Board::parameter_write_func: undefined parameter id '0x10000001'\n");
    // 0x10000000 is the id of diagnostics, so this confirms that the refused calls left it at its
    // default.
    EXPECT_EQ(rig.board.diagnostics, 0u);
}

// Init decides the enforced size from what se_flash_size holds then: a value
// written through the debug view before init counts, one written after it
// does not.
TEST(BrenikBoard, SeFlashSizeDecidedAtInit)
{
    BoardRig rig;
    std::int64_t size = 2048;
    EXPECT_EQ(rig.board.parameter_write_func(0x1000000d, &size), vexal::VOKA_STATUS_OK);
    // The write has changed the parameter only; the enforced size follows at start().
    EXPECT_EQ(rig.board.active_se_flash_size, 64u);
    rig.rig.start();
    EXPECT_EQ(rig.board.active_se_flash_size, 2048u);
    size = 128;
    EXPECT_EQ(rig.board.parameter_write_func(0x1000000d, &size), vexal::VOKA_STATUS_OK);
    // The parameter and the enforced size now differ, 128 against 2048, because init has already
    // run.
    EXPECT_EQ(rig.board.se_flash_size, 128u);
    EXPECT_EQ(rig.board.active_se_flash_size, 2048u);
    EXPECT_EQ(rig.rig.messages, host_blocks_test::Messages{});
}

// A reset, at any level, reaches the children in row order: each card
// reports its presence again, the first card first.
TEST(BrenikBoard, ResetReachesTheChildrenInRowOrder)
{
    // Diagnostics is raised to its maximum to get the presence messages; at the default of 0, a
    // start sends none, as the test above checks.
    BoardRig rig(zg::Params{{"diagnostics", "4"}});
    rig.rig.start();
    // Drops what the start itself sent, so that the messages compared below come from the reset
    // alone.
    rig.rig.messages.clear();
    rig.board.controlPort().reset(2);
    EXPECT_EQ(rig.rig.messages, (host_blocks_test::Messages{{"board: mmc_present set to 0\n", 1},
                                                            {"board: mmc_2_present set to 0\n", 1}}));
}

TEST(BrenikBoard, SerializeStateSendsTheErrorAndSavesNothing)
{
    BoardRig rig;
    rig.rig.start();
    rig.rig.messages.clear();
    // The second argument is null, so the board has to report the error without making use of it.
    rig.board.controlPort().serializeState("board", nullptr);
    EXPECT_EQ(rig.rig.messages,
              (host_blocks_test::Messages{
                  {"board : component needs serialization, but it hasn't been implemented yet!\n", -1}}));
}

/// The keys of a map below a prefix, without it.
std::set<std::string> keysBelow(zg::ComponentBase::VOKAMap const& map, std::string const& prefix)
{
    // Searching backwards from position 0 can match only at the start of the key, which makes this
    // a prefix test. With "p.", the key "p.board.dram" gives "board.dram", so maps filled under
    // different prefixes can be compared.
    std::set<std::string> keys;
    for (auto const& entry : map)
        if (entry.first.rfind(prefix, 0) == 0)
            keys.insert(entry.first.substr(prefix.size()));
    return keys;
}

// The board's own map is filled once; a second call copies the same entries.
// A filtered child is entered through a parameter proxy that hides what the
// board sets.
TEST(BrenikBoard, DebugMapFilledOnceFilteredChildrenThroughProxies)
{
    BoardRig rig;
    rig.rig.start();
    zg::ComponentBase::VOKAMap first;
    rig.board.controlPort().populateVOKAMap(first, "p.");
    zg::ComponentBase::VOKAMap second;
    rig.board.controlPort().populateVOKAMap(second, "q.");
    EXPECT_EQ(keysBelow(first, "p."), keysBelow(second, "q."));
    // Cutting two characters removes "p.", so a longer prefix would need another number here.
    // Equal pointers show that the second call hands out the same views and proxies rather than
    // building new ones.
    for (auto const& entry : first)
        EXPECT_EQ(second["q." + entry.first.substr(2)], entry.second) << entry.first;
    // Built as "top:board", the board appears under the last part of that name.
    EXPECT_EQ(first["p.board"], rig.board.getDebugView());
    for (char const* child :
         {"flash0", "se_flash", "sram", "dram", "clock32k", "clockRef", "msd_mmc", "smsc_91c111", "virtio_net"})
        EXPECT_EQ(first.count(std::string("p.board.") + child), 1u) << child;
    // The board sets the size of dram, so its entry must be a proxy. It sets nothing on msd_mmc,
    // whose entry must not be one.
    EXPECT_NE(dynamic_cast<::VOKAParameterProxy*>(first["p.board.dram"]), nullptr);
    EXPECT_EQ(dynamic_cast<::VOKAParameterProxy*>(first["p.board.msd_mmc"]), nullptr);
}

}  // namespace test_brenik_board
