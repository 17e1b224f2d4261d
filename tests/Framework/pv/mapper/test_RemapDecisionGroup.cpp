#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"
#include "Framework/pv/mapper/RemapRequest.h"

#include "tests/Framework/pv/mapper/RemapTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using pv::AccessRead;
using pv::AccessWrite;
using pv_test::CountingGroup;
using pv_test::RemapMaster;

/// A master whose owner files every route in `group`.
struct GroupedMaster : RemapMaster<AccessRead>
{
    explicit GroupedMaster(pv::RemapDecisionGroup& group)
    {
        step.remap = [&group](pv::RemapRequest& request) { request.addDecisionGroup(group); };
    }
    bool cached(std::uint64_t address) const { return channels.findChannel(attributes, address) != nullptr; }
};

TEST(RemapDecisionGroup, InvalidatedRouteIsRemappedAndOtherGroupsKeepTheirs)
{
    CountingGroup group, other;
    GroupedMaster master(group);
    master.access(0x1000);
    master.access(0x1008);
    EXPECT_EQ(master.step.routings, 1);
    EXPECT_EQ(group.impl().readDecisions().activeCount(), 1u);
    EXPECT_EQ(group.impl().outstandingKeys(), 0u);
    master.step.remap = [&](pv::RemapRequest& request) { request.addDecisionGroup(other); };
    master.access(0x2000);
    EXPECT_EQ(master.step.routings, 2);

    group.invalidate();
    EXPECT_EQ(group.impl().readDecisions().activeCount(), 0u);
    EXPECT_EQ(group.idles, 1);
    EXPECT_FALSE(master.cached(0x1000));
    EXPECT_TRUE(master.cached(0x2000));
    master.access(0x1010);
    EXPECT_EQ(master.step.routings, 3);
    master.access(0x2010);
    EXPECT_EQ(master.step.routings, 3);
}

struct InFlightCase
{
    char const* name;
    bool invalidate;
    bool reset;
    std::uint32_t status;
};

std::ostream& operator<<(std::ostream& out, InFlightCase const& c)
{
    return out << c.name;
}

class RemapDecisionInFlightTest : public testing::TestWithParam<InFlightCase>
{};

