// The lines of interrupt-controller components: the field descriptors and
// their enumeration names, then every line kind from records the stand-in's
// sources make, checked against lines typed out by hand.
#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamGICv3Part.h"
#include "stand-ins/zentra/TraceTables.h"

#include "GICv3TestComponent.h"
#include "PellamReader.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_gicv3_lines {

using namespace gicv3_test;
using namespace zentra_standin::rows;
using dorvik::FieldSlot;
using dorvik::SimpleTraceField;
using dorvik::SimpleTraceFieldBase;
using zentra_standin::TraceEnumElement;
using zentra_standin::TraceFieldRow;

// Descriptors ---------------------------------------------------------------

std::string printed(SimpleTraceFieldBase const& field, void const* record)
{
    zg::TextBuffer text(1);
    field.print(text, record);
    // The view points into the local buffer, so the text is copied out before the buffer goes.
    return std::string(text.view());
}

// Each fixed-width descriptor reads exactly its width from a value that is
// stored wider, with its digits zero-padded.
TEST(GICv3Fields, EachTypePrintsItsWidth)
{
    struct Case
    {
        std::unique_ptr<SimpleTraceFieldBase> field;
        // Kept at 64 bits even for narrow types, so that a descriptor reading too much would show
        // the extra digits.
        uint64_t stored;
        char const* expected;
    };
    // 0x1ff read as one byte gives ff, 0x12345 as two bytes gives 2345, and 0x1deadbeef as four
    // bytes loses its leading 1. For bool, 0x80 has its low bit clear and must still print 1.
    Case cases[] = {
        {std::make_unique<SimpleTraceField<bool>>(), 0, "0"},
        {std::make_unique<SimpleTraceField<bool>>(), 1, "1"},
        {std::make_unique<SimpleTraceField<bool>>(), 0x80, "1"},
        {std::make_unique<SimpleTraceField<unsigned char>>(), 0x1ff, "0xff"},
        {std::make_unique<SimpleTraceField<unsigned short>>(), 0xab, "0x00ab"},
        {std::make_unique<SimpleTraceField<unsigned short>>(), 0x12345, "0x2345"},
        {std::make_unique<SimpleTraceField<unsigned int>>(), 0, "0x00000000"},
        {std::make_unique<SimpleTraceField<unsigned int>>(), 0x1deadbeef, "0xdeadbeef"},
        {std::make_unique<SimpleTraceField<unsigned long long>>(), 1, "0x0000000000000001"},
        {std::make_unique<SimpleTraceField<unsigned long long>>(), 0x123456789abcdef0, "0x123456789abcdef0"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Two zero bytes come before the value, so a descriptor that ignored its slot's offset
        // would print the wrong digits.
        unsigned char record[2 + 8] = {};
        // Copies the value in the host's byte order. With the low byte first, a one-byte read at
        // offset 2 of 0x1ff finds ff, which is what the narrow cases rely on.
        std::memcpy(record + 2, &c.stored, 8);
        // The slot gives offset, size and largest size: the value starts at byte 2 and is stored
        // in 8 bytes, whatever width the descriptor prints.
        c.field->slot = FieldSlot{2, 8, 8};
        EXPECT_EQ(printed(*c.field, record), c.expected);
    }
}

/// A field with an enumeration given element by element, repeated codes
/// allowed (the trace sources' own lists refuse them).
class EnumFieldType : public RUVO::v1::EventFieldType
{
public:
    explicit EnumFieldType(std::vector<std::pair<uint32_t, char const*>> elements) : elements_(std::move(elements)) {}
    // There is no way back to a source; the test hands the source itself to bindToSource.
    RUVO::v1::TraceSource* GetSource() override { return nullptr; }
    uint32_t GetIndex() override { return 0; }
    // Must stay the same as the name EnumSource::GetField compares with.
    char const* GetName() override { return "ERROR"; }
    char const* GetDescription() override { return ""; }
    uint32_t GetType() override { return 3; }
    // Four bytes, the same width as the code the test copies into its record.
    uint16_t GetSize() override { return 4; }
    uint16_t GetMaxSize() override { return 4; }
    uint32_t GetNumEnumElements() override { return static_cast<uint32_t>(elements_.size()); }
    // Gives the elements in the order they were listed, repeated codes included, which lets the
    // test see which of two names wins. An index past the end makes at() throw. The name handed
    // out is the stored pointer, not a copy.
    vexal::VOKAReturn_t GetEnumElement(uint32_t index, uint32_t* value, char const** name) override
    {
        *value = elements_.at(index).first;
        *name = elements_.at(index).second;
        return vexal::VOKA_STATUS_OK;
    }
    // Finds no name for any code, so a name that reaches the printed text must have come from
    // walking the elements.
    char const* LookupEnum(uint32_t /*value*/) override { return nullptr; }

private:
    // The names are bare pointers; the test passes string literals, which live as long as the
    // program.
    std::vector<std::pair<uint32_t, char const*>> elements_;
};

/// A source with the one field ERROR.
class EnumSource : public RUVO::v1::TraceSource
{
public:
    explicit EnumSource(std::vector<std::pair<uint32_t, char const*>> elements) : field_(std::move(elements)) {}
    int32_t GetId() override { return 0; }
    char const* GetName() override { return "GICv3_CommandComplete"; }
    char const* GetDescription() override { return ""; }
    uint32_t GetNumFields() override { return 1; }
    // An unknown name gives null. The case that asks for COMMAND_TYPE depends on this to reach a
    // descriptor bound to a field that is not there. The pointer returned is to a member, so it is
    // good only while the source lives.
    RUVO::v1::EventFieldType* GetField(char const* name) override
    {
        return std::strcmp(name, "ERROR") == 0 ? &field_ : nullptr;
    }
    RUVO::v1::EventFieldType* GetFieldByIndex(uint32_t index) override { return index == 0 ? &field_ : nullptr; }
    // No event class is needed, as the test fills its record by hand.
    RUVO::v1::EventClass* CreateEventClass(uint32_t /*mask*/) override { return nullptr; }
    // The four holder methods report success and keep nothing, so no counter is ever touched
    // through this source.
    vexal::VOKAReturn_t AddEnableHolder(uint32_t* /*counter*/) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t AddSecondaryEnableHolder(uint64_t* /*counter*/) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveEnableHolder(uint32_t* /*counter*/) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveSecondaryEnableHolder(uint64_t* /*counter*/) override { return vexal::VOKA_STATUS_OK; }

private:
    EnumFieldType field_;
};

// Names lose the beginning they all share, and only that.
TEST(GICv3Fields, EnumerationNamesLoseTheirSharedBeginning)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<uint32_t, char const*>> elements;
        char const* field;
        uint32_t code;
        char const* expected;
    };
    // ERR_NONE and ERR_TIMEOUT share ERR_, which leaves NONE and TIMEOUT. KIND_MAP is wholly
    // contained in KIND_MAPD, so the shared part is all eight of its characters and code 2 prints
    // D. A single name shares everything with itself and prints as nothing. Codes without a name
    // are written in hexadecimal without leading zeros.
    Case const cases[] = {
        {"a shared beginning", {{0, "ERR_NONE"}, {5, "ERR_TIMEOUT"}}, "ERROR", 0, "NONE"},
        {"a shared beginning", {{0, "ERR_NONE"}, {5, "ERR_TIMEOUT"}}, "ERROR", 5, "TIMEOUT"},
        {"the shared part is cut at the shortest name", {{1, "KIND_MAP"}, {2, "KIND_MAPD"}}, "ERROR", 2, "D"},
        {"no shared first character", {{0, "NONE"}, {1, "TIMEOUT"}}, "ERROR", 1, "TIMEOUT"},
        {"one element is all shared", {{7, "ERR_NONE"}}, "ERROR", 7, ""},
        {"the later of two with one code",
         {{3, "ERR_FIRST"}, {3, "ERR_SECOND"}, {4, "ERR_OTHER"}},
         "ERROR",
         3,
         "SECOND"},
        {"a code without a name", {{0, "ERR_NONE"}, {5, "ERR_TIMEOUT"}}, "ERROR", 0x1f, "UNKNOWN_0x1f"},
        {"a code of eight digits", {{0, "ERR_NONE"}}, "ERROR", 0xdeadbeef, "UNKNOWN_0xdeadbeef"},
        {"no elements", {}, "ERROR", 0, "UNKNOWN_0x0"},
        {"a field the source lacks", {{0, "ERR_NONE"}}, "COMMAND_TYPE", 0, "UNKNOWN_0x0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the field, so it outlives the descriptor that is bound to it.
        EnumSource source(c.elements);
        SimpleTraceField<dorvik::EnumField> field;
        // Binding is where the descriptor gets its names; the place of the code in the record is
        // set separately below.
        field.bindToSource(&source, c.field);
        unsigned char record[2 + 4] = {};
        std::memcpy(record + 2, &c.code, 4);
        // Offset 2 and four bytes, matching the copy above.
        field.slot = FieldSlot{2, 4, 4};
        EXPECT_EQ(printed(field, record), c.expected);
    }
}

