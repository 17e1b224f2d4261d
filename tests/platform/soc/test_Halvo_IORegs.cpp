#include "platform/soc/Halvo_IORegs.h"

#include "tests/platform/soc/SocRig.h"
#include "tests/support/PortInspection.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_halvo_io_regs {

using namespace soc_test;
using Component = Meridan_NMS::Component__Halvo_IORegs;
using Factory = Meridan_NMS::Halvo_IORegs_ComponentFactoryClass;

constexpr std::uint32_t BUTTON = 0x08, SWITCH = 0x28, GP_REG1 = 0x50, GP_REG2 = 0x54, GP_REG3 = 0x58, GP_REG4 = 0x5C;

class IORig : public SocBlockRig<Component, Factory>
{
public:
    explicit IORig(zg::Params const& params = zg::Params(), bool started = true)
        : SocBlockRig(params, "top:io", "io_reset_in", started)
    {
    }
};

struct AccessCase
{
    char const* name;
    std::vector<Access> accesses;
    Messages messages;
};

void PrintTo(AccessCase const& c, std::ostream* out)
{
    *out << c.name;
}

// Each case starts on a block after configure, init and reset.
// clang-format off
std::vector<AccessCase> const kAccessCases = {
    {"ButtonKeepsTwoBitsSwitchEight",
     {W(BUTTON, 0xFFFFFFFF), R(BUTTON, 0x3), W(SWITCH, 0xFFFFFFFF), R(SWITCH, 0xFF), W(BUTTON, 0x6), R(BUTTON, 0x2)},
     {}},
    {"GeneralPurposeWordsKeepWholeValues",
     {W(GP_REG1, 0x12345678), W(GP_REG2, 0x9ABCDEF0), R(GP_REG1, 0x12345678), R(GP_REG2, 0x9ABCDEF0)},
     {}},
    {"PatternsRefuseBusWritesWithTheInvalidAddressWarning",
     {W(GP_REG3, 0), W(GP_REG4, 0x11111111), R(GP_REG3, 0xF00FF00F), R(GP_REG4, 0xABBA1234)},
     {{"io: Write access error: Invalid address 0x58\n", 0}, {"io: Write access error: Invalid address 0x5c\n", 0}}},
    {"GapsReadZeroAndWarnOnWrites",
     {R(0x000, 0), R(0xFFC, 0), R(0x004, 0), W(0x004, 1), R(0x004, 0), W(0xFFC, 1)},
     {{"io: Write access error: Invalid address 0x4\n", 0}, {"io: Write access error: Invalid address 0xffc\n", 0}}},
    {"NarrowAlignedReadsTakeTheirByteLanes",
     {W(GP_REG1, 0xA1B2C3D4), R(0x51, 0xC3, 0), R(0x50, 0xD4, 0), R(0x53, 0xA1, 0), R(0x52, 0xA1B2, 1),
      R(0x5E, 0xABBA, 1), R(0x5F, 0xAB, 0)},
     {}},
    {"WideMisalignedOrNarrowWritesAbortSilentlyAndChangeNothing",
     {Abort('R', 0x09, 1), Abort('R', 0x52, 2), Abort('R', GP_REG1, 3), Abort('W', GP_REG1, 1), Abort('W', GP_REG1, 0),
      Abort('W', 0x52, 2), Abort('W', GP_REG1, 3), Abort('W', GP_REG3, 1), R(GP_REG1, 0xFFFFFFFF)},
     {}},
    {"DebuggerWritesButtonButSwitchAndPatternsAreReadOnly",
     {V(BUTTON, 0xFF), R(BUTTON, 0x3), V(SWITCH, 0xFF), R(SWITCH, 0), v(SWITCH, 0), W(SWITCH, 0xFF), v(SWITCH, 0xFF),
      V(GP_REG3, 0), v(GP_REG3, 0xF00FF00F), V(GP_REG2, 7), R(GP_REG2, 7), v(GP_REG4, 0xABBA1234)},
     {{"ioWrite access error: Read only register - 0x28\n", 0},
      {"ioWrite access error: Read only register - 0x58\n", 0}}},
};
// clang-format on

class IORegsAccessTest : public testing::TestWithParam<AccessCase>
{};

