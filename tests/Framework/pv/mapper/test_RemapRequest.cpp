#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/RemapRequest.h"

#include "tests/Framework/pv/mapper/RemapTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using pv::AccessRead;
using pv::AccessWrite;
using pv::AddressRange;
using ReadChannel = pv::Channel<AccessRead>;
using pv_test::RecordingHandler;
using pv_test::RemapMaster;

constexpr std::uint32_t kCoherentInner = 0x104;  // inner shareable, allocate bit 2
constexpr std::uint32_t kCoherentOuter = 0x240;  // outer shareable, allocate bit 6

TEST(RemapRequest, DescribesTheTransactionAsItArrived)
{
    RemapMaster<AccessRead> master;
    master.attributes.attributes = 0x3;
    master.attributes.masterId = 7;
    master.record.beats = 0;
    pv::TransactionAttributes seenCopy;
    std::uint64_t seenAddress = 0, seenPage = 0, seenContext = 1;
    std::uint32_t seenState = 9;
    std::uint8_t seenRead = 0, seenZero = 0, seenHint = 0, seenFlags = 1;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.liveAttributes->masterId = 8;
        seenCopy = request.attributes;
        seenAddress = request.address;
        seenPage = request.pageBase;
        seenContext = request.context;
        seenState = request.state;
        seenRead = request.isRead;
        seenZero = request.zeroLength;
        seenHint = request.passThroughHint;
        seenFlags = request.forceCoherentTable | request.identityTable | request.noTranslation |
                    request.keepBothDirections | request.resetChannel;
        EXPECT_EQ(request.intermediary, nullptr);
        EXPECT_EQ(request.incomingIndex, 0u);
    };
    master.access(0x12345678);
    EXPECT_EQ(seenAddress, 0x12345678u);
    EXPECT_EQ(seenPage, 0x12345000u);
    EXPECT_EQ(seenRead, 1);
    EXPECT_EQ(seenZero, 1);
    EXPECT_EQ(seenHint, 1);
    EXPECT_EQ(seenFlags, 0);
    EXPECT_EQ(seenContext, 0u);
    EXPECT_EQ(seenState, 0u);
    // The copy keeps the block as it arrived; the channel carries the edit.
    EXPECT_EQ(seenCopy.masterId, 7u);
    EXPECT_EQ(seenCopy.attributes, 0x3u);
    ASSERT_NE(master.channel, nullptr);
    EXPECT_EQ(master.channel->attributes().masterId, 8u);
}

struct TableCase
{
    char const* name;
    std::uint32_t arrived;
    std::uint32_t leftByOwner;
    std::uint8_t identity;
    std::uint8_t force;
    std::uint32_t operation;
    std::uint32_t operationSeen;
    std::uint8_t permissionsAfter;
};

std::ostream& operator<<(std::ostream& out, TableCase const& c)
{
    return out << c.name;
}

class RemapTranslationTableTest : public testing::TestWithParam<TableCase>
{};