TEST_P(RemapDecisionInFlightTest, DecisionWaitsForTheDispatchAndTheRouteIsGone)
{
    InFlightCase const& c = GetParam();
    CountingGroup group;
    GroupedMaster master(group);
    master.access(0x1000);
    std::size_t waitingDuring = 0;
    master.step.endpoint.action = [&](pv::DownstreamRequest<AccessRead>&) {
        if (c.invalidate)
            group.invalidate();
        if (c.reset)
            group.reset();
        waitingDuring = group.impl().readDecisions().waitingCount();
    };
    EXPECT_EQ(master.access(0x1008).status, c.status);
    EXPECT_EQ(waitingDuring, 1u);
    // The channel emptied and went: the waiting decision went with it.
    EXPECT_EQ(group.impl().readDecisions().waitingCount(), 0u);
    EXPECT_EQ(group.impl().readDecisions().activeCount(), 0u);
    EXPECT_EQ(group.idles, 1);
    EXPECT_EQ(group.impl().references(), 1u);
    EXPECT_FALSE(master.cached(0x1000));
    master.step.endpoint.action = nullptr;
    EXPECT_EQ(master.access(0x1000).status, 1u);
    EXPECT_EQ(master.step.routings, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemapDecisionInFlightTest,
                         testing::Values(InFlightCase{"invalidate", true, false, pv::TxStatusOK},
                                         InFlightCase{"reset", false, true, pv::TxStatusPathReset},
                                         InFlightCase{"invalidate, then reset while waiting", true, true,
                                                      pv::TxStatusPathReset}));

struct KeyCase
{
    char const* name;
    bool invalidateBeforeCommit;
    bool resetBeforeCommit;
    std::uint32_t status;
    bool cached;
};

std::ostream& operator<<(std::ostream& out, KeyCase const& c)
{
    return out << c.name;
}

class RemapDecisionKeyTest : public testing::TestWithParam<KeyCase>
{};

TEST_P(RemapDecisionKeyTest, CommitFilesOnlyCurrentKeys)
{
    KeyCase const& c = GetParam();
    CountingGroup group;
    RemapMaster<AccessRead> master;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.addDecisionGroup(group);
        EXPECT_EQ(group.impl().outstandingKeys(), 1u);
        if (c.invalidateBeforeCommit)
            group.invalidate();
        if (c.resetBeforeCommit)
            group.reset();
    };
    EXPECT_EQ(master.access(0x4000).status, c.status);
    EXPECT_EQ(master.channel != nullptr, c.cached);
    EXPECT_EQ(group.impl().readDecisions().activeCount(), c.cached ? 1u : 0u);
    EXPECT_EQ(group.impl().readDecisions().waitingCount(), 0u);
    EXPECT_EQ(group.impl().outstandingKeys(), 0u);
    EXPECT_EQ(group.idles, c.cached ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemapDecisionKeyTest,
                         testing::Values(KeyCase{"current key", false, false, pv::TxStatusOK, true},
                                         KeyCase{"stale key", true, false, pv::TxStatusOK, false},
                                         KeyCase{"key taken before a group reset", false, true, pv::TxStatusPathReset,
                                                 false}));

// A router that files a channel under the key of its decision without
// taking one files it as a commit of that key would: only a current key on a
// channel that holds a window files it, with a spare decision at hand or
// not; any other leaves the channel without its route, and a key from
// before a group reset counts an interconnect reset on it.
TEST(RemapDecisionGroup, FilingUnderADecisionsKeyFilesWhatItsCommitWould)
{
    struct
    {
        char const* name;
        bool spare, invalidated, reset, emptyWindow, filed;
    } const cases[] = {
        {"current key", true, false, false, false, true},
        {"current key, no spare decision", false, false, false, false, true},
        {"stale key", true, true, false, false, false},
        {"key from before a group reset", true, false, true, false, false},
        {"empty window", true, false, false, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CountingGroup group;
        pv::RemapDecisionGroup::RemapDecisionGroup_Impl& impl = group.impl();
        if (c.spare) {
            // A decision that went stays as the spare of the next one.
            auto* earlier = new pv::Channel<AccessRead>;
            earlier->setRanges(pv::kWholeRange, pv::kWholeRange);
            impl.fileChannel(impl.currentKey(), *earlier);
            earlier->release();
        }
        pv::RemapDecisionKey const key = impl.currentKey();
        if (c.invalidated)
            group.invalidate();
        if (c.reset)
            group.reset();
        auto* channel = new pv::Channel<AccessRead>;
        pv::AddressRange const window = c.emptyWindow ? pv::kEmptyRange : pv::AddressRange{0x4000, 0x4FFF};
        channel->setRanges(window, window);
        channel->setValidFlag(true);
        std::uint64_t const generation = channel->resetGeneration();
        std::uint32_t const references = impl.references();
        impl.fileChannel(key, *channel);
        EXPECT_EQ(impl.readDecisions().activeCount(), c.filed ? 1u : 0u);
        EXPECT_EQ(channel->filedDecisionCount(), c.filed ? 1u : 0u);
        EXPECT_EQ(channel->validFlag(), c.filed);
        EXPECT_EQ(channel->resetGeneration() != generation, c.reset);
        EXPECT_EQ(impl.outstandingKeys(), 0u);
        EXPECT_EQ(impl.references(), references + (c.filed ? 1u : 0u));
        channel->release();
        EXPECT_EQ(impl.readDecisions().activeCount(), 0u);
        EXPECT_EQ(impl.references(), references);
    }
}

TEST(RemapDecisionGroup, ChannelDiscardedElsewhereLeavesTheGroup)
{
    CountingGroup first, second;
    RemapMaster<AccessRead> master;
    master.step.remap = [&](pv::RemapRequest& request) {
        request.addDecisionGroup(first);
        request.addDecisionGroup(second);
    };
    master.access(0x1000);
    EXPECT_EQ(first.impl().readDecisions().activeCount(), 1u);
    EXPECT_EQ(second.impl().readDecisions().activeCount(), 1u);

    // One group's invalidation discards the channel for the other as well.
    first.invalidate();
    EXPECT_EQ(second.impl().readDecisions().activeCount(), 0u);
    EXPECT_EQ(second.idles, 1);

    master.access(0x1000);
    EXPECT_EQ(master.step.routings, 2);
    // A bus-map change at the master discards it too.
    master.channels.removeRange(0x1000, 0x1000);
    EXPECT_EQ(first.impl().readDecisions().activeCount(), 0u);
    EXPECT_EQ(first.idles, 2);
    EXPECT_EQ(second.idles, 2);
}

TEST(RemapDecisionGroup, WriteRoutesAreFiledInTheWriteList)
{
    CountingGroup group;
    RemapMaster<AccessWrite> master;
    master.step.remap = [&](pv::RemapRequest& request) { request.addDecisionGroup(group); };
    master.access(0x1000);
    EXPECT_EQ(group.impl().writeDecisions().activeCount(), 1u);
    EXPECT_EQ(group.impl().readDecisions().activeCount(), 0u);
    group.reset();
    EXPECT_EQ(group.impl().writeDecisions().activeCount(), 0u);
    EXPECT_EQ(master.channels.findChannel(master.attributes, 0x1000), nullptr);
}

TEST(RemapDecisionGroup, GroupResetCountsAnInterconnectResetOnFiledChannels)
{
    CountingGroup group;
    GroupedMaster master(group);
    master.access(0x1000);
    ASSERT_NE(master.channel, nullptr);
    pv::Channel<AccessRead>* channel = master.channel;
    channel->retain();
    std::uint64_t const before = channel->resetGeneration();
    group.reset();
    EXPECT_EQ(channel->resetGeneration() - before, pv::Channel<AccessRead>::kInterconnectResetOne);
    EXPECT_TRUE(pv::isEmpty(channel->validRange()));
    EXPECT_EQ(group.impl().resetCount(), 1u);
    channel->release();
}

TEST(RemapDecisionGroup, RequestGivesBackKeysItNeverCommitted)
{
    CountingGroup group;
    pv_test::RecordingHandler<AccessRead> port;
    pv::Channel<AccessRead>* channel = pv::Channel<AccessRead>::open(port, pv::TransactionAttributes());
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0x100, &record, channel);
    bool forwarded = false;
    {
        pv::SoleTransactionTrackerAndRemapRequest<pv::DownstreamRequest<AccessRead>> tracker(request, 0, forwarded);
        tracker.addDecisionGroup(group);
        tracker.addDecisionGroup(group);
        tracker.addDecisionGroup(group);
        EXPECT_EQ(group.impl().outstandingKeys(), 3u);
        EXPECT_EQ(group.impl().references(), 4u);
    }
    EXPECT_EQ(group.impl().outstandingKeys(), 0u);
    EXPECT_EQ(group.impl().references(), 1u);
    EXPECT_EQ(group.idles, 1);
    channel->release();
}

/// A group whose idle calls are counted outside it, so that they can be
/// checked after the handle is gone.
class ExternallyCountedGroup : public pv::RemapDecisionGroup
{
public:
    explicit ExternallyCountedGroup(int& idles) : idles_(idles) {}
    void idle() override { ++idles_; }

private:
    int& idles_;
};

TEST(RemapDecisionGroup, ImplementationOutlivesTheHandleWhileADecisionWaits)
{
    int idles = 0;
    auto* group = new ExternallyCountedGroup(idles);
    pv::RemapDecisionGroup::RemapDecisionGroup_Impl* impl = &group->impl();
    GroupedMaster master(*group);
    master.access(0x1000);
    master.access(0x2000);
    std::uint32_t referencesAfterDelete = 0;
    master.step.endpoint.action = [&](pv::DownstreamRequest<AccessRead>&) {
        if (group == nullptr)
            return;
        delete group;
        group = nullptr;
        // The in-flight channel's decision waits; the other one went.
        referencesAfterDelete = impl->references();
        EXPECT_EQ(impl->owner(), nullptr);
        EXPECT_EQ(impl->readDecisions().waitingCount(), 1u);
        EXPECT_EQ(impl->readDecisions().activeCount(), 0u);
    };
    EXPECT_EQ(master.access(0x1008).status, 1u);
    EXPECT_EQ(referencesAfterDelete, 1u);
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(master.channels.findChannel(master.attributes, 0x2000), nullptr);
}

}  // namespace
