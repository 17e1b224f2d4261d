#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"

#include "GeneratorTestMemory.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace random_context_generator_test {

using pv_test::Grant;
using pv_test::MasterWithMemory;
using pv_test::TestMemory;

struct Generator
{
    explicit Generator(Grant grant = Grant::Page) : memory(0, 0x10000, grant), bus("top.master", memory)
    {
        generator.reset(bus.randomContext());
    }

    TestMemory memory;
    MasterWithMemory bus;
    std::unique_ptr<pv::RandomContextTransactionGenerator> generator;
};

// An access that crosses a 4 KiB page goes one request per page, unless the
// walk refuses it at once: exclusive (7) or misaligned / beat wider than a
// page (2), in every beat and with nothing sent.
struct CrossingCase
{
    char const* name;
    std::uint64_t address;
    std::int32_t log2Size;
    std::uint32_t beats;
    bool exclusive;
    std::uint32_t status;
    int requests;
};

void PrintTo(CrossingCase const& c, std::ostream* out)
{
    *out << c.name;
}

class RandomContextCrossingTest : public testing::TestWithParam<CrossingCase>
{};

TEST_P(RandomContextCrossingTest, CrossingAccessesArePiecedOrRefused)
{
    CrossingCase const& c = GetParam();
    Generator g;
    pv::TransactionAttributes attributes;
    if (c.exclusive)
        attributes.attributes |= pv::TransactionAttributes::kExclusive;
    pv::RequestHead head;
    std::array<std::uint8_t, 16> data{};
    std::array<std::uint8_t, 4> status{};
    status.fill(0xEE);
    pv::RandomContextAccess access;
    access.log2Size = c.log2Size;
    access.beats = c.beats;
    access.data = data.data();
    access.statusArray = status.data();

    EXPECT_EQ(g.generator->read(attributes, head, c.address, access).status, c.status);
    EXPECT_EQ(g.memory.dataRequests, c.requests);
    for (std::uint32_t beat = 0; beat < c.beats; ++beat)
        EXPECT_EQ(status[beat], c.status) << "beat " << beat;
    std::uint32_t const bytes = (1u << c.log2Size) * c.beats;
    for (std::uint32_t i = 0; c.status == pv::TxStatusOK && i < bytes; ++i)
        EXPECT_EQ(data[i], TestMemory::pattern(c.address + i)) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Accesses, RandomContextCrossingTest,
                         testing::Values(CrossingCase{"ExclusiveEightBytes", 0xFFC, 3, 1, true, 7, 0},
                                         CrossingCase{"MisalignedEightBytes", 0xFFC, 3, 1, false, 2, 0},
                                         CrossingCase{"TwoBeatsOnePerPage", 0xFFC, 2, 2, false, 1, 2},
                                         CrossingCase{"FourBeatsTwoPerPage", 0x1FF8, 2, 4, false, 1, 2},
                                         CrossingCase{"InsideOnePage", 0xFF8, 2, 2, false, 1, 1}),
                         [](testing::TestParamInfo<CrossingCase> const& info) { return info.param.name; });

// The pieces' statuses are merged as the bus merges beats: an error is never
// hidden behind 5 or 7, whichever piece it comes from.
struct MergeCase
{
    char const* name;
    std::uint32_t firstPage;
    std::uint32_t secondPage;
    std::uint32_t merged;
};

void PrintTo(MergeCase const& c, std::ostream* out)
{
    *out << c.name;
}

class RandomContextMergeTest : public testing::TestWithParam<MergeCase>
{};

TEST_P(RandomContextMergeTest, PieceStatusesAreMerged)
{
    MergeCase const& c = GetParam();
    Generator g;
    g.memory.statuses[0] = {0, c.firstPage};
    g.memory.statuses[1] = {0x2000, c.secondPage};
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    std::array<std::uint8_t, 8> data{};
    pv::RandomContextAccess access;
    access.log2Size = 2;
    access.beats = 2;
    access.data = data.data();
    EXPECT_EQ(g.generator->read(attributes, head, 0x1FFC, access).status, c.merged);
    EXPECT_EQ(g.memory.dataRequests, 2);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RandomContextMergeTest,
                         testing::Values(MergeCase{"NoDataThenAbort", 5, 2, 2}, MergeCase{"AbortThenNoData", 2, 5, 2},
                                         MergeCase{"NoDataThenDecodeError", 5, 6, 6},
                                         MergeCase{"DecodeErrorThenAbort", 6, 2, 6}, MergeCase{"OkThenNoData", 1, 5, 5},
                                         MergeCase{"BothOk", 1, 1, 1}),
                         [](testing::TestParamInfo<MergeCase> const& info) { return info.param.name; });