// The table is set by the routing access and applied by the channel to the
// accesses after it.
TEST_P(RemapTranslationTableTest, RewritesTheOperationsOfLaterAccesses)
{
    TableCase const& c = GetParam();
    RemapMaster<AccessRead> master;
    master.attributes.attributes = c.arrived;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.liveAttributes->attributes = c.leftByOwner;
        request.identityTable = c.identity;
        request.forceCoherentTable = c.force;
    };
    std::vector<std::uint32_t> seen;
    master.step.endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) {
        seen.push_back(request.record->operation);
    };
    master.access(0x1000);
    ASSERT_NE(master.channel, nullptr);

    master.record.operation = c.operation;
    master.record.permissions = 0x0C;
    EXPECT_EQ(master.access(0x1010), pv::Tx_Result(1));
    EXPECT_EQ(master.step.routings, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], c.operationSeen);
    EXPECT_EQ(master.record.operation, c.operation);
    EXPECT_EQ(master.record.permissions, c.permissionsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemapTranslationTableTest,
    testing::Values(TableCase{"coherent to non-coherent, ReadShared", kCoherentInner, 0, 0, 0, 3, 0, 0},
                    TableCase{"coherent to non-coherent, ReadUnique", kCoherentOuter, 0, 0, 0, 5, 0, 0},
                    TableCase{"coherent to non-coherent, WriteBack", kCoherentInner, 0, 0, 0, 15, 11, 0},
                    TableCase{"coherent to non-coherent, CleanUnique", kCoherentInner, 0, 0, 0, 9, 21, 0},
                    TableCase{"coherent to non-coherent, Evict", kCoherentInner, 0, 0, 0, 17, 21, 0},
                    TableCase{"coherent to non-coherent, MakeInvalid", kCoherentInner, 0, 0, 0, 8, 8, 0},
                    TableCase{"coherent to non-coherent, Default", kCoherentInner, 0, 0, 0, 18, 18, 0},
                    TableCase{"non-coherent to coherent, ReadShared", 0, kCoherentOuter, 0, 0, 3, 1, 0},
                    TableCase{"non-coherent to coherent, WriteBack", 0, kCoherentOuter, 0, 0, 15, 12, 0},
                    TableCase{"non-coherent to coherent, WriteNoSnoop", 0, kCoherentInner, 0, 0, 11, 12, 0},
                    TableCase{"non-coherent to coherent, MakeUnique", 0, kCoherentInner, 0, 0, 10, 21, 0},
                    TableCase{"coherent both sides, forced", kCoherentInner, kCoherentOuter, 0, 1, 2, 1, 0},
                    TableCase{"coherent both sides, not forced", kCoherentInner, kCoherentInner, 0, 0, 3, 3, 0x0C},
                    TableCase{"non-coherent both sides, forced", 0, 0, 0, 1, 3, 3, 0x0C},
                    TableCase{"identity, MakeInvalid", 0, 0, 1, 0, 8, 7, 0x0C},
                    TableCase{"identity wins over a coherence change", kCoherentInner, 0, 1, 0, 3, 3, 0x0C},
                    TableCase{"system shareable is not coherent", 0x304, 0, 0, 0, 3, 3, 0x0C},
                    TableCase{"shareable without allocation is not coherent", 0x100, kCoherentInner, 0, 0, 3, 1, 0}));

TEST(RemapCapture, CompletedWithoutCaptureEndsAsNoOperationWithoutPermissions)
{
    RemapMaster<AccessRead> master;
    master.record.operation = 3;
    master.record.permissions = 0x0C;
    master.step.remap = [](pv::RemapRequest& request) { request.complete(6); };
    EXPECT_EQ(master.access(0x2000), pv::Tx_Result(6));
    EXPECT_EQ(master.step.endpoint.calls, 0);
    EXPECT_EQ(master.step.operationAfterRemap, 21u);
    EXPECT_EQ(master.step.permissionsAfterRemap, 0);
    // Nothing is cached for a completed transaction.
    EXPECT_EQ(master.channel, nullptr);
    master.access(0x2000);
    EXPECT_EQ(master.step.routings, 2);
}

TEST(RemapCapture, CaptureShowsTheMovedTranslatedTransactionAndPutsItBack)
{
    RemapMaster<AccessRead> master;
    master.attributes.attributes = kCoherentInner;
    master.record.operation = 3;
    master.record.permissions = 0x0C;
    std::uint64_t viewAddress = 0;
    std::uint32_t viewOperation = 99, viewAttributes = 99;
    std::uint32_t stateAfterCapture = 0;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.liveAttributes->attributes = 0;
        request.pageBase += 0x3000;
        pv::CapturedTransaction& view = request.captureTransaction();
        viewAddress = view.address;
        viewOperation = view.record->operation;
        viewAttributes = view.attributes->attributes;
        stateAfterCapture = request.state;
        // A second capture neither moves the page again nor re-translates.
        EXPECT_EQ(&request.captureTransaction(), &view);
    };
    EXPECT_EQ(master.access(0x5010), pv::Tx_Result(1));
    EXPECT_EQ(viewAddress, 0x8010u);
    EXPECT_EQ(viewOperation, 0u);
    EXPECT_EQ(viewAttributes, 0u);
    EXPECT_EQ(stateAfterCapture, 1u);
    EXPECT_EQ(master.step.operationAfterRemap, 3u);
    EXPECT_EQ(master.step.permissionsAfterRemap, 0);
    EXPECT_EQ(master.step.endpoint.addresses, std::vector<std::uint64_t>{0x8010});
}

TEST(RemapCapture, CaptureWithoutTableKeepsThePermissions)
{
    RemapMaster<AccessRead> master;
    master.record.operation = 15;
    master.record.permissions = 0x0C;
    std::uint32_t viewOperation = 0;
    master.step.remap = [&](pv::RemapRequest& request) {
        viewOperation = request.captureTransaction().record->operation;
    };
    master.access(0x5010);
    EXPECT_EQ(viewOperation, 15u);
    EXPECT_EQ(master.step.operationAfterRemap, 15u);
    EXPECT_EQ(master.step.permissionsAfterRemap, 0x0C);
}

