/*
 * Drives the watchdog component inside a simulated kernel on a 1 MHz clock and checks its
 * registers, its two output lines, its stop requests and its messages. A table of cases holds
 * start parameters and a script of steps; the parameterised test builds a new kernel and component
 * for each case and plays the steps in order. Signal changes and stop requests land in one shared
 * log that is taken after elaboration and after each step, so a change that comes early, late or
 * in the wrong order fails the step where it happens. A separate test covers parameter defaults
 * and undefined ids.
 */
#include "Framework/components/VOKABase.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "platform/board_devices/QD70_Watchdog.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_qd70_watchdog_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;
using Meridan_NMS::Component__QD70_Watchdog;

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
    // An empty log is an expectation too: the step must then cause no output update and no stop
    // request.
    Log outputs = {};
    // 0 is a byte, 1 a halfword, 2 a 32-bit word and 3 a doubleword. Only the bus steps 'W' and
    // 'R' use it.
    int log2 = 2;
    // Bus status the access must return: 1 when it succeeds, 2 when it aborts.
    std::uint8_t status = 1;
};

// Leaves the width at four bytes and the status at 1, so a write of another width or one that must
// fail needs Abort() or a plain Step.
Step W(std::uint64_t offset, std::uint64_t value, Log outputs = {})
{
    return Step{'W', offset, value, std::move(outputs)};
}
// Takes no outputs, so a read that disturbs irq_out or reset_out fails its step.
Step R(std::uint64_t offset, std::uint64_t value, int log2 = 2)
{
    return Step{'R', offset, value, {}, log2};
}
// Works for 'W' and 'R'. The value 0 is what an aborted write carries; for an aborted read it is
// not compared.
Step Abort(char op, std::uint64_t offset, int log2)
{
    return Step{op, offset, 0, {}, log2, 2};
}
/// Runs for a number of ticks of the 1 MHz clock.
Step Ticks(double ticks, Log outputs = {})
{
    // One tick is 1000 ns, so Ticks(255.5) runs 255500 ns. With 0x100 loaded, that stops just
    // before edge 256, where RAW still reads 0; one more tick ends at 256.5, after the edge that
    // sets irq_out. Whole ticks would end on an edge and make the result depend on event order.
    return Step{'A', static_cast<std::uint64_t>(ticks * 1000.0), 0, std::move(outputs)};
}

// Byte offsets on the bus. The debug view steps use the same offsets, which viewNumber() turns
// into register numbers.
constexpr std::uint64_t LOAD = 0x000, VALUE = 0x004, CONTROL = 0x008, INT_CLR = 0x00C, RAW = 0x010, MASKED = 0x014,
                        LOCK = 0xC00;
// Go into the `offset` of a 'P' step. They are neighbouring ids, and the ids on either side of the
// pair are undefined, as the last test checks.
constexpr std::uint64_t kSimhaltId = 0x10000025, kUnlockValueId = 0x10000026;

// Logs are compared in order, so irq_out has to be updated before reset_out. An update that leaves
// the level as it was is logged too: clearing an already clear line still gives an entry.
Log const kBothClear = {"irq_out=Clear", "reset_out=Clear"};

