// The trace object of an interrupt-controller component: which of the
// component's sources it traces for each kind and option, a source that
// cannot be registered among others that can, the message command names, and
// how its lines leave it (trace window, the flush after a completed ITS
// command, unbuffered writes, the step with its prefix). Components are the
// stand-in's sources on a component trace of our own.
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/DorvikParameters.h"
#include "plugins/text_trace/PerComponentGICv3.h"
#include "plugins/text_trace/TraceStream.h"

#include "DorvikTestSupport.h"
#include "GICv3TestComponent.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test_per_component_gicv3 {

using namespace gicv3_test;
using dorvik::GICv3Options;
using dorvik::PerComponentGICv3;
using dorvik::TraceStream;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using zentra_standin::TraceEnumElement;
using zentra_standin::TraceFieldRow;
using zg_test::TempDir;
using namespace zentra_standin::rows;

/// The object `create` makes for `type` on `component`'s sources, its lines
/// labelled "gicd" and written to `stream`; null when none is made.
std::unique_ptr<PerComponentGICv3> makeObject(Dorvik& plugin, GICv3Component& component, char const* type,
                                              GICv3Options const& options,
                                              std::shared_ptr<TraceStream> stream = nullptr)
{
    std::unique_ptr<Dorvik::PerComponent> made =
        PerComponentGICv3::create(plugin, &component.trace, "cpu0", "gicd", std::move(stream), type, options);
    return std::unique_ptr<PerComponentGICv3>(static_cast<PerComponentGICv3*>(made.release()));
}

/// The group a source belongs to, by its name: W register writes, U register
/// updates, R register reads, L LPI pending changes, C the CPU interface's
/// messages, D the redistributor's messages, I the translation service.
char groupOf(std::string const& source)
{
    if (source.find("MemoryMapped_Write") != std::string::npos)
        return 'W';
    if (source.find("MemoryMapped_Read") != std::string::npos)
        return 'R';
    if (source.rfind("GICv3_RegUpdated", 0) == 0)
        return 'U';
    if (source.find("PendingUpdate") != std::string::npos)
        return 'L';
    if (source.rfind("GICv3_CPUInterface_Comms", 0) == 0)
        return 'C';
    if (source.rfind("GICv3_Redistributor_Comms", 0) == 0)
        return 'D';
    return 'I';
}

/// The sources whose event makes the object queue a line, each fired alone.
std::set<std::string> tracedSources(GICv3Component& component, PerComponentGICv3& object)
{
    std::set<std::string> traced;
    for (std::string const& name : component.sourceNames()) {
        component.fire(name.c_str());
        if (object.hasPending())
            traced.insert(name);
        object.resetParts();
    }
    return traced;
}

/// The component's sources of the groups in `groups`.
std::set<std::string> sourcesOf(GICv3Component const& component, std::string const& groups)
{
    std::set<std::string> sources;
    for (std::string const& name : component.sourceNames()) {
        if (groups.find(groupOf(name)) != std::string::npos)
            sources.insert(name);
    }
    return sources;
}

