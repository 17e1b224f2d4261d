#include "platform/soc/Halvo_SCCRegs.h"

#include "tests/platform/soc/SocRig.h"
#include "tests/support/PortInspection.h"
#include "tests/support/SignalProbe.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace test_halvo_scc_regs {

using namespace soc_test;
using Component = Meridan_NMS::Component__Halvo_SCCRegs;
using Factory = Meridan_NMS::Halvo_SCCRegs_ComponentFactoryClass;

constexpr std::uint32_t CFG_REG0 = 0x000, CFG_REG1 = 0x004, CFG_REG2 = 0x008, CFG_REG4 = 0x010, CFG_REG5 = 0x014,
                        CFG_REG6 = 0x018, CFG_REG7 = 0x01C, SYS_CFGDATA_RTN = 0x0A0, SYS_CFGDATA_OUT = 0x0A4,
                        SCC_AID = 0xFF8, SCC_ID = 0xFFC;

/// The block with a probe on "cpuwait_out" (unless `probed` is false),
/// joined before the block starts.
class SccRig : public SocBlockRig<Component, Factory>
{
public:
    explicit SccRig(zg::Params const& params = zg::Params(), bool started = true, bool probed = true)
        : SocBlockRig(params, "top:scc", "scc_reset_in", false)
    {
        if (probed)
            zg::Port::connectToWithResult(&cpuwait.port, block->getPort("cpuwait_out"));
        if (started) {
            start();
            takeMessages();
        }
    }