TEST(RemapCapture, CaptureThenCompleteAnswersTheOwnersStatus)
{
    RemapMaster<AccessRead> master;
    master.record.operation = 7;
    master.record.permissions = 0x0C;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.identityTable = 1;
        request.captureTransaction();
        request.complete(5);
    };
    EXPECT_EQ(master.access(0x5010), pv::Tx_Result(5));
    EXPECT_EQ(master.step.endpoint.calls, 0);
    EXPECT_EQ(master.step.operationAfterRemap, 7u);
    EXPECT_EQ(master.step.permissionsAfterRemap, 0x0C);
    EXPECT_EQ(master.channel, nullptr);
}

struct PageCase
{
    char const* name;
    std::uint8_t noTranslation;
    std::uint64_t addressSeen;
    bool forwarded;
    AddressRange valid;
    AddressRange current;
};

std::ostream& operator<<(std::ostream& out, PageCase const& c)
{
    return out << c.name;
}

class RemapPageMoveTest : public testing::TestWithParam<PageCase>
{};

TEST_P(RemapPageMoveTest, MovesAddressAndWindowsUnlessNoTranslation)
{
    PageCase const& c = GetParam();
    RemapMaster<AccessRead> master;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.pageBase += 0x3000;
        request.noTranslation = c.noTranslation;
    };
    master.access(0x7010);
    EXPECT_EQ(master.step.forwarded, c.forwarded);
    ASSERT_NE(master.channel, nullptr);
    EXPECT_EQ(master.channel->validRange(), c.valid);
    EXPECT_EQ(master.channel->currentRange(), c.current);
    EXPECT_EQ(master.step.endpoint.addresses, std::vector<std::uint64_t>{c.addressSeen});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemapPageMoveTest,
    testing::Values(PageCase{"moved by 0x3000", 0, 0xA010, true, {0x7000, 0x7FFF}, {0xA000, 0xAFFF}},
                    PageCase{"no translation", 1, 0x7010, false, pv::kWholeRange, pv::kWholeRange}));

TEST(RemapPageMove, LaterAccessesOnThePageGoStraightToTheMovedPage)
{
    RemapMaster<AccessRead> master;
    master.step.remap = [](pv::RemapRequest& request) { request.pageBase = 0xA000; };
    master.access(0x7010);
    master.access(0x7FF8);
    EXPECT_EQ(master.step.routings, 1);
    EXPECT_EQ(master.step.endpoint.addresses, (std::vector<std::uint64_t>{0xA010, 0xAFF8}));
    // Outside the page the master routes again.
    master.access(0x8000);
    EXPECT_EQ(master.step.routings, 2);
}

struct FlagCase
{
    char const* name;
    std::uint8_t resetChannel;
    std::uint8_t keepBothDirections;
    bool cached;
    bool bothDirections;
};

std::ostream& operator<<(std::ostream& out, FlagCase const& c)
{
    return out << c.name;
}

class RemapChannelFlagsTest : public testing::TestWithParam<FlagCase>
{};

TEST_P(RemapChannelFlagsTest, ResetAndBothDirections)
{
    FlagCase const& c = GetParam();
    RemapMaster<AccessRead> master;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.resetChannel = c.resetChannel;
        request.keepBothDirections = c.keepBothDirections;
    };
    EXPECT_EQ(master.access(0x3000), pv::Tx_Result(1));
    EXPECT_EQ(master.step.endpoint.calls, 1);
    EXPECT_EQ(master.channel != nullptr, c.cached);
    if (master.channel != nullptr) {
        EXPECT_EQ(master.channel->bothDirections(), c.bothDirections);
    }
    master.access(0x3000);
    EXPECT_EQ(master.step.routings, c.cached ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemapChannelFlagsTest,
                         testing::Values(FlagCase{"defaults", 0, 0, true, false},
                                         FlagCase{"keep both directions", 0, 1, true, true},
                                         FlagCase{"reset channel", 1, 1, false, false}));

