/*
 * Runs scripted steps against a watchdog and checks its two output lines, its stop requests and
 * its messages. Each case builds a new kernel and watchdog with its own parameters, compares what
 * elaboration drives, then plays its steps in order, with registers and time carried from one to
 * the next. Line drives and stop requests go into one shared log that is emptied after each step,
 * so their order relative to each other is checked too. A separate test reads and writes
 * parameters by id on an instance that is never elaborated.
 */
#include "Framework/components/VOKABase.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "platform/external_system/Tobral_Watchdog.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_tobral_watchdog_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;
using Meridan_NMS::Component__Tobral_Watchdog;

/// One step: 'W' a bus write and 'R' a bus read of 1 << log2 bytes at
/// `offset` (a read that gives OK must give `value`); 'V' and 'v' a debug
/// view write and read of the register at `offset`; 'A' runs the kernel for
/// `offset` nanoseconds; 'T' resets the watchdog through its parent; 'I'
/// drives "reset_in" (`value` 1 Set, 0 Clear); 'P' writes `value` to the
/// parameter with id `offset`; 'E' records a configuration error. The
/// outputs and stop requests must appear as `outputs` says during the step.
struct Step
{
    char op;
    std::uint64_t offset;
    std::uint64_t value;
    // Order matters, and repeated drives count: clearing the interrupt while LOAD is 0 expects
    // irq_out=Set twice and then reset_out=Clear.
    Log outputs = {};
    int log2 = 2;
    // 1 is OK and 2 is the abort expected for a wrong width or alignment. Only bus steps look at
    // it.
    std::uint8_t status = 1;
};

Step W(std::uint64_t offset, std::uint64_t value, Log outputs = {})
{
    return Step{'W', offset, value, std::move(outputs)};
}
Step R(std::uint64_t offset, std::uint64_t value, int log2 = 2)
{
    return Step{'R', offset, value, {}, log2};
}
// For accesses the watchdog must refuse, such as a one-byte write (log2 0) or a four-byte access
// at 0x002. The data of a refused read is not compared.
Step Abort(char op, std::uint64_t offset, int log2)
{
    return Step{op, offset, 0, {}, log2, 2};
}
/// Runs for a number of ticks of the 1 MHz clock.
Step Ticks(double ticks, Log outputs = {})
{
    // One tick is 1000 ns, so 256.5 ticks become 256,500 ns. The half tick stays in the kernel's
    // time, which keeps later runs of whole ticks ending between two clock edges.
    return Step{'A', static_cast<std::uint64_t>(ticks * 1000.0), 0, std::move(outputs)};
}

constexpr std::uint64_t LOAD = 0x000, VALUE = 0x004, CONTROL = 0x008, INT_CLR = 0x00C, RAW = 0x010, MASKED = 0x014,
                        LOCK = 0xC00, TEST_CONTROL = 0xF00, TEST_OUTPUT = 0xF04;
// The ids directly below and above this one must be undefined, which WatchdogParameters checks.
constexpr std::uint64_t kSimhaltId = 0x10000025;
constexpr std::uint64_t kFull = 0xFFFFFFFF;

// The interrupt line comes first; a log with the same two drives in the other order would not
// match.
Log const kBothClear = {"irq_out=Clear", "reset_out=Clear"};

struct Case
{
    // Used as the test name's suffix as well, so it must be unique and free of spaces and
    // punctuation.
    char const* name;
    // Handed to the instance when it is built; an empty map leaves simhalt at its default of 0.
    zg::Params params;
    // Steps depend on those before them. With LOAD at 0x100, 255.5 ticks raise nothing and one
    // more, 256.5 in all, sets irq_out; another 255 and 1 make 512.5, past the second period of
    // 256, and set reset_out.
    std::vector<Step> steps;
    /// What elaboration drives.
    Log start = kBothClear;
    // Text and code of every message expected over the whole case, compared once after the last
    // step. Only the case with an 'E' step expects one.
    host_blocks_test::Messages messages = {};
};

