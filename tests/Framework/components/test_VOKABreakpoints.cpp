// Breakpoints, execution control and applications of the generic debug view.

#include "Framework/zg/parameters/ParameterValue.h"

#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TestTarget.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace vexal;

namespace {

// Sets, lists, changes and clears breakpoints on a TestTarget's view, then runs, steps and loads
// through it, checking status, IDs and error texts. A request passes a chain of checks, among them
// whether its kind is in the view's handledBreakpoints mask, which tests open with kAllHandled. On
// success it is stored, gets an ID and causes a refresh. A single step uses the same store: it
// plants a temporary breakpoint that lives until the step ends, unless the component counts
// instructions itself. FakeEngine plays the simulation where a test needs the target to run or
// stop.
constexpr uint16_t kAllHandled = VOKA_TARGET_FEATURE_BPT_PROGRAM | VOKA_TARGET_FEATURE_BPT_MEMORY |
                                 VOKA_TARGET_FEATURE_BPT_REGISTER | VOKA_TARGET_FEATURE_BPT_INST_STEP |
                                 VOKA_TARGET_FEATURE_BPT_PROGRAM_RANGE;

// The defaults make a complete program breakpoint at 0x100 in space 0. Other kinds need a trigger,
// and register breakpoints also a regNumber, which the caller sets afterwards.
VOKABptRequest_t request(uint32_t type, uint64_t address = 0x100, uint8_t trigger = 0, uint32_t space = 0)
{
    VOKABptRequest_t r;
    // Zeroing comes first, so that members not set below, such as conditions, temporary and
    // useFormalCondition, have a defined value.
    std::memset(&r, 0, sizeof r);
    r.type = type;
    r.address.location.spaceId = space;
    r.address.location.addr = address;
    r.enabled = 1;
    r.triggerType = trigger;
    return r;
}

// Takes the last error text out of the view. The query consumes the text, so it can be asked once
// per failure.
std::string lastError(zg::VOKABase& view)
{
    std::string text;
    zg::getTargetErrorText(&view, text);
    return text;
}

// One request, the mask in force and the outcome. An empty error means that the text is not
// compared, not that none is expected.
struct SetCase
{
    char const* name;
    VOKABptRequest_t request;
    uint16_t handled;
    VOKAReturn_t status;
    std::string error;
};

// The rows fix the order of the checks too: a memory request without a trigger bit is refused for
// that reason even though its kind is not handled either. Every row has its own target, so a
// successful set gets ID 1.
TEST(VOKABreakpoints, SetChecksTheRequest)
{
    // Gives a changed copy of a request, which lets a row of the table alter single members in
    // place.
    auto with = [](VOKABptRequest_t r, auto change) {
        change(r);
        return r;
    };
    // The two range rows mark the limit of a block: from 0xF00 a size of 0x100 ends at 0x1000 and
    // is accepted, while 0x101 goes one byte further and is refused. Type 7 is unknown and gives
    // IllegalArgument; type 5 is known but gives ArgNotSupported even with every bit of the mask
    // set.
    std::vector<SetCase> const cases = {
        {"an unhandled type", request(VOKA_BPT_MEMORY, 0x10, 2), VOKA_TARGET_FEATURE_BPT_PROGRAM,
         VOKA_STATUS_ArgNotSupported,
         "Error in VOKA: VOKABptSet(): Breakpoints of type 'VOKA_BPT_MEMORY' are not supported in this model."},
        {"no trigger bit comes before the handled check", request(VOKA_BPT_MEMORY, 0x10, 0),
         VOKA_TARGET_FEATURE_BPT_PROGRAM, VOKA_STATUS_IllegalArgument,
         "Error in VOKA: VOKABptSet(): No trigger type bit set in 'triggerType' for breakpoint of type "
         "'VOKA_BPT_MEMORY'."},
        {"an unknown trigger bit", with(request(VOKA_BPT_REGISTER, 0, 8), [](auto& r) { r.regNumber = reg::R32; }),
         kAllHandled, VOKA_STATUS_IllegalArgument,
         "Error in VOKA: VOKABptSet(): Unsupported trigger type bit set in 'triggerType' for breakpoint of type "
         "'VOKA_BPT_REGISTER'."},
        {"type 7", request(7), kAllHandled, VOKA_STATUS_IllegalArgument,
         "Error in VOKA: VOKABptSet(): Unknown and unsupported breakpoint type '7'."},
        {"type 5", request(VOKA_BPT_EXCEPTION), 0xFFFF, VOKA_STATUS_ArgNotSupported,
         "Error in VOKA: VOKABptSet(): Breakpoint type 'vexal::VOKA_BPT_EXCEPTION' is not supported."},
        {"type 0x8000", request(0x8000), 0xFFFF, VOKA_STATUS_ArgNotSupported,
         "Error in VOKA: VOKABptSet(): There was an attempt to use an unknown user defined breakpoint type in this "
         "model."},
        {"an unsigned comparison",
         with(request(VOKA_BPT_PROGRAM),
              [](auto& r) {
                  // The operator counts only with this flag set. Without it the view makes the
                  // request unconditional by itself, and the unsupported operator would not
                  // matter.
                  r.useFormalCondition = 1;
                  r.formalCondition.conditionOperator = VOKA_BPT_COND_LESS_THAN_UNSIGNED;
              }),
         kAllHandled, VOKA_STATUS_ArgNotSupported,
         "Error in VOKA: VOKABptSet(): Unsupported condition operator set in 'formalCondition.conditionOperator'."},
        {"an unknown memory space", request(VOKA_BPT_PROGRAM, 0x100, 0, 9), kAllHandled, VOKA_STATUS_GeneralError,
         "Error in VOKA: VOKABptSet(): Cannot find memory space requested by breakpoint."},
        {"an address outside every block", request(VOKA_BPT_PROGRAM, 0x4000000), kAllHandled, VOKA_STATUS_GeneralError,
         "Error in VOKA: VOKABptSet(): Breakpoint for invalid address requested."},
        {"a range running past its block",
         with(request(VOKA_BPT_PROGRAM_RANGE, 0xF00), [](auto& r) { r.sizeOfAddressRange = 0x101; }), kAllHandled,
         VOKA_STATUS_GeneralError, "Error in VOKA: VOKABptSet(): Breakpoint for invalid address requested."},
        {"a range ending at its block's end",
         with(request(VOKA_BPT_PROGRAM_RANGE, 0xF00), [](auto& r) { r.sizeOfAddressRange = 0x100; }), kAllHandled,
         VOKA_STATUS_OK, ""},
        {"a free-form condition", with(request(VOKA_BPT_PROGRAM), [](auto& r) { std::strcpy(r.conditions, "x>1"); }),
         kAllHandled, VOKA_STATUS_ArgNotSupported,
         "Error in VOKA: VOKABptSet(): Free form breakpoint conditions are not supported."},
        {"a register that cannot break on reads",
         with(request(VOKA_BPT_REGISTER, 0, VOKA_BPT_TRIGGER_ON_READ), [](auto& r) { r.regNumber = reg::R128; }),
         kAllHandled, VOKA_STATUS_ArgNotSupported, ""},
        {"an unknown register",
         with(request(VOKA_BPT_REGISTER, 0, VOKA_BPT_TRIGGER_ON_WRITE), [](auto& r) { r.regNumber = 999; }),
         kAllHandled, VOKA_STATUS_GeneralError,
         "Error in VOKA: VOKABptSet(): No register with index 999 found when querying registers for register "
         "breakpoint."},
        {"a register breakpoint",
         with(request(VOKA_BPT_REGISTER, 0, VOKA_BPT_TRIGGER_ON_WRITE), [](auto& r) { r.regNumber = reg::R32; }),
         kAllHandled, VOKA_STATUS_OK, ""},
        {"a memory breakpoint", request(VOKA_BPT_MEMORY, 0x10, VOKA_BPT_TRIGGER_ON_READ), kAllHandled, VOKA_STATUS_OK,
         ""},
    };
    for (SetCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target;
        target.view->targetFeatures().handledBreakpoints = c.handled;
        RecordingCallback cb;
        auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
        target.view->VOKAXfaceAddCallback(&cb, refresh.data());
        // 99 is a marker: a refused request writes the ID as well, namely 0.
        uint32_t id = 99;
        // The table is const and VOKABptSet() may change the request it is given, so it works on a
        // copy.
        VOKABptRequest_t r = c.request;
        EXPECT_EQ(target.view->VOKABptSet(&r, &id), c.status);
        if (!c.error.empty()) {
            EXPECT_EQ(lastError(*target.view), c.error);
        }
        EXPECT_EQ(id, c.status == VOKA_STATUS_OK ? 1u : 0u);
        // A new breakpoint is announced by exactly one refresh, a refused one by none.
        EXPECT_EQ(cb.calls.size(), c.status == VOKA_STATUS_OK ? 1u : 0u);
    }
}

// The mask is not opened here, yet the message is about the pointers: they are checked before the
// kind of the request.
TEST(VOKABreakpoints, NullPointersAreRefusedWithTheirMessage)
{
    TestTarget target;
    VOKABptRequest_t r = request(VOKA_BPT_PROGRAM);
    EXPECT_EQ(target.view->VOKABptSet(&r, nullptr), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(lastError(*target.view),
              "Error in VOKA: VOKABptSet(): Both pointer arguments 'request' and 'breakpoint_id' must not be 0.\n");
    VOKABptDescription_t list[1];
    uint32_t count = 0;
    EXPECT_EQ(target.view->VOKABptGetList(0, 1, nullptr, list), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(lastError(*target.view), "Error in VOKA: VOKABptGetList(): pointer 'actualNumOfBpts' must not be zero.");
    EXPECT_EQ(target.view->VOKABptGetList(0, 1, &count, nullptr), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(lastError(*target.view), "Error in VOKA: VOKABptGetList(): pointer 'breakpoints' must not be zero.");
}

// IDs count up from 1 and a cleared one is not given out again: after clearing 1 the next is 3. An
// ID that no longer exists gives GeneralError from clearing and configuring, but ArgNotSupported
// from reading.
TEST(VOKABreakpoints, IdsListsAndClearing)
{
    TestTarget target;
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    VOKABptRequest_t program = request(VOKA_BPT_PROGRAM);
    VOKABptRequest_t onRegister = request(VOKA_BPT_REGISTER, 0, VOKA_BPT_TRIGGER_ON_WRITE);
    onRegister.regNumber = reg::R64;
    uint32_t first = 0, second = 0, third = 0;
    // Setting the register breakpoint first makes the two orders differ: by ID it is 1 and the
    // program breakpoint 2, in the listing it comes second.
    ASSERT_EQ(target.view->VOKABptSet(&onRegister, &first), VOKA_STATUS_OK);
    ASSERT_EQ(target.view->VOKABptSet(&program, &second), VOKA_STATUS_OK);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // Without a formal condition the request was made unconditional.
    EXPECT_EQ(program.useFormalCondition, 1);

    // Program breakpoints are listed before register breakpoints.
    VOKABptDescription_t list[2];
    uint32_t count = 0;
    // Starting at position 1 skips the program breakpoint, so the single entry returned is the
    // register breakpoint with ID 1.
    ASSERT_EQ(target.view->VOKABptGetList(1, 1, &count, list), VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].bptNumber, 1u);
    EXPECT_EQ(list[0].bptInfo.regNumber, uint32_t{reg::R64});
    // Asking for no entries is valid and gives status OK with a count of 0.
    ASSERT_EQ(target.view->VOKABptGetList(0, 0, &count, list), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);

    ASSERT_EQ(target.view->VOKABptClear(1), VOKA_STATUS_OK);
    ASSERT_EQ(target.view->VOKABptSet(&program, &third), VOKA_STATUS_OK);
    EXPECT_EQ(third, 3u);
    EXPECT_EQ(target.view->VOKABptClear(1), VOKA_STATUS_GeneralError);

    VOKABptRequest_t read;
    ASSERT_EQ(target.view->VOKABptRead(3, &read), VOKA_STATUS_OK);
    EXPECT_EQ(read.address.location.addr, 0x100u);
    EXPECT_EQ(target.view->VOKABptRead(1, &read), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->VOKABptRead(3, nullptr), VOKA_STATUS_IllegalArgument);

    EXPECT_EQ(target.view->VOKABptConfigure(1, VOKA_BPT_Enable), VOKA_STATUS_GeneralError);
    EXPECT_EQ(lastError(*target.view), "Error in VOKA: VOKABptConfigure(): No breakpoint with id=1 found.");
}

// 0xFFFFFFFF in place of an ID clears all temporary breakpoints at once. If there are none the
// call fails with GeneralError instead of quietly doing nothing.
TEST(VOKABreakpoints, ClearingAllTemporaryBreakpoints)
{
    TestTarget target;
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    EXPECT_EQ(target.view->VOKABptClear(0xFFFFFFFFu), VOKA_STATUS_GeneralError);
    VOKABptRequest_t temporary = request(VOKA_BPT_PROGRAM);
    temporary.temporary = 1;
    VOKABptRequest_t lasting = request(VOKA_BPT_PROGRAM, 0x200);
    uint32_t id = 0;
    target.view->VOKABptSet(&temporary, &id);
    target.view->VOKABptSet(&lasting, &id);
    // The same request is stored a second time as an entry of its own. IDs 1 and 3 are temporary
    // and 2 is not, so only 2 remains after the clearing.
    target.view->VOKABptSet(&temporary, &id);
    ASSERT_EQ(target.view->VOKABptClear(0xFFFFFFFFu), VOKA_STATUS_OK);
    VOKABptDescription_t list[4];
    uint32_t count = 0;
    ASSERT_EQ(target.view->VOKABptGetList(0, 4, &count, list), VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].bptNumber, 2u);
}

// The masks tell which kinds have an enabled entry, without a walk through the list. Every set and
// every enable or disable has to keep them up to date.
TEST(VOKABreakpoints, ActiveKindMasksFollowTheFirstEnabledEntry)
{
    TestTarget target;
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    VOKABptRequest_t memory = request(VOKA_BPT_MEMORY, 0x10, VOKA_BPT_TRIGGER_ON_MODIFY);
    VOKABptRequest_t program = request(VOKA_BPT_PROGRAM);
    uint32_t memoryId = 0, programId = 0;
    ASSERT_EQ(target.view->VOKABptSet(&memory, &memoryId), VOKA_STATUS_OK);
    ASSERT_EQ(target.view->VOKABptSet(&program, &programId), VOKA_STATUS_OK);
    // The memory breakpoint was set first and reacts to modification; it shows in the modify mask
    // as 4 and leaves no trace in the plain one.
    EXPECT_EQ(target.view->getPlainBreakpointMask(), 1u);
    EXPECT_EQ(target.view->getModifyBreakpointMask(), 4u);
    ASSERT_EQ(target.view->VOKABptConfigure(programId, VOKA_BPT_Disable), VOKA_STATUS_OK);
    // Disabling takes away the bit but not the entry, which can be enabled again below under the
    // same ID.
    EXPECT_EQ(target.view->getPlainBreakpointMask(), 0u);
    ASSERT_EQ(target.view->VOKABptConfigure(programId, VOKA_BPT_Enable), VOKA_STATUS_OK);
    EXPECT_EQ(target.view->getPlainBreakpointMask(), 1u);
}

// Setting a memory breakpoint also reads the value at its address. If that read fails, the
// breakpoint stays and the status is OK, but the text waits for the next error query. A stored
// text therefore does not prove that the last call failed.
TEST(VOKABreakpoints, AFailingValueReadOnlyLeavesItsText)
{
    TestTarget target;
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    // The write-only block cannot be read: the breakpoint is set, its value is 0.
    VOKABptRequest_t memory = request(VOKA_BPT_MEMORY, TestTarget::kWriteOnly, VOKA_BPT_TRIGGER_ON_WRITE);
    uint32_t id = 0;
    ASSERT_EQ(target.view->VOKABptSet(&memory, &id), VOKA_STATUS_OK);
    EXPECT_EQ(lastError(*target.view), "Error in VOKA: Breakpoint::GetCurrentValue: Could not read memory value");
}

// A hit reaches the debugger as a change to mode 2 with the breakpoint's ID. The breakpoint
// planted by a single step is the exception: its hit ends the step and is not announced.
TEST(VOKABreakpoints, HitsReachTheDebuggerExceptTheStepsOwn)
{
    FakeEngine engine;
    TestTarget target(&engine);
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    RecordingCallback cb;
    auto const modes = RecordingCallback::flags({VOKA_CB_ModeChange});
    target.view->VOKAXfaceAddCallback(&cb, modes.data());
    target.view->notifyBreakpointHit(4);
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"cb: modeChange 2 4"}));

    ASSERT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);
    uint32_t const step = target.view->getSteppingBreakpointId();
    // 0xFFFFFFFF stands for no step under way.
    ASSERT_NE(step, 0xFFFFFFFFu);
    // Empties the log, so that the next check sees only what the hit itself causes.
    cb.calls.clear();
    target.view->notifyBreakpointHit(step);
    EXPECT_TRUE(cb.calls.empty());
    EXPECT_EQ(target.view->getSteppingBreakpointId(), 0xFFFFFFFFu);
}