template <class Access>
std::size_t recordedBy(bool readVariant)
{
    RecordingHandler<AccessRead> readObserver;
    RecordingHandler<AccessWrite> writeObserver;
    RecordingHandler<Access> port;
    pv::Channel<Access>* channel = pv::Channel<Access>::open(port, pv::TransactionAttributes());
    pv::Request record;
    pv::DownstreamRequest<Access> request(0x100, &record, channel);
    bool forwarded = false;
    std::size_t count;
    {
        pv::SoleTransactionTrackerAndRemapRequest<pv::DownstreamRequest<Access>> tracker(request, 0, forwarded);
        if (readVariant)
            tracker.attachReadObserver(&readObserver);
        else
            tracker.attachWriteObserver(&writeObserver);
        count = tracker.observerCount();
        tracker.attachObservers();
        EXPECT_EQ(tracker.observerCount(), 0u);
    }
    EXPECT_EQ(channel->handlerCount(), count == 0 ? 1u : count);
    channel->release();
    return count;
}

TEST(RemapObservers, OnlyTheVariantOfTheRequestsDirectionRecords)
{
    EXPECT_EQ(recordedBy<AccessRead>(true), 1u);
    EXPECT_EQ(recordedBy<AccessRead>(false), 0u);
    EXPECT_EQ(recordedBy<AccessWrite>(false), 1u);
    EXPECT_EQ(recordedBy<AccessWrite>(true), 0u);
}

/// A pushed handler that notes its entry and passes the request on.
class SnoopingHandler : public ReadChannel::Handler
{
public:
    pv::Tx_Result handle(pv::DownstreamRequest<AccessRead>& request) override
    {
        ReadChannel::HandlerEntry const& mine = request.channel->runningEntry(request);
        words.push_back(mine.word);
        arguments.push_back(mine.argument);
        addresses.push_back(request.address);
        atHandler.push_back(request.channel->addressAtHandler(request));
        ofMaster.push_back(request.channel->upstreamAddress(request.address));
        return request.channel->runNext(request);
    }
    std::vector<std::uint64_t> words;
    std::vector<void*> arguments;
    std::vector<std::uint64_t> addresses;
    std::vector<std::uint64_t> atHandler;
    std::vector<std::uint64_t> ofMaster;
};

TEST(RemapObservers, AttachedHandlersRunInOrderWithDataAndTheOffsetBeforeTheRemap)
{
    pv_test::RemapStep<AccessRead> step;
    SnoopingHandler first, second, third, fourth;
    int data = 0;
    step.remap = [&](pv::RemapRequest& request) {
        request.attachReadObserver(&first, &data);
        request.attachReadObserver(&second);
        request.attachReadObserver(&third);
        request.attachReadObserver(&fourth, &data);
        request.attachWriteObserver(nullptr);
        request.pageBase += 0x3000;
    };
    ReadChannel* channel = ReadChannel::open(step, pv::TransactionAttributes());
    // A decoder before the mapper moved [0x10000, 0x10FFF] to 0x50000.
    channel->narrowValidRange({0x10000, 0x10FFF}, 0x50000);
    pv::Request record;
    EXPECT_EQ(channel->dispatchAt(0x10010, record), pv::Tx_Result(1));
    EXPECT_EQ(channel->dispatchAt(0x10020, record), pv::Tx_Result(1));

    EXPECT_EQ(step.routings, 1);
    ASSERT_EQ(channel->handlerCount(), 5u);
    EXPECT_EQ(channel->handlerAt(0).handler, &first);
    EXPECT_EQ(channel->handlerAt(3).handler, &fourth);
    EXPECT_EQ(first.words, (std::vector<std::uint64_t>{0x40000, 0x40000}));
    EXPECT_EQ(fourth.words, (std::vector<std::uint64_t>{0x40000, 0x40000}));
    EXPECT_EQ(first.arguments, (std::vector<void*>{&data, &data}));
    EXPECT_EQ(second.arguments, (std::vector<void*>{nullptr, nullptr}));
    EXPECT_EQ(third.addresses, (std::vector<std::uint64_t>{0x53010, 0x53020}));
    // Where the owner saw the request, and where the master sent it.
    EXPECT_EQ(second.atHandler, (std::vector<std::uint64_t>{0x50010, 0x50020}));
    EXPECT_EQ(second.ofMaster, (std::vector<std::uint64_t>{0x10010, 0x10020}));
    EXPECT_EQ(step.endpoint.addresses, (std::vector<std::uint64_t>{0x53010, 0x53020}));
    channel->release();
}

}  // namespace