// A text the model stored without its zero byte is shown up to its stored
// count (a variable-size field) or its size (a fixed one): whatever follows
// it in the record never reaches the line.
TEST(GICv3Fields, TextsEndWithTheirFieldNotPastIt)
{
    struct Case
    {
        char const* what;
        // A size of 0 marks a variable-size field: its count is held in the two bytes before the
        // offset, and the third number limits how much is shown.
        FieldSlot slot;
        char const* expected;
    };
    // A count of 3 before "ABC", then bytes of the next field.
    static unsigned char const record[] = {0, 0, 3, 0, 'A', 'B', 'C', 'X', 'Y', 'Z', 0};
    // At offset 4 the count is 3, which gives ABC, or AB with room for two. A size of 2 makes the
    // field fixed and the count is not used. At offset 8 the two bytes before it are the letters C
    // and X; read as a count they far exceed the room of 64, so it is the zero byte after YZ that
    // ends the text.
    Case const cases[] = {
        {"counted", FieldSlot{4, 0, 64}, "ABC"},
        {"count cut to the room", FieldSlot{4, 0, 2}, "AB"},
        {"fixed size", FieldSlot{4, 2, 2}, "AB"},
        {"a zero byte within the count", FieldSlot{8, 0, 64}, "YZ"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SimpleTraceField<char const*> field;
        field.slot = c.slot;
        EXPECT_EQ(printed(field, record), c.expected);
    }
}

// Covers the two ways a text gets into a line: the register name has a slot of its own, while the
// decoded command name goes through a field set's descriptor.
TEST(GICv3Fields, RegisterAndDecodeLinesReadNoTextPastItsCount)
{
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    PellamGICv3Part& part = component.part;
    // A count of 3 before "ABC", then the bytes of another field.
    static unsigned char const record[] = {0, 0, 3, 0, 'A', 'B', 'C', 'X', 'Y', 'Z', 0};
    // Only the name's slot is set. The value and the bank flag stay unbound and read as zero,
    // hence the eight zeros and no rd_ part in the expected line.
    part.registers[PellamGICv3Part::kRegisterRead32].regName = FieldSlot{4, 0, 64};
    part.format(PellamGICv3Part::kRegisterRead32, record);
    // fieldSetIndex gives -1 for a name it does not know, which this cast would turn into a huge
    // index, so the name must be one of the known sources.
    auto const decode = static_cast<unsigned>(PellamGICv3Part::fieldSetIndex("GICv3_CommandDecode"));
    // Index 6 is the command name: it follows the offset at 0, the four data words at 1 to 4 and
    // the valid flag at 5.
    part.fieldSet(decode).fields[6]->slot = FieldSlot{4, 0, 64};
    // Field sets are numbered after the fixed line kinds, so a set's kind is kFirstFieldSet plus
    // its index.
    part.format(PellamGICv3Part::kFirstFieldSet + decode, record);
    // Both lines come out together in the order they were formatted. The valid flag is unbound and
    // reads as zero, so the decode line ends in ERROR.
    EXPECT_EQ(component.takeLines(), "RR ABC 00000000\n"
                                     "DECODE 0x00000000 0000000000000000:0000000000000000:0000000000000000:"
                                     "0000000000000000 ABC ERROR\n");
}

// Lines ------------------------------------------------------------------------

struct LineCase
{
    char const* source;
    // A field that is not listed reads as zero, or as empty for a text or an array; many edge
    // cases are built on that.
    std::vector<Value> values;
    // The text without timestamp, component label or newline; expectLines adds the newline.
    char const* line;
};

// The component must already have the sources bound. Lines are taken after each event and compared
// whole, so an event that made two lines, or none, fails at its own case.
void expectLines(GICv3Component& component, std::vector<LineCase> const& cases)
{
    for (LineCase const& c : cases) {
        SCOPED_TRACE(c.line);
        component.fire(c.source, c.values);
        EXPECT_EQ(component.takeLines(), std::string(c.line) + "\n");
    }
}

// All six sources are bound on the distributor. The register name is plain text in the record, so
// GICR_ and GITS_ names can be tested through the same sources.
constexpr char kRead[] = "GICv3_Distributor.MemoryMapped_Read";
constexpr char kRead64[] = "GICv3_Distributor.MemoryMapped_Read64";
constexpr char kWrite[] = "GICv3_Distributor.MemoryMapped_Write";
constexpr char kWrite64[] = "GICv3_Distributor.MemoryMapped_Write64";
constexpr char kUpdate32[] = "GICv3_RegUpdated32";
constexpr char kUpdate64[] = "GICv3_RegUpdated64";

// Stops at the first source that fails to bind and leaves the rest unbound, so callers must check
// the result before firing events.
bool bindRegisters(GICv3Component& component)
{
    // Each source is paired with the kind of its own width and direction. The kind decides the
    // layout: RR for reads, R for writes and updates, and a colon between the halves of 64-bit
    // reads and writes.
    return component.bind(kRead, PellamGICv3Part::kRegisterRead32) &&
           component.bind(kRead64, PellamGICv3Part::kRegisterRead64) &&
           component.bind(kWrite, PellamGICv3Part::kRegisterWrite32) &&
           component.bind(kWrite64, PellamGICv3Part::kRegisterWrite64) &&
           component.bind(kUpdate32, PellamGICv3Part::kRegisterUpdate32) &&
           component.bind(kUpdate64, PellamGICv3Part::kRegisterUpdate64);
}

class GICv3RegisterLines : public testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no event is fired on a
    // source that is not bound.
    void SetUp() override { ASSERT_TRUE(bindRegisters(component)); }

    // Each test gets a fixture object of its own, so no queued line passes from one test to the
    // next.
    GICv3Component component{zentra_standin::kTraceGicDistributor};
};