TEST_P(IORegsAccessTest, RegistersAnswerAsTheirTableSays)
{
    IORig rig;
    rig.run(GetParam().accesses);
    EXPECT_EQ(rig.takeMessages(), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Accesses, IORegsAccessTest, testing::ValuesIn(kAccessCases),
                         [](testing::TestParamInfo<AccessCase> const& info) { return std::string(info.param.name); });

TEST(IORegsResetTest, PatternsHoldBeforeInitAndTheOthersReadZero)
{
    IORig rig(zg::Params(), false);
    rig.run({R(GP_REG3, 0xF00FF00F), R(GP_REG4, 0xABBA1234), R(GP_REG1, 0), R(GP_REG2, 0), R(BUTTON, 0), R(SWITCH, 0)});
}

/// The ways a block reaches its reset values.
enum class ResetBy
{
    Init,
    ControlReset,
    ResetInput
};

TEST(IORegsResetTest, InitControlResetAndResetInputGiveTheResetValues)
{
    for (ResetBy how : {ResetBy::Init, ResetBy::ControlReset, ResetBy::ResetInput}) {
        SCOPED_TRACE(static_cast<int>(how));
        IORig rig(zg::Params(), false);
        rig.block->controlPort().configure(zg::Params());
        rig.run({W(BUTTON, 1), W(SWITCH, 0x5A), W(GP_REG1, 0), W(GP_REG2, 0x1234)});
        if (how == ResetBy::Init)
            rig.block->controlPort().init();
        else if (how == ResetBy::ControlReset)
            rig.block->controlPort().reset(0);
        else
            rig.drive(zg::Signal::Set);
        rig.run({R(BUTTON, 0), R(SWITCH, 0), R(GP_REG1, 0xFFFFFFFF), R(GP_REG2, 0xFFFFFFFF), R(GP_REG3, 0xF00FF00F),
                 R(GP_REG4, 0xABBA1234)});
    }
}

struct InputCase
{
    char const* name;
    std::vector<zg::Signal::State> states;
    /// Whether each state reset the block.
    std::vector<bool> resets;
};

TEST(IORegsResetTest, ResetInputResetsOnEveryChangeIntoSet)
{
    constexpr zg::Signal::State Set = zg::Signal::Set, Clear = zg::Signal::Clear;
    std::vector<InputCase> const cases = {
        {"SetTwiceResetsOnce", {Set, Set}, {true, false}},
        {"SetClearSetResetsTwice", {Set, Clear, Set}, {true, false, true}},
        {"ClearFirstOnlyArms", {Clear, Clear, Set}, {false, false, true}},
    };
    for (InputCase const& c : cases) {
        SCOPED_TRACE(c.name);
        IORig rig;
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            SCOPED_TRACE(i);
            rig.write(GP_REG1, 0);
            rig.drive(c.states[i]);
            EXPECT_EQ(rig.read(GP_REG1), c.resets[i] ? 0xFFFFFFFFu : 0u);
        }
    }
}

TEST(IORegsResetTest, DiagnosticsFourTracesEveryResetOnStandardOutput)
{
    std::string const traced = "io::reset() enter\n"
                               "io::reset() about to trigger composition.reset()\n"
                               "io::reset() leave\n";
    for (char const* level : {"3", "4"}) {
        SCOPED_TRACE(level);
        IORig rig(zg::Params{{"diagnostics", level}});
        zg_test::Output const out = zg_test::captured([&] {
            rig.block->controlPort().reset(0);
            rig.drive(zg::Signal::Set);
        });
        EXPECT_EQ(out.out, std::string(level) == "4" ? traced + traced : std::string());
    }
}

TEST(IORegsTypeTest, DescribesItselfAndHidesTheWindowSize)
{
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "Halvo_IORegs");
    EXPECT_STREQ(entry->targetInfo->version, "unreleased");
    EXPECT_STREQ(entry->targetInfo->description, "Halvo Drel System Control and I/O Registers");
    EXPECT_STREQ(entry->targetInfo->componentType, "Peripheral");
    ASSERT_EQ(entry->parameterCount, 1u);
    EXPECT_STREQ(entry->parameterInfos[0].name, "diagnostics");
    EXPECT_EQ(entry->parameterInfos[0].id, 0x10000000u);
    EXPECT_EQ(entry->parameterInfos[0].maxValue, 4);
    // The window's decoder and bus slave describe no target of their own:
    // the block's entry is all, and the slave's "size" is not published.
    EXPECT_EQ(factory->getNumberOfTargetInfos(), 1u);
    factory->dereference();
}

TEST(IORegsTypeTest, ParameterAccessorsClampAtConstructionOnlyAndReportUnknownIds)
{
    IORig rig(zg::Params{{"diagnostics", "9"}});
    EXPECT_EQ(rig.block->diagnostics, 4u);
    std::int64_t value = 0;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 4);
    value = 7;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.block->diagnostics, 7u);
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 1u, &value),
                  vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 1u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Halvo_IORegs::parameter_read_func: undefined parameter id '0x00000001'\n"
                       "error: Component__Halvo_IORegs::parameter_write_func: undefined parameter id '0x00000001'\n");
}

}  // namespace test_halvo_io_regs