    zg_test::SignalProbe cpuwait;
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

// Each case starts on a block with default parameters after configure, init
// and reset.
// clang-format off
std::vector<AccessCase> const kAccessCases = {
    {"DefaultsAfterReset",
     {R(SCC_ID, 0x410421F0), R(SCC_AID, 0x02100008), R(CFG_REG4, 0x2), R(CFG_REG5, 0x01E84800), R(CFG_REG6, 0),
      R(CFG_REG0, 0), R(CFG_REG1, 0), R(CFG_REG2, 0), R(CFG_REG7, 0), R(SYS_CFGDATA_RTN, 0), R(SYS_CFGDATA_OUT, 0)},
     {}},
    {"WritesKeepTheirWidthsAndCfgReg0StaysZeroSilently",
     {W(CFG_REG2, 0xFFFFFFFF), R(CFG_REG2, 1), W(CFG_REG7, 0xFFFFFFFF), R(CFG_REG7, 1), W(CFG_REG1, 0xFFFFFFFF),
      R(CFG_REG1, 0xFFFFFFFF), W(CFG_REG5, 0xFFFFFFFF), R(CFG_REG5, 0xFFFFFFFF), W(CFG_REG0, 0xFFFFFFFF),
      R(CFG_REG0, 0), W(0x00C, 5), R(0x00C, 0), W(CFG_REG4, 7), R(CFG_REG4, 2)},
     {}},
    {"ConfigurationDataCannotBeWrittenByBusOrDebugger",
     {W(SYS_CFGDATA_RTN, 1), W(SYS_CFGDATA_OUT, 2), V(SYS_CFGDATA_RTN, 3), V(SYS_CFGDATA_OUT, 4),
      R(SYS_CFGDATA_RTN, 0), R(SYS_CFGDATA_OUT, 0)},
     {{"scc: Write access error: Invalid address 0xa0\n", 0}, {"scc: Write access error: Invalid address 0xa4\n", 0},
      {"scc: Write access error: Invalid address 0xa0\n", 0}, {"scc: Write access error: Invalid address 0xa4\n", 0}}},
    {"IdentificationBusWritesWarnAsInvalidAddressesDebuggerWritesAsReadOnly",
     {W(SCC_ID, 0), V(SCC_ID, 0), W(SCC_AID, 0), V(SCC_AID, 0), V(CFG_REG4, 9), R(SCC_ID, 0x410421F0),
      R(SCC_AID, 0x02100008), v(CFG_REG4, 2)},
     {{"scc: Write access error: Invalid address 0xffc\n", 0}, {"sccWrite access error: Read only register - 0xffc\n", 0},
      {"scc: Write access error: Invalid address 0xff8\n", 0}, {"sccWrite access error: Read only register - 0xff8\n", 0},
      {"sccWrite access error: Read only register - 0x10\n", 0}}},
    {"GapsReadZeroAndWarnOnWrites",
     {R(0x020, 0), W(0x020, 1), R(0xFF4, 0), W(0xFF4, 1)},
     {{"scc: Write access error: Invalid address 0x20\n", 0}, {"scc: Write access error: Invalid address 0xff4\n", 0}}},
    {"DebuggerWritesGoThroughTheBusWrite",
     {V(CFG_REG2, 0xFF), R(CFG_REG2, 1), V(CFG_REG1, 0x55), v(CFG_REG1, 0x55), V(CFG_REG0, 9), v(CFG_REG0, 0)},
     {}},
    {"NarrowAlignedReadsTakeTheirByteLanes",
     {R(0xFFF, 0x41, 0), R(0xFFE, 0x4104, 1), R(0xFFC, 0xF0, 0), R(0xFF8, 0x08, 0)},
     {}},
    {"WideMisalignedOrNarrowWritesAbortSilently",
     {Abort('R', 0xFFD, 1), Abort('R', 0xFFE, 2), Abort('R', 0xFF8, 3), Abort('W', CFG_REG1, 1),
      Abort('W', 0x006, 1), Abort('W', CFG_REG1, 0), Abort('W', 0x006, 2), Abort('W', CFG_REG1, 3),
      R(CFG_REG1, 0)},
     {}},
};
// clang-format on

class SCCRegsAccessTest : public testing::TestWithParam<AccessCase>
{};

TEST_P(SCCRegsAccessTest, RegistersAnswerAsTheirTableSays)
{
    SccRig rig;
    rig.run(GetParam().accesses);
    EXPECT_EQ(rig.takeMessages(), GetParam().messages);
    EXPECT_EQ(rig.cpuwait.drives, 0);
}

INSTANTIATE_TEST_SUITE_P(Accesses, SCCRegsAccessTest, testing::ValuesIn(kAccessCases),
                         [](testing::TestParamInfo<AccessCase> const& info) { return std::string(info.param.name); });

struct IdentificationCase
{
    char const* name;
    zg::Params params;
    std::uint32_t id;
    std::uint32_t auxiliaryId;
};

TEST(SCCRegsIdentificationTest, IdentificationFollowsTheParametersAtEveryReset)
{
    std::vector<IdentificationCase> const cases = {
        {"Defaults", {}, 0x410421F0, 0x02100008},
        {"Largest", {{"SCC_ID.AN", "0xFFF"}, {"IP_ARCH", "8"}, {"CFGREGNUM", "21"}}, 0x4108FFF0, 0x02100015},
        {"Smallest", {{"SCC_ID.AN", "0"}, {"IP_ARCH", "0"}, {"CFGREGNUM", "0"}}, 0x41000000, 0x02100000},
        {"ClampedAtConstruction",
         {{"SCC_ID.AN", "0x1000"}, {"IP_ARCH", "9"}, {"CFGREGNUM", "22"}},
         0x4108FFF0,
         0x02100015},
    };
    for (IdentificationCase const& c : cases) {
        SCOPED_TRACE(c.name);
        SccRig rig(c.params);
        EXPECT_EQ(rig.read(SCC_ID), c.id);
        EXPECT_EQ(rig.read(SCC_AID), c.auxiliaryId);
        EXPECT_EQ(rig.read(SCC_AID) & 0xFF, c.auxiliaryId & 0xFF);
    }
}

TEST(SCCRegsIdentificationTest, BeforeInitEveryRegisterReadsZeroButCfgReg4)
{
    SccRig rig(zg::Params{{"cpuwait", "true"}}, false);
    for (std::uint32_t offset : {CFG_REG0, CFG_REG1, CFG_REG2, CFG_REG5, CFG_REG6, CFG_REG7, SYS_CFGDATA_RTN,
                                 SYS_CFGDATA_OUT, SCC_AID, SCC_ID})
        EXPECT_EQ(rig.read(offset), 0u) << std::hex << offset;
    EXPECT_EQ(rig.read(CFG_REG4), 2u);
}

TEST(SCCRegsIdentificationTest, DebuggerParameterWritesTakeEffectAtTheNextReset)
{
    SccRig rig;
    std::int64_t value = 0x123;
    ASSERT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x100000C2u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(SCC_ID), 0x410421F0u);
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(SCC_ID), 0x41041230u);
}