// A function and not a table inside the test, because the reader test writes the same lines to a
// file.
std::vector<LineCase> workedRegisterLines()
{
    // The affinities run from A3 down to A0, so A1 of 1 and A0 of 3 give rd_0_0_1_3. A 64-bit read
    // of 0x80000801 has an empty upper half and shows 00000000:80000801, while the update of
    // ICH_LR0_EL2 shows its 16 digits unbroken.
    return {
        {kRead, {{"VALUE", 0x12}, {"REG_NAME", "GICD_CTLR"}}, "RR GICD_CTLR 00000012"},
        {kRead,
         {{"VALUE", 6}, {"REG_NAME", "GICR_WAKER"}, {"BANKED", 1}, {"A1", 1}, {"A0", 3}},
         "RR rd_0_0_1_3.GICR_WAKER 00000006"},
        {kWrite, {{"VALUE", 1}, {"REG_NAME", "GICR_CTLR"}, {"BANKED", 1}}, "R rd_0_0_0_0.GICR_CTLR 00000001"},
        {kRead64, {{"VALUE", 0x80000801}, {"REG_NAME", "GITS_BASER0"}}, "RR GITS_BASER0 00000000:80000801"},
        {kWrite64, {{"VALUE", 0xb80000004000f403}, {"REG_NAME", "GITS_CBASER"}}, "R GITS_CBASER b8000000:4000f403"},
        {kUpdate64, {{"VALUE", 0x4000000000000027}, {"REG_NAME", "ICH_LR0_EL2"}}, "R ICH_LR0_EL2 4000000000000027"},
    };
}

TEST_F(GICv3RegisterLines, WorkedLines)
{
    expectLines(component, workedRegisterLines());
}

std::vector<LineCase> registerEdgeLines()
{
    // BANKED counts as set for any value but zero: 0x80 shows the affinities just as 1 does. With
    // an empty name the blanks around it remain, and a banked line still ends its prefix with the
    // dot.
    return {
        // Affinities in decimal without leading zeros.
        {kRead,
         {{"REG_NAME", "X"}, {"BANKED", 1}, {"A3", 0}, {"A2", 9}, {"A1", 10}, {"A0", 99}},
         "RR rd_0_9_10_99.X 00000000"},
        {kWrite,
         {{"REG_NAME", "X"}, {"BANKED", 0x80}, {"A3", 100}, {"A2", 255}, {"A1", 0}, {"A0", 1}},
         "R rd_100_255_0_1.X 00000000"},
        // BANKED zero: the affinities are not shown, whatever they hold.
        {kRead, {{"REG_NAME", "X"}, {"A3", 1}, {"A2", 2}, {"A1", 3}, {"A0", 4}}, "RR X 00000000"},
        // An empty name, unbanked and banked.
        {kRead, {}, "RR  00000000"},
        {kRead, {{"BANKED", 1}}, "RR rd_0_0_0_0. 00000000"},
        // 64 bits of 1: split on reads and writes, whole on updates.
        {kRead64, {{"VALUE", 1}, {"REG_NAME", "X"}}, "RR X 00000000:00000001"},
        {kWrite64, {{"VALUE", 1}, {"REG_NAME", "X"}}, "R X 00000000:00000001"},
        {kUpdate64, {{"VALUE", 1}, {"REG_NAME", "X"}}, "R X 0000000000000001"},
        {kUpdate32, {{"VALUE", 0xffffffff}, {"REG_NAME", "GICD_ISENABLER1"}}, "R GICD_ISENABLER1 ffffffff"},
        // The write's own value, not the register's value after it.
        {kWrite, {{"VALUE", 3}, {"UPDATED_VALUE", 7}, {"REG_NAME", "X"}}, "R X 00000003"},
    };
}

