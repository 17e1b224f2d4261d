#include "Framework/engine/DebugTargetController.h"
#include "Framework/engine/VOKACallbackObj.h"
#include "Framework/engine/VOKAUtils.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/Framework/engine/UnitReports.h"
#include "tests/support/FakeVOKA.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::unitReports;

/// A target with features, memory spaces, breakpoints, registers and an
/// error text that the test sets; it counts the calls it gets.
class UtilTarget : public FakeVOKA
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, "vexal.VOKA2") == 0 ? this : nullptr;
    }
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* out) override
    {
        ++calls;
        *out = features;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemGetSpaces(uint32_t, uint32_t, uint32_t* actual, vexal::VOKAMemSpaceInfo_t* out) override
    {
        ++calls;
        for (std::size_t i = 0; i < spaces.size(); ++i)
            out[i] = spaces[i];
        *actual = static_cast<uint32_t>(spaces.size());
        return spacesResult;
    }
    R VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* number) override
    {
        ++calls;
        breakpoint = *request;
        *number = 4;
        return bptResult;
    }
    R VOKARegWrite(uint32_t count, vexal::VOKAReg_t const* reg, uint32_t* written, bool sideEffects) override
    {
        ++calls;
        lastWrite = reg[0];
        writeSideEffects = sideEffects;
        *written = writeResult == vexal::VOKA_STATUS_OK ? registersWritten : 0;
        (void)count;
        return writeResult;
    }
    R VOKAXfaceGetError(uint32_t, uint32_t* length, char* text) override
    {
        if (errorText.empty())
            return vexal::VOKA_STATUS_GeneralError;
        std::strcpy(text, errorText.c_str());
        *length = static_cast<uint32_t>(errorText.size() + 1);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj*) override
    {
        ++removals;
        return vexal::VOKA_STATUS_OK;
    }

    vexal::VOKATargetFeatures_t features;
    std::vector<vexal::VOKAMemSpaceInfo_t> spaces;
    R spacesResult = vexal::VOKA_STATUS_OK;
    R bptResult = vexal::VOKA_STATUS_OK;
    R writeResult = vexal::VOKA_STATUS_OK;
    uint32_t registersWritten = 1;
    std::string errorText;
    vexal::VOKABptRequest_t breakpoint{};
    vexal::VOKAReg_t lastWrite{};
    bool writeSideEffects = false;
    int calls = 0;
    int removals = 0;
};

vexal::VOKAMemSpaceInfo_t space(uint32_t id, bool program)
{
    vexal::VOKAMemSpaceInfo_t info;
    info.memSpaceId = id;
    info.isProgramMemory = program ? 1 : 0;
    return info;
}

class DebugTargetUtilities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unitReports().set_verbosity_level(500);
        unitReports().clear();
        target.features.handledBreakpoints = vexal::VOKA_TARGET_FEATURE_BPT_PROGRAM;
        target.features.nrMemSpaces = 2;
        target.features.nPCRegNum = 9;
        target.spaces = {space(3, false), space(7, true)};
    }
    std::vector<std::string> traces(char const* type) { return unitReports().texts(type); }

    UtilTarget target;
};

TEST_F(DebugTargetUtilities, CallbackObjectPrintsStringsAsTheyCome)
{
    qor::VOKACallbackObj callbacks(nullptr, &target, "top.cpu");
    ::testing::internal::CaptureStdout();
    callbacks.doString(nullptr);
    callbacks.doString("abc");
    EXPECT_EQ("abc", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(&callbacks, callbacks.ObtainInterface("vexal.VOKACallbackObj2", 0, nullptr));
}

TEST_F(DebugTargetUtilities, CallbackObjectTracesModeChanges)
{
    qor::VOKACallbackObj callbacks(nullptr, &target, "top.cpu");
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u, 77u})
        callbacks.modeChange(mode, 6);
    callbacks.reset(3);
    EXPECT_EQ((std::vector<std::string>{
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_Stop)",
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_Run)",
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_Bpt, bptNumber=6)",
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_Error)",
                  "modeChange('top.cpu', newMode=(unknown))",
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_ResetDone)",
                  "modeChange('top.cpu', newMode=(unknown))",
                  "modeChange('top.cpu', newMode=VOKA_EXECMODE_ResetDone)",
              }),
              traces("VOKACallbackObj"));
}