// A bound VOKABptSet of the user replaces the view's own completely. The null request shows it:
// the built-in checks would refuse it, here it goes through and ID 42 comes back.
TEST(VOKABreakpoints, TheUserImplementationTakesOver)
{
    TestTarget target;
    zg::UserVOKAImplementationProtocol user;
    struct User
    {
        VOKAReturn_t set(VOKABptRequest_t const*, uint32_t* id)
        {
            *id = 42;
            return VOKA_STATUS_OK;
        }
    } implementation;
    user.VOKABptSet.bindMember<&User::set>(&implementation);
    zg::ConnectionContext const context;
    target.view->userImplementationPort().connectTo(&user, context);
    uint32_t id = 0;
    ASSERT_EQ(target.view->VOKABptSet(nullptr, &id), VOKA_STATUS_OK);
    EXPECT_EQ(id, 42u);
}

// Four threads set, clear and list breakpoints on one view at the same time. Whatever the
// interleaving, each of the 4 * 200 = 800 sets has to succeed with an ID of its own.
TEST(VOKABreakpoints, ConcurrentDebuggersGetDistinctIds)
{
    TestTarget target;
    target.view->targetFeatures().handledBreakpoints = kAllHandled;
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    // One vector per thread, all created before the first thread starts, so that the threads can
    // collect IDs without a lock.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run;
        // everything else is shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                VOKABptRequest_t r = request(VOKA_BPT_PROGRAM, 0x100 + static_cast<uint64_t>(i));
                uint32_t id = 0;
                if (target.view->VOKABptSet(&r, &id) == VOKA_STATUS_OK)
                    ids[t].push_back(id);
                // Clears the entries for i = 0, 3, ... 198, 67 per thread, so that removals mix
                // with the sets. The ID has been recorded by then and still counts as given out.
                if (i % 3 == 0)
                    target.view->VOKABptClear(id);
                VOKABptDescription_t list[8];
                uint32_t count = 0;
                target.view->VOKABptGetList(0, 8, &count, list);
                // The error text is shared state too. Its content is not checked; the call only
                // adds concurrent writes to it.
                target.view->reportError("thread %d", t);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<uint32_t> unique;
    size_t total = 0;
    for (auto const& list : ids) {
        total += list.size();
        unique.insert(list.begin(), list.end());
    }
    // A total of 800 shows that no set was refused; a set of equal size shows that no ID came
    // twice.
    EXPECT_EQ(total, size_t{kThreads * kEach});
    EXPECT_EQ(unique.size(), total);
}