TEST_F(GICv3RegisterLines, EdgeValues)
{
    expectLines(component, registerEdgeLines());
}

// With updated-registers the write lines show UPDATED_VALUE.
TEST(GICv3RegisterLinesUpdated, WritesShowTheUpdatedValue)
{
    // A component of its own, since the fixture binds the write sources without the updated-value
    // flag.
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    ASSERT_TRUE(component.bind(kWrite, PellamGICv3Part::kRegisterWrite32, true));
    ASSERT_TRUE(component.bind(kWrite64, PellamGICv3Part::kRegisterWrite64, true));
    // The flag has no effect on a read: the binding succeeds and the line below shows VALUE.
    ASSERT_TRUE(component.bind(kRead, PellamGICv3Part::kRegisterRead32, true));
    // With VALUE 3 and UPDATED_VALUE 0x700000000, the 64-bit write prints 00000007:00000000: the
    // upper half is 7, the lower half is zero, and the 3 appears nowhere.
    expectLines(
        component,
        {
            {kWrite, {{"VALUE", 3}, {"UPDATED_VALUE", 7}, {"REG_NAME", "X"}}, "R X 00000007"},
            {kWrite64, {{"VALUE", 3}, {"UPDATED_VALUE", 0x700000000}, {"REG_NAME", "X"}}, "R X 00000007:00000000"},
            {kRead, {{"VALUE", 3}, {"REG_NAME", "X"}}, "RR X 00000003"},
        });
}

// A write source without UPDATED_VALUE cannot be bound for updated values.
TEST(GICv3RegisterLinesUpdated, AReadSourceHasNoUpdatedValueToBind)
{
    GICv3Component component(zentra_standin::kTraceGicDistributor);
    // Capturing starts before the bind, because the message is written while the bind fails.
    testing::internal::CaptureStderr();
    // Bound as a write, a read source lacks the field.
    EXPECT_FALSE(component.bind(kRead, PellamGICv3Part::kRegisterWrite32, true));
    // The message must name the missing field. Fetching the captured text also ends the capture.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UPDATED_VALUE"), std::string::npos);
}

// Lines queue in arrival order; each gets the prefix when the step is
// written, and writing does not empty the list.
TEST_F(GICv3RegisterLines, LinesQueueInOrderAndGetThePrefix)
{
    dorvik::PellamGICv3Part& part = component.part;
    component.fire(kRead, {{"VALUE", 0x12}, {"REG_NAME", "GICD_CTLR"}});
    component.fire(kWrite, {{"VALUE", 1}, {"REG_NAME", "GICD_CTLR"}});
    zg::TextBuffer step(1);
    // The time, the unit and the component's label are put before each queued line, not once per
    // step.
    part.emitStep(step, 1250, "ns");
    EXPECT_EQ(step.view(), "1250 ns gicd RR GICD_CTLR 00000012\n"
                           "1250 ns gicd R GICD_CTLR 00000001\n");
    // Since the lines are still queued, a second emitStep without a reset would write them again;
    // reset() must follow each written step.
    EXPECT_TRUE(part.pending());
    part.reset();
    EXPECT_FALSE(part.pending());
    // The buffer belongs to the caller and is not touched by the part's reset, so it is emptied
    // too. Otherwise the text of the first step would still be there in the last check.
    step.reset();
    part.emitStep(step, 1300, "ns");
    EXPECT_EQ(step.view(), "");
}

// ITS commands ------------------------------------------------------------------

// Element names as the worked lines show them after their shared beginning.
constexpr TraceEnumElement kCommandTypes[] = {{3, "KIND_INT"}, {8, "KIND_MAPD"}, {9, "KIND_MAPC"}};
// Two names are needed to leave anything to print: the shared ERR_ is cut, and a list of one name
// would be cut to nothing.
constexpr TraceEnumElement kErrors[] = {{0, "ERR_NONE"}, {1, "ERR_DEVICE_OUT_OF_RANGE"}};
constexpr TraceFieldRow kCommandComplete[] = {named("COMMAND_TYPE", 4, kCommandTypes), named("ERROR", 4, kErrors),
                                              flag("SUCCESS")};
// DEVICE stored wider than the line reads it.
constexpr TraceFieldRow kWideVmapi[] = {u32("DEVICE"), u16("VCPU"), u32("ID"), u32("PHYSICAL_ID")};

std::vector<TraceSourceRow> itsRows()
{
    // The last number in each row is the count of its fields and must agree with the array: three
    // for the completion, four for the mapping.
    return {{"GICv3_CommandComplete", 0, kCommandComplete, 3}, {"GICv3_CommandStart_VMAPI", 0, kWideVmapi, 4}};
}

class GICv3ItsLines : public testing::Test
{
protected:
    // Binds the sources before a test fires any of them.
    void SetUp() override { component.bindEveryFieldSet(); }

    GICv3Component component{zentra_standin::kTraceGicv3Its, itsRows()};
};