TEST_F(DebugTargetUtilities, CallbackObjectWithoutEngineLeavesItsTargetAlone)
{
    {
        qor::VOKACallbackObj callbacks(nullptr, &target, "top.cpu");
    }
    EXPECT_EQ(0, target.removals);
}

TEST_F(DebugTargetUtilities, BreakpointRequestNamesTheProgramSpace)
{
    qor::VOKAUtils utils(&target);
    ASSERT_TRUE(utils.bptSet(0x8000, true, 3));
    EXPECT_EQ(7u, target.breakpoint.address.location.spaceId);
    EXPECT_EQ(0x8000u, target.breakpoint.address.location.addr);
    EXPECT_EQ(vexal::VOKA_BPT_PROGRAM, target.breakpoint.type);
    EXPECT_EQ(1u, target.breakpoint.enabled);
    EXPECT_EQ(1u, target.breakpoint.useFormalCondition);
    EXPECT_EQ(0x80000000u, target.breakpoint.formalCondition.conditionOperator);
    EXPECT_EQ(3u, target.breakpoint.formalCondition.threadID);

    ASSERT_TRUE(utils.bptSet(0x10, false, 3, 3));
    EXPECT_EQ(3u, target.breakpoint.address.location.spaceId);
    EXPECT_EQ(0u, target.breakpoint.formalCondition.conditionOperator);
    EXPECT_EQ(0u, target.breakpoint.formalCondition.threadID);
    EXPECT_EQ("unknown error", utils.getError());
}

TEST_F(DebugTargetUtilities, BreakpointFailuresAreTracedAndKept)
{
    struct Case
    {
        char const* what;
        void (*arrange)(UtilTarget&);
        char const* trace;
        int callsAfterFeatures;
    };
    Case const cases[] = {
        {"no program breakpoints",
         [](UtilTarget& t) { t.features.handledBreakpoints = vexal::VOKA_TARGET_FEATURE_BPT_MEMORY; },
         "target cannot handle breakpoints", 0},
        {"no program memory", [](UtilTarget& t) { t.spaces = {space(3, false)}; }, "program memory not found", 1},
        {"spaces refused", [](UtilTarget& t) { t.spacesResult = vexal::VOKA_STATUS_GeneralError; },
         "error retrieving memory spaces", 1},
        {"breakpoint refused", [](UtilTarget& t) { t.bptResult = vexal::VOKA_STATUS_IllegalArgument; },
         "error setting breakpoint", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        UtilTarget local;
        local.features = target.features;
        local.spaces = target.spaces;
        c.arrange(local);
        unitReports().clear();
        qor::VOKAUtils utils(&local);
        int const before = local.calls;
        EXPECT_FALSE(utils.bptSet(0x40, false, 0));
        EXPECT_EQ(c.callsAfterFeatures, local.calls - before);
        auto const lines = traces("VOKAUtils");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines.back().find(c.trace)) << lines.back();
    }

    qor::VOKAUtils none;
    EXPECT_FALSE(none.bptSet(0x40, false, 0));
    EXPECT_EQ("bptSet(): target has no VOKA", traces("VOKAUtils").back());
    EXPECT_FALSE(none.setPC(0x40));
    EXPECT_EQ("setPC(): target has no VOKA", traces("VOKAUtils").back());
    EXPECT_EQ("target has no VOKA", none.getError());
}

TEST_F(DebugTargetUtilities, ProgramCounterIsWrittenLittleEndian)
{
    qor::VOKAUtils utils(&target);
    ASSERT_TRUE(utils.setPC(0x1122334455667788ull));
    EXPECT_EQ(9u, target.lastWrite.regNumber);
    uint8_t const expected[16] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(expected, target.lastWrite.bytes, 16));
    EXPECT_TRUE(target.writeSideEffects);

    target.registersWritten = 0;
    EXPECT_FALSE(utils.setPC(0x10));

    target.features.nPCRegNum = 0xFFFFFFFFu;
    qor::VOKAUtils noPC(&target);
    int const before = target.calls;
    EXPECT_FALSE(noPC.setPC(0x10));
    EXPECT_EQ(before, target.calls);
}

