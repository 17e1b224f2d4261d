// The debug view's ports: the engine's execution control, carrying requests to
// the simulation thread through runnables, the component's VOKA protocol and
// the bypass commands.

#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TestTarget.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace vexal;

namespace {

/// Records the thread on which the component's registers are read.
struct ThreadProbe
{
    // Written on whichever thread performs the read and examined by the test after the register
    // call has returned. A default-constructed id stands for no thread, so before the first read
    // it equals no running thread's id.
    std::thread::id lastReader;
    // Has the shape of a register's wide read function: the probe arrives as the untyped object
    // bound next to it, and the return value 0 reports success.
    static zg::AccessFuncResult read(void* object, uint32_t, uint64_t* words, bool)
    {
        static_cast<ThreadProbe*>(object)->lastReader = std::this_thread::get_id();
        // Only the first word is filled, which is enough for a register of 32 bits.
        words[0] = 0x1234;
        return 0;
    }
};

// Returns the register number that records must carry, which is the position in the view's table
// and not the registerId given below. The entry keeps a pointer to the probe, so the probe has to
// live as long as the register is read.
uint32_t addProbeRegister(zg::VOKABase& view, ThreadProbe& probe)
{
    zg::VOKARegisterTableEntry entry;
    entry.name = "PROBE";
    // The id only has to differ from those of the registers the target already has. The tests
    // address the probe by position, so 500 does not appear again.
    entry.registerId = 500;
    entry.bitWidth = 32;
    entry.wideRead = {&probe, &ThreadProbe::read};
    view.AddRegister(entry, nullptr);
    // The entry just added is the last one, so its number is the count less one. This holds only
    // if nothing else is added in between.
    return view.getRegisterCount() - 1;
}

// Without an engine, the operations fall into three groups: register reads are served on the
// calling thread, the stop reports success but prints a complaint, and mode and target information
// answer that the command is not supported.
TEST(VOKAProtocolPorts, WithoutEngineRequestsRunDirectly)
{
    TestTarget target;
    VOKAReg_t record = TestTarget::regRecord(reg::R32);
    uint32_t read = 0;
    ASSERT_EQ(target.view->VOKARegRead(1, &record, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(TestTarget::low64(record), 0x11223344u);

    // Both streams are captured because the unbound call prints. The text on stdout is taken and
    // dropped, and only stderr is checked.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(target.view->VOKAExecStop(), VOKA_STATUS_OK);
    testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at position 0, so the result is 0 exactly
    // when the output starts with this line. Whatever follows the line is left open.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("*** Call to undefined behaviour:\n", 0), 0u);

    uint32_t mode = 0;
    EXPECT_EQ(target.view->VOKAExecGetMode(&mode), VOKA_STATUS_CmdNotSupported);
    VOKATargetInfo_t info;
    EXPECT_EQ(target.view->VOKAGetTargetInfo(&info), VOKA_STATUS_CmdNotSupported);
}

// The test thread plays the debugger while the engine runs its own thread. The probe shows where
// the read took place, and the engine's counter shows how it got there.
TEST(VOKAProtocolPorts, ACallFromAnotherThreadIsCarriedToTheSimulationThread)
{
    FakeEngine engine;
    TestTarget target(&engine);
    ThreadProbe probe;
    uint32_t const number = addProbeRegister(*target.view, probe);

    // From here on the engine has a thread of its own, so the calls below no longer come from the
    // thread that may touch the component.
    engine.startSimulation();
    VOKAReg_t record = TestTarget::regRecord(number);
    uint32_t read = 0;
    ASSERT_EQ(target.view->VOKARegRead(1, &record, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(TestTarget::low64(record), 0x1234u);
    // The value alone would also be right for a direct read. Only the recorded thread shows that
    // the read was made elsewhere.
    EXPECT_NE(probe.lastReader, std::this_thread::get_id());
    EXPECT_EQ(engine.runnablesCarried, 1);

    // Writes and memory travel the same way and return their results.
    uint8_t const data[4] = {1, 2, 3, 4};
    uint32_t written = 0;
    // One unit of 4 bytes at address 8 covers addresses 8 to 11, so ram[11] receives data[3],
    // which is 4. The count is in units, hence 1 and not 4.
    ASSERT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::RAM, 8), 1, 4, data, &written, false), VOKA_STATUS_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(target.ram[11], 4);
    // The refusal is found while the write is carried out on the simulation thread, so this call
    // is carried too and its status has to come back with it.
    EXPECT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::RAM, TestTarget::kRom), 1, 1, data, &written, false),
              VOKA_STATUS_PermissionDenied);
    VOKAReg_t write = TestTarget::regRecord(reg::R32, 0, 0xCAFE);
    ASSERT_EQ(target.view->VOKARegWrite(1, &write, &written, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.r32, 0xCAFEu);
    // One runnable per call: the register read, the two memory writes, of which one was refused,
    // and the register write make 4.
    EXPECT_EQ(engine.runnablesCarried, 4);
}

// Three threads make 100 calls each through one view. Mixed-up requests or results would show as a
// wrong value, a wrong count or a lost runnable.
TEST(VOKAProtocolPorts, SeveralDebuggerThreadsShareTheSimulationThread)
{
    FakeEngine engine;
    TestTarget target(&engine);
    engine.startSimulation();
    constexpr int kThreads = 3;
    constexpr int kCalls = 100;
    // Incremented from several threads at once, hence atomic. The comparison after the joins sees
    // the final value.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // Each call has its own records on the caller's stack, so the threads share the
                // view and the engine but no buffers.
                VOKAReg_t records[2] = {TestTarget::regRecord(reg::R32), TestTarget::regRecord(reg::NAME)};
                uint32_t read = 0;
                if (target.view->VOKARegRead(2, records, &read, false) == VOKA_STATUS_OK && read == 2 &&
                    TestTarget::low64(records[0]) == 0x11223344u &&
                    TestTarget::text16(records[1]) == "0123456789abcdef")
                    ++good;
            }
        });
    }
    // The lambdas hold references to locals of this test, so the threads must end before those go
    // out of scope, and before the counters are compared.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(good, kThreads * kCalls);
    // A request travels as a whole: two records in one call still make one runnable, so 300 calls
    // give 300 and not 600.
    EXPECT_EQ(engine.runnablesCarried, kThreads * kCalls);
}