// The view has six modes, so starting at 4 with room for 8 gives the last two. For these listings,
// running out of entries is no error.
TEST(VOKAExecution, ModesAndResetLevels)
{
    TestTarget target;
    VOKAExecMode_t modes[8];
    uint32_t count = 0;
    ASSERT_EQ(target.view->VOKAExecGetModes(4, 8, &count, modes), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(modes[0].id, 4u);
    EXPECT_STREQ(modes[0].name, "HighLevelStep");
    EXPECT_STREQ(modes[1].name, "ResetDone");
    VOKAResetLevel_t levels[2];
    ASSERT_EQ(target.view->VOKAExecGetResetLevels(0, 2, &count, levels), VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(levels[0].name, "Hard reset");
    EXPECT_EQ(target.view->VOKAExecGetModes(0, 1, nullptr, modes), VOKA_STATUS_IllegalArgument);
}

// Setting mode 1 starts the engine and mode 0 stops it. While it runs, continuing, stepping and
// loading are refused as busy.
TEST(VOKAExecution, ControlThroughTheEngine)
{
    FakeEngine engine;
    TestTarget target(&engine);
    // Mode 2 is something the view announces, as on a breakpoint hit, but not something a debugger
    // can ask for.
    EXPECT_EQ(target.view->VOKAExecSetMode(2), VOKA_STATUS_ArgNotSupported);
    ASSERT_EQ(target.view->VOKAExecSetMode(1), VOKA_STATUS_OK);
    uint32_t mode = 0;
    ASSERT_EQ(target.view->VOKAExecGetMode(&mode), VOKA_STATUS_OK);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(target.view->VOKAExecContinue(), VOKA_STATUS_TargetBusy);
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_TargetBusy);
    EXPECT_EQ(target.view->VOKAExecLoadApplication("a.elf", true, false, nullptr), VOKA_STATUS_TargetBusy);
    ASSERT_EQ(target.view->VOKAExecSetMode(0), VOKA_STATUS_OK);
    EXPECT_EQ(engine.stopCalls, 1);
    // A single run in spite of the continue and the step above: both were refused before they
    // reached the engine.
    EXPECT_EQ(engine.runCalls, 1);

    // Level 0 is the only one in the list of reset levels; any other has to be refused before the
    // engine is touched, which the next line checks.
    EXPECT_EQ(target.view->VOKAExecReset(1), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(engine.resetCalls, 0);
    ASSERT_EQ(target.view->VOKAExecReset(0), VOKA_STATUS_OK);
    EXPECT_EQ(engine.resetCalls, 1);

    // Only the plain single step is supported. A count of 2 or a true third argument gives
    // ArgNotSupported. A true second argument gives CmdNotSupported even with a count of 5, so it
    // is looked at before the count.
    EXPECT_EQ(target.view->VOKAExecSingleStep(2, false, false), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, true), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->VOKAExecSingleStep(5, true, false), VOKA_STATUS_CmdNotSupported);
}

// Follows a step from start to end: the start plants a temporary breakpoint at the program
// counter, and the notice of the stop removes it and makes way for the next step.
TEST(VOKAExecution, ASingleStepEndsWhenTheTargetStops)
{
    FakeEngine engine;
    TestTarget target(&engine);
    // handledBreakpoints is not set in this test and the step works all the same: the mask does
    // not restrict the step's own breakpoint.
    ASSERT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);
    uint32_t const step = target.view->getSteppingBreakpointId();
    ASSERT_NE(step, 0xFFFFFFFFu);
    VOKABptRequest_t read;
    ASSERT_EQ(target.view->VOKABptRead(step, &read), VOKA_STATUS_OK);
    EXPECT_EQ(read.type, VOKA_BPT_INST_STEP);
    EXPECT_EQ(read.address.location.addr, 0x8000u);  // at the program counter
    EXPECT_EQ(read.temporary, 1u);

    // Until the target stops, another step is refused.
    engine.running = false;
    // The engine no longer runs, but that alone does not end a step; only the stop notification
    // does. Until then the pending step keeps the view busy.
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_TargetBusy);
    engine.notifyStopped();
    EXPECT_EQ(target.view->getSteppingBreakpointId(), 0xFFFFFFFFu);
    // The breakpoint has gone together with the step, so its ID is answered like any unknown one.
    EXPECT_EQ(target.view->VOKABptRead(step, &read), VOKA_STATUS_ArgNotSupported);
    ASSERT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);

    // A step that completes during the run leaves nothing behind.
    engine.notifyStopped();
    // From here on the engine stops inside the run call itself. The step has to be on record
    // before the run begins, or the stop would find nothing to end and the leftover step would
    // block the next one.
    engine.stopsAtOnce = true;
    // A count of 0 is accepted just like 1.
    ASSERT_EQ(target.view->VOKAExecSingleStep(0, false, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.view->getSteppingBreakpointId(), 0xFFFFFFFFu);
    ASSERT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);
}