// Lets GoogleTest show a failing case by its name; it has to stay in the namespace of Case to be
// found.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// The clock ticks every microsecond; runs end half way between ticks.
// clang-format off
std::vector<Case> const kCases = {
    {"ResetArmsTheFullCount", {}, {
        R(LOAD, kFull), R(VALUE, kFull), R(CONTROL, 0), R(RAW, 0), R(MASKED, 0), R(LOCK, 0), R(TEST_CONTROL, 0),
        R(INT_CLR, 0), R(TEST_OUTPUT, 0), Ticks(300.5), R(VALUE, kFull - 300),
        Step{'v', LOAD, kFull}, Step{'v', CONTROL, 0}, Step{'v', LOCK, 0},
    }},
    {"InterruptAtOneLoadPeriodResetAtTwo", {}, {
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), R(CONTROL, 3),
        Ticks(255.5), R(RAW, 0), Ticks(1, {"irq_out=Set"}), R(RAW, 1), R(MASKED, 1),
        // The count restarts from the load value, not from all ones.
        R(VALUE, 0xFF), Ticks(255), Ticks(1, {"reset_out=Set"}),
        W(INT_CLR, 0x1234, kBothClear), R(RAW, 0), Ticks(257, {"irq_out=Set"}),
    }},
    {"LoadZeroStopsAndRaisesAtOnce", {}, {
        W(CONTROL, 1, kBothClear), W(LOAD, 0, {"irq_out=Set"}), R(RAW, 1), R(VALUE, 0), Ticks(1000),
        W(INT_CLR, 0, {"irq_out=Set", "irq_out=Set", "reset_out=Clear"}), R(RAW, 1),
    }},
    {"LoadRestartsEvenWithTheInterruptDisabledControlStops", {}, {
        W(LOAD, 0x100), R(VALUE, 0x100), Ticks(100.5), R(VALUE, 0x100 - 101), W(LOAD, 0x100), R(VALUE, 0x100),
        W(CONTROL, 1, kBothClear), Ticks(50), W(CONTROL, 1, kBothClear), R(VALUE, 0x100 - 50),
        W(CONTROL, 0, kBothClear), R(VALUE, 0), Ticks(1000), R(RAW, 0),
    }},
    {"LockGuardsBusAndDebuggerWrites", {}, {
        W(LOCK, 1), R(LOCK, 1), W(LOAD, 5), R(LOAD, kFull), Step{'V', LOAD, 5}, Step{'v', LOAD, kFull},
        W(CONTROL, 1), R(CONTROL, 0), W(TEST_CONTROL, 1), R(TEST_CONTROL, 0), R(RAW, 0),
        W(LOCK, 0x55AA0D71), R(LOCK, 1), W(LOCK, 0x55AA0D70), R(LOCK, 0), W(LOAD, 5), R(LOAD, 5),
        Step{'V', LOCK, 0}, Step{'v', LOCK, 1}, Step{'V', LOCK, 0x55AA0D70}, Step{'v', LOCK, 0},
        W(LOCK, 0), R(LOCK, 1), Step{'T', 0, 0, kBothClear}, R(LOCK, 0),
    }},
    {"TestModeRaisesTheFlagsAndTheOutputRegisterDrives", {}, {
        W(TEST_CONTROL, 1), R(TEST_CONTROL, 1), R(RAW, 1), R(CONTROL, 0),
        W(TEST_OUTPUT, 0, kBothClear), R(CONTROL, 0),
        W(TEST_OUTPUT, 3, {"irq_out=Set", "reset_out=Set"}), R(CONTROL, 3), R(MASKED, 1),
        // Leaving test mode keeps the flags; outside it the register only
        // drives the outputs again.
        W(TEST_CONTROL, 0), R(RAW, 1), W(TEST_OUTPUT, 0, {"irq_out=Set", "reset_out=Set"}), R(CONTROL, 3),
        W(INT_CLR, 0, kBothClear), R(RAW, 0),
    }},
    {"TestOutputOutsideTestModeChangesNothing", {}, {
        W(TEST_OUTPUT, 3, kBothClear), R(CONTROL, 0), R(RAW, 0),
    }},
    {"SimhaltStopsAtEveryUpdate", {{"simhalt", "true"}}, {
        W(LOAD, 0x100), W(CONTROL, 3, {"irq_out=Clear"}),
        Ticks(256.5, {"irq_out=Set"}), Ticks(256, {"stop"}), Ticks(256, {"stop"}),
        W(TEST_OUTPUT, 0, {"irq_out=Set", "stop"}),
        W(INT_CLR, 0, {"irq_out=Clear"}), Ticks(257, {"irq_out=Set"}),
        Step{'P', kSimhaltId, 0}, Ticks(256, {"reset_out=Set"}),
    }, {"irq_out=Clear"}},
    {"ResetInputSetResetsClearDoesNothing", {}, {
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), Ticks(256.5, {"irq_out=Set"}),
        Step{'I', 0, 0}, R(LOAD, 0x100), R(RAW, 1),
        Step{'I', 0, 1, kBothClear}, R(LOAD, kFull), R(CONTROL, 0), R(RAW, 0), R(VALUE, kFull),
        Ticks(10), R(VALUE, kFull - 10),
    }},
    {"OnlyTheControlResetReportsEarlierErrors", {}, {
        W(LOAD, 0x100), Step{'E', 0, 0}, Step{'I', 0, 1, kBothClear}, R(LOAD, kFull),
        W(LOAD, 0x100), Step{'T', 0, 0, kBothClear}, R(LOAD, kFull),
    }, kBothClear, {{"Shutting down due to prior errors.", -2}}},
    {"AccessWidthsAndIdentification", {}, {
        Abort('W', LOAD, 0), Abort('W', LOAD, 1), Abort('W', LOAD, 3), Abort('W', 0x002, 2), Abort('R', LOAD, 3),
        Abort('R', 0x002, 2), R(LOAD, 0xFF, 0), R(0x002, 0xFFFF, 1),
        R(0xFD0, 0x04), R(0xFD4, 0), R(0xFE0, 0x24), R(0xFE4, 0xB8), R(0xFE8, 0x1B), R(0xFEC, 0x00),
        R(0xFF0, 0x0D), R(0xFF4, 0xF0), R(0xFF8, 0x05), R(0xFFC, 0xB1), W(0xFE0, 0), R(0xFE0, 0x24),
        W(VALUE, 9), R(VALUE, kFull), W(RAW, 1), R(RAW, 0), W(0x018, 1), R(0x018, 0),
    }},
};
// clang-format on

