// The engine listens to the exit-code trace source of every traced component
// from the end of elaboration to the end of the simulation.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/FakeTraceSystem.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::startEngine;
using zg_test::FieldRow;

// Short names for the field types used in the rows below, because the type decides whether a
// source is accepted: EXITCODE has to be signed and KIND a string.
constexpr std::uint32_t kSigned = RUVO::v1::kFieldSigned;
constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kString = RUVO::v1::kFieldString;

/// A component trace with one source "Ravlen.Error.exit_code" of `fields`
/// after an unrelated source.
struct ExitCodeComponent
{
    // Both sources get the same fields, so the name alone can make the engine choose the second
    // one.
    explicit ExitCodeComponent(std::vector<FieldRow> fields)
    {
        component.sources.push_back(std::make_unique<zg_test::TestSource>("Other.source", "", fields));
        component.sources.push_back(std::make_unique<zg_test::TestSource>("Ravlen.Error.exit_code", "", fields));
    }
    // Index 1 relies on the push order in the constructor, where the unrelated source comes first.
    zg_test::TestSource& exitCode() { return *component.sources[1]; }
    zg_test::TestComponent component;
};

// Each row gives name, type, size and offset. The number sits in bytes 8 to 11, and the two texts
// start at bytes 14 and 21 with size 0, since their lengths vary from event to event.
std::vector<FieldRow> const kComplete = {
    {"EXITCODE", kSigned, 4, 8, {}}, {"KIND", kString, 0, 14, {}}, {"REASON", kString, 0, 21, {}}};

// Keeps the engine's info lines about registering and unregistering, in the order reported. The
// prefix "registerExitCodeTrace(" is 22 characters long; the unregister line starts differently
// and is therefore compared whole.
std::vector<std::string> registrationTraces()
{
    std::vector<std::string> lines;
    for (std::string const& line : controller().reports.texts("info", "SimulationEngine"))
        if (line.compare(0, 22, "registerExitCodeTrace(") == 0 || line == "unregisterExitCodeTrace()")
            lines.push_back(line);
    return lines;
}

// Four of the six components each fail one check: KIND missing, EXITCODE unsigned, KIND numeric,
// EXITCODE missing. A rejected source skips its own component alone, so the memory, which comes
// after the four cores, is still registered.
TEST(EngineExitCodes, ListensToEverySuitableSourceUntilTheEnd)
{
    startEngine();
    controller().reports.set_verbosity_level(500);
    ExitCodeComponent top(kComplete);
    ExitCodeComponent noKind({{"EXITCODE", kSigned, 4, 8, {}}});
    ExitCodeComponent unsignedCode({{"EXITCODE", kUnsigned, 4, 8, {}}, {"KIND", kString, 0, 14, {}}});
    ExitCodeComponent kindNumber({{"EXITCODE", kSigned, 4, 8, {}}, {"KIND", kSigned, 4, 12, {}}});
    ExitCodeComponent noCode({{"KIND", kString, 0, 14, {}}});
    ExitCodeComponent second(kComplete);
    // Declared after the components and so destroyed before them; the targets hold plain pointers
    // to their traces.
    FaultSubsystem platform;
    platform.targets->top().trace = &top.component;
    platform.targets->core(0).trace = &noKind.component;
    platform.targets->core(1).trace = &unsignedCode.component;
    platform.targets->core(2).trace = &kindNumber.component;
    platform.targets->core(3).trace = &noCode.component;
    platform.targets->mem().trace = &second.component;
    platform.elaborate();

    EXPECT_EQ(1u, top.exitCode().callbackCount());
    EXPECT_EQ(1u, second.exitCode().callbackCount());
    // The unrelated source has the same suitable fields, yet nothing may be registered on it.
    EXPECT_EQ(0u, top.component.sources[0]->classes.size());
    std::string const source = "registerExitCodeTrace(): trace source Ravlen.Error.exit_code of component ";
    EXPECT_EQ((std::vector<std::string>{
                  "registerExitCodeTrace(): registering exit code for component Meridan\n",
                  source + "Meridan.core0 field KIND not present -> skipping\n",
                  source + "Meridan.core1 - EXITCODE is not an integer type -> skipping\n",
                  source + "Meridan.core2 - KIND is not a string type -> skipping\n",
                  source + "Meridan.core3 field EXITCODE not present -> skipping\n",
                  "registerExitCodeTrace(): registering exit code for component Meridan.mem\n",
              }),
              registrationTraces());

    // An event with its texts stored behind their lengths.
    unsigned char record[32] = {};
    // The record follows the offsets in kComplete. The length 5 at byte 12 counts "halt" with its
    // terminator, which fills bytes 14 to 18; the length 4 at byte 19 belongs to "bye" in bytes 21
    // to 24.
    std::int32_t const code = -3;
    std::memcpy(record + 8, &code, sizeof code);
    record[12] = 5;
    std::memcpy(record + 14, "halt", 5);
    record[19] = 4;
    std::memcpy(record + 21, "bye", 4);
    top.exitCode().fire(record);

    controller().reports.clear();
    // Ends the subsystem while both component traces still exist, so their callback counts can be
    // read afterwards. Two sources were registered, but one unregister line covers them both.
    platform.base.reset();
    EXPECT_EQ(0u, top.exitCode().callbackCount());
    EXPECT_EQ(0u, second.exitCode().callbackCount());
    EXPECT_EQ((std::vector<std::string>{"unregisterExitCodeTrace()"}), registrationTraces());
}

TEST(EngineExitCodes, RefusedRegistrationStopsTheWholeRegistration)
{
    startEngine();
    // The component traces outlive the platform, whose end lets go of them.
    ExitCodeComponent top(kComplete);
    ExitCodeComponent later(kComplete);
    FaultSubsystem platform;
    // Has to be set before elaborate(), during which the engine registers its callbacks.
    top.exitCode().refuseRegistration = true;
    platform.targets->top().trace = &top.component;
    platform.targets->mem().trace = &later.component;
    platform.elaborate();
    EXPECT_EQ((std::vector<std::string>{"registerExitCodeTrace(): failed to register event class callback for trace "
                                        "source Ravlen.Error.exit_code of component Meridan"}),
              controller().reports.texts("error", "SimulationEngine"));
    // Unlike an unsuitable source, which is skipped, a refused callback ends the loop over the
    // components: the memory's trace is suitable but comes after the top and gets no callback.
    EXPECT_EQ(0u, later.exitCode().callbackCount());
}

}  // namespace
