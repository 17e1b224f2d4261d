// Recorded event files: what each kind of field value gives a consumer, where
// in the core's instructions each event arrives, and the reason each bad line
// refuses the whole file.

#include "stand-ins/zentra/EventScript.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/ZentraCore.h"

#include "tests/stand-ins/zentra/CountingHost.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zentra_standin::ComponentSources;
using zentra_standin::EventScript;
using zentra_standin::ScriptEvent;
using zentra_standin::SubComponentTrace;
using zentra_standin::ZentraCore;

// Two cores and a translation service under platform paths.
class ScriptRig : public zentra_standin::ScriptTargets
{
public:
    ScriptRig()
        : cpu0_("Meridan.host.cluster0.cpu0", nullptr, host_, "Cluster", 64, nullptr),
          se_("Meridan.se.cpu", nullptr, host_, "Enclave", 32, nullptr, zentra_standin::kTraceCoreM),
          its_(zentra_standin::kTraceGicv3Its)
    {
    }

    int coreIndex(std::string const& path) override
    {
        if (path == "Meridan.host.cluster0.cpu0")
            return 0;
        return path == "Meridan.se.cpu" ? 1 : -1;
    }
    ComponentSources const* component(std::string const& path) override
    {
        if (path == "Meridan.host.cluster0.cpu0")
            return &cpu0_.traceSources();
        if (path == "Meridan.se.cpu")
            return &se_.traceSources();
        return path == "Meridan.host.gic.its" ? &its_.sources() : nullptr;
    }

    // Parses the text and hands each core its events.
    std::string load(std::string const& text)
    {
        std::string error;
        if (!EventScript::parse(text, *this, &script_, &error))
            return error;
        std::vector<ScriptEvent const*> perCore[2];
        for (ScriptEvent const& event : script_.events())
            perCore[event.core].push_back(&event);
        cpu0_.setScriptedEvents(perCore[0]);
        se_.setScriptedEvents(perCore[1]);
        return "";
    }
    void runTo(std::uint64_t cycles)
    {
        while (host_.cycles_ < cycles) {
            host_.cycles_ = std::min(cycles, host_.cycles_ + 100);
            cpu0_.reportSlice(host_.cycles_);
            se_.reportSlice(host_.cycles_);
        }
    }

    zentra_test::CountingHost host_;
    ZentraCore cpu0_;
    ZentraCore se_;
    SubComponentTrace its_;
    EventScript script_;
};

struct FieldCase
{
    char const* name;
    char const* line;      // after "Meridan.host.cluster0.cpu0 2 "
    char const* recorded;  // what a consumer of the source sees
};