// The step is recorded before the engine is started, so a refused start has to undo it: the
// engine's status is returned and neither a step ID nor a breakpoint remains. A leftover would
// make every later step fail as busy.
TEST(VOKAExecution, AFailedStepStartLeavesNoStep)
{
    FakeEngine engine;
    TestTarget target(&engine);
    engine.runResult = VOKA_STATUS_GeneralError;
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_GeneralError);
    EXPECT_EQ(target.view->getSteppingBreakpointId(), 0xFFFFFFFFu);
    VOKABptDescription_t list[2];
    uint32_t count = 9;
    ASSERT_EQ(target.view->VOKABptGetList(0, 2, &count, list), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);
}

// A component that counts instructions needs no breakpoint for a step. The step is then tracked
// under ID 0, which real breakpoints, numbered from 1, do not use.
TEST(VOKAExecution, StepsCountedByTheComponent)
{
    FakeEngine engine;
    TestTarget target(&engine);
    struct Counter
    {
        VOKAReturn_t count(uint64_t& n)
        {
            n = 1000;
            return VOKA_STATUS_OK;
        }
    } counter;
    target.port.GetInstructionCount.bindMember<&Counter::count>(&counter);
    ASSERT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.view->getSteppingBreakpointId(), 0u);
    // ID 0 still counts as a step under way, unlike 0xFFFFFFFF, so a second step has to wait for
    // the stop.
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_TargetBusy);
    engine.notifyStopped();
    EXPECT_EQ(target.view->VOKAExecSingleStep(1, false, false), VOKA_STATUS_OK);
    uint64_t n = 0;
    ASSERT_EQ(target.view->VOKAGetInstructionCount(&n), VOKA_STATUS_OK);
    EXPECT_EQ(n, 1000u);
    // Only the instruction counter is bound. The cycle count has no source and is refused instead
    // of being answered with 0.
    EXPECT_EQ(target.view->VOKAGetCycleCount(&n, true), VOKA_STATUS_CmdNotSupported);
}