TEST(RandomContextGeneratorTest, ReadAndGetFlagWithoutAFlagPointerStillReads)
{
    Generator g;
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    std::uint32_t word = 0;
    pv::RandomContextAccess access;
    access.log2Size = 2;
    access.data = reinterpret_cast<std::uint8_t*>(&word);
    EXPECT_TRUE(g.generator->readAndGetFlag(attributes, head, 0x40, access, nullptr).isOK());
    EXPECT_EQ(g.memory.dataRequests, 1);
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(&word);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], TestMemory::pattern(0x40 + i));
}

TEST(RandomContextGeneratorTest, WritesReportTheirFlagOnlyThroughWriteAndGetFlag)
{
    Generator g;
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    std::uint32_t word = 0x11223344;
    pv::RandomContextAccess access;
    access.log2Size = 2;
    access.data = reinterpret_cast<std::uint8_t*>(&word);
    access.accumulatedCost = 10;

    EXPECT_TRUE(g.generator->write(attributes, head, 0x80, access).isOK());
    EXPECT_EQ(access.flagged, 0);  // by value: the caller's descriptor is untouched
    EXPECT_EQ(access.accumulatedCost, 10u);
    EXPECT_EQ(g.memory.at(0x80), 0x44);

    std::uint8_t flag = 0;
    EXPECT_TRUE(g.generator->writeAndGetFlag(attributes, head, 0x84, access, &flag).isOK());
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g.memory.at(0x87), 0x11);
}

TEST(RandomContextGeneratorTest, ReadsReturnTheCostAndTheHead)
{
    Generator g;
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    head.headWord = 0x5A5A;
    std::uint8_t byte = 0;
    pv::RandomContextAccess access;
    access.log2Size = 0;
    access.data = &byte;
    access.accumulatedCost = 100;
    ASSERT_TRUE(g.generator->read(attributes, head, 0x10, access).isOK());
    EXPECT_EQ(access.accumulatedCost, 100u + g.memory.costPerAccess);
    EXPECT_EQ(access.flagged, 1);
    EXPECT_EQ(head.headWord, 0x5A5Au);
    EXPECT_EQ(head.operation, static_cast<std::uint32_t>(pv::BusOperation::Default));
}

TEST(RandomContextGeneratorTest, ADirectReplyDescribesTheGrantedPage)
{
    Generator g;
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    std::uint8_t byte = 0;
    pv::DirectAccessReply reply;
    pv::RandomContextAccess access;
    access.log2Size = 0;
    access.data = &byte;
    access.directReply = &reply;
    ASSERT_TRUE(g.generator->read(attributes, head, 0x1234, access).isOK());
    EXPECT_EQ(reply.windowFirst, 0x1000u);
    EXPECT_EQ(reply.windowLast, 0x1FFFu);
    EXPECT_EQ(reply.pointer, g.memory.host + 0x1000);
    EXPECT_EQ(reply.access, pv::DirectAccessReply::kReadWrite);
}

TEST(RandomContextGeneratorTest, RequestsThatCrossAPageAreRefused)
{
    Generator g;
    pv::TransactionAttributes attributes;
    std::array<std::uint8_t, 8> data{};
    std::array<std::uint8_t, 2> status{};
    pv::Request request;
    request.log2Size = 2;
    request.beats = 2;
    request.data = data.data();
    request.statusArray = status.data();
    EXPECT_EQ(g.generator->sendReadRequest(attributes, 0xFFC, request).status, pv::TxStatusAbort);
    EXPECT_EQ(status, (std::array<std::uint8_t, 2>{2, 2}));
    EXPECT_EQ(g.memory.dataRequests, 0);
    EXPECT_TRUE(g.generator->sendWriteRequest(attributes, 0xFF8, request).isOK());
    EXPECT_EQ(g.memory.dataRequests, 1);
}