std::vector<LineCase> workedCommandLines()
{
    // COMMAND_TYPE 8 is KIND_MAPD, printed as MAPD once the shared KIND_ is cut. A completion
    // shows its error name only when SUCCESS is zero. Each value has the digits of its type: eight
    // for a 32-bit DEVICE, four for a 16-bit COLLECTION, two for an 8-bit SIZE.
    return {
        {"GICv3_CommandDecode",
         {{"OFFSET", 0x40},
          {"DATA_0", 0x0000000200000008},
          {"DATA_1", 4},
          {"DATA_2", 0x8000000080010000},
          {"DATA_3", 0},
          {"VALID", 1},
          {"COMMAND_NAME", "MAPD"}},
         "DECODE 0x00000040 0000000200000008:0000000000000004:8000000080010000:0000000000000000 MAPD SUCCESS"},
        {"GICv3_CommandStart_MAPD",
         {{"VALID", 1}, {"DEVICE", 2}, {"ITT_ADDRESS", 0x80010000}, {"SIZE", 4}},
         "EXEC MAPD VALID:1 DEVICE:0x00000002 ITT_ADDRESS:0x0000000080010000 SIZE:0x04"},
        {"GICv3_CommandComplete", {{"COMMAND_TYPE", 8}, {"SUCCESS", 1}}, "EXEC_END MAPD SUCCESS"},
        {"GICv3_CommandStart_MAPC",
         {{"VALID", 1}, {"COLLECTION", 1}, {"TARGET", 0x10000}},
         "EXEC MAPC VALID:1 COLLECTION:0x0001 TARGET:0x0000000000010000"},
        {"GICv3_CommandStart_INT", {{"DEVICE", 2}, {"ID", 5}}, "EXEC INT DEVICE:0x00000002 ID:0x00000005"},
        {"GICv3_CommandComplete",
         {{"COMMAND_TYPE", 3}, {"ERROR", 1}, {"SUCCESS", 0}},
         "EXEC_END INT ERROR DEVICE_OUT_OF_RANGE"},
        {"GICv3_CommandStart_VMOVP",
         {{"VCPU", 3}, {"TARGET_ADDRESS", 0x20000}, {"SEQUENCE_NUM", 1}, {"ITS_LIST", 1}},
         "EXEC VMOVP VCPU:0x0003 TARGET_ADDRESS:0x0000000000020000 SEQUENCE_NUM:0x0001 ITS_LIST:0x0001"},
        {"GICv3_CommandStart_VSYNC", {{"VCPU", 3}}, "EXEC VSYNC VCPU:0x0003"},
    };
}

TEST_F(GICv3ItsLines, WorkedCommandLines)
{
    expectLines(component, workedCommandLines());
}

std::vector<LineCase> commandEdgeLines()
{
    // The same DEVICE of 0x12345 prints in full on INT and as 0x2345 on VMAPI, which reads 16 bits
    // although the row above stores 32. Error 7 is not in the list and prints as UNKNOWN_0x7.
    return {
        // Zeros with all their digits.
        {"GICv3_CommandStart_MAPD", {}, "EXEC MAPD VALID:0 DEVICE:0x00000000 ITT_ADDRESS:0x0000000000000000 SIZE:0x00"},
        {"GICv3_CommandStart_MAPC", {}, "EXEC MAPC VALID:0 COLLECTION:0x0000 TARGET:0x0000000000000000"},
        {"GICv3_CommandStart_MOVALL", {}, "EXEC MOVALL SOURCE:0x0000000000000000 TARGET:0x0000000000000000"},
        // DEVICE of 32 bits, and of 16 on the virtual mappings.
        {"GICv3_CommandStart_INT", {{"DEVICE", 0x12345}}, "EXEC INT DEVICE:0x00012345 ID:0x00000000"},
        {"GICv3_CommandStart_VMAPI",
         {{"DEVICE", 0x12345}},
         "EXEC VMAPI DEVICE:0x2345 VCPU:0x0000 ID:0x00000000 PHYSICAL_ID:0x00000000"},
        // A decode that failed still shows its words; an empty name leaves
        // two blanks.
        {"GICv3_CommandDecode",
         {{"DATA_3", 0xffffffffffffffff}, {"COMMAND_NAME", "MAPD"}},
         "DECODE 0x00000000 0000000000000000:0000000000000000:0000000000000000:ffffffffffffffff MAPD ERROR"},
        {"GICv3_CommandDecode",
         {{"VALID", 1}},
         "DECODE 0x00000000 0000000000000000:0000000000000000:0000000000000000:0000000000000000  SUCCESS"},
        // Codes without a name.
        {"GICv3_CommandComplete", {{"COMMAND_TYPE", 0x1f}, {"SUCCESS", 1}}, "EXEC_END UNKNOWN_0x1f SUCCESS"},
        {"GICv3_CommandComplete", {{"COMMAND_TYPE", 9}, {"ERROR", 7}}, "EXEC_END MAPC ERROR UNKNOWN_0x7"},
    };
}

TEST_F(GICv3ItsLines, CommandEdgeValues)
{
    expectLines(component, commandEdgeLines());
}

// Table walks, table writes, translations --------------------------------------