struct Case
{
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    char const* name;
    // Given to the factory as text before elaboration. A 'P' step changes a parameter later, on
    // the running component.
    zg::Params params;
    std::vector<Step> steps;
    /// What elaboration drives.
    Log start = kBothClear;
    // Messages of the whole case, elaboration included, each with its severity number. Left empty,
    // it requires that none appear.
    host_blocks_test::Messages messages = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// The clock ticks every microsecond; runs end half way between ticks.
// clang-format off
std::vector<Case> const kCases = {
    {"InterruptThenResetThenTheClearRestarts", {}, {
        R(LOAD, 0xFFFFFFFF), R(VALUE, 0), R(LOCK, 0), R(CONTROL, 0),
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), R(CONTROL, 3),
        Ticks(255.5), R(RAW, 0), Ticks(1, {"irq_out=Set"}), R(RAW, 1), R(MASKED, 1),
        Ticks(255), Ticks(1, {"reset_out=Set"}), R(RAW, 1),
        // Every later expiry updates the reset side again.
        Ticks(256, {"reset_out=Set"}),
        // A count restarted between two edges runs from the next edge.
        W(INT_CLR, 0x1234, kBothClear), R(RAW, 0), R(MASKED, 0), R(INT_CLR, 0), R(VALUE, 256),
        Ticks(256), Ticks(1, {"irq_out=Set"}), Ticks(256, {"reset_out=Set"}),
    }},
    {"SimhaltStopsInsteadOfTheResetOutput", {{"simhalt", "true"}}, {
        W(LOAD, 0x100), W(CONTROL, 3, {"irq_out=Clear"}),
        Ticks(256.5, {"irq_out=Set"}), Ticks(256, {"stop"}), Ticks(256, {"stop"}),
        W(INT_CLR, 0, {"irq_out=Clear"}), Ticks(257, {"irq_out=Set"}),
    }, {"irq_out=Clear"}},
    {"SimhaltTakesEffectAtTheNextUpdate", {}, {
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), Ticks(256.5, {"irq_out=Set"}),
        Step{'P', kSimhaltId, 1}, Ticks(256, {"stop"}), Step{'P', kSimhaltId, 0}, Ticks(256, {"reset_out=Set"}),
    }},
    {"LoadZeroRaisesTheInterruptAtOnceAndStopsTheCount", {}, {
        W(CONTROL, 1, kBothClear), W(LOAD, 0, {"irq_out=Set"}), R(RAW, 1), R(VALUE, 0), Ticks(1000),
        // The clear reloads, and a load of 0 raises the interrupt again.
        W(INT_CLR, 0, {"irq_out=Set", "irq_out=Set", "reset_out=Clear"}), R(RAW, 1),
    }},
    {"ControlAfterLoadZeroRaisesInsideTheWrite", {}, {
        W(LOAD, 0, {"irq_out=Clear"}), W(CONTROL, 1, {"irq_out=Clear", "irq_out=Set", "reset_out=Clear"}),
        R(RAW, 1), R(MASKED, 1), R(VALUE, 0),
    }},
    {"DisabledInterruptStillCountsAndSetsTheResetStatus", {}, {
        W(LOAD, 0x100), R(VALUE, 0x100), Ticks(256.5, {"irq_out=Clear"}), R(RAW, 1), R(MASKED, 0),
        Ticks(256, {"reset_out=Clear"}),
        // The reset status was set: enabling the reset raises it, and the
        // count stops with bit 0 clear.
        W(CONTROL, 2, {"irq_out=Clear", "reset_out=Set"}), R(VALUE, 0), Ticks(1000),
    }},
    {"ControlBitZeroAgainDoesNotRestartButTheLoadDoes", {}, {
        W(LOAD, 0x100), W(CONTROL, 1, kBothClear), Ticks(100.5), W(CONTROL, 1, kBothClear),
        Ticks(155), Ticks(1, {"irq_out=Set"}), W(INT_CLR, 0, kBothClear),
        Ticks(100), W(LOAD, 0x100), Ticks(256), Ticks(1, {"irq_out=Set"}),
        W(CONTROL, 0, kBothClear), R(VALUE, 0), Ticks(1000),
    }},
    {"ValueIsTheTicksLeft", {}, {
        W(LOAD, 1000), R(VALUE, 1000), Ticks(300.25), R(VALUE, 700), Ticks(200), R(VALUE, 500),
    }},
    {"LockGuardsTheOtherRegisters", {}, {
        W(LOCK, 1), R(LOCK, 1), W(LOAD, 5), R(LOAD, 0xFFFFFFFF), W(CONTROL, 1), R(CONTROL, 0), W(INT_CLR, 0),
        W(LOCK, 0x55AA0D71), R(LOCK, 1), W(LOCK, 0x55AA0D70), R(LOCK, 0), W(LOAD, 5), R(LOAD, 5),
        W(LOCK, 0), R(LOCK, 1), Step{'T', 0, 0, kBothClear}, R(LOCK, 0),
    }},
    {"UnlockValueFromTheParameter", {{"unlock_value", "0x1234"}}, {
        W(LOCK, 0), R(LOCK, 1), W(LOCK, 0x55AA0D70), R(LOCK, 1), W(LOCK, 0x1234), R(LOCK, 0),
        Step{'P', kUnlockValueId, 7}, W(LOCK, 0x1234), R(LOCK, 1), W(LOCK, 7), R(LOCK, 0),
    }},
    {"AccessWidthsAndIdentification", {}, {
        Abort('W', LOAD, 0), Abort('W', LOAD, 1), Abort('W', LOAD, 3), Abort('W', 0x002, 2), Abort('R', LOAD, 3),
        Abort('R', 0x002, 2), R(LOAD, 0xFF, 0), R(0x002, 0xFFFF, 1), R(0x003, 0xFF, 0), R(LOAD, 0xFFFFFFFF),
        R(0xFE0, 0x05), R(0xFE4, 0x18), R(0xFE8, 0x14), R(0xFEC, 0x00), R(0xFF0, 0x0D), R(0xFF4, 0xF0),
        R(0xFF8, 0x05), R(0xFFC, 0xB1), R(0xFFC, 0xB1, 0), W(0xFE0, 0), R(0xFE0, 0x05),
        W(0x018, 1), R(0x018, 0), R(0xBFC, 0), W(VALUE, 9), R(VALUE, 0), W(RAW, 1), R(RAW, 0),
    }},
    {"ResetInputAndControlReset", {}, {
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), Ticks(256.5, {"irq_out=Set"}),
        Step{'I', 0, 0}, Ticks(10),
        Step{'I', 0, 1, kBothClear}, R(LOAD, 0xFFFFFFFF), R(CONTROL, 0), R(RAW, 0), R(VALUE, 0), Ticks(1000),
        W(LOAD, 0x100), W(CONTROL, 3, kBothClear), Ticks(257, {"irq_out=Set"}),
        Step{'T', 0, 0, kBothClear}, R(LOAD, 0xFFFFFFFF), R(VALUE, 0), Ticks(1000),
    }},
    {"OnlyTheControlResetReportsEarlierErrors", {}, {
        W(LOAD, 0x100), Step{'E', 0, 0}, Step{'I', 0, 1, kBothClear}, R(LOAD, 0xFFFFFFFF),
        W(LOAD, 0x100), Step{'T', 0, 0, kBothClear}, R(LOAD, 0xFFFFFFFF),
    }, kBothClear, {{"Shutting down due to prior errors.", -2}}},
    {"DebugViewGoesThroughTheRegisters", {}, {
        Step{'V', LOAD, 0x100}, Step{'v', LOAD, 0x100}, Step{'V', CONTROL, 1, kBothClear},
        Ticks(256.5, {"irq_out=Set"}), Step{'v', RAW, 1}, Step{'V', INT_CLR, 0, kBothClear}, Step{'v', RAW, 0},
        Step{'V', LOCK, 0}, Step{'v', LOCK, 1}, Step{'V', LOAD, 9}, Step{'v', LOAD, 0x100},
    }},
};
// clang-format on