// The arguments are checked before the view looks for a loader: the first three calls fail for
// their arguments although nothing is bound yet. A valid call without a bound LoadApplicationFile
// gives CmdNotSupported.
TEST(VOKAApplications, Loading)
{
    FakeEngine engine;
    TestTarget target(&engine);
    EXPECT_EQ(target.view->loadApplication("a.elf", false, false, nullptr), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->loadApplication("a.elf", true, false, "-x"), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->loadApplication(nullptr, true, false, nullptr), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(target.view->VOKAExecLoadApplication("a.elf", true, false, nullptr), VOKA_STATUS_CmdNotSupported);
    struct Loader
    {
        std::string file;
        void load(std::string const& name) { file = name; }
    } loader;
    target.port.LoadApplicationFile.bindMember<&Loader::load>(&loader);
    ASSERT_EQ(target.view->VOKAExecLoadApplication("a.elf", true, true, nullptr), VOKA_STATUS_OK);
    EXPECT_EQ(loader.file, "a.elf");
}

// Supplies three applications with their parameters. The map is sorted by file name, so the
// positions are fixed: a.elf is 0, b.elf 1 and c.elf 2.
struct Applications
{
    void fill(std::map<std::string, std::string>& map) { map = {{"a.elf", "-a"}, {"b.elf", "-b"}, {"c.elf", "-c"}}; }
};

TEST(VOKAApplications, LoadedApplicationsOneEntryPerApplication)
{
    // start and desired form the request, count and files the answer. count falls below desired
    // where the list ends: start 2 with 5 desired gives 1.
    struct Case
    {
        uint32_t start;
        uint32_t desired;
        uint32_t count;
        std::vector<std::string> files;
    };
    std::vector<Case> const cases = {
        {0, 2, 2, {"a.elf", "b.elf"}},
        {1, 2, 2, {"b.elf", "c.elf"}},
        {2, 5, 1, {"c.elf"}},
        {3, 2, 0, {}},
        {0, 0, 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.desired);
        TestTarget target;
        Applications applications;
        target.port.GetApplicationsAndCommandLineParams.bindMember<&Applications::fill>(&applications);
        constexpr uint32_t kLength = 8;
        // Five entries match the largest number desired in the table, and the '#' marks every byte
        // that has not been written.
        std::vector<char> files(kLength * 5, '#'), params(kLength * 5, '#');
        uint32_t count = 99;
        ASSERT_EQ(target.view->VOKAExecGetLoadedApplications(c.start, c.desired, &count, files.data(), kLength,
                                                             params.data(), kLength),
                  VOKA_STATUS_OK);
        ASSERT_EQ(count, c.count);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_STREQ(files.data() + i * kLength, c.files[i].c_str());
            // The expected parameters are derived from the file name: "a.elf" gives "-a".
            EXPECT_EQ(std::string(params.data() + i * kLength), "-" + c.files[i].substr(0, 1));
        }
        // The first byte behind the last entry has to be untouched. For two entries that is byte
        // 16, for none byte 0.
        EXPECT_EQ(files[count * kLength], '#');
    }
}

// The count pointer is required and an entry length of 0 is refused. A component that has bound
// nothing is no error and counts as having no applications.
TEST(VOKAApplications, LoadedApplicationsChecksItsArguments)
{
    TestTarget target;
    char file[4], params[4];
    uint32_t count = 5;
    EXPECT_EQ(target.view->VOKAExecGetLoadedApplications(0, 1, nullptr, file, 4, params, 4),
              VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(target.view->VOKAExecGetLoadedApplications(0, 1, &count, file, 0, params, 4),
              VOKA_STATUS_IllegalArgument);
    // Without the component's behaviour: nothing loaded.
    ASSERT_EQ(target.view->VOKAExecGetLoadedApplications(0, 1, &count, file, 4, params, 4), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);
    // Names are cut to the entry length.
    Applications applications;
    target.port.GetApplicationsAndCommandLineParams.bindMember<&Applications::fill>(&applications);
    ASSERT_EQ(target.view->VOKAExecGetLoadedApplications(0, 1, &count, file, 4, params, 4), VOKA_STATUS_OK);
    // An entry of 4 bytes holds three characters and the terminator, so "a.elf" arrives as "a.e"
    // and still ends within its entry.
    EXPECT_STREQ(file, "a.e");
}

}  // namespace