// Two debugger threads have their requests carried over, while the third reader is the simulation
// thread itself and must be served without a hand-over.
TEST(VOKAProtocolPorts, DebuggerAndSimulationThreadsReadRegistersAfterTheEngineRebinds)
{
    // Each round the simulation thread changes the engine's bindings, which
    // makes the view choose its engine calls again; then two debugger threads
    // and the simulation thread read registers at once, so the first calls
    // after the change come from all three.
    FakeEngine engine;
    TestTarget target(&engine);
    engine.startSimulation();
    constexpr int kRounds = 20;
    constexpr int kDebuggers = 2;
    std::atomic<int> good{0};
    // Shared by the debugger threads and the simulation thread. It counts successes instead of
    // asserting, so a failure shows as a total that is too small.
    auto const readBoth = [&] {
        VOKAReg_t records[2] = {TestTarget::regRecord(reg::R32), TestTarget::regRecord(reg::NAME)};
        uint32_t read = 0;
        if (target.view->VOKARegRead(2, records, &read, false) == VOKA_STATUS_OK && read == 2 &&
            TestTarget::low64(records[0]) == 0x11223344u && TestTarget::text16(records[1]) == "0123456789abcdef")
            ++good;
    };
    for (int round = 0; round < kRounds; ++round) {
        // The bindings are changed on the simulation thread while no reader is active: the readers
        // of the previous round have been joined, and those of this round do not exist yet.
        engine.runOnSimulationThread([&] {
            engine.vokaExec.getProxyingOK.invalidate();
            engine.vokaExec.runRunnable.invalidate();
        });
        // A start signal. Without it the first thread created could finish its read before the
        // last one exists, and the calls would not meet.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kDebuggers; ++t) {
            threads.emplace_back([&] {
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                readBoth();
            });
        }
        // A helper thread asks for the read on the simulation thread, so that this request waits
        // for the same signal as the debuggers' calls.
        threads.emplace_back([&] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            engine.runOnSimulationThread(readBoth);
        });
        // The release store pairs with the acquire loads in the waiting loops and lets the three
        // readers go together.
        go.store(true, std::memory_order_release);
        for (auto& thread : threads)
            thread.join();
    }
    // Three readers per round over 20 rounds give 60 good reads.
    EXPECT_EQ(good, kRounds * (kDebuggers + 1));
    // Only the two debuggers' reads are carried, 20 times 2 = 40. The reads made on the simulation
    // thread add nothing.
    EXPECT_EQ(engine.runnablesCarried, kRounds * kDebuggers);
}