/// One step of the cpuwait cases: 'W' writes CFG_REG6 through the bus, 'I'
/// drives "scc_reset_in" Set, 'C' Clear, 'R' runs the control-protocol
/// reset. After it CFG_REG6 reads `bit`, and the probe saw `drives` drives
/// in all, the last of them `state`. The control-protocol reset clears
/// CFG_REG6 without driving, then gives it "cpuwait" as a write does.
struct CpuWaitStep
{
    char op;
    std::uint32_t value;
    std::uint32_t bit;
    int drives;
    zg::Signal::State state;
};

struct CpuWaitCase
{
    char const* name;
    bool cpuwait;
    std::vector<CpuWaitStep> steps;
};

TEST(SCCRegsCpuWaitTest, CfgReg6DrivesTheOutputOnlyWhenItChanges)
{
    constexpr zg::Signal::State Set = zg::Signal::Set, Clear = zg::Signal::Clear;
    // Each case starts after configure and init (before the first reset).
    std::vector<CpuWaitCase> const cases = {
        {"InitDrivesSetOnceThenWritesDriveOnChange",
         true,
         {{'-', 0, 1, 1, Set},
          {'W', 0, 0, 2, Clear},
          {'W', 0, 0, 2, Clear},
          {'W', 0xFFFFFFFF, 1, 3, Set},
          {'R', 0, 1, 4, Set}}},
        {"WithoutCpuwaitInitDrivesNothing", false, {{'-', 0, 0, 0, Clear}, {'R', 0, 0, 0, Clear}}},
        {"ResetInputResetDrivesClear",
         false,
         {{'R', 0, 0, 0, Clear}, {'W', 1, 1, 1, Set}, {'I', 0, 0, 2, Clear}, {'I', 0, 0, 2, Clear}}},
        {"ControlResetClearsTheBitWithoutDriving",
         false,
         {{'R', 0, 0, 0, Clear}, {'W', 1, 1, 1, Set}, {'R', 0, 0, 1, Set}, {'W', 1, 1, 2, Set}}},
        {"ResetInputWithCpuwaitKeepsSet",
         true,
         {{'W', 0, 0, 2, Clear}, {'C', 0, 0, 2, Clear}, {'I', 0, 1, 3, Set}, {'I', 0, 1, 3, Set}}},
    };
    for (CpuWaitCase const& c : cases) {
        SCOPED_TRACE(c.name);
        SccRig rig(zg::Params{{"cpuwait", c.cpuwait ? "true" : "false"}}, false);
        rig.block->controlPort().configure(zg::Params());
        rig.block->controlPort().init();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            CpuWaitStep const& step = c.steps[i];
            SCOPED_TRACE(i);
            if (step.op == 'W')
                rig.write(CFG_REG6, step.value);
            else if (step.op == 'I')
                rig.drive(Set);
            else if (step.op == 'C')
                rig.drive(Clear);
            else if (step.op == 'R')
                rig.block->controlPort().reset(0);
            EXPECT_EQ(rig.read(CFG_REG6), step.bit);
            EXPECT_EQ(rig.cpuwait.drives, step.drives);
            EXPECT_EQ(rig.cpuwait.state, step.state);
        }
    }
}

TEST(SCCRegsCpuWaitTest, UnjoinedOutputStillStoresTheBit)
{
    SccRig rig(zg::Params{{"cpuwait", "true"}}, true, false);
    EXPECT_EQ(rig.read(CFG_REG6), 1u);
    rig.write(CFG_REG6, 0);
    EXPECT_EQ(rig.read(CFG_REG6), 0u);
    rig.write(CFG_REG6, 3);
    EXPECT_EQ(rig.read(CFG_REG6), 1u);
    EXPECT_EQ(rig.takeMessages(), Messages{});
}