// The sources traced by kind and options; every component offers every
// interrupt-controller source, so only the kind and the options decide.
TEST(GICv3Object, KindsAndOptionsSelectTheSources)
{
    struct Case
    {
        char const* type;
        GICv3Options options;
        char const* groups;  // null: no object
    };
    GICv3Options const defaults;
    auto with = [](bool reads, uint32_t comms, bool its, bool traceGicv3 = true) {
        GICv3Options options;
        options.traceGicv3 = traceGicv3;
        options.traceGicv3Reads = reads;
        options.traceGicv3Comms = comms;
        options.traceGicv3Its = its;
        return options;
    };
    Case const cases[] = {
        // The defaults: writes and updates everywhere, LPI changes on the
        // two redistributors.
        {"GICv3Distributor", defaults, "WU"},
        {"GICv3Redistributor", defaults, "WUL"},
        {"GICv4Redistributor", defaults, "WUL"},
        {"GICv3RedistributorInternal", defaults, "WU"},
        {"GICv4RedistributorInternal", defaults, "WU"},
        {"GICv3CPUInterface", defaults, "WU"},
        {"GICv3InterruptTranslationService", defaults, "WU"},
        {"GICv4InterruptTranslationService", defaults, "WU"},
        // Without trace_gicv3 no object, whatever the others say.
        {"GICv3InterruptTranslationService", with(true, 7, true, false), nullptr},
        {"GICv3Distributor", with(true, 7, true, false), nullptr},
        // Reads on every kind.
        {"GICv3Distributor", with(true, 0, false), "WUR"},
        {"GICv4InterruptTranslationService", with(true, 0, false), "WUR"},
        {"GICv3Redistributor", with(true, 0, false), "WULR"},
        // The three message bits: 1 the CPU interface, 2 the redistributors,
        // 4 the distributor and the internal redistributors.
        {"GICv3Distributor", with(false, 5, false), "WUD"},
        {"GICv3CPUInterface", with(false, 5, false), "WUC"},
        {"GICv3Redistributor", with(false, 5, false), "WUL"},
        {"GICv3Redistributor", with(false, 4, false), "WUL"},
        {"GICv3Redistributor", with(false, 2, false), "WULD"},
        {"GICv4Redistributor", with(false, 6, false), "WULD"},
        {"GICv3Distributor", with(false, 2, false), "WU"},
        {"GICv4RedistributorInternal", with(false, 4, false), "WUD"},
        {"GICv3CPUInterface", with(false, 6, false), "WU"},
        // Higher bits are ignored.
        {"GICv3CPUInterface", with(false, 8, false), "WU"},
        // ITS commands on the two translation services only.
        {"GICv3InterruptTranslationService", with(false, 0, true), "WUI"},
        {"GICv4InterruptTranslationService", with(false, 0, true), "WUI"},
        {"GICv3Redistributor", with(false, 0, true), "WUL"},
        // Everything at once.
        {"GICv4InterruptTranslationService", with(true, 7, true), "WURI"},
        // Not an interrupt-controller kind, or not spelt exactly.
        {"PIPTCache", defaults, nullptr},
        {"gicv3distributor", defaults, nullptr},
        {nullptr, defaults, nullptr},
    };
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.type != nullptr ? c.type : "(null)") + " " + (c.groups ? c.groups : "none"));
        GICv3Component component{GICv3Component::EveryKind{}};
        std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, c.type, c.options);
        if (c.groups == nullptr) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->label(), "gicd");
        EXPECT_EQ(object->shortName(), "cpu0");
        EXPECT_EQ(object->kind(), c.type);
        ASSERT_TRUE(object->attach(c.options));
        ASSERT_TRUE(object->enable());
        EXPECT_EQ(tracedSources(component, *object), sourcesOf(component, c.groups));
    }
}

// With every option on, each kind traces every source the stand-in gives it
// and skips the others silently; a component of a listed kind without any of
// the sources attaches and writes nothing.
TEST(GICv3Object, SourcesAComponentLacksAreSkipped)
{
    struct Case
    {
        zentra_standin::TraceKind kind;
        char const* type;
        bool tracesAll;
    };
    Case const cases[] = {
        {zentra_standin::kTraceGicDistributor, "GICv3Distributor", true},
        {zentra_standin::kTraceGicv3Redistributor, "GICv3Redistributor", true},
        {zentra_standin::kTraceGicv4RedistributorInternal, "GICv4RedistributorInternal", true},
        {zentra_standin::kTraceGicCpuInterface, "GICv3CPUInterface", true},
        {zentra_standin::kTraceGicv4Its, "GICv4InterruptTranslationService", true},
        // Sources of no interrupt-controller kind.
        {zentra_standin::kTraceCache, "GICv3Distributor", false},
    };
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    GICv3Options everything;
    everything.traceGicv3Reads = true;
    everything.traceGicv3Comms = 7;
    everything.traceGicv3Its = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        GICv3Component component(c.kind);
        std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, c.type, everything);
        ASSERT_NE(object, nullptr);
        CaptureStderr();
        EXPECT_TRUE(object->attach(everything));
        EXPECT_EQ(GetCapturedStderr(), "");
        ASSERT_TRUE(object->enable());
        EXPECT_NE(object->part(), nullptr);
        std::vector<std::string> const names = component.sourceNames();
        std::set<std::string> const all(names.begin(), names.end());
        EXPECT_EQ(tracedSources(component, *object), c.tracesAll ? all : std::set<std::string>{});
    }
}