// The engine is connected, but its simulation has not been started. The read then takes place on
// the calling thread and no runnable is used.
TEST(VOKAProtocolPorts, WhenStoppedTheCallRunsAtOnce)
{
    FakeEngine engine;
    TestTarget target(&engine);
    ThreadProbe probe;
    uint32_t const number = addProbeRegister(*target.view, probe);
    VOKAReg_t record = TestTarget::regRecord(number);
    uint32_t read = 0;
    ASSERT_EQ(target.view->VOKARegRead(1, &record, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(probe.lastReader, std::this_thread::get_id());
    EXPECT_EQ(engine.runnablesCarried, 0);
}

// The simulation runs, yet the caller already is its thread. Handing the request over would make
// that thread wait for itself, so the view must call straight through.
TEST(VOKAProtocolPorts, OnTheSimulationThreadTheCallRunsDirectly)
{
    FakeEngine engine;
    TestTarget target(&engine);
    ThreadProbe probe;
    uint32_t const number = addProbeRegister(*target.view, probe);
    engine.startSimulation();
    // Starts as an error, so that a lambda that did not run could not pass for a successful read.
    VOKAReturn_t status = VOKA_STATUS_GeneralError;
    // The lambda writes to a local of the test, so the check below relies on runOnSimulationThread
    // returning only after the lambda has finished.
    engine.runOnSimulationThread([&] {
        VOKAReg_t record = TestTarget::regRecord(number);
        uint32_t read = 0;
        status = target.view->VOKARegRead(1, &record, &read, false);
    });
    EXPECT_EQ(status, VOKA_STATUS_OK);
    EXPECT_EQ(engine.runnablesCarried, 0);
}

// When the engine refuses the hand-over, the caller gets VOKA_STATUS_TargetBusy and the component
// stays untouched. The call must not fall back to running on its own thread. The simulation is not
// started here, so the refusal counts in that state as well.
TEST(VOKAProtocolPorts, ARefusedRunnableDoesNothing)
{
    FakeEngine engine;
    TestTarget target(&engine);
    engine.refuseRunnables = true;
    uint8_t const data[4] = {9, 9, 9, 9};
    uint32_t written = 77;
    EXPECT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::RAM, 0), 1, 4, data, &written, false),
              VOKA_STATUS_TargetBusy);
    // The write carried the value 9, so a 0 here shows that no part of it arrived.
    EXPECT_EQ(target.ram[0], 0);
    EXPECT_EQ(target.view->VOKAExecLoadApplication("app.elf", true, false, nullptr), VOKA_STATUS_TargetBusy);
}

// What a view calls in its component and in a user implementation. Each
// behaviour a case binds notes whether it runs on the simulation thread.
struct ModelSide
{
    // Has to be set before a bound behaviour runs, because note asks the engine which thread it is
    // on without checking the pointer.
    FakeEngine* engine = nullptr;
    // Connected to the view's user implementation port by the test. In the cases that bind only
    // the component it is connected as well, but with nothing bound.
    zg::UserVOKAImplementationProtocol user;
    // Atomic because the behaviours may run on the simulation thread while the test thread owns
    // the object.
    std::atomic<int> onSimulationThread{0};
    std::atomic<int> elsewhere{0};

    // The shared body of the bound behaviours. The side comes in as the untyped context given to
    // bind, so the lambdas around it need no captures.
    static VOKAReturn_t note(void* self)
    {
        auto& side = *static_cast<ModelSide*>(self);
        // Both operands are lvalues of the same type, so the conditional yields a reference to one
        // of the two counters and the increment applies to that one.
        ++(side.engine->onSimulationThread() ? side.onSimulationThread : side.elsewhere);
        return VOKA_STATUS_OK;
    }
};

struct ModelCallCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits only.
    char const* name;
    /// Binds the behaviours the operation reaches, with the side as context.
    void (*bind)(zg::VOKAProtocol& component, zg::UserVOKAImplementationProtocol& user, ModelSide* side);
    /// The operation; VOKA_STATUS_TargetBusy stands for a refusal where it
    /// returns no status.
    VOKAReturn_t (*call)(zg::VOKABase& view);
};

// Found by GoogleTest through the argument's namespace. With it a failing case is reported by its
// name instead of a dump of the struct's bytes.
void PrintTo(ModelCallCase const& c, std::ostream* os)
{
    *os << c.name;
}

using Component = zg::VOKAProtocol;
using User = zg::UserVOKAImplementationProtocol;