class WatchdogKernel : public testing::TestWithParam<Case>
{};

TEST_P(WatchdogKernel, RegistersOnARunningClock)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::Tobral_Watchdog_ComponentFactoryClass> wdog(harness, "top:wdog", c.params);
    auto& component = static_cast<Component__Tobral_Watchdog&>(wdog.component());
    // Both lines are recorded from before elaboration, because the first comparison covers what
    // elaboration drives.
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(wdog.port("irq_out"), "irq_out");
    recorder.signal(wdog.port("reset_out"), "reset_out");
    Meridan_NMS::Signal_63 resetIn;
    zg::Port::connectToWithResult(&resetIn, wdog.port("reset_in"));
    ClockSource clock(1e6);
    clock.drive(wdog.port("clk_in"), true);
    Masters masters;
    wdog.elaborate();
    zg::SimExecutionControlProtocolFennick engine;
    // Stop requests are appended to the recorder's own log, which gives them a place among the
    // line drives, as in irq_out=Set followed by stop. The recorder is declared before the engine
    // and so outlives this pointer to its log.
    engine.stop.bind(&recorder.log, [](void* log) { static_cast<Log*>(log)->push_back("stop"); });
    // Has to end the test here on failure, as the next line dereferences the view.
    ASSERT_NE(component.getDebugView(), nullptr);
    zg::Port::connectToWithResult(&component.getDebugView()->simulationControlPort(), &engine);
    // With simhalt set, only irq_out is expected to be driven at the start, hence the separate
    // start log per case.
    EXPECT_EQ(recorder.take(), c.start);

    using View =
        host_blocks_test::HostBlockRig<Component__Tobral_Watchdog, Meridan_NMS::Tobral_Watchdog_ComponentFactoryClass>;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        // Parameter access goes through a pointer to a signed 64-bit value, so the step's unsigned
        // value is copied first.
        std::int64_t parameter = static_cast<std::int64_t>(step.value);
        vexal::VOKAReg_t record{};
        std::uint32_t done = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(masters.write(wdog.port("wendra_s"), step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(masters.read(wdog.port("wendra_s"), step.offset, value, step.log2), step.status);
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            // Splits the value into bytes, lowest first, the order in which the 'v' step puts them
            // together again.
            for (int b = 0; b < 4; ++b)
                record.bytes[b] = static_cast<std::uint8_t>(step.value >> (8 * b));
            component.getDebugView()->VOKARegWrite(1, &record, &done, true);
            break;
        case 'v':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            component.getDebugView()->VOKARegRead(1, &record, &done, true);
            // Without the cast, kFull would come out as the int -1 and widen to sixteen F digits,
            // which would not equal step.value.
            value = record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                    static_cast<std::uint32_t>(record.bytes[3]) << 24;
            EXPECT_EQ(value, step.value);
            break;
        case 'A':
            harness.run(picoseconds(step.offset * 1000));
            break;
        case 'I':
            // The case for this input expects Set to reset the watchdog and Clear to leave
            // registers and outputs alone.
            resetIn.setValue(step.value != 0 ? zg::Signal::Set : zg::Signal::Clear);
            break;
        case 'E':
            // Produces no output itself. Its effect shows in the messages at the end, after an 'I'
            // and a 'T' reset have followed.
            component.setConfigurationError();
            break;
        case 'P':
            EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&component, Component__Tobral_Watchdog::kType,
                                                           static_cast<std::uint32_t>(step.offset), &parameter),
                      0);
            break;
        // Takes 'T', and any letter not handled above, as a reset through the parent.
        default:
            wdog.parent().reset(0);
            break;
        }
        EXPECT_EQ(recorder.take(), step.outputs);
    }
    // Exactly one message may appear in the case that records an error, although two resets come
    // after it; in all the others the list must be empty.
    EXPECT_EQ(wdog.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchdogKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

// Uses a default instance and the parameter functions directly, where 0 means success and anything
// else failure.
TEST(WatchdogParameters, DefaultsAndUndefinedIds)
{
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::Tobral_Watchdog_ComponentFactoryClass> wdog(harness, "top:wdog");
    auto& type = Component__Tobral_Watchdog::kType;
    // Starts at a value other than the default, so that reading 0 proves the call wrote it.
    std::int64_t value = -1;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, kSimhaltId, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_NE(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, kSimhaltId, nullptr), 0);
    // Capture starts after the null pointer check, so the text compared below belongs to the two
    // undefined ids alone.
    testing::internal::CaptureStdout();
    EXPECT_NE(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, 0x10000026, &value), 0);
    EXPECT_NE(Meridan_NMS::writeGeneratedParameter(&wdog.component(), type, 0x10000024, &value), 0);
    // Ends the capture and compares the whole text, so both the order of the two errors and the
    // absence of other output count.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__Tobral_Watchdog::parameter_read_func: undefined parameter id '0x10000026'\n"
              "error: Component__Tobral_Watchdog::parameter_write_func: undefined parameter id '0x10000024'\n");
}

}  // namespace test_tobral_watchdog_kernel