class WatchdogKernel : public testing::TestWithParam<Case>
{};

// Example: in SimhaltTakesEffectAtTheNextUpdate the first 256.5 ticks set irq_out. The parameter
// write itself logs nothing; the expiry 256 ticks later logs "stop". With the parameter back at 0,
// the next expiry logs "reset_out=Set" instead.
TEST_P(WatchdogKernel, RegistersOnARunningClock)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::QD70_Watchdog_ComponentFactoryClass> wdog(harness, "top:wdog", c.params);
    auto& component = static_cast<Component__QD70_Watchdog&>(wdog.component());
    host_blocks_test::OutputRecorder recorder;
    // The recorders must be connected before elaborate(), because elaboration already drives the
    // outputs and c.start is compared with what was logged then.
    recorder.signal(wdog.port("irq_out"), "irq_out");
    recorder.signal(wdog.port("reset_out"), "reset_out");
    Meridan_NMS::Signal_63 resetIn;
    zg::Port::connectToWithResult(&resetIn, wdog.port("reset_in"));
    // Must agree with Ticks(), which counts 1000 ns to a tick.
    ClockSource clock(1e6);
    clock.drive(wdog.port("clk_in"), true);
    Masters masters;
    wdog.elaborate();
    zg::SimExecutionControlProtocolFennick engine;
    // Stops go into the same log as the signals, so their order relative to output changes is
    // checked as well.
    engine.stop.bind(&recorder.log, [](void* log) { static_cast<Log*>(log)->push_back("stop"); });
    // ASSERT leaves the test here, since the next line and the debug steps dereference the view.
    ASSERT_NE(component.getDebugView(), nullptr);
    zg::Port::connectToWithResult(&component.getDebugView()->simulationControlPort(), &engine);
    // Taking the log here also empties it, so that step 0 starts clean.
    EXPECT_EQ(recorder.take(), c.start);

    using View =
        host_blocks_test::HostBlockRig<Component__QD70_Watchdog, Meridan_NMS::QD70_Watchdog_ComponentFactoryClass>;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        // A local copy, because the parameter write takes a pointer to a 64-bit value and the step
        // is const.
        std::int64_t parameter = static_cast<std::int64_t>(step.value);
        vexal::VOKAReg_t record{};
        std::uint32_t done = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(masters.write(wdog.port("wendra_s"), step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(masters.read(wdog.port("wendra_s"), step.offset, value, step.log2), step.status);
            // After an abort there is no data to compare.
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            // Lowest byte first: 0x100 becomes 00 01 00 00.
            for (int b = 0; b < 4; ++b)
                record.bytes[b] = static_cast<std::uint8_t>(step.value >> (8 * b));
            component.getDebugView()->VOKARegWrite(1, &record, &done, true);
            break;
        case 'v':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            component.getDebugView()->VOKARegRead(1, &record, &done, true);
            // The top byte is widened to unsigned before the shift. As a plain int, a byte of 0x80
            // or more would reach the sign bit and extend into the upper half of the 64-bit value.
            value = record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                    static_cast<std::uint32_t>(record.bytes[3]) << 24;
            EXPECT_EQ(value, step.value);
            break;
        case 'A':
            // Nanoseconds to picoseconds: 255500 ns become 255500000 ps.
            harness.run(picoseconds(step.offset * 1000));
            break;
        case 'I':
            resetIn.setValue(step.value != 0 ? zg::Signal::Set : zg::Signal::Clear);
            break;
        case 'E':
            component.setConfigurationError();
            break;
        case 'P':
            // Returns 0 when the id is known. The new value must hold for later steps without a
            // reset.
            EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&component, Component__QD70_Watchdog::kType,
                                                           static_cast<std::uint32_t>(step.offset), &parameter),
                      0);
            break;
        // 'T' has no label of its own and ends up here, as would a mistyped letter.
        default:
            // This path reports configuration errors recorded earlier, while a reset through
            // "reset_in" does not; one case plays both after an 'E' step and expects a single
            // message.
            wdog.parent().reset(0);
            break;
        }
        // Checked after each step, so outputs cannot be credited to a later one.
        EXPECT_EQ(recorder.take(), step.outputs);
    }
    EXPECT_EQ(wdog.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchdogKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

TEST(WatchdogParameters, DefaultsAndUndefinedIds)
{
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::QD70_Watchdog_ComponentFactoryClass> wdog(harness, "top:wdog");
    auto& type = Component__QD70_Watchdog::kType;
    // Starts at -1, so that the 0 expected for simhalt must have been written by the read.
    std::int64_t value = -1;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, kSimhaltId, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, kUnlockValueId, &value), 0);
    // The same number opens the lock in LockGuardsTheOtherRegisters, where 0x55AA0D71 leaves it
    // closed.
    EXPECT_EQ(value, 0x55AA0D70);
    // The errors for undefined ids go to standard output, so the capture must begin before both
    // calls.
    testing::internal::CaptureStdout();
    // One id past the pair and one before it; both calls must fail with a nonzero result and name
    // the id.
    EXPECT_NE(Meridan_NMS::readGeneratedParameter(&wdog.component(), type, 0x10000027, &value), 0);
    EXPECT_NE(Meridan_NMS::writeGeneratedParameter(&wdog.component(), type, 0x10000024, &value), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__QD70_Watchdog::parameter_read_func: undefined parameter id '0x10000027'\n"
              "error: Component__QD70_Watchdog::parameter_write_func: undefined parameter id '0x10000024'\n");
}

}  // namespace test_qd70_watchdog_kernel
