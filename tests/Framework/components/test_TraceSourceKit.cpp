// Typed trace sources of hand-written components, declared through the
// trace-field kit and emitting records.

#include "Framework/components/TraceSource.h"
#include "Framework/trace/sources/ComponentTrace.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_trace_source_kit_detail {

// The records of one event class, as bytes.
struct Capture
{
    std::vector<std::vector<uint8_t>> records;

    static void callback(void* userData, RUVO::v1::EventClass* eventClass, void const* record)
    {
        auto const* bytes = static_cast<uint8_t const*>(record);
        static_cast<Capture*>(userData)->records.emplace_back(bytes, bytes + eventClass->GetRecordSize());
    }
    void listen(RUVO::v1::TraceSource& source, uint32_t mask)
    {
        ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(mask)->RegisterCallback(&callback, this));
    }
};

// A register-access source as the device models declare one: name and
// description only while still empty, an enumeration field from a
// description with value names.
class access_t : public trace_source_t<void(uint64_t, uint32_t, bool, trace_source_details::fixed_text<40>)>
{
public:
    void declareSource() override
    {
        if (std::strlen(getName()) == 0)
            setName("MemoryMapped_Write");
        if (std::strlen(getDescription()) == 0)
            setDescription("Register writes.");
        addField(this, "OFFSET", zg::TraceFieldInfo("Offset of address within the MHU."), 0, 8, 0);
        zg::TraceFieldInfo value("Value written.");
        value.addEnumValue(1, "ONE").addEnumValue(-1, "ALL_ONES").addEnumValue(1, "UNO");
        addField(this, "VALUE", value, 0, 4, 0);
        addField(this, "SECURE", zg::TraceFieldInfo(), 2, 1, 0);
        addField(this, "REG_NAME", zg::TraceFieldInfo(), 5, 0, 64);
    }
};

TEST(TraceSourceKit, ADeclaredSourceIsListedAndEmitsItsValuesInFieldOrder)
{
    access_t source;
    EXPECT_STREQ("", source.GetName());
    source.setName("SEND_MemoryMapped_Write");
    source.declareSource();
    EXPECT_STREQ("SEND_MemoryMapped_Write", source.GetName());
    EXPECT_STREQ("Register writes.", source.GetDescription());

    zg::ComponentTrace trace;
    trace.addTraceSource(&source);
    EXPECT_EQ(&source, trace.GetTraceSource("SEND_MemoryMapped_Write"));

    ASSERT_EQ(4u, source.GetNumFields());
    RUVO::v1::EventFieldType* const value = source.GetField("VALUE");
    EXPECT_EQ(3u, value->GetType());
    ASSERT_EQ(2u, value->GetNumEnumElements());
    uint32_t number = 0;
    char const* name = nullptr;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, value->GetEnumElement(0, &number, &name));
    EXPECT_EQ(1u, number);
    EXPECT_STREQ("ONE", name);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, value->GetEnumElement(1, &number, &name));
    EXPECT_EQ(0xFFFFFFFFu, number);
    EXPECT_STREQ("ALL_ONES", name);
    EXPECT_EQ(2u, source.GetField("SECURE")->GetType());

    EXPECT_FALSE(source.isEnabled());
    Capture capture;
    capture.listen(source, 0xF);
    source.fire(0x1122334455667788ULL, 0xAABBCCDD, true, "STATUS");
    ASSERT_EQ(1u, capture.records.size());
    std::vector<uint8_t> const& record = capture.records[0];
    ASSERT_EQ(2u + 8 + 4 + 1 + 2 + 64, record.size());
    EXPECT_EQ(std::vector<uint8_t>({0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA, 1, 7, 0}),
              std::vector<uint8_t>(record.begin() + 2, record.begin() + 17));
    EXPECT_STREQ("STATUS", reinterpret_cast<char const*>(record.data() + 17));
}

TEST(TraceSourceKit, AFixedTextIsCutToItsLength)
{
    struct Case
    {
        char const* label;
        char const* text;
        char const* recorded;
    } const cases[] = {
        {"shorter", "UART0_DR", "UART0_DR"},
        {"exactly 40", "0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},
        {"longer", "0123456789012345678901234567890123456789TAIL", "0123456789012345678901234567890123456789"},
        {"null", nullptr, ""},
    };
    access_t source;
    source.declareSource();
    Capture capture;
    capture.listen(source, 0x8);
    for (auto const& row : cases) {
        SCOPED_TRACE(row.label);
        capture.records.clear();
        source.fire(0, 0, false, row.text);
        ASSERT_EQ(1u, capture.records.size());
        std::vector<uint8_t> const& record = capture.records[0];
        uint16_t length = 0;
        std::memcpy(&length, record.data() + 2, 2);
        EXPECT_EQ(std::strlen(row.recorded) + 1, length);
        EXPECT_STREQ(row.recorded, reinterpret_cast<char const*>(record.data() + 4));
    }
}

// Counts what goes through it.
struct CountingAllocator
{
    static int allocations;
    static int deallocations;
    static void* allocate(std::size_t size)
    {
        ++allocations;
        return ::operator new(size);
    }
    static void deallocate(void* object, std::size_t) noexcept
    {
        ++deallocations;
        ::operator delete(object);
    }
};
int CountingAllocator::allocations = 0;
int CountingAllocator::deallocations = 0;

class reset_t : public trace_source_t<void(), CountingAllocator>
{
public:
    void declareSource() override { setName("RESET"); }
};

TEST(TraceSourceKit, SourcesMadeWithNewLiveInTheAllocatorsMemory)
{
    int const allocations = CountingAllocator::allocations;
    int const deallocations = CountingAllocator::deallocations;
    {
        zg::ComponentTrace trace;
        auto* const source = new reset_t;
        EXPECT_EQ(allocations + 1, CountingAllocator::allocations);
        source->declareSource();
        trace.addOwnedTraceSource(source);
        Capture capture;
        capture.listen(*source, 0);
        source->fire();
        ASSERT_EQ(1u, capture.records.size());
        EXPECT_EQ(2u, capture.records[0].size());
        EXPECT_EQ(deallocations, CountingAllocator::deallocations);
    }
    // The component trace deletes its owned source through the base.
    EXPECT_EQ(deallocations + 1, CountingAllocator::deallocations);
}

}  // namespace test_trace_source_kit_detail