std::vector<LineCase> workedTableLines()
{
    // The printed label is not always the source's field name: on collection maps COLLECTION_ID
    // appears as ID, and both ADDRESS and PROC_NUM appear as TARGET. Widths differ by source too,
    // as a collection's ID has 16 digits on a walk but four on a failed one. Walks that fail end
    // in FAULT.
    return {
        {"GICv3_TableWalk_Device",
         {{"DEVICE_ID", 2}, {"ITT_ADDRESS", 0x80010000}, {"INTERRUPT_BITS", 4}},
         "TABLE_RD DEVICE DEVICE_ID:0x00000002 ITT_ADDRESS:0x0000000080010000 INTERRUPT_BITS:0x04"},
        {"GICv3_TableWalk_ITT",
         {{"ITT_ADDRESS", 0x80010000}, {"ID", 5}, {"PHYSICAL_ID", 0x2005}, {"COLLECTION_ID", 1}},
         "TABLE_RD ITT ITT_ADDRESS:0x0000000080010000 ID:0x00000005 PHYSICAL_ID:0x00002005 COLLECTION_ID:0x0001"},
        {"GICv3_TableWalk_Collection",
         {{"ID", 1}, {"TARGET", 0x10000}},
         "TABLE_RD COLLECTION ID:0x0000000000000001 TARGET:0x0000000000010000"},
        {"GICv3_TableWalk_DeviceInvalid", {{"DEVICE_ID", 7}}, "TABLE_RD DEVICE_ID:0x00000007 FAULT"},
        {"GICv3_TableWalk_CollectionInvalid", {{"ID", 9}}, "TABLE_RD COLLECTION ID:0x0009 FAULT"},
        {"Ravlen.Warning.GICv3_InvalidTargetAddress",
         {{"PROCESSOR_NUM", 0x11}},
         "INVALID PROCESSOR_NUM:0x0000000000000011"},
        {"GICv3_MAPDMap",
         {{"DEVICE_ID", 2}, {"ITT_ADDRESS", 0x80010000}, {"INTERRUPT_BITS", 4}},
         "TABLE_WR DEVICE_MAP DEVICE_ID:0x00000002 ITT_ADDRESS:0x0000000080010000 INTERRUPT_BITS:0x04"},
        {"GICv3_MOVI",
         {{"DEVICE_ID", 2},
          {"ITT_ADDRESS", 0x80010000},
          {"ID", 5},
          {"PHYSICAL_ID", 0x2005},
          {"OLD_COLLECTION_ID", 1},
          {"NEW_COLLECTION_ID", 2},
          {"MOVE_REQUIRED", 1}},
         "TABLE_WR ITT_REMAP DEVICE_ID:0x00000002 ITT_ADDRESS:0x0000000080010000 ID:0x00000005 "
         "PHYSICAL_ID:0x00002005 OLD_COLLECTION_ID:0x0001 NEW_COLLECTION_ID:0x0002 MOVE_REQUIRED:1"},
        {"GICv3_MAPCMap",
         {{"COLLECTION_ID", 1}, {"ADDRESS", 0x10000}},
         "TABLE_WR COLLECTION_MAP ID:0x0001 TARGET:0x0000000000010000"},
        {"GICv3_MAPCMapMonolithic",
         {{"COLLECTION_ID", 2}, {"PROC_NUM", 3}},
         "TABLE_WR COLLECTION_MAP ID:0x0002 TARGET:0x0000000000000003"},
        {"GICv3_MAPCUnmap", {{"COLLECTION_ID", 2}}, "TABLE_WR COLLECTION_UNMAP ID:0x0002"},
        {"GICv3_ITS_TranslationStart",
         {{"DEVICE_ID", 2}, {"EVENT_ID", 5}, {"START", 1}},
         "TRANSLATE DeviceID:0x00000002 EventID:0x00000005 START"},
        {"GICv3_ITS_TranslationStatus",
         {{"DEVICE_ID", 2}, {"EVENT_ID", 5}, {"SUCCESS", 1}},
         "TRANSLATE DeviceID:0x00000002 EventID:0x00000005 SUCCESS"},
    };
}

TEST_F(GICv3ItsLines, WorkedTableLines)
{
    expectLines(component, workedTableLines());
}

std::vector<LineCase> tableEdgeLines()
{
    // PROC_NUM of 0xffffffff must be widened with zeros to 00000000ffffffff, not with its top bit.
    // Both translation sources end in IGNORED when their flag is zero, whether that flag is START
    // or SUCCESS.
    return {
        {"GICv3_TableWalk_VCPU",
         {},
         "TABLE_RD VCPU VCPU:0x0000 TARGET:0x0000000000000000 VPT_ADDRESS:0x0000000000000000 VINTERRUPT_BITS:0x00"},
        {"GICv3_TableWalk_ITT_VLPI",
         {{"VCPU", 0xffff}},
         "TABLE_RD ITT_VLPI ITT_ADDRESS:0x0000000000000000 ID:0x00000000 PHYSICAL_ID:0x00000000 VCPU:0xffff"},
        {"GICv3_TableWalk_ITTInvalid",
         {{"ITT_ADDRESS", 0x80010000}, {"ID", 5}},
         "TABLE_RD ITT ITT_ADDRESS:0x0000000080010000 ID:0x00000005 FAULT"},
        {"GICv3_VMAPP_Map",
         {{"VCPU", 1}, {"TARGET_ADDRESS", 0x20000}, {"VPT_ADDRESS", 0x81000000}},
         "TABLE_WR VCPU_MAP VCPU:0x0001 TARGET_ADDRESS:0x0000000000020000 VPT_ADDRESS:0x0000000081000000"},
        {"GICv3_VMAPP_Unmap", {}, "TABLE_WR VCPU_UNMAP VCPU:0x0000"},
        {"GICv3_MAPDUnmap", {{"DEVICE_ID", 2}}, "TABLE_WR DEVICE_UNMAP DEVICE_ID:0x00000002"},
        {"GICv3_MAPI",
         {{"DEVICE_ID", 2}, {"COLLECTION_ID", 1}},
         "TABLE_WR ITT_MAP DEVICE_ID:0x00000002 ITT_ADDRESS:0x0000000000000000 ID:0x00000000 "
         "PHYSICAL_ID:0x00000000 COLLECTION_ID:0x0001"},
        {"GICv3_DISCARD",
         {{"ID", 5}},
         "TABLE_WR ITT_UNMAP DEVICE_ID:0x00000000 ITT_ADDRESS:0x0000000000000000 ID:0x00000005"},
        {"GICv3_VMAPI",
         {{"VIRTUAL_ID", 0x20}, {"VCPU", 3}},
         "TABLE_WR ITT_VMAP DEVICE_ID:0x00000000 ITT_ADDRESS:0x0000000000000000 ID:0x00000000 "
         "PHYSICAL_ID:0x00000000 VIRTUAL_ID:0x00000020 VCPU:0x0003"},
        {"GICv3_VMOVI",
         {{"OLD_VCPU", 1}, {"NEW_VCPU", 2}},
         "TABLE_WR ITT_VREMAP DEVICE_ID:0x00000000 ID:0x00000000 VIRTUAL_ID:0x00000000 PHYSICAL_ID:0x00000000 "
         "OLD_VCPU:0x0001 NEW_VCPU:0x0002 MOVE_REQUIRED:0"},
        {"GICv3_MAPCMapMonolithic",
         {{"PROC_NUM", 0xffffffff}},
         "TABLE_WR COLLECTION_MAP ID:0x0000 TARGET:0x00000000ffffffff"},
        {"GICv3_ITS_TranslationStart", {}, "TRANSLATE DeviceID:0x00000000 EventID:0x00000000 IGNORED"},
        {"GICv3_ITS_TranslationStatus", {}, "TRANSLATE DeviceID:0x00000000 EventID:0x00000000 IGNORED"},
    };
}

