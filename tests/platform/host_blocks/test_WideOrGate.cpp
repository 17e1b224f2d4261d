#include "platform/host_blocks/WideOrGate.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_wide_or_gate {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__WideOrGate;
using Factory = Meridan_NMS::WideOrGate_ComponentFactoryClass;

constexpr zg::Signal::State Set = zg::Signal::Set;
constexpr zg::Signal::State Clear = zg::Signal::Clear;

/// A gate with drivers on the inputs a case names and, unless told
/// otherwise, a recording peer on its output.
class GateRig : public HostBlockRig<Component, Factory>
{
public:
    GateRig(std::vector<int> const& connected, bool outputConnected = true, char const* diagnostics = "0")
        : HostBlockRig(zg::Params{{"diagnostics", diagnostics}}, "top:gate")
    {
        for (int i : connected)
            zg::Port::connectToWithResult(&drivers[i], block->getPort("input[" + std::to_string(i) + "]"));
        if (outputConnected)
            outputs.signal(block->getPort("output"), "output");
        start();
    }
    zg::Signal drivers[Component::kInputs];
};

struct Step
{
    int input;
    zg::Signal::State state;
    Log outputs;
};

struct GateCase
{
    char const* name;
    std::vector<int> connected;
    std::vector<Step> steps;
};

std::vector<GateCase> const kGateCases = {
    {"FollowsOneInput", {0, 1}, {{1, Set, {"output=Set"}}, {1, Clear, {"output=Clear"}}}},
    {"InputsBehindAGapAreIgnored", {0, 2}, {{2, Set, {}}, {0, Set, {"output=Set"}}, {0, Clear, {"output=Clear"}}}},
    {"RepeatedStatesDriveNothing", {0}, {{0, Clear, {}}, {0, Set, {"output=Set"}}, {0, Set, {}}}},
    {"StaysSetWhileAnotherInputIs",
     {0, 1},
     {{0, Set, {"output=Set"}}, {1, Set, {}}, {0, Clear, {}}, {1, Clear, {"output=Clear"}}}},
    {"AllEightInputs",
     {0, 1, 2, 3, 4, 5, 6, 7},
     {{7, Set, {"output=Set"}}, {3, Set, {}}, {7, Clear, {}}, {3, Clear, {"output=Clear"}}}},
};

TEST(WideOrGateTest, OutputFollowsTheConsideredInputs)
{
    for (GateCase const& c : kGateCases) {
        SCOPED_TRACE(c.name);
        GateRig rig(c.connected);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            rig.drivers[c.steps[i].input].setValue(c.steps[i].state);
            EXPECT_EQ(rig.outputs.take(), c.steps[i].outputs);
        }
    }
}

TEST(WideOrGateTest, DiagnosticsFourTracesEveryStep)
{
    GateRig rig({0, 1, 3}, true, "4");
    zg_test::Output const out = zg_test::captured([&] {
        rig.drivers[1].setValue(Set);
        rig.drivers[1].setValue(Set);
        rig.drivers[0].setValue(Set);
        rig.drivers[1].setValue(Clear);
        rig.drivers[0].setValue(Clear);
    });
    EXPECT_EQ(out.out, "gate::setvalue(1,Set)\n"
                       "gate using input 0 which is clear\n"
                       "gate using input 1 which is set\n"
                       "gate calculation returned Set\n"
                       "gate returning Set\n"
                       "gate::setvalue(1,Set)\n"
                       "gate::setvalue(0,Set)\n"
                       "gate using input 0 which is set\n"
                       "gate calculation returned Set\n"
                       "gate::setvalue(1,Clear)\n"
                       "gate using input 0 which is set\n"
                       "gate calculation returned Set\n"
                       "gate::setvalue(0,Clear)\n"
                       "gate using input 0 which is clear\n"
                       "gate using input 1 which is clear\n"
                       "gate calculation returned Clear\n"
                       "gate returning Clear\n");
}

TEST(WideOrGateTest, AnUnconnectedOutputKeepsItsStateWithoutTheReturningLine)
{
    GateRig rig({0}, false, "4");
    zg_test::Output const out = zg_test::captured([&] { rig.drivers[0].setValue(Set); });
    EXPECT_EQ(out.out, "gate::setvalue(0,Set)\ngate using input 0 which is set\ngate calculation returned Set\n");
    // The state was kept: joined later, the output sees only the next change.
    rig.outputs.signal(rig.block->getPort("output"), "output");
    zg_test::captured([&] { rig.drivers[0].setValue(Clear); });
    EXPECT_EQ(rig.outputs.take(), Log{"output=Clear"});
}

TEST(WideOrGateTest, InitClearsTheStatesAndResetKeepsThem)
{
    GateRig rig({0});
    rig.drivers[0].setValue(Set);
    rig.block->controlPort().reset(0);
    rig.drivers[0].setValue(Set);
    EXPECT_EQ(rig.outputs.take(), Log{"output=Set"});
    rig.block->controlPort().init();
    rig.drivers[0].setValue(Clear);
    EXPECT_EQ(rig.outputs.take(), Log{});
    rig.drivers[0].setValue(Set);
    EXPECT_EQ(rig.outputs.take(), Log{"output=Set"});
}

TEST(WideOrGateTest, TypeAndParameters)
{
    GateRig rig({}, true, "9");
    EXPECT_EQ(rig.block->diagnostics, 4u);
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "WideOrGate");
    EXPECT_STREQ(entry->targetInfo->description, "Or Gate with up to 8 inputs");
    EXPECT_STREQ(entry->targetInfo->componentType, "Other");
    EXPECT_EQ(entry->parameterCount, 1u);
    factory->dereference();
    std::int64_t value = 0;
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__WideOrGate::parameter_read_func: undefined parameter id '0x10000001'\n");
}

}  // namespace test_wide_or_gate
