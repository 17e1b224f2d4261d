#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/ZGEventClass.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace event_source_record_test {

using RUVO::v1::EventClass;

// Keeps a copy of every record of the classes it is registered on.
struct Capture
{
    static void callback(void* userData, EventClass* eventClass, void const* record)
    {
        auto const* bytes = static_cast<uint8_t const*>(record);
        static_cast<Capture*>(userData)->records.emplace_back(bytes, bytes + eventClass->GetRecordSize());
    }
    std::vector<std::vector<uint8_t>> records;
};

struct Field
{
    uint32_t type;
    uint16_t size;
    uint16_t maxSize;
};

constexpr uint32_t kUint = RUVO::v1::kFieldUnsigned;
constexpr uint32_t kText = RUVO::v1::kFieldString;

// One value handed to the source's writers, as an emitting front end would.
struct Value
{
    enum Kind
    {
        kU8,
        kU16,
        kU32,
        kU64,
        kI32,
        kText,
        kBytes,
    };
    Kind kind;
    uint64_t number;
    char const* text;
};

Value u8(uint64_t v)
{
    return {Value::kU8, v, nullptr};
}
Value u32(uint64_t v)
{
    return {Value::kU32, v, nullptr};
}
Value u64(uint64_t v)
{
    return {Value::kU64, v, nullptr};
}
Value i32(int32_t v)
{
    return {Value::kI32, static_cast<uint64_t>(static_cast<int64_t>(v)), nullptr};
}
Value text(char const* t)
{
    return {Value::kText, 0, t};
}
Value bytes(char const* data, uint16_t length)
{
    return {Value::kBytes, length, data};
}

void write(zg::EventSourceBase& source, Value const& value)
{
    switch (value.kind) {
    case Value::kU8:
        source.addUint8Field(static_cast<uint8_t>(value.number));
        break;
    case Value::kU16:
        source.addUint16Field(static_cast<uint16_t>(value.number));
        break;
    case Value::kU32:
        source.addUint32Field(static_cast<uint32_t>(value.number));
        break;
    case Value::kU64:
        source.addUint64Field(value.number);
        break;
    case Value::kI32:
        source.writeField<int32_t>(static_cast<int32_t>(value.number));
        break;
    case Value::kText:
        source.addStringField(value.text);
        break;
    case Value::kBytes:
        zg::EventValue<zg::TraceBytes>::write(source, {value.text, static_cast<uint16_t>(value.number)});
    }
}

// The record steps of one event, values in field order.
void emit(zg::EventSourceBase& source, std::vector<Value> const& values)
{
    source.beginEvent();
    for (std::size_t i = 0; i < source.eventClassCount(); ++i) {
        zg::ZGEventClass* const eventClass = source.eventClassAt(i);
        source.beginRecord(eventClass);
        for (Value const& value : values)
            write(source, value);
        source.dispatchRecord(eventClass);
    }
    source.updateCounters();
}

// "01 0a ff" → {1, 10, 255}.
std::vector<uint8_t> hex(char const* text)
{
    std::vector<uint8_t> result;
    unsigned byte = 0;
    int consumed = 0;
    while (std::sscanf(text, " %2x%n", &byte, &consumed) == 1) {
        result.push_back(static_cast<uint8_t>(byte));
        text += consumed;
    }
    return result;
}

std::string hexOf(std::vector<uint8_t> const& data, std::size_t from)
{
    std::string result;
    char buffer[4];
    for (std::size_t i = from; i < data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == from ? "%02x" : " %02x", data[i]);
        result += buffer;
    }
    return result;
}

struct RecordCase
{
    char const* title;
    std::vector<Field> fields;
    uint32_t mask;
    std::vector<Value> primer;  // an earlier event, filling the buffer
    std::vector<Value> values;
    char const* expected;  // the record after its class id
};

void PrintTo(RecordCase const& c, std::ostream* os)
{
    *os << c.title;
}