// A payload request carries its two values, the extra pair (the second word
// only with a first one) and a cost that starts at 0 and is not kept.
struct PayloadCase
{
    char const* name;
    std::uint64_t extra[2];
    std::uint64_t sentExtra;
    std::uint64_t sentExtra2;
};

void PrintTo(PayloadCase const& c, std::ostream* out)
{
    *out << c.name;
}

class RandomContextPayloadTest : public testing::TestWithParam<PayloadCase>
{};

TEST_P(RandomContextPayloadTest, PayloadRequestsCarryValuesAndExtras)
{
    PayloadCase const& c = GetParam();
    Generator g;
    pv::TransactionAttributes attributes;
    EXPECT_TRUE(g.generator->sendPayloadRequest(7, 8, attributes, 0x40, c.extra));
    EXPECT_EQ(g.memory.lastAddress, 0x40u);
    EXPECT_EQ(g.memory.lastRequest.beats, 0u);
    EXPECT_EQ(g.memory.lastRequest.operation, static_cast<std::uint32_t>(pv::BusOperation::Default));
    EXPECT_EQ(g.memory.lastRequest.accumulatedCost, 0u);
    EXPECT_EQ(g.memory.lastPayload.value1, 7u);
    EXPECT_EQ(g.memory.lastPayload.value2, 8u);
    EXPECT_EQ(g.memory.lastPayload.kind, 2u);
    EXPECT_EQ(g.memory.lastRequest.extra, c.sentExtra);
    EXPECT_EQ(g.memory.lastRequest.extra2, c.sentExtra2);
}

INSTANTIATE_TEST_SUITE_P(Extras, RandomContextPayloadTest,
                         testing::Values(PayloadCase{"Pair", {5, 6}, 5, 6}, PayloadCase{"SecondAlone", {0, 6}, 0, 0}),
                         [](testing::TestParamInfo<PayloadCase> const& info) { return info.param.name; });

// The interface's own defaults, seen through an implementation that
// overrides only what it must.
class MinimalGenerator : public pv::RandomContextTransactionGenerator
{
public:
    bool requestDirectAccess(bool, pv::TransactionAttributes const&, pv::RequestHead&, std::uint64_t,
                             pv::DirectAccessReply&, pv::UserPayloadBase*) override
    {
        return false;
    }
    bool requestDirectAccess(bool, pv::TransactionAttributes const&, pv::RequestHead&, std::uint64_t,
                             pv::DirectAccessReply&) override
    {
        return false;
    }
    void setBusMasterObserver(pv::BusMasterObserver*) override {}
    void traceBusDeadlock(bool, bool, bool) override {}
    void setAccessHint(std::uint32_t) override {}
    pv::Tx_Result read(pv::TransactionAttributes const&, pv::RequestHead&, std::uint64_t,
                       pv::RandomContextAccess& access) override
    {
        access.flagged = 9;
        return pv::Tx_Result(1);
    }
};

TEST(RandomContextGeneratorTest, InterfaceDefaults)
{
    MinimalGenerator minimal;
    Generator g;
    EXPECT_FALSE(minimal.isImplemented());
    EXPECT_TRUE(g.generator->isImplemented());

    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    pv::RandomContextAccess access;
    std::uint8_t flag = 0;
    EXPECT_TRUE(minimal.readAndGetFlag(attributes, head, 0, access, &flag).isOK());
    EXPECT_EQ(flag, 9);
    pv::Request request;
    EXPECT_EQ(minimal.sendReadRequest(attributes, 0, request).status, 2u);
    EXPECT_EQ(minimal.sendWriteRequest(attributes, 0, request).status, 2u);
    std::uint64_t const extra[2] = {1, 2};
    EXPECT_FALSE(minimal.sendPayloadRequest(1, 2, attributes, 0, extra));
}

}  // namespace random_context_generator_test