// With no operation selected the object has no part and writes nothing.
TEST(GICv3Object, WithoutAnAttachThereIsNoPart)
{
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    GICv3Options options;
    std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, "GICv3Distributor", options);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->part(), nullptr);
    EXPECT_FALSE(object->hasPending());
    zg::TextBuffer step(16);
    object->emitStep(step, 1, "ns");
    object->resetParts();
    EXPECT_EQ(step.view(), "");
}

// The register-write fields without A3.
std::vector<TraceFieldRow> const kWriteWithoutA3 = {
    u32("VALUE"), u32("UPDATED_VALUE"), text("REG_NAME"), u8("BANKED"), u8("A2"), u8("A1"), u8("A0")};

// A source that lacks a field fails the attach with the missing-field
// message; the component's other sources are registered all the same, and
// the failed one makes no line.
TEST(GICv3Object, AFailingSourceLeavesTheOthersAttached)
{
    char const* const broken = "GICv3_Distributor.MemoryMapped_Write";
    GICv3Component component(zentra_standin::kTraceGicDistributor,
                             {{broken, 0, kWriteWithoutA3.data(), kWriteWithoutA3.size()}});
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    GICv3Options options;
    options.traceGicv3Reads = true;
    std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, "GICv3Distributor", options);
    ASSERT_NE(object, nullptr);
    CaptureStderr();
    EXPECT_FALSE(object->attach(options));
    EXPECT_EQ(GetCapturedStderr(), "Error: No field A3 found in GICv3_Distributor.MemoryMapped_Write trace source\n");
    ASSERT_TRUE(object->enable());
    std::set<std::string> expected = sourcesOf(component, "WUR");
    expected.erase(broken);
    EXPECT_EQ(tracedSources(component, *object), expected);
}

// With updated-registers a write source without UPDATED_VALUE fails; reads
// and updates never ask for it.
TEST(GICv3Object, UpdatedRegistersNeedsTheUpdatedValueOnWritesOnly)
{
    std::vector<TraceFieldRow> const writeWithoutUpdated = {u32("VALUE"), text("REG_NAME"), u8("BANKED"), u8("A3"),
                                                            u8("A2"),     u8("A1"),         u8("A0")};
    char const* const broken = "GICv3_Distributor.MemoryMapped_Write";
    for (bool updated : {false, true}) {
        SCOPED_TRACE(updated);
        GICv3Component component(zentra_standin::kTraceGicDistributor,
                                 {{broken, 0, writeWithoutUpdated.data(), writeWithoutUpdated.size()}});
        dorvik_test::Instance plugin =
            dorvik_test::instantiate({dorvik_test::value(dorvik::kUpdatedRegisters, updated ? 1 : 0)});
        GICv3Options options;
        options.traceGicv3Reads = true;
        std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, "GICv3Distributor", options);
        CaptureStderr();
        EXPECT_EQ(object->attach(options), !updated);
        EXPECT_EQ(GetCapturedStderr(),
                  updated ? "Error: No field UPDATED_VALUE found in GICv3_Distributor.MemoryMapped_Write trace source\n"
                          : "");
    }
}