class EventSourceRecord : public ::testing::TestWithParam<RecordCase>
{
protected:
    void run()
    {
        RecordCase const& param = GetParam();
        zg::EventSourceBase source("S", "");
        for (Field const& field : param.fields)
            source.addField("f", "", field.type, field.size, field.maxSize);
        EventClass* const eventClass = source.CreateEventClass(param.mask);
        ASSERT_NE(nullptr, eventClass);
        Capture capture;
        ASSERT_EQ(vexal::VOKA_STATUS_OK, eventClass->RegisterCallback(&Capture::callback, &capture));
        if (!param.primer.empty())
            emit(source, param.primer);
        emit(source, param.values);
        ASSERT_FALSE(capture.records.empty());
        std::vector<uint8_t> const& record = capture.records.back();
        uint16_t id = 0;
        std::memcpy(&id, record.data(), 2);
        EXPECT_EQ(eventClass->GetId(), id);
        EXPECT_EQ(hexOf(hex(param.expected), 0), hexOf(record, 2));
    }
};

class EventSourceRecordFault : public EventSourceRecord
{};

TEST_P(EventSourceRecord, Writes)
{
    run();
}

TEST_P(EventSourceRecordFault, ValueOfUnsuitableSizeIsDroppedAndItsFieldSkipped)
{
    run();
}

