#include "Framework/pv/core/Channel.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "GeneratorTestMemory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace streaming_generator_test {

using pv_test::Grant;
using pv_test::MasterWithMemory;
using pv_test::TestMemory;

// One step of a stream: a seek, or a next that wants `count` bytes and must
// give `given` bytes of the memory at `address` (through a direct pointer
// into the memory when `direct`, else through the region's own buffer) and
// return `result`. directRequests, when not -1, is the number of direct-access
// requests the memory has seen after the step.
struct Step
{
    enum Kind
    {
        Seek,
        Next
    } kind;
    std::uint64_t address;
    std::uint32_t count = 0;
    bool result = false;
    std::uint32_t given = 0;
    bool direct = false;
    int directRequests = -1;
};

Step seek(std::uint64_t address)
{
    return Step{Step::Seek, address};
}

Step next(std::uint32_t wanted, bool result, std::uint64_t address, std::uint32_t given, bool direct,
          int directRequests = -1)
{
    return Step{Step::Next, address, wanted, result, given, direct, directRequests};
}

Step nothing(std::uint32_t wanted, bool result)
{
    return Step{Step::Next, 0, wanted, result, 0, false, -1};
}

struct WindowCase
{
    char const* name;
    Grant grant;
    std::uint64_t base;
    std::uint64_t size;
    std::vector<Step> steps;
    std::uint64_t abortFrom = ~std::uint64_t(0);
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(WindowCase const& c, std::ostream* out)
{
    *out << c.name;
}

class StreamingWindowTest : public testing::TestWithParam<WindowCase>
{};

TEST_P(StreamingWindowTest, DeliversTheMemoryPageByPage)
{
    WindowCase const& c = GetParam();
    TestMemory memory(0, 0x10000, c.grant);
    memory.statuses[0] = {c.abortFrom, pv::TxStatusAbort};
    MasterWithMemory bus("top.master", memory);
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(bus.streaming());
    stream->setRange(c.base, c.size);
    int index = 0;
    for (Step const& step : c.steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        if (step.kind == Step::Seek) {
            stream->seek(step.address);
            continue;
        }
        std::uint8_t const* data = reinterpret_cast<std::uint8_t const*>(1);
        std::uint32_t count = step.count;
        EXPECT_EQ(stream->next(data, count), step.result);
        ASSERT_EQ(count, step.given);
        if (step.given == 0) {
            EXPECT_EQ(data, nullptr);
        } else {
            ASSERT_NE(data, nullptr);
            bool const intoMemory = data >= memory.host && data < memory.host + memory.size;
            EXPECT_EQ(intoMemory, step.direct);
            for (std::uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(data[i], TestMemory::pattern(step.address + i)) << "byte " << i;
        }
        if (step.directRequests >= 0) {
            EXPECT_EQ(memory.directRequests, step.directRequests);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StreamingWindowTest,
    testing::Values(
        WindowCase{"NextBeforeSeek", Grant::Page, 0x1000, 0x2000, {nothing(16, false)}},
        WindowCase{"SeekOutsideTheWindow", Grant::Page, 0x1000, 0x2000, {seek(0x3000), nothing(16, false)}},
        WindowCase{"ToThePageEndThenANewRegion",
                   Grant::Page,
                   0x1000,
                   0x2000,
                   {seek(0x1800), next(4096, true, 0x1800, 0x800, true, 1), next(4096, true, 0x2000, 0x1000, true, 2),
                    nothing(4096, false)}},
        WindowCase{"InsideAPageThePointerIsKept",
                   Grant::Page,
                   0x1000,
                   0x2000,
                   {seek(0x1000), next(0x100, true, 0x1000, 0x100, true, 1), next(0x100, true, 0x1100, 0x100, true, 1),
                    next(4096, true, 0x1200, 0xE00, true, 1)}},
        WindowCase{"TheWindowsLastByte",
                   Grant::Page,
                   0x1000,
                   0x1000,
                   {seek(0x1FFF), next(16, true, 0x1FFF, 1, true), nothing(16, false)}},
        WindowCase{"EightKiBGrantGoesThroughTheBuffer",
                   Grant::EightKiB,
                   0x1000,
                   0x2000,
                   {seek(0x1800), next(4096, true, 0x1800, 0x800, false), next(0x100, true, 0x2000, 0x100, false),
                    next(4096, true, 0x2100, 0xF00, false), nothing(4096, false)}},
        WindowCase{"UnalignedHostPointerGoesThroughTheBuffer",
                   Grant::Unaligned,
                   0x1000,
                   0x2000,
                   {seek(0x1800), next(4096, true, 0x1800, 0x800, false), next(4096, true, 0x2000, 0x1000, false)}},
        WindowCase{"WithoutDirectAccessTheBufferIsRefilled",
                   Grant::None,
                   0x1000,
                   0x1000,
                   {seek(0x1010), next(0x10, true, 0x1010, 0x10, false), next(0x20, true, 0x1020, 0x20, false),
                    next(4096, true, 0x1040, 0xFC0, false), nothing(4096, false)}},
        WindowCase{"SeekBelowTheFirstRegionAndIntoAGap",
                   Grant::Page,
                   0x1000,
                   0x4000,
                   {seek(0x3800), next(4096, true, 0x3800, 0x800, true, 1), seek(0x1800),
                    next(4096, true, 0x1800, 0x800, true, 2), next(4096, true, 0x2000, 0x1000, true, 3),
                    next(4096, true, 0x3000, 0x1000, true, 3), next(4096, true, 0x4000, 0x1000, true, 4),
                    nothing(4096, false)}},
        WindowCase{"SeekInsideARegionObtainsThePointerAgain",
                   Grant::Page,
                   0x1000,
                   0x1000,
                   {seek(0x1000), next(0x10, true, 0x1000, 0x10, true, 1), seek(0x1800),
                    next(0x10, true, 0x1800, 0x10, true, 2)}},
        WindowCase{"AWindowEndingAtTheTopOfTheAddressSpace",
                   Grant::Page,
                   0xFFFFFFFFFFFFF000,
                   0x1000,
                   {seek(0xFFFFFFFFFFFFFFF0), nothing(16, false)}},
        WindowCase{"AnAbortedReadKeepsThePositionAndTheInsideFlag",
                   Grant::None,
                   0x1000,
                   0x2000,
                   {seek(0x1F00), next(0x80, true, 0x1F00, 0x80, false), nothing(0x10, true), nothing(0x10, true),
                    seek(0x1F00), next(0x100, true, 0x1F00, 0x100, false), nothing(0x10, false)},
                   0x1F80}),
    [](testing::TestParamInfo<WindowCase> const& info) { return info.param.name; });

// setRange with the window the generator already has keeps what it fetched;
// any other window, setAttributes and setUntracked drop it.
struct KeepCase
{
    char const* name;
    void (*change)(pv::StreamingTransactionGenerator&);
    int directRequestsAfter;
};

void PrintTo(KeepCase const& c, std::ostream* out)
{
    *out << c.name;
}

class StreamingKeepTest : public testing::TestWithParam<KeepCase>
{};

TEST_P(StreamingKeepTest, RegionsAreKeptOnlyForTheSameWindow)
{
    KeepCase const& c = GetParam();
    TestMemory memory(0, 0x10000);
    MasterWithMemory bus("top.master", memory);
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(bus.streaming());
    stream->setRange(0x1000, 0x2000);
    stream->seek(0x1000);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x1000;
    ASSERT_TRUE(stream->next(data, count));
    ASSERT_EQ(memory.directRequests, 1);

    c.change(*stream);
    stream->seek(0x1000);
    count = 0x1000;
    ASSERT_TRUE(stream->next(data, count));
    EXPECT_EQ(count, 0x1000u);
    EXPECT_EQ(data, memory.host + 0x1000);
    EXPECT_EQ(memory.directRequests, c.directRequestsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StreamingKeepTest,
    testing::Values(
        KeepCase{"SameBaseAndSize", [](pv::StreamingTransactionGenerator& s) { s.setRange(0x1000, 0x2000); }, 1},
        KeepCase{"OtherSize", [](pv::StreamingTransactionGenerator& s) { s.setRange(0x1000, 0x1000); }, 2},
        KeepCase{"OtherBase", [](pv::StreamingTransactionGenerator& s) { s.setRange(0x800, 0x2800); }, 2},
        KeepCase{"Attributes",
                 [](pv::StreamingTransactionGenerator& s) { s.setAttributes(pv::TransactionAttributes{}); }, 2},
        KeepCase{"Untracked", [](pv::StreamingTransactionGenerator& s) { s.setUntracked(true); }, 2}),
    [](testing::TestParamInfo<KeepCase> const& info) { return info.param.name; });

TEST(StreamingRevocationTest, ARevokedPointerIsObtainedAgainByTheNextNext)
{
    TestMemory memory(0, 0x10000);
    MasterWithMemory bus("top.master", memory);
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(bus.streaming());
    stream->setRange(0x1000, 0x1000);
    stream->seek(0x1000);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x10;
    ASSERT_TRUE(stream->next(data, count));
    ASSERT_EQ(memory.directRequests, 1);
    ASSERT_NE(memory.lastReadChannel, nullptr);

    memory.host[0x1010] = 0xA5;
    memory.lastReadChannel->revokeRange(pv::kWholeRange);
    count = 0x10;
    ASSERT_TRUE(stream->next(data, count));
    EXPECT_EQ(memory.directRequests, 2);
    ASSERT_EQ(count, 0x10u);
    EXPECT_EQ(data, memory.host + 0x1010);
    EXPECT_EQ(data[0], 0xA5);
}

TEST(StreamingCostTest, DataReadsCarryTheAccumulatedCost)
{
    TestMemory memory(0, 0x10000, Grant::None);
    MasterWithMemory bus("top.master", memory);
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(bus.streaming());
    stream->setAccumulatedCost(40);
    stream->setRange(0, 0x1000);
    stream->seek(0);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x10;
    ASSERT_TRUE(stream->next(data, count));
    EXPECT_EQ(stream->getAccumulatedCost(), 40u + memory.costPerAccess);
}

TEST(StreamingLifetimeTest, TheMasterDeletesAGeneratorStillAliveOnce)
{
    TestMemory memory(0, 0x10000);
    auto bus = std::make_unique<MasterWithMemory>("top.master", memory);
    pv::StreamingTransactionGenerator* kept = bus->streaming();
    std::unique_ptr<pv::StreamingTransactionGenerator> deleted(bus->streaming());
    kept->setRange(0, 0x2000);
    kept->seek(0);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x10;
    ASSERT_TRUE(kept->next(data, count));
    EXPECT_EQ(static_cast<pv::StreamingTransactionGeneratorFactory&>(bus->master).liveGenerators(), 2u);
    deleted.reset();
    EXPECT_EQ(static_cast<pv::StreamingTransactionGeneratorFactory&>(bus->master).liveGenerators(), 1u);
    bus.reset();  // deletes `kept` with its regions
}

}  // namespace streaming_generator_test