TEST(SCCRegsResetTest, ResetInputResetsOnEveryChangeIntoSetAndIsTraced)
{
    SccRig rig(zg::Params{{"diagnostics", "4"}});
    std::string const traced = "scc::reset() enter\n"
                               "scc::reset() about to trigger composition.reset()\n"
                               "scc::reset() leave\n";
    constexpr zg::Signal::State Set = zg::Signal::Set, Clear = zg::Signal::Clear;
    struct Step
    {
        zg::Signal::State state;
        bool resets;
    };
    for (Step step : {Step{Set, true}, Step{Set, false}, Step{Clear, false}, Step{Set, true}}) {
        rig.write(CFG_REG5, 0);
        zg_test::Output const out = zg_test::captured([&] { rig.drive(step.state); });
        EXPECT_EQ(rig.read(CFG_REG5), step.resets ? 0x01E84800u : 0u);
        EXPECT_EQ(out.out, step.resets ? traced : std::string());
    }
    rig.block->diagnostics = 3;
    zg_test::Output const quiet = zg_test::captured([&] { rig.block->controlPort().reset(0); });
    EXPECT_EQ(quiet.out, "");
}

TEST(SCCRegsTypeTest, DescribesItsFiveParametersAndLooksThemUp)
{
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "Halvo_SCCRegs");
    EXPECT_STREQ(entry->targetInfo->version, "unreleased");
    EXPECT_STREQ(entry->targetInfo->description, "Halvo Drel Serial Communication Control(SCC) Registers");
    ASSERT_EQ(entry->parameterCount, 5u);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < entry->parameterCount; ++i)
        names.push_back(entry->parameterInfos[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"cpuwait", "diagnostics", "SCC_ID.AN", "IP_ARCH", "CFGREGNUM"}));
    EXPECT_EQ(entry->parameterInfos[0].dataType, vexal::VOKA_PARAM_BOOL);
    EXPECT_STREQ(entry->parameterInfos[3].defaultString, "0x4");
    EXPECT_EQ(entry->parameterInfos[2].maxValue, 0xFFF);
    // The window's decoder and bus slave describe no target of their own:
    // the block's entry is all, and the slave's "size" is not published.
    EXPECT_EQ(factory->getNumberOfTargetInfos(), 1u);
    factory->dereference();

    std::vector<std::pair<std::string, std::uint32_t>> const lookups = {{"cpuwait", 0x100000C1},
                                                                        {"diagnostics", 0x10000000},
                                                                        {"SCC_ID.AN", 0x100000C2},
                                                                        {"IP_ARCH", 0x100000C3},
                                                                        {"CFGREGNUM", 0x100000C4},
                                                                        {"", 0xFFFFFFFF},
                                                                        {"cpuWait", 0},
                                                                        {"SCC_ID", 0}};
    for (auto const& lookup : lookups)
        EXPECT_EQ(Component::lookupParameterId(lookup.first), lookup.second) << lookup.first;
}

TEST(SCCRegsTypeTest, ParameterAccessorsCutToTheirWidthsAndReportUnknownIds)
{
    SccRig rig;
    struct Row
    {
        std::uint32_t id;
        std::int64_t written;
        std::int64_t read;
    };
    for (Row row :
         {Row{0x100000C1, 2, 1}, Row{0x100000C1, 0, 0}, Row{0x10000000, 0x100000007, 7},
          Row{0x100000C2, 0x12345678, 0x12345678}, Row{0x100000C3, 0x1FF, 0xFF}, Row{0x100000C4, 0x12345, 0x2345}}) {
        SCOPED_TRACE(row.id);
        std::int64_t value = row.written;
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, row.id, &value),
                  vexal::VOKA_STATUS_OK);
        value = -1;
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, row.id, &value),
                  vexal::VOKA_STATUS_OK);
        EXPECT_EQ(value, row.read);
    }
    std::int64_t value = 0;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x100000C1u, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x100000C5u, &value),
                  vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 1u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Halvo_SCCRegs::parameter_read_func: undefined parameter id '0x100000c5'\n"
                       "error: Component__Halvo_SCCRegs::parameter_write_func: undefined parameter id '0x00000001'\n");
}

}  // namespace test_halvo_scc_regs