void PrintTo(FieldCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptFieldKinds : public testing::TestWithParam<FieldCase>
{};

TEST_P(ScriptFieldKinds, TheConsumerSeesTheValueBetweenInstAndInstEndOfItsInstruction)
{
    FieldCase const& c = GetParam();
    ScriptRig rig;
    ASSERT_EQ(rig.load(std::string("Meridan.host.cluster0.cpu0 2 ") + c.line), "");
    zg_test::TraceEventRecorder core(rig.cpu0_.getComponentTrace());
    ASSERT_TRUE(core.attach("INST_END"));
    ASSERT_TRUE(core.attach("SIGNAL"));
    ASSERT_TRUE(core.attach("INFO_EXCEPTION_REASON"));
    rig.runTo(3);
    EXPECT_EQ(core.events, (std::vector<std::string>{"INST_END", c.recorded, "INST_END", "INST_END"}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScriptFieldKinds,
    testing::Values(FieldCase{"Integer", "Meridan.host.cluster0.cpu0 SIGNAL NUMBER=0x2a",
                              "SIGNAL NUMBER=0x2a ASSERTED=0 SIGNAL=nIRQ DESCRIPTION= PAYLOAD=#"},
                    FieldCase{"Decimal", "Meridan.host.cluster0.cpu0 SIGNAL NUMBER=4294967295",
                              "SIGNAL NUMBER=0xffffffff ASSERTED=0 SIGNAL=nIRQ DESCRIPTION= PAYLOAD=#"},
                    FieldCase{"Boolean", "Meridan.host.cluster0.cpu0 SIGNAL ASSERTED=1",
                              "SIGNAL NUMBER=0x0 ASSERTED=1 SIGNAL=nIRQ DESCRIPTION= PAYLOAD=#"},
                    FieldCase{"EnumerationByName", "Meridan.host.cluster0.cpu0 SIGNAL SIGNAL=nFIQ",
                              "SIGNAL NUMBER=0x0 ASSERTED=0 SIGNAL=nFIQ DESCRIPTION= PAYLOAD=#"},
                    FieldCase{"EnumerationByValue", "Meridan.host.cluster0.cpu0 SIGNAL SIGNAL=4",
                              "SIGNAL NUMBER=0x0 ASSERTED=0 SIGNAL=nSEI DESCRIPTION= PAYLOAD=#"},
                    FieldCase{"Text", "Meridan.host.cluster0.cpu0 INFO_EXCEPTION_REASON REASON=\"a \\\"b\\\" \\\\c\"",
                              "INFO_EXCEPTION_REASON CODE=0x0 TAKEN=0 KIND=Synchronous REASON=a \"b\" \\c SYNDROME=#"},
                    FieldCase{"ByteArray", "Meridan.host.cluster0.cpu0 INFO_EXCEPTION_REASON SYNDROME=#0102aBff",
                              "INFO_EXCEPTION_REASON CODE=0x0 TAKEN=0 KIND=Synchronous REASON= SYNDROME=#0102abff"},
                    FieldCase{"AbsentFields", "Meridan.host.cluster0.cpu0 SIGNAL",
                              "SIGNAL NUMBER=0x0 ASSERTED=0 SIGNAL=nIRQ DESCRIPTION= PAYLOAD=#"}),
    [](testing::TestParamInfo<FieldCase> const& info) { return std::string(info.param.name); });

TEST(ScriptEvents, ACoreFiresOnTheInterruptControllerAndLinesKeepTheirOrder)
{
    ScriptRig rig;
    ASSERT_EQ(rig.load("Meridan.host.cluster0.cpu0 150 Meridan.host.gic.its GICv3_CommandStart_INT DEVICE=7 ID=9\n"
                       "\n"
                       "Meridan.host.cluster0.cpu0 150 Meridan.host.gic.its GICv3_ITS_TranslationStart START=1\n"
                       "Meridan.se.cpu 20 Meridan.se.cpu DEBUG_EVENT EVENT=Watchpoint VALUE=0x10\n"),
              "");
    zg_test::TraceEventRecorder its(rig.its_);
    ASSERT_TRUE(its.attach("GICv3_CommandStart_INT"));
    ASSERT_TRUE(its.attach("GICv3_ITS_TranslationStart"));
    zg_test::TraceEventRecorder cpu0(rig.cpu0_.getComponentTrace());
    ASSERT_TRUE(cpu0.attach("INST"));
    // The cluster core's INST events seen when the first ITS event arrives.
    struct Moment
    {
        zg_test::TraceEventRecorder* cpu0;
        std::size_t instructions = 0;
        static void note(void* self, RUVO::v1::EventClass*, void const*)
        {
            auto* const moment = static_cast<Moment*>(self);
            moment->instructions = moment->cpu0->events.size();
        }
    } moment{&cpu0};
    RUVO::v1::EventClass* const commands = rig.its_.GetTraceSource("GICv3_CommandStart_INT")->CreateEventClass(0);
    ASSERT_EQ(commands->RegisterCallback(&Moment::note, &moment), vexal::VOKA_STATUS_OK);
    zg_test::TraceEventRecorder se(rig.se_.getComponentTrace());
    ASSERT_TRUE(se.attach("DEBUG_EVENT"));
    ASSERT_TRUE(se.attach("SYNC"));
    rig.runTo(300);
    EXPECT_EQ(its.events, (std::vector<std::string>{"GICv3_CommandStart_INT DEVICE=0x7 ID=0x9",
                                                    "GICv3_ITS_TranslationStart DEVICE_ID=0x0 EVENT_ID=0x0 START=1"}));
    ASSERT_EQ(cpu0.events.size(), 300u);
    EXPECT_EQ(moment.instructions, 150u);
    EXPECT_EQ(commands->UnregisterCallback(&Moment::note, &moment), vexal::VOKA_STATUS_OK);
    // With nobody on the microcontroller's instructions, its event comes at
    // the end of the slice that holds instruction 20: after that slice's SYNC.
    EXPECT_EQ(se.events, (std::vector<std::string>{"SYNC", "DEBUG_EVENT EVENT=Watchpoint VALUE=0x10", "SYNC", "SYNC"}));
}

// Where an event lands among the core's own events: one recorder on both.
TEST(ScriptEvents, TheEventComesWithinItsInstruction)
{
    ScriptRig rig;
    ASSERT_EQ(rig.load("Meridan.host.cluster0.cpu0 2 Meridan.host.cluster0.cpu0 WFI_END\n"), "");
    zg_test::TraceEventRecorder recorder(rig.cpu0_.getComponentTrace());
    for (char const* name : {"INST_START", "INST_END", "WFI_END", "PERIODIC"})
        ASSERT_TRUE(recorder.attach(name));
    rig.runTo(3);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"INST_START", "INST_END", "INST_START", "WFI_END", "INST_END",
                                                         "INST_START", "INST_END"}));
}

struct RefusalCase
{
    char const* name;
    char const* text;
    char const* error;
};