TEST_F(GICv3ItsLines, TableEdgeValues)
{
    expectLines(component, tableEdgeLines());
}

// LPI pending changes and messages ----------------------------------------------

/// The redistributor's field sets and both components' messages.
bool bindMessages(GICv3Component& redistributor, GICv3Component& cpuInterface)
{
    // This call's outcome is not part of the returned value, which covers only the four message
    // sources.
    redistributor.bindEveryFieldSet();
    return redistributor.bind("GICv3_Redistributor_Comms_SendBelow", PellamGICv3Part::kRedistributorSendBelow) &&
           redistributor.bind("GICv3_Redistributor_Comms_ReceiveBelow", PellamGICv3Part::kRedistributorReceiveBelow) &&
           cpuInterface.bind("GICv3_CPUInterface_Comms_Send", PellamGICv3Part::kCpuInterfaceSend) &&
           cpuInterface.bind("GICv3_CPUInterface_Comms_Receive", PellamGICv3Part::kCpuInterfaceReceive);
}

class GICv3RedistributorLines : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(bindMessages(redistributor, cpuInterface)); }

    // Two components, because the messages of the redistributor and of the CPU interface come from
    // sources of different kinds; each keeps its own queue of lines.
    GICv3Component redistributor{zentra_standin::kTraceGicv3Redistributor};
    GICv3Component cpuInterface{zentra_standin::kTraceGicCpuInterface};
};

std::vector<LineCase> workedRedistributorLines()
{
    // Static, so the bytes still exist when the caller fires the cases after this function has
    // returned.
    static std::vector<uint8_t> const data = {0x20, 0x05, 0x00};
    // SETnCLEAR chooses between SETPEND and CLRPEND, with a V in front for virtual interrupts. In
    // a message the number is DATA_LENGTH, then come the command name and the bytes joined by
    // colons. Without bytes the blank after the name stays, so the expected text ends in one.
    return {
        {"GICv3_LPI_PendingUpdate", {{"INTERRUPT_ID", 0x2005}, {"SETnCLEAR", 1}}, "SETPEND 0x00002005"},
        {"GICv3_VLPI_PendingUpdate",
         {{"INTERRUPT_ID", 0x20}, {"VPTADDR", 0x81000000}},
         "VCLRPEND 0x00000020 VPT_ADDR 0x0000000081000000"},
        {"GICv3_Redistributor_Comms_SendBelow",
         {{"COMMAND", 2}, {"DATA_LENGTH", 3}, {"DATA", data}},
         "SEND 3 ACTIVATE 20:05:00"},
        {"GICv3_Redistributor_Comms_ReceiveBelow", {{"COMMAND", 0x1f}}, "RECV 0 UNKNOWN_COMMAND_0x1f "},
    };
}

TEST_F(GICv3RedistributorLines, WorkedLines)
{
    expectLines(redistributor, workedRedistributorLines());
}

std::vector<LineCase> redistributorEdgeLines()
{
    static std::vector<uint8_t> const two = {0x20, 0x05};
    static std::vector<uint8_t> const one = {0xff};
    // DATA_LENGTH is printed as decimal text and nothing more: 255 with no array gives no bytes,
    // and 3 with an array of two gives two. Interrupt 8192 is 0x2000. The unnamed command 0xb is
    // printed without a leading zero.
    return {
        {"GICv3_LPI_PendingUpdate", {{"INTERRUPT_ID", 8192}, {"SETnCLEAR", 1}}, "SETPEND 0x00002000"},
        {"GICv3_LPI_PendingUpdate", {}, "CLRPEND 0x00000000"},
        {"GICv3_VLPI_PendingUpdate", {{"SETnCLEAR", 1}}, "VSETPEND 0x00000000 VPT_ADDR 0x0000000000000000"},
        // The array's count decides the bytes, not DATA_LENGTH.
        {"GICv3_Redistributor_Comms_SendBelow",
         {{"COMMAND", 2}, {"DATA_LENGTH", 3}, {"DATA", two}},
         "SEND 3 ACTIVATE 20:05"},
        {"GICv3_Redistributor_Comms_SendBelow", {{"COMMAND", 0}, {"DATA_LENGTH", 255}}, "SEND 255 SET "},
        {"GICv3_Redistributor_Comms_ReceiveBelow", {{"COMMAND", 0xb}, {"DATA", one}}, "RECV 0 UNKNOWN_COMMAND_0xb ff"},
    };
}

std::vector<LineCase> cpuInterfaceEdgeLines()
{
    static std::vector<uint8_t> const one = {0xff};
    // Same layout as the redistributor's messages, with the names taken from the CPU interface's
    // own sources.
    return {
        {"GICv3_CPUInterface_Comms_Send", {{"COMMAND", 9}}, "SEND 0 QUIESCE_ACK "},
        {"GICv3_CPUInterface_Comms_Receive",
         {{"COMMAND", 7}, {"DATA_LENGTH", 1}, {"DATA", one}},
         "RECV 1 GENERATE_SGI ff"},
    };
}

TEST_F(GICv3RedistributorLines, EdgeValues)
{
    // Each list goes to the component that has its sources bound; the two cannot be swapped.
    expectLines(redistributor, redistributorEdgeLines());
    expectLines(cpuInterface, cpuInterfaceEdgeLines());
}