RecordCase const kWriteCases[] = {
    {"NarrowingKeepsLowBytes",
     {{kUint, 1, 0}, {kUint, 2, 0}, {kUint, 4, 0}},
     ~0U,
     {},
     {u64(0x1122334455667788), u64(0x1122334455667788), u64(0x1122334455667788)},
     "88 88 77 88 77 66 55"},
    {"SignedValuesWidenWithTheirSign",
     {{kUint, 8, 0}, {kUint, 8, 0}},
     ~0U,
     {},
     {i32(-2), u32(0xFFFFFFFE)},
     "fe ff ff ff ff ff ff ff fe ff ff ff 00 00 00 00"},
    {"SixteenByteFieldTakesTwoValues",
     {{kUint, 16, 0}, {kUint, 4, 0}},
     ~0U,
     {},
     {u64(0x0102030405060708), u64(0x1112131415161718), u32(7)},
     "08 07 06 05 04 03 02 01 18 17 16 15 14 13 12 11 07 00 00 00"},
    {"UnselectedFieldsTakeTheirValuesAndNoBytes",
     {{kUint, 4, 0}, {kUint, 16, 0}, {kUint, 2, 0}},
     0b101,
     {},
     {u32(1), u64(2), u64(3), u32(4)},
     "01 00 00 00 04 00"},
    {"TextCutToMaxSize", {{kText, 0, 8}}, ~0U, {}, {text("abcdefghijk")}, "08 00 61 62 63 64 65 66 67 00"},
    {"EmptyTextIsItsZeroByte", {{kText, 0, 4}}, ~0U, {}, {text("")}, "01 00 00 00 00 00"},
    {"ByteArrayTakesLengthThenBytes",
     {{kUint, 0, 6}, {kUint, 1, 0}},
     ~0U,
     {},
     {bytes("\x01\x02\x03\x04\x05", 5), u8(9)},
     "05 00 01 02 03 04 05 00 09"},
    {"ByteArrayCutToMaxSize", {{kUint, 0, 3}}, ~0U, {}, {bytes("\x01\x02\x03\x04\x05", 5)}, "03 00 01 02 03"},
    {"MissingValuesReadAsZero",
     {{kUint, 4, 0}, {kUint, 4, 0}},
     ~0U,
     {u32(0x11111111), u32(0x22222222)},
     {u32(3)},
     "03 00 00 00 00 00 00 00"},
    {"ExtraValuesAreIgnored", {{kUint, 4, 0}}, ~0U, {}, {u32(1), u32(2)}, "01 00 00 00"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EventSourceRecord, ::testing::ValuesIn(kWriteCases),
                         [](::testing::TestParamInfo<RecordCase> const& info) {
                             return std::string(info.param.title);
                         });

RecordCase const kFaultCases[] = {
    {"TextIntoFourByteField",
     {{kUint, 4, 0}, {kUint, 4, 0}},
     ~0U,
     {u32(0xAAAAAAAA), u32(0xBBBBBBBB)},
     {text("x"), u32(7)},
     "00 00 00 00 07 00 00 00"},
    {"TextIntoUnselectedFourByteField",
     {{kUint, 4, 0}, {kUint, 4, 0}},
     0b10,
     {u32(0xAAAAAAAA), u32(0xBBBBBBBB)},
     {text("x"), u32(7)},
     "07 00 00 00"},
    {"IntegerIntoSize3", {{kUint, 3, 0}, {kUint, 4, 0}}, ~0U, {}, {u32(0xAABBCC), u32(7)}, "00 00 00 07 00 00 00"},
    {"IntegerIntoSize5",
     {{kUint, 5, 0}, {kUint, 4, 0}},
     ~0U,
     {},
     {u64(0xAABBCCDDEE), u32(7)},
     "00 00 00 00 00 07 00 00 00"},
    {"IntegerIntoSize12",
     {{kUint, 12, 0}, {kUint, 4, 0}},
     ~0U,
     {},
     {u64(1), u32(7)},
     "00 00 00 00 00 00 00 00 00 00 00 00 07 00 00 00"},
    {"IntegerIntoTextField",
     {{kText, 0, 4}, {kUint, 4, 0}},
     ~0U,
     {text("abc"), u32(0xBBBBBBBB)},
     {u32(9), u32(7)},
     "00 00 00 00 00 00 07 00 00 00"},
    {"TextIntoSixteenByteField",
     {{kUint, 16, 0}, {kUint, 4, 0}},
     ~0U,
     {u64(0x1111111111111111), u64(0x2222222222222222), u32(0x33333333)},
     {text("x"), u32(7)},
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 07 00 00 00"},
    {"ByteArrayWithoutItsLength",
     {{kUint, 0, 4}, {kUint, 4, 0}},
     ~0U,
     {bytes("abcd", 4), u32(0xBBBBBBBB)},
     {text("zz"), u32(7)},
     "00 00 00 00 00 00 07 00 00 00"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EventSourceRecordFault, ::testing::ValuesIn(kFaultCases),
                         [](::testing::TestParamInfo<RecordCase> const& info) {
                             return std::string(info.param.title);
                         });

// Two classes over fields U32, text of 10, bytes of 6: the class of all three
// puts the value areas at 8 and 20, the class without the U32 at 4 and 16, so
// each class's values fall on the other's in the shared record buffer. After a
// long value, a short one leaves the rest of its area zero in both records.
struct ReuseCase
{
    char const* title;
    std::vector<Value> first;
    std::vector<Value> second;
    char const* all;      // the second record of the class of all fields
    char const* noFirst;  // and of the class without the U32
};

void PrintTo(ReuseCase const& c, std::ostream* os)
{
    *os << c.title;
}

class EventSourceRecordReuse : public ::testing::TestWithParam<ReuseCase>
{};

TEST_P(EventSourceRecordReuse, ShortValueLeavesNoEarlierBytes)
{
    ReuseCase const& param = GetParam();
    zg::EventSourceBase source("S", "");
    source.addField("n", "", kUint, 4, 0);
    source.addField("t", "", kText, 0, 10);
    source.addField("b", "", kUint, 0, 6);
    Capture all;
    Capture noFirst;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(0b111)->RegisterCallback(&Capture::callback, &all));
    ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(0b110)->RegisterCallback(&Capture::callback, &noFirst));
    emit(source, param.first);
    emit(source, param.second);
    ASSERT_EQ(2U, all.records.size());
    ASSERT_EQ(2U, noFirst.records.size());
    EXPECT_EQ(hexOf(hex(param.all), 0), hexOf(all.records[1], 2));
    EXPECT_EQ(hexOf(hex(param.noFirst), 0), hexOf(noFirst.records[1], 2));
}

ReuseCase const kReuseCases[] = {
    {"ShortTextAndBytesAfterLongOnes",
     {u32(0xAAAAAAAA), text("hello wor"), bytes("ABCDEF", 6)},
     {u32(1), text("hi"), bytes("xy", 2)},
     "01 00 00 00  03 00 68 69 00 00 00 00 00 00 00 00  02 00 78 79 00 00 00 00",
     "03 00 68 69 00 00 00 00 00 00 00 00  02 00 78 79 00 00 00 00"},
    {"EmptyTextAndNoBytesAfterFullOnes",
     {u32(0xAAAAAAAA), text("abcdefghijkl"), bytes("ABCDEF", 6)},
     {u32(2), text(""), bytes("", 0)},
     "02 00 00 00  01 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00",
     "01 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EventSourceRecordReuse, ::testing::ValuesIn(kReuseCases),
                         [](::testing::TestParamInfo<ReuseCase> const& info) { return std::string(info.param.title); });

// Fields U32, U64, text of 260: the layout of each mask.
TEST(EventSourceLayout, CreateEventClassLayouts)
{
    zg::EventSourceBase source("S", "");
    source.addField("a", "", kUint, 4, 0);
    source.addField("b", "", kUint, 8, 0);
    source.addField("t", "", kText, 0, 260);
    struct Case
    {
        uint32_t mask;
        uint32_t effectiveMask;
        std::vector<int64_t> offsets;
        uint32_t recordSize;
    };
    Case const cases[] = {
        {0b101, 0b101, {2, 8}, 268},
        {0, 0, {}, 2},
        {0b111, 0b111, {2, 6, 16}, 276},
        {0b010, 0b010, {2}, 10},
        // Bits of fields that do not exist select nothing.
        {0xFFFFFFF8, 0, {}, 2},
        {0x80000004, 0b100, {4}, 264},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mask);
        EventClass* const eventClass = source.CreateEventClass(c.mask);
        ASSERT_NE(nullptr, eventClass);
        EXPECT_EQ(c.effectiveMask, eventClass->GetMask());
        EXPECT_EQ(c.recordSize, eventClass->GetRecordSize());
        ASSERT_EQ(c.offsets.size(), eventClass->GetNumFields());
        for (uint32_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(c.offsets[i], eventClass->GetValueOffset(i));
        EXPECT_EQ(0, eventClass->GetValueOffset(eventClass->GetNumFields()));
        EXPECT_EQ(nullptr, eventClass->GetFieldType(eventClass->GetNumFields()));
        EXPECT_EQ(source.CreateEventClass(c.effectiveMask), eventClass);
    }
    EXPECT_EQ(source.CreateEventClass(0b111), source.CreateEventClass(~0U));
    EXPECT_EQ(5U, source.eventClassCount());  // 0b101, 0, 0b111, 0b010 and 0b100
    EventClass* const sparse = source.CreateEventClass(0b101);
    EXPECT_STREQ("t", sparse->GetFieldType(1)->GetName());
    EXPECT_EQ(1, sparse->GetValueIndex("t"));
    EXPECT_EQ(0, sparse->GetValueIndex("a"));
    EXPECT_EQ(-1, sparse->GetValueIndex("b"));
    EXPECT_EQ(-1, sparse->GetValueIndex("T"));
    EXPECT_EQ(-1, sparse->GetValueIndex(nullptr));
}

TEST(EventSourceLayout, TypedSourceFillsTheSelectedFieldsOfEachClass)
{
    zg::EventSource<uint32_t, uint64_t, char const*> source("CORE", "");
    source.addField("PC", "", kUint, 4, 0);
    source.addField("CYCLES", "", kUint, 8, 0);
    source.addField("TEXT", "", kText, 0, 260);
    Capture sparse;
    Capture full;
    source.CreateEventClass(0b101)->RegisterCallback(&Capture::callback, &sparse);
    source.CreateEventClass(0b111)->RegisterCallback(&Capture::callback, &full);
    source.fire(0x8000, 3, "hi");
    ASSERT_EQ(1U, sparse.records.size());
    ASSERT_EQ(1U, full.records.size());
    std::vector<uint8_t> const& a = sparse.records[0];
    ASSERT_EQ(268U, a.size());
    EXPECT_EQ("00 80 00 00 03 00 68 69 00 00", hexOf(std::vector<uint8_t>(a.begin(), a.begin() + 12), 2));
    std::vector<uint8_t> const& b = full.records[0];
    EXPECT_EQ("00 80 00 00 03 00 00 00 00 00 00 00 03 00 68 69 00",
              hexOf(std::vector<uint8_t>(b.begin(), b.begin() + 19), 2));
}

TEST(EventSourceLayout, TextLongerThanItsFieldKeepsMaxSizeLessOneCharacters)
{
    zg::EventSource<char const*> source("S", "");
    source.addField("t", "", kText, 0, 260);
    Capture capture;
    source.CreateEventClass(1)->RegisterCallback(&Capture::callback, &capture);
    std::string const long_(300, 'x');
    source.fire(long_.c_str());
    ASSERT_EQ(1U, capture.records.size());
    std::vector<uint8_t> const& record = capture.records[0];
    EXPECT_EQ(260, record[2] | record[3] << 8);
    EXPECT_EQ(std::string(259, 'x'), std::string(reinterpret_cast<char const*>(&record[4])));
}

TEST(EventSourceLayout, FieldAddedAfterRegistrationGrowsTheRecordBuffer)
{
    zg::EventSource<uint32_t, char const*> source("S", "");
    source.addField("a", "", kUint, 4, 0);
    Capture capture;
    source.CreateEventClass(1)->RegisterCallback(&Capture::callback, &capture);
    ASSERT_NE(nullptr, source.recordBuffer());
    source.addField("t", "", kText, 0, 1024);
    source.CreateEventClass(3)->RegisterCallback(&Capture::callback, &capture);
    std::string const text(2000, 'y');
    source.fire(5, text.c_str());
    ASSERT_EQ(2U, capture.records.size());
    EXPECT_EQ(2U + 4U + 2U + 1024U, capture.records[1].size());
    EXPECT_EQ(1024, capture.records[1][6] | capture.records[1][7] << 8);
}

TEST(EventClassIds, IdsStayUniqueAndNonZero)
{
    // 16 fields give every source 65,536 masks; 256 classes a source keeps
    // the search for an existing mask short.
    std::vector<std::unique_ptr<zg::EventSourceBase>> sources;
    std::set<uint16_t> ids;
    std::size_t perSource = 0;
    bool exhausted = false;
    while (!exhausted) {
        sources.push_back(std::make_unique<zg::EventSourceBase>("S", ""));
        zg::EventSourceBase& source = *sources.back();
        for (int i = 0; i < 16; ++i)
            source.addField("f", "", kUint, 1, 0);
        for (uint32_t mask = 0; mask < 256; ++mask) {
            EventClass* const eventClass = source.CreateEventClass(mask);
            if (eventClass == nullptr) {
                exhausted = true;
                break;
            }
            ASSERT_NE(0, eventClass->GetId());
            ASSERT_TRUE(ids.insert(eventClass->GetId()).second) << eventClass->GetId();
        }
        if (sources.size() == 1)
            perSource = sources.front()->eventClassCount();
    }
    ASSERT_EQ(256U, perSource);
    EXPECT_GT(ids.size(), 65000U);
    EXPECT_EQ(nullptr, sources.front()->CreateEventClass(0x100));
    // The ids of a dead source are free again, and only those.
    std::set<uint16_t> freed;
    for (std::size_t i = 0; i < sources[1]->eventClassCount(); ++i)
        freed.insert(sources[1]->eventClassAt(i)->id());
    sources[1].reset();
    std::set<uint16_t> reused;
    for (uint32_t mask = 0x100; mask < 0x200; ++mask) {
        EventClass* const eventClass = sources.front()->CreateEventClass(mask);
        ASSERT_NE(nullptr, eventClass);
        reused.insert(eventClass->GetId());
    }
    EXPECT_EQ(freed, reused);
    EXPECT_EQ(nullptr, sources.front()->CreateEventClass(0x200));
}

}  // namespace event_source_record_test