// Each row binds one behaviour and calls one operation that must reach it exactly once. The two
// members are plain function pointers, so the lambdas may not capture and everything they need
// comes in as arguments. A new row needs a call that returns VOKA_STATUS_OK when served and
// VOKA_STATUS_TargetBusy when refused.
ModelCallCase const kModelCalls[] = {
    {"SingleStepThroughTheEngine",
     [](Component& c, User&, ModelSide* s) {
         // No step behaviour is bound in this row. What gets noted is the one question for the
         // instruction count that a single step puts to the component, and this too must happen on
         // the simulation thread.
         c.GetInstructionCount.bind(s, [](void* self, uint64_t&) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) { return v.VOKAExecSingleStep(1, false, false); }},
    {"SingleStepOfAUserImplementation",
     [](Component&, User& u, ModelSide* s) {
         // With this behaviour bound, the step goes to the user implementation.
         u.VOKAExecSingleStep.bind(s, [](void* self, uint32_t, uint8_t, uint8_t) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) { return v.VOKAExecSingleStep(3, true, false); }},
    {"InstructionCount",
     [](Component& c, User&, ModelSide* s) {
         c.GetInstructionCount.bind(s, [](void* self, uint64_t&) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         uint64_t count = 0;
         return v.VOKAGetInstructionCount(&count);
     }},
    {"InstructionCountOfAUserImplementation",
     [](Component&, User& u, ModelSide* s) {
         // The operation is the same as in the row before, but here the count is bound in the user
         // implementation and the component's behaviour is left unbound.
         u.VOKAGetInstructionCount.bind(s, [](void* self, uint64_t&) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         uint64_t count = 0;
         return v.VOKAGetInstructionCount(&count);
     }},
    {"CycleCount",
     [](Component& c, User&, ModelSide* s) {
         c.GetCycleCount.bind(s, [](void* self, uint64_t&, bool) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         uint64_t count = 0;
         return v.VOKAGetCycleCount(&count, true);
     }},
    {"CycleCountOfAUserImplementation",
     [](Component&, User& u, ModelSide* s) {
         u.VOKAGetCycleCount.bind(s, [](void* self, uint64_t&, bool) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         uint64_t count = 0;
         return v.VOKAGetCycleCount(&count, false);
     }},
    {"BypassProperty",
     [](Component& c, User&, ModelSide* s) {
         c.GetProperty.bind(s, [](void* self, std::string const&, std::string&) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         char const command[] = "GetProperty:x";
         char response[16];
         // sizeof counts the terminator, so the command length here is 14 for 13 characters. The
         // tests further down pass the length without it, and both forms are accepted.
         return v.VOKAXfaceBypass(sizeof command, command, sizeof response, response);
     }},
    {"LoadedApplications",
     [](Component& c, User&, ModelSide* s) {
         // This behaviour returns nothing, so the result of note is dropped and the status the
         // test checks comes from the view. The map is left as it was passed in.
         c.GetApplicationsAndCommandLineParams.bind(
             s, [](void* self, Component::ApplicationMap&) { ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         char files[2][16];
         char parameters[2][16];
         uint32_t count = 0;
         // Both arrays are handed over as one flat block: room for two entries of 16 characters
         // each, starting at the first row.
         return v.VOKAExecGetLoadedApplications(0, 2, &count, files[0], 16, parameters[0], 16);
     }},
    {"Parameters",
     [](Component& c, User&, ModelSide* s) {
         c.GetParameters.bind(
             s, [](void* self, uint32_t, uint32_t, uint32_t*, VOKAParameterInfo_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKAParameterInfo_t infos[2];
         uint32_t count = 0;
         return v.VOKAGetParameters(0, 2, &count, infos);
     }},
    {"ParameterInfo",
     [](Component& c, User&, ModelSide* s) {
         c.GetParameterInfo.bind(
             s, [](void* self, std::string const&, VOKAParameterInfo_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKAParameterInfo_t info;
         return v.VOKAGetParameterInfo("clock", &info);
     }},
    {"ParameterValues",
     [](Component& c, User&, ModelSide* s) {
         c.GetParameterValues.bind(
             s, [](void* self, uint32_t, uint32_t*, VOKAParameterValue_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKAParameterValue_t value(1, VOKA_PARAM_INT, 0, "");
         uint32_t count = 0;
         return v.VOKAGetParameterValues(1, &count, &value);
     }},
    {"SetParameters",
     [](Component& c, User&, ModelSide* s) {
         // Only the hand-over is tested: the bound function looks neither at the value nor at the
         // error message and just reports success.
         c.SetParameters.bind(s, [](void* self, uint32_t, VOKAParameterValue_t*, VOKAFactoryErrorMessage_t*) {
             return ModelSide::note(self);
         });
     },
     [](zg::VOKABase& v) {
         VOKAParameterValue_t value(1, VOKA_PARAM_INT, 5, "");
         VOKAFactoryErrorMessage_t error;
         return v.VOKASetParameters(1, &value, &error);
     }},
    {"BreakpointSet",
     [](Component&, User& u, ModelSide* s) {
         // Breakpoints are bound in the user implementation in this and the following four rows.
         // The component has no behaviour for them.
         u.VOKABptSet.bind(s, [](void* self, VOKABptRequest_t const*, uint32_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKABptRequest_t request{};
         uint32_t id = 0;
         return v.VOKABptSet(&request, &id);
     }},
    {"BreakpointClear",
     [](Component&, User& u, ModelSide* s) {
         u.VOKABptClear.bind(s, [](void* self, uint32_t) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) { return v.VOKABptClear(1); }},
    {"BreakpointConfigure",
     [](Component&, User& u, ModelSide* s) {
         u.VOKABptConfigure.bind(s, [](void* self, uint32_t, VOKABptConfigure_t) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) { return v.VOKABptConfigure(1, VOKA_BPT_Disable); }},
    {"BreakpointList",
     [](Component&, User& u, ModelSide* s) {
         u.VOKABptGetList.bind(
             s, [](void* self, uint32_t, uint32_t, uint32_t*, VOKABptDescription_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKABptDescription_t list[2];
         uint32_t count = 0;
         return v.VOKABptGetList(0, 2, &count, list);
     }},
    {"BreakpointRead",
     [](Component&, User& u, ModelSide* s) {
         u.VOKABptRead.bind(s, [](void* self, uint32_t, VOKABptRequest_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKABptRequest_t request{};
         return v.VOKABptRead(1, &request);
     }},
    {"TargetFeatures",
     [](Component&, User& u, ModelSide* s) {
         // Asking the view for its features gives the user implementation a chance to change them,
         // so even this query must run on the simulation thread.
         u.VOKAModifyTargetFeatures.bind(s, [](void* self, VOKATargetFeatures_t*) { return ModelSide::note(self); });
     },
     [](zg::VOKABase& v) {
         VOKATargetFeatures_t features;
         return v.VOKAXfaceGetFeatures(&features);
     }},
    {"Disassembler",
     [](Component&, User& u, ModelSide* s) {
         // The operation returns a pointer and no status. The call below turns null into
         // VOKA_STATUS_TargetBusy, so that a refusal fits the check shared by the rows.
         u.VOKAGetDisassembler.bind(s, [](void* self) {
             ModelSide::note(self);
             // Static, so its address is not null and stays valid after the return. The pointer is
             // only compared with null and must not be used as a disassembler.
             static char const kDisassembler = 0;
             return reinterpret_cast<VOKADisassembler*>(const_cast<char*>(&kDisassembler));
         });
     },
     [](zg::VOKABase& v) { return v.VOKAGetDisassembler() != nullptr ? VOKA_STATUS_OK : VOKA_STATUS_TargetBusy; }},
};

class ModelCalls : public testing::TestWithParam<ModelCallCase>
{};

// A debugger's operation reaches the component or the user implementation
// only on the simulation thread while the simulation runs, and returns the
// answer made there; a refused hand-over reaches nothing.
TEST_P(ModelCalls, FromADebuggerThreadRunOnTheSimulationThread)
{
    FakeEngine engine;
    TestTarget target(&engine);
    ModelSide side;
    side.engine = &engine;
    // The behaviours are bound before the user implementation is connected and before the
    // simulation starts, so no binding changes while the other thread may be calling.
    GetParam().bind(target.port, side.user, &side);
    zg::ConnectionContext const context;
    ASSERT_TRUE(target.view->userImplementationPort().connectTo(&side.user, context));
    engine.startSimulation();

    EXPECT_EQ(GetParam().call(*target.view), VOKA_STATUS_OK);
    EXPECT_EQ(side.elsewhere, 0);
    EXPECT_EQ(side.onSimulationThread, 1);
    // A lower bound only, because an operation may need more than one hand-over. How often the
    // behaviour itself ran is checked exactly above.
    EXPECT_GE(engine.runnablesCarried, 1);

    // The second round uses the same objects. The counters keep their values 0 and 1 from the
    // first round, which shows that the refused call reached no behaviour on either thread.
    engine.refuseRunnables = true;
    EXPECT_EQ(GetParam().call(*target.view), VOKA_STATUS_TargetBusy);
    EXPECT_EQ(side.elsewhere, 0);
    EXPECT_EQ(side.onSimulationThread, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ModelCalls, testing::ValuesIn(kModelCalls),
                         [](testing::TestParamInfo<ModelCallCase> const& info) {
                             // GoogleTest would otherwise number the cases. The name in the table
                             // makes it possible to select a single operation with a filter.
                             return std::string(info.param.name);
                         });

// Covers the way back from the engine to the debugger, then the shutdown and stop requests, and
// last the target information, which depends on whether the engine knows the view.
TEST(VOKAProtocolPorts, EngineNotificationsReachTheDebugger)
{
    FakeEngine engine;
    TestTarget target(&engine);
    RecordingCallback cb;
    // Only the three kinds listed are enabled, so the recorded list holds nothing else.
    auto const flags = RecordingCallback::flags({VOKA_CB_ModeChange, VOKA_CB_KillInterface, VOKA_CB_String});
    target.view->VOKAXfaceAddCallback(&cb, flags.data());
    engine.notifyRunning();
    engine.notifyStopped();
    // The reset also reaches the debugger as a mode change: it is the third entry, with mode 5,
    // after 1 for running and 0 for stopped.
    ASSERT_EQ(target.view->VOKAExecReset(0), VOKA_STATUS_OK);
    engine.vokaExec.callbackKillInterface();
    engine.vokaExec.callbackMessage("hello");
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"cb: modeChange 1 0", "cb: modeChange 0 0", "cb: modeChange 5 0",
                                                  "cb: killInterface", "cb: doString hello"}));

    // A shutdown asked for by the component and a stop asked for through the view are counted
    // apart, so the first must leave the stop counter at 0.
    target.port.simShutdown();
    EXPECT_EQ(engine.simShutdownCalls, 1);
    EXPECT_EQ(engine.simStopCalls, 0);
    target.view->stopSimulation();
    EXPECT_EQ(engine.simStopCalls, 1);

    VOKATargetInfo_t info;
    // Being connected is not enough. The engine has to recognise the view before there is a target
    // to describe, and until then the same call with the same argument is refused.
    EXPECT_EQ(target.view->VOKAGetTargetInfo(&info), VOKA_STATUS_IllegalArgument);
    engine.knownView = target.view.get();
    ASSERT_EQ(target.view->VOKAGetTargetInfo(&info), VOKA_STATUS_OK);
    EXPECT_STREQ(info.targetName, "FakeTarget");
    EXPECT_EQ(target.view->VOKAGetTargetInfo(nullptr), VOKA_STATUS_IllegalArgument);
}

TEST(VOKAProtocolPorts, EveryViewHearsTheEngine)
{
    FakeEngine engine;
    // Two views are connected to one engine, so a notification has to go to both and not just to
    // the one connected first or last.
    TestTarget first(&engine), second(&engine);
    RecordingCallback a("a"), b("b");
    auto const flags = RecordingCallback::flags({VOKA_CB_ModeChange});
    first.view->VOKAXfaceAddCallback(&a, flags.data());
    second.view->VOKAXfaceAddCallback(&b, flags.data());
    engine.notifyRunning();
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);
}

// A command buffer holding exactly the given bytes, so that a read past its
// end is caught by the address sanitizer.
std::unique_ptr<char[]> exactBuffer(std::string const& bytes)
{
    // Allocated with no extra byte. A std::string keeps a terminator behind its contents, which
    // would hide a read one byte too far.
    std::unique_ptr<char[]> buffer(new char[bytes.size()]);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return buffer;
}

// The length passed to the view is separate from the size of the buffer, so a case can leave the
// terminator outside the length or have further bytes behind it.
struct BypassCase
{
    char const* name;
    std::string command;  ///< the bytes of the buffer, terminator included when wanted
    uint32_t commandLength;
    uint32_t maxResponseLength;
    VOKAReturn_t expected;
    std::string response;  ///< the response bytes expected, when not empty
};

TEST(VOKABypass, Commands)
{
    // Strings with zero bytes inside are built with an explicit length, since a plain literal
    // would end at the first zero. Sizes are tested at their limit: "0123456789" needs 11 bytes
    // with its terminator, and with room for 8 it is cut to "0123456" and a zero. The
    // length-prefixed answer is four characters of length, "sys" and a zero, 8 bytes together, so
    // room for 7 is refused.
    std::vector<BypassCase> const cases = {
        {"LoadApp: alone is no command", std::string("LoadApp:", 8), 8, 16, VOKA_STATUS_UnknownCommand, ""},
        {"a file name after LoadApp: is loaded", std::string("LoadApp:a.elf\0", 14), 13, 16, VOKA_STATUS_OK, ""},
        {"a property value is cut to the response", std::string("GetProperty:ten\0", 16), 15, 8, VOKA_STATUS_BufferSize,
         std::string("0123456\0", 8)},
        {"a property value that fits", std::string("GetProperty:ten\0", 16), 15, 11, VOKA_STATUS_OK,
         std::string("0123456789\0", 11)},
        {"profiled registers need 4 bytes per register and 4", std::string("GetProfiledRegs\0", 16), 16,
         4 * reg::Count + 3, VOKA_STATUS_BufferSize, ""},
        {"no registers are profiled", std::string("GetProfiledRegs\0", 16), 16, 4 * reg::Count + 4, VOKA_STATUS_OK,
         std::string("\0\0\0\0", 4)},
        {"no register has id 16", std::string("GetDWARFIndexForRegNumber:0x10\0", 31), 30, 8,
         VOKA_STATUS_ArgNotSupported, ""},
        {"a DWARF index needs five bytes", std::string("GetDWARFIndexForRegNumber:100\0", 30), 29, 4,
         VOKA_STATUS_BufferSize, ""},
        {"the DWARF index of register id 100", std::string("GetDWARFIndexForRegNumber:0x64\0", 31), 30, 5,
         VOKA_STATUS_OK, std::string("\x07\0\0\0\0", 5)},
        {"an unknown command", std::string("Hello\0", 6), 5, 8, VOKA_STATUS_UnknownCommand, ""},
        {"an empty command", std::string("\0", 1), 0, 8, VOKA_STATUS_IllegalArgument, ""},
        {"an unterminated command is read within its length only", std::string("GetProperty:tenXYZ", 18), 15, 11,
         VOKA_STATUS_OK, std::string("0123456789\0", 11)},
        {"a system property", std::string("getSystemProperty:any\0", 22), 21, 16, VOKA_STATUS_OK,
         std::string("sys\0", 4)},
        {"the length-prefixed system property", std::string("getSystemProperty:VOKA.LengthPrefixedValue", 42), 42, 16,
         VOKA_STATUS_OK, std::string("   3sys\0", 8)},
        {"the length-prefixed system property needs room for both",
         std::string("getSystemProperty:VOKA.LengthPrefixedValue", 42), 42, 7, VOKA_STATUS_BufferSize, ""},
    };
    for (BypassCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Engine, target and component are new for each case, so nothing loaded or answered in one
        // case reaches the next.
        FakeEngine engine;
        engine.systemProperty = "sys";
        TestTarget target(&engine);
        // This local type hides the alias of the same name declared further up. Inside the loop,
        // Component is the pair of behaviours bound below.
        struct Component
        {
            std::vector<std::string> loaded;
            void load(std::string const& file) { loaded.push_back(file); }
            VOKAReturn_t property(std::string const& name, std::string& value)
            {
                value = name == "ten" ? "0123456789" : "";
                return VOKA_STATUS_OK;
            }
        } component;
        target.port.LoadApplicationFile.bindMember<&Component::load>(&component);
        target.port.GetProperty.bindMember<&Component::property>(&component);
        auto const command = exactBuffer(c.command);
        // At least one element, so that data() points at real storage even if no room is offered.
        // The fill character makes response bytes that were not written stand out.
        std::vector<char> response(std::max<uint32_t>(c.maxResponseLength, 1), '#');
        EXPECT_EQ(target.view->VOKAXfaceBypass(c.commandLength, command.get(), c.maxResponseLength, response.data()),
                  c.expected);
        // Many cases expect only a status. An empty expectation means that the response is not
        // examined, not that it must be empty.
        if (!c.response.empty()) {
            EXPECT_EQ(std::string(response.data(), c.response.size()), c.response);
        }
    }
}

// The bypass command is text, but the loading it causes belongs to the component, so it has to
// travel like the other operations.
TEST(VOKABypass, LoadAppIsCarriedToTheSimulationThread)
{
    FakeEngine engine;
    TestTarget target(&engine);
    std::thread::id loader;
    struct Component
    {
        // A member function of a local type cannot use the test's automatic variables, so the
        // place for the thread id is passed in as a pointer.
        std::thread::id* loader;
        std::string file;
        void load(std::string const& name)
        {
            *loader = std::this_thread::get_id();
            file = name;
        }
    } component{&loader, {}};
    target.port.LoadApplicationFile.bindMember<&Component::load>(&component);
    engine.startSimulation();
    char const command[] = "LoadApp:image.axf";
    // The length leaves out the terminator. The command has no answer, so no room and a null
    // response are accepted.
    ASSERT_EQ(target.view->VOKAXfaceBypass(sizeof command - 1, command, 0, nullptr), VOKA_STATUS_OK);
    EXPECT_EQ(component.file, "image.axf");
    EXPECT_NE(loader, std::this_thread::get_id());
    EXPECT_EQ(engine.runnablesCarried, 1);
}

// There is no engine to give a system property and no behaviour bound for the component's
// property. Both commands are recognised, so the answer is a general error and not an unknown
// command.
TEST(VOKABypass, PropertyWithoutComponentIsAGeneralError)
{
    TestTarget target;
    char response[8];
    char const command[] = "GetProperty:x";
    EXPECT_EQ(target.view->VOKAXfaceBypass(sizeof command - 1, command, sizeof response, response),
              VOKA_STATUS_GeneralError);
    char const system[] = "getSystemProperty:x";
    EXPECT_EQ(target.view->VOKAXfaceBypass(sizeof system - 1, system, sizeof response, response),
              VOKA_STATUS_GeneralError);
}

// The two forms differ in how a command ends. With a rest, the keyword must be followed by at
// least one character within the length. Without a rest, the command must be the keyword alone,
// and its terminator must lie within the length.
TEST(VOKABypass, MatchCommand)
{
    struct Case
    {
        std::string command;
        uint32_t length;
        char const* keyword;
        bool withRest;
        bool expected;
        std::string rest;
    };
    // "trace:onXX" with length 8 yields the rest "on", because what lies behind the length does
    // not count. "reset" matches with length 6, where the terminator is included, but not with
    // length 5.
    std::vector<Case> const cases = {
        {"trace:on", 8, "trace:", true, true, "on"},   {"trace:", 6, "trace:", true, false, ""},
        {"trace:onXX", 8, "trace:", true, true, "on"}, {std::string("reset\0", 6), 6, "reset", false, true, ""},
        {"reset", 5, "reset", false, false, ""},       {std::string("resetX\0", 7), 7, "reset", false, false, ""},
        {"trace", 0, "trace", false, false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.command);
        auto const buffer = exactBuffer(c.command);
        // Starts empty and is compared in failing cases too, so a failed match must leave it
        // empty.
        std::string rest;
        bool const matched = c.withRest ? zg::VOKABase::matchCommand(c.length, buffer.get(), c.keyword, &rest)
                                        : zg::VOKABase::matchCommand(c.length, buffer.get(), c.keyword);
        EXPECT_EQ(matched, c.expected);
        EXPECT_EQ(rest, c.rest);
    }
    // A null command is answered with no match, even though the length claims 5 characters.
    EXPECT_FALSE(zg::VOKABase::matchCommand(5, nullptr, "reset"));
}

// Fixes both the names and their order as getBehaviours lists them. Adding, renaming or moving a
// behaviour in either protocol needs the same change here.
TEST(VOKAProtocolPorts, ProtocolBehavioursInOrder)
{
    zg::VOKAProtocol voka;
    std::vector<std::string> names;
    for (auto const& b : voka.getBehaviours())
        names.push_back(b.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"GetParameters", "GetParameterInfo", "GetParameterValues", "SetParameters",
                                        "GetInstructionCount", "GetCycleCount", "LoadApplicationFile", "GetProperty",
                                        "GetApplicationsAndCommandLineParams", "simShutdown", "vokaRefresh"}));
    zg::UserVOKAImplementationProtocol user;
    // The vector is used for both protocols, so the first list must be removed before the second
    // is collected.
    names.clear();
    for (auto const& b : user.getBehaviours())
        names.push_back(b.name);
    EXPECT_EQ(names, (std::vector<std::string>{"VOKABptGetList", "VOKABptRead", "VOKABptSet", "VOKABptClear",
                                               "VOKABptConfigure", "VOKAModifyTargetFeatures", "VOKAGetDisassembler",
                                               "VOKAExecSingleStep", "callbackModeChange", "VOKAGetInstructionCount",
                                               "VOKAGetCycleCount"}));
}

}  // namespace