// Command names are kept by their low 8 bits, a later element replacing an
// earlier one, as the source gives them (no shared beginning taken off).
TEST(GICv3CommandNames, KeptByTheirLowByte)
{
    // 0x105 and 0x205 both have the low byte 5, so CMD_NEW takes the place of CMD_OLD. The fired
    // code is cut in the same way: 0x106 becomes 6 and finds CMD_SIX. CMD_ stays, unlike in the
    // enumeration fields above.
    constexpr static TraceEnumElement kCommands[] = {{0x105, "CMD_OLD"}, {0x205, "CMD_NEW"}, {0x06, "CMD_SIX"}};
    constexpr static TraceFieldRow kFields[] = {named("COMMAND", 4, kCommands), u8("DATA_LENGTH"), bytes("DATA")};
    // The count of 3 must match the fields in the array above.
    GICv3Component component(zentra_standin::kTraceGicCpuInterface, {{"GICv3_CPUInterface_Comms_Send", 0, kFields, 3}});
    ASSERT_TRUE(component.bind("GICv3_CPUInterface_Comms_Send", PellamGICv3Part::kCpuInterfaceSend));
    expectLines(component, {
                               {"GICv3_CPUInterface_Comms_Send", {{"COMMAND", 5}}, "SEND 0 CMD_NEW "},
                               {"GICv3_CPUInterface_Comms_Send", {{"COMMAND", 0x106}}, "SEND 0 CMD_SIX "},
                           });
}

// Every field-set source of the stand-in's interrupt translation service and
// redistributor binds, each to a distinct line kind.
TEST(GICv3FieldSets, EveryStandInSourceBinds)
{
    GICv3Component its(zentra_standin::kTraceGicv3Its);
    GICv3Component redistributor(zentra_standin::kTraceGicv4Redistributor);
    // The numbering is split in two: sets below kItsFieldSetCount belong to the translation
    // service and the rest to the redistributor. A new set must be added in the right part for
    // this test to find its source.
    for (unsigned set = 0; set < PellamGICv3Part::kFieldSetCount; ++set) {
        char const* const source = PellamGICv3Part::fieldSetSource(set);
        SCOPED_TRACE(source);
        // Going from set to name and back must give the same number. Two sets with one name would
        // get the same index, and one of them would fail here.
        EXPECT_EQ(PellamGICv3Part::fieldSetIndex(source), static_cast<int>(set));
        GICv3Component& component = set < PellamGICv3Part::kItsFieldSetCount ? its : redistributor;
        EXPECT_TRUE(component.bindFieldSet(source));
    }
    // A name outside the table gives -1, which callers must test before using the result as an
    // index.
    EXPECT_EQ(PellamGICv3Part::fieldSetIndex("GICv3_MemoryMapped_Read"), -1);
}

// A reader sharing no code with the plug-in reads every line kind above,
// with the prefix, and refuses a line whose values are out of form.
TEST(GICv3Reader, AnIndependentReaderReadsEveryLineKind)
{
    GICv3Component registers(zentra_standin::kTraceGicDistributor);
    ASSERT_TRUE(bindRegisters(registers));
    GICv3Component its(zentra_standin::kTraceGicv3Its, itsRows());
    its.bindEveryFieldSet();
    GICv3Component redistributor(zentra_standin::kTraceGicv3Redistributor);
    GICv3Component cpuInterface(zentra_standin::kTraceGicCpuInterface);
    ASSERT_TRUE(bindMessages(redistributor, cpuInterface));
    // One buffer collects the lines of all four components, so that the reader is run once over
    // everything.
    zg::TextBuffer trace(1);
    std::size_t lines = 0;
    // Queues a whole list, then writes it as one step. The reset at the end matters because the
    // same component is used for several lists; without it the earlier lines would be written
    // again.
    auto write = [&](GICv3Component& component, std::vector<LineCase> const& cases) {
        for (LineCase const& c : cases)
            component.fire(c.source, c.values);
        component.part.emitStep(trace, 1250, "ns");
        component.part.reset();
        // Counts one line per case, which holds because the line tests above accept exactly one
        // line for each event.
        lines += cases.size();
    };
    write(registers, workedRegisterLines());
    write(registers, registerEdgeLines());
    write(its, workedCommandLines());
    write(its, commandEdgeLines());
    write(its, workedTableLines());
    write(its, tableEdgeLines());
    write(redistributor, workedRedistributorLines());
    write(redistributor, redistributorEdgeLines());
    write(cpuInterface, cpuInterfaceEdgeLines());
    // The directory must last until the second reader run at the end of the test, which uses the
    // same path again.
    zg_test::TempDir dir;
    std::string const path = dir.path() + "/trace.log";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it. Binary mode keeps the newlines as they are.
    std::ofstream(path, std::ios::binary) << trace.view();
    auto const [status, output] = pellam_test::readWithReader(path);
    // Checked first, so that what the reader printed is shown when it refuses a line, and no
    // counts are taken from that output.
    ASSERT_EQ(status, 0) << output;
    // "KIND COUNT" per line kind.
    std::istringstream counts(output);
    std::string kind;
    std::size_t count = 0;
    std::size_t read = 0;
    // Ends at the first pair that does not parse as a word and a number, so anything after it
    // would be missing from the sum.
    while (counts >> kind >> count)
        read += count;
    // Compares only the totals: a line counted under the wrong kind would not show here, but a
    // skipped one would.
    EXPECT_EQ(read, lines) << output;

    // A value of three digits (one reader run costs seconds on a loaded
    // machine: one refused line stands for the rest).
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "1250 ns gicd EXEC MAPD SIZE:0x004\n";
    // SIZE is an 8-bit value with exactly two digits, so 0x004 is out of form although its value
    // is fine. Status 1 is expected, and not merely a status other than 0.
    EXPECT_EQ(pellam_test::readWithReader(path).first, 1);
}

}  // namespace test_gicv3_lines