/// Fires one source and returns the one line it queued (without the line
/// feed), emptying the object's lines.
std::string lineOf(GICv3Component& component, PerComponentGICv3& object, char const* source,
                   std::vector<Value> const& values)
{
    component.fire(source, values);
    std::string text(object.part()->lines().text().view());
    object.resetParts();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// With updated-registers the write lines show the value after the write;
// reads and register updates still show VALUE.
TEST(GICv3Object, UpdatedRegistersChangesWriteLinesOnly)
{
    std::vector<Value> const values = {{"VALUE", 3}, {"UPDATED_VALUE", 7}, {"REG_NAME", "GICD_CTLR"}};
    struct Case
    {
        char const* source;
        char const* plain;
        char const* updated;
    };
    Case const cases[] = {
        {"GICv3_Distributor.MemoryMapped_Write", "R GICD_CTLR 00000003", "R GICD_CTLR 00000007"},
        {"GICv3_Distributor.MemoryMapped_Write64", "R GICD_CTLR 00000000:00000003", "R GICD_CTLR 00000000:00000007"},
        {"GICv3_Distributor.MemoryMapped_Read", "RR GICD_CTLR 00000003", "RR GICD_CTLR 00000003"},
        {"GICv3_RegUpdated32", "R GICD_CTLR 00000003", "R GICD_CTLR 00000003"},
        {"GICv3_RegUpdated64", "R GICD_CTLR 0000000000000003", "R GICD_CTLR 0000000000000003"},
    };
    for (bool updated : {false, true}) {
        dorvik_test::Instance plugin =
            dorvik_test::instantiate({dorvik_test::value(dorvik::kUpdatedRegisters, updated ? 1 : 0)});
        GICv3Component component(zentra_standin::kTraceGicDistributor);
        GICv3Options options;
        options.traceGicv3Reads = true;
        std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, "GICv3Distributor", options);
        ASSERT_TRUE(object->attach(options));
        ASSERT_TRUE(object->enable());
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.source) + (updated ? " updated" : ""));
            EXPECT_EQ(lineOf(component, *object, c.source, values), updated ? c.updated : c.plain);
        }
    }
}

// COMMAND element names are kept by the low 8 bits of their values (0x105
// under 0x05), a later element replacing an earlier one with the same low
// byte, as the source spells them; a code without a name shows its digits.
TEST(GICv3Object, MessageCommandNamesByTheirLowByte)
{
    static constexpr TraceEnumElement kCommands[] = {{0x105, "ACTIVATE"}, {0x20, "CLEAR"}, {0x320, "SET"}};
    static constexpr TraceFieldRow kMessage[] = {named("COMMAND", 1, kCommands), u8("DATA_LENGTH"), bytes("DATA")};
    GICv3Component component(zentra_standin::kTraceGicv3Redistributor,
                             {{"GICv3_Redistributor_Comms_SendBelow", 0, kMessage, 3},
                              {"GICv3_Redistributor_Comms_ReceiveBelow", 0, kMessage, 3}});
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    GICv3Options options;
    options.traceGicv3Comms = 2;
    std::unique_ptr<PerComponentGICv3> object = makeObject(*plugin, component, "GICv3Redistributor", options);
    ASSERT_TRUE(object->attach(options));
    ASSERT_TRUE(object->enable());
    std::vector<uint8_t> const data = {0x20, 0x05, 0x00};
    char const* const send = "GICv3_Redistributor_Comms_SendBelow";
    char const* const receive = "GICv3_Redistributor_Comms_ReceiveBelow";
    EXPECT_EQ(lineOf(component, *object, send, {{"COMMAND", 5}, {"DATA_LENGTH", 3}, {"DATA", data}}),
              "SEND 3 ACTIVATE 20:05:00");
    EXPECT_EQ(lineOf(component, *object, receive, {{"COMMAND", 0x20}}), "RECV 0 SET ");
    EXPECT_EQ(lineOf(component, *object, receive, {{"COMMAND", 0x1f}}), "RECV 0 UNKNOWN_COMMAND_0x1f ");
}