void PrintTo(RefusalCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptRefusals : public testing::TestWithParam<RefusalCase>
{};

TEST_P(ScriptRefusals, ABadLineRefusesTheWholeFileWithItsReason)
{
    RefusalCase const& c = GetParam();
    ScriptRig rig;
    std::string const good = "Meridan.host.cluster0.cpu0 5 Meridan.host.cluster0.cpu0 WFI_END\n";
    EXPECT_EQ(rig.load(good + c.text), c.error);
    EXPECT_TRUE(rig.script_.events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRefusals,
    testing::Values(
        RefusalCase{"UnknownCore", "Meridan.host.cluster0.cpu9 5 Meridan.se.cpu WFI_END",
                    "line 2: unknown core \"Meridan.host.cluster0.cpu9\""},
        RefusalCase{"BadCount", "Meridan.se.cpu 5x Meridan.se.cpu WFI_END", "line 2: \"5x\" is no instruction count"},
        RefusalCase{"CountTooLarge", "Meridan.se.cpu 18446744073709551616 Meridan.se.cpu WFI_END",
                    "line 2: \"18446744073709551616\" is no instruction count"},
        RefusalCase{"CountBehind", "Meridan.host.cluster0.cpu0 4 Meridan.se.cpu WFI_END",
                    "line 2: count 4 is behind the previous one of \"Meridan.host.cluster0.cpu0\""},
        RefusalCase{"UnknownInstance", "Meridan.se.cpu 1 Meridan.host.gic.its9 WFI_END",
                    "line 2: unknown instance \"Meridan.host.gic.its9\""},
        RefusalCase{"UnknownSource", "Meridan.se.cpu 1 Meridan.se.cpu SPSR",
                    "line 2: \"Meridan.se.cpu\" has no source \"SPSR\""},
        RefusalCase{"UnknownField", "Meridan.se.cpu 1 Meridan.se.cpu DEBUG_EVENT VALUES=1",
                    "line 2: source \"DEBUG_EVENT\" has no field \"VALUES\""},
        RefusalCase{"FieldTwice", "Meridan.se.cpu 1 Meridan.se.cpu DEBUG_EVENT VALUE=1 VALUE=2",
                    "line 2: field \"VALUE\" is given twice"},
        RefusalCase{"NotAField", "Meridan.se.cpu 1 Meridan.se.cpu DEBUG_EVENT VALUE",
                    "line 2: \"VALUE\" is not FIELD=value"},
        RefusalCase{"TooFewWords", "Meridan.se.cpu 1 Meridan.se.cpu",
                    "line 2: expected <core path> <count> <instance path> <source> [FIELD=value]..."},
        RefusalCase{"OpenQuote", "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 EVENT MESSAGE=\"open",
                    "line 2: a quoted text is not closed"},
        RefusalCase{"IntegerTooWide",
                    "Meridan.se.cpu 1 Meridan.host.gic.its GICv3_CommandStart_INVALL "
                    "COLLECTION=0x10000",
                    "line 2: field \"COLLECTION\" cannot take the value 0x10000"},
        RefusalCase{"BooleanTwo", "Meridan.se.cpu 1 Meridan.host.gic.its GICv3_ITS_TranslationStart START=2",
                    "line 2: field \"START\" cannot take the value 2"},
        RefusalCase{"UnknownElement", "Meridan.se.cpu 1 Meridan.se.cpu DEBUG_EVENT EVENT=Sleep",
                    "line 2: field \"EVENT\" cannot take the value Sleep"},
        RefusalCase{"TextUnquoted", "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 EVENT MESSAGE=hello",
                    "line 2: field \"MESSAGE\" cannot take the value hello"},
        RefusalCase{"BadEscape", "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 EVENT MESSAGE=\"a\\n\"",
                    "line 2: field \"MESSAGE\" cannot take the value \"a\\n\""},
        RefusalCase{"OddHexDigits", "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 SIGNAL PAYLOAD=#123",
                    "line 2: field \"PAYLOAD\" cannot take the value #123"},
        RefusalCase{"BytesTooMany",
                    "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 SIGNAL PAYLOAD=#"
                    "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000",
                    "line 2: field \"PAYLOAD\" cannot take the value #"
                    "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000"}),
    [](testing::TestParamInfo<RefusalCase> const& info) { return std::string(info.param.name); });

TEST(ScriptRefusalsAtTheBounds, ALineOverOneMebibyteAndATextOverItsRoom)
{
    ScriptRig rig;
    std::string const head = "Meridan.host.cluster0.cpu0 9 Meridan.host.cluster0.cpu0 EVENT MESSAGE=\"";
    // The text's room, terminator included, is 256 bytes.
    EXPECT_EQ(rig.load(head + std::string(255, 'a') + "\""), "");
    EXPECT_EQ(rig.script_.events().size(), 1u);
    EXPECT_NE(rig.load(head + std::string(256, 'a') + "\""), "");
    std::string const longLine = head + std::string(EventScript::kMaxLine, 'a') + "\"";
    EXPECT_EQ(rig.load("\n" + longLine), "line 2: the line is longer than 1 MiB");
}

}  // namespace
