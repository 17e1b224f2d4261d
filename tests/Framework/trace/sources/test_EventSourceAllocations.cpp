// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/OstreamBypassTraceConsumer.h"

#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace test_EventSourceAllocations {

/// Drops what is written and counts the lines; allocates nothing.
class DiscardingBuffer : public std::streambuf
{
public:
    size_t lines = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (c == '\n')
            ++lines;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            if (text[i] == '\n')
                ++lines;
        return count;
    }
};

/// A consumer's callback: counts the records and reads every byte of them,
/// as a consumer that copies its records out would.
struct Consumer
{
    size_t records = 0;
    uint32_t checksum = 0;

    static void callback(void* userData, RUVO::v1::EventClass* eventClass, void const* record)
    {
        auto* const self = static_cast<Consumer*>(userData);
        ++self->records;
        auto const* const bytes = static_cast<uint8_t const*>(record);
        for (uint32_t i = 0; i < eventClass->GetRecordSize(); ++i)
            self->checksum += bytes[i];
    }
};

struct Case
{
    char const* name;
    int callbacks;
    bool enableHolder;  // enabled without a callback: events are only counted
    bool bypass;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class EventSourceAllocations : public testing::TestWithParam<Case>
{};

// Once a source has sent its first event (which sizes its record buffer and
// lets a bypass printer prepare its texts), no event allocates, whatever it
// carries and whoever listens.
TEST_P(EventSourceAllocations, NoAllocationPerEvent)
{
    // Bypass output of the process stays off; the case's own printer is the
    // only one.
    unsetenv("VLM_TRACE_BYPASS");
    Case const& param = GetParam();
    zg::EventSource<uint32_t, uint64_t, char const*, zg::TraceBytes> source("CORE", "instructions");
    source.addField("PC", "", RUVO::v1::kFieldUnsigned, 4, 0);
    source.addField("CYCLES", "", RUVO::v1::kFieldUnsigned, 8, 0);
    source.addField("TEXT", "", RUVO::v1::kFieldString, 0, 64);
    source.addField("DATA", "", RUVO::v1::kFieldUnsigned, 0, 16);

    // Callbacks spread over classes of different masks, two on each.
    uint32_t const masks[] = {0b1111, 0b0101, 0b1010, 0b0100};
    Consumer consumers[8];
    for (int i = 0; i < param.callbacks; ++i)
        ASSERT_EQ(vexal::VOKA_STATUS_OK,
                  source.CreateEventClass(masks[i % 4])->RegisterCallback(&Consumer::callback, &consumers[i]));
    uint32_t holder = 0;
    if (param.enableHolder) {
        ASSERT_EQ(vexal::VOKA_STATUS_OK, source.AddEnableHolder(&holder));
    }
    DiscardingBuffer discarded;
    std::ostream stream(&discarded);
    std::unique_ptr<tq::OstreamBypassTraceConsumer> printer;
    if (param.bypass) {
        printer.reset(tq::OstreamBypassTraceConsumer::create(&stream, {true, 0}));
        printer->attachSource(&source);
    }

    uint8_t const bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    char const* const texts[] = {"", "mov r0, r1",
                                 "a text far longer than the sixty-four bytes its field reserves for it"};
    source.fire(0, 0, "first", zg::TraceBytes{bytes, 16});

    constexpr uint32_t kEvents = 1000;
    AllocationCount count;
    for (uint32_t i = 0; i < kEvents; ++i)
        source.fire(i, uint64_t(i) << 32, texts[i % 3], zg::TraceBytes{bytes, static_cast<uint16_t>(i % 17)});
    EXPECT_EQ(0u, count.stop());

    for (int i = 0; i < param.callbacks; ++i)
        EXPECT_EQ(kEvents + 1, consumers[i].records) << i;
    if (param.enableHolder) {
        EXPECT_EQ(kEvents + 1, holder);
    }
    EXPECT_EQ(param.bypass ? kEvents + 1 : 0u, discarded.lines);
}

INSTANTIATE_TEST_SUITE_P(Listeners, EventSourceAllocations,
                         testing::Values(Case{"Nobody", 0, false, false}, Case{"EnableHolderOnly", 0, true, false},
                                         Case{"OneCallback", 1, false, false}, Case{"EightCallbacks", 8, false, false},
                                         Case{"BypassPrinter", 0, false, true},
                                         Case{"EightCallbacksAndBypassPrinter", 8, false, true}),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_EventSourceAllocations