/// A plug-in that notes, at each flush, the lines the object had queued.
class FlushRecorder final : public Dorvik
{
public:
    FlushRecorder(uint32_t count, vexal::VOKAParameterValue_t const* values) : Dorvik("TRACE.test", count, values) {}
    void flushAll() override
    {
        flushedLines.emplace_back(watched != nullptr ? watched->part()->lines().text().view() : "");
        Dorvik::flushAll();
    }
    PerComponentGICv3* watched = nullptr;
    std::vector<std::string> flushedLines;
};

dorvik_test::Instance recorder(std::vector<vexal::VOKAParameterValue_t> const& values)
{
    return dorvik_test::Instance(new FlushRecorder(static_cast<uint32_t>(values.size()), values.data()));
}

// Events are taken inside the trace window only; a completed ITS command
// taken there runs the plug-in's flush after queueing its line, which counts
// one instruction, so completions can close the window.
TEST(GICv3Object, TheWindowAndTheFlushAfterACompletion)
{
    dorvik_test::Instance plugin = recorder({dorvik_test::value(dorvik::kStartInstructionCount, 100),
                                             dorvik_test::value(dorvik::kEndInstructionCount, 200)});
    auto& flushes = static_cast<FlushRecorder&>(*plugin);
    GICv3Component component(zentra_standin::kTraceGicv3Its);
    GICv3Options options;
    options.traceGicv3Its = true;
    std::unique_ptr<PerComponentGICv3> object =
        makeObject(*plugin, component, "GICv3InterruptTranslationService", options);
    ASSERT_TRUE(object->attach(options));
    ASSERT_TRUE(object->enable());
    flushes.watched = object.get();
    char const* const complete = "GICv3_CommandComplete";
    char const* const sync = "GICv3_CommandStart_VSYNC";

    // Before the window: no line, no flush, no count.
    component.fire(complete, {{"SUCCESS", 1}});
    component.fire(sync, {{"VCPU", 3}});
    EXPECT_FALSE(object->hasPending());
    EXPECT_TRUE(flushes.flushedLines.empty());
    EXPECT_EQ(plugin->instructionCounter(), 0u);

    while (plugin->instructionCounter() < 100)
        plugin->flushAll();
    flushes.flushedLines.clear();
    // At S: the start's line, then the completion's, then the flush.
    component.fire(sync, {{"VCPU", 3}});
    component.fire(complete, {{"COMMAND_TYPE", 0x25}, {"SUCCESS", 1}});
    ASSERT_EQ(flushes.flushedLines.size(), 1u);
    EXPECT_EQ(flushes.flushedLines[0], "EXEC VSYNC VCPU:0x0003\nEXEC_END VSYNC SUCCESS\n");
    EXPECT_EQ(plugin->instructionCounter(), 101u);
    object->resetParts();

    while (plugin->instructionCounter() < 200)
        plugin->flushAll();
    flushes.flushedLines.clear();
    // At E the completion is taken and moves the count past the window.
    component.fire(complete, {{"SUCCESS", 1}});
    EXPECT_EQ(plugin->instructionCounter(), 201u);
    EXPECT_EQ(flushes.flushedLines.size(), 1u);
    object->resetParts();
    // At 201 nothing is taken, a completion neither queues nor counts.
    component.fire(sync, {{"VCPU", 3}});
    component.fire(complete, {{"SUCCESS", 1}});
    EXPECT_FALSE(object->hasPending());
    EXPECT_EQ(plugin->instructionCounter(), 201u);
    EXPECT_EQ(flushes.flushedLines.size(), 1u);
}