TEST_F(DebugTargetUtilities, ErrorTextComesFromTheTargetOrTheCode)
{
    target.writeResult = vexal::VOKA_STATUS_IllegalArgument;
    qor::VOKAUtils utils(&target);
    EXPECT_FALSE(utils.setPC(0x10));
    EXPECT_EQ("target returned error 3", utils.getError());
    target.errorText = "register is read-only";
    EXPECT_EQ("register is read-only", utils.getError());
}

TEST_F(DebugTargetUtilities, StopModeFollowsThePresenceOfTheSwitch)
{
    {
        engine_test::ScopedEnv one("TRZ_QOR_DEBUG_ONE", "0");
        EXPECT_EQ(qor::QOR_STOP_ONE_DEBUGGABLE, qor::DebugTargetController().stopMode());
    }
    engine_test::ScopedEnv unset("TRZ_QOR_DEBUG_ONE", nullptr);
    EXPECT_EQ(qor::QOR_STOP_ALL_DEBUGGABLE, qor::DebugTargetController().stopMode());
    EXPECT_EQ((std::vector<std::string>{"Using stop_mode=QOR_STOP_ONE_DEBUGGABLE.",
                                        "Using stop_mode=QOR_STOP_ALL_DEBUGGABLE."}),
              traces("SimulationEngine"));

    engine_test::FakeController controller;
    qor::DebugTargetController debugTargets;
    debugTargets.broadcastRunOrStep(&controller);
    debugTargets.stopAllAtDebug(&controller);
    EXPECT_EQ(1, controller.runs.load());
    EXPECT_EQ(1, controller.stops.load());
}

TEST(RegisterRecordComparison, EveryComparedFieldMakesADifference)
{
    vexal::VOKARegGroup_t const group(4, "core", 12, "core registers", false);
    EXPECT_EQ(0, qor::compareRegGroups(group, group));
    auto differs = [&group](auto change) {
        vexal::VOKARegGroup_t other = group;
        change(other);
        return qor::compareRegGroups(group, other) != 0;
    };
    EXPECT_TRUE(differs([](vexal::VOKARegGroup_t& g) { g.groupID = 5; }));
    EXPECT_TRUE(differs([](vexal::VOKARegGroup_t& g) { g.numRegsInGroup = 11; }));
    EXPECT_TRUE(differs([](vexal::VOKARegGroup_t& g) { g.isPseudo = 1; }));
    EXPECT_TRUE(differs([](vexal::VOKARegGroup_t& g) { std::strcpy(g.name, "cores"); }));
    EXPECT_TRUE(differs([](vexal::VOKARegGroup_t& g) { std::strcpy(g.description, "other"); }));

    vexal::VOKARegInfo_t info;
    std::strcpy(info.name, "PC");
    std::strcpy(info.description, "program counter");
    info.regNumber = 9;
    info.bitsWide = 64;
    EXPECT_EQ(0, qor::compareRegInfos(info, info));
    auto infoDiffers = [&info](auto change) {
        vexal::VOKARegInfo_t other = info;
        change(other);
        return qor::compareRegInfos(info, other) != 0;
    };
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.regNumber = 10; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.bitsWide = 32; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.display = 7; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.attribute = 1; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.canonicalRegisterNumber = 3; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { r.isPipeStageField = 1; }));
    EXPECT_TRUE(infoDiffers([](vexal::VOKARegInfo_t& r) { std::strcpy(r.description, "pc"); }));
    // A format text is not part of the comparison.
    EXPECT_FALSE(infoDiffers([](vexal::VOKARegInfo_t& r) { std::strcpy(r.fpFormat, "%g"); }));
}

}  // namespace