// Only the completion flushes: other ITS events leave the count alone.
TEST(GICv3Object, OnlyACompletionCounts)
{
    dorvik_test::Instance plugin = recorder({});
    GICv3Component component(zentra_standin::kTraceGicv3Its);
    GICv3Options options;
    options.traceGicv3Its = true;
    options.traceGicv3Reads = true;
    std::unique_ptr<PerComponentGICv3> object =
        makeObject(*plugin, component, "GICv3InterruptTranslationService", options);
    ASSERT_TRUE(object->attach(options));
    ASSERT_TRUE(object->enable());
    for (std::string const& name : component.sourceNames()) {
        if (name != "GICv3_CommandComplete")
            component.fire(name.c_str());
    }
    EXPECT_EQ(plugin->instructionCounter(), 0u);
    EXPECT_TRUE(static_cast<FlushRecorder&>(*plugin).flushedLines.empty());
    component.fire("GICv3_CommandComplete");
    EXPECT_EQ(plugin->instructionCounter(), 1u);
}

// The step: each pending line after the prefix with the component's label,
// in arrival order; after the step nothing is pending and the next step
// writes nothing.
TEST(GICv3Object, TheStepWritesEachLineWithItsPrefix)
{
    TempDir dir("gicv3");
    std::string const path = dir.file("trace.txt");
    dorvik_test::Instance plugin = dorvik_test::instantiate({});
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    GICv3Options options;
    options.traceGicv3Reads = true;
    std::unique_ptr<PerComponentGICv3> object =
        makeObject(*plugin, component, "GICv3Distributor", options, TraceStream::openFile(path));
    ASSERT_TRUE(object->attach(options));
    ASSERT_TRUE(object->enable());
    component.fire("GICv3_Distributor.MemoryMapped_Read", {{"VALUE", 0x12}, {"REG_NAME", "GICD_CTLR"}});
    component.fire("GICv3_Distributor.MemoryMapped_Write", {{"VALUE", 1}, {"REG_NAME", "GICD_CTLR"}});
    object->writeStep(1250, "ns");
    object->resetParts();
    object->writeStep(1300, "ns");
    object->stream()->flush();
    EXPECT_EQ(dorvik_test::readFile(path), "1250 ns gicd RR GICD_CTLR 00000012\n"
                                           "1250 ns gicd R GICD_CTLR 00000001\n");
    // Disabled with its core, the object takes no more events.
    ASSERT_TRUE(object->disable());
    component.fire("GICv3_Distributor.MemoryMapped_Read", {{"VALUE", 0x12}, {"REG_NAME", "GICD_CTLR"}});
    EXPECT_FALSE(object->hasPending());
}

// Unbuffered, each line reaches the file before the next event.
TEST(GICv3Object, UnbufferedWritesEachLineAtOnce)
{
    TempDir dir("gicv3");
    std::string const path = dir.file("trace.txt");
    dorvik_test::Instance plugin = dorvik_test::instantiate({dorvik_test::value(dorvik::kUnbuffered, 1)});
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    GICv3Options options;
    std::unique_ptr<PerComponentGICv3> object =
        makeObject(*plugin, component, "GICv3Distributor", options, TraceStream::openFile(path));
    ASSERT_TRUE(object->attach(options));
    ASSERT_TRUE(object->enable());
    component.fire("GICv3_Distributor.MemoryMapped_Write", {{"VALUE", 1}, {"REG_NAME", "GICD_CTLR"}});
    EXPECT_FALSE(object->hasPending());
    std::string const first = dorvik_test::readFile(path);
    EXPECT_NE(first.find(" gicd R GICD_CTLR 00000001\n"), std::string::npos) << first;
    component.fire("GICv3_RegUpdated32", {{"VALUE", 2}, {"REG_NAME", "GICD_CTLR"}});
    std::string const both = dorvik_test::readFile(path);
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_NE(both.find(" gicd R GICD_CTLR 00000002\n", first.size()), std::string::npos) << both;
}

}  // namespace test_per_component_gicv3
