/*
 * Exercises pv::ChannelAddressMapSet against a fake bus, where a miss is routed and may leave a
 * cached channel, while a hit goes straight to the endpoint. The tests tell the two apart by
 * comparing the bus's routing count with the endpoint's call count. Several of them disturb a
 * request in flight, either while it is being routed and its window is still unnarrowed, or once
 * it has reached the endpoint. They then check which channels stay findable, which direct grants
 * survive and what the observers were told.
 */
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"

#include "tests/Framework/pv/core/ChannelTestSupport.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using pv::AccessRead;
using pv::AddressRange;
using ReadChannel = pv::Channel<AccessRead>;

/// A bus whose far end routes every request to a 4 KiB page endpoint: the
/// channel's window is narrowed to the page (seen at offset 0 downstream) and
/// the request completes at the page's endpoint, which copies a byte.
class PagedBus
{
public:
    PagedBus() : portHandler(&port)
    {
        // Both callbacks hold this object's address, so a PagedBus has to stay where it was
        // constructed for as long as the port or the endpoint may call back.
        port.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<AccessRead>* request) {
            return static_cast<PagedBus*>(self)->route(*request);
        });
        // This runs for routed and cached requests alike. The address is a page offset by now, so
        // a read of 0x3004 stores 0x04. Many tests leave record.data null, hence the check.
        endpoint.action = [this](pv::DownstreamRequest<AccessRead>& request) {
            if (request.record->data != nullptr)
                *request.record->data = static_cast<std::uint8_t>(request.address);
            // The hook comes after the byte is stored, so whatever it does to the channel cannot
            // stop the copy.
            if (duringAccess)
                duringAccess(request);
        };
    }

    pv::Tx_Result route(pv::DownstreamRequest<AccessRead>& request)
    {
        // Counted before the hook and before the completion check, so a request that is never
        // completed still counts as routed.
        ++routings;
        // At this point the request still carries its full address and the channel its original
        // window, which PageFlagNarrowsNewChannelsFirst relies on.
        if (duringRouting)
            duringRouting(request);
        // Returns the same status that a completed read gives in these tests, so a caller can't
        // tell from the status alone that no endpoint was reached.
        if (!complete)
            return pv::Tx_Result(1);
        // For 0x3004 the page is 0x3000, the window becomes 0x3000 to 0x3FFF and the request goes
        // on with address 0x004.
        std::uint64_t const page = request.address & ~std::uint64_t(0xFFF);
        request.channel->narrowValidRange({page, page | 0xFFF}, 0);
        // The request in flight has to be moved to the page offset as well, so that it agrees with
        // the window's downstream base of 0.
        request.address &= 0xFFF;
        return request.completeAtEndpoint(endpoint);
    }

    pv::Bus port;
    pv::BusPortHandler<AccessRead> portHandler;
    pv_test::RecordingHandler<AccessRead> endpoint;
    int routings = 0;
    bool complete = true;
    // Both hooks are empty by default and are tested before each call, so assigning nullptr
    // switches one off again.
    std::function<void(pv::DownstreamRequest<AccessRead>&)> duringRouting;
    std::function<void(pv::DownstreamRequest<AccessRead>&)> duringAccess;
};

// Blocks made here differ only in masterId, so a change of map between two lookups can only come
// from that field.
pv::TransactionAttributes attributesWithMaster(std::uint32_t masterId)
{
    pv::TransactionAttributes attributes;
    attributes.masterId = masterId;
    return attributes;
}

TEST(ChannelAddressMapSet, TwoReadsOfOneRangeRouteOnce)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    std::uint8_t byte = 0;
    record.data = &byte;
    pv::TransactionAttributes const attributes;

    // The first read misses: it is routed, the channel is narrowed to its page, and the same
    // request is completed rather than sent a second time.
    auto first = set.findOrBuildChannel(bus.portHandler, 0x3004, record, attributes);
    EXPECT_EQ(first.status, pv::Tx_Result(1));
    ASSERT_NE(first.channel, nullptr);
    EXPECT_EQ(first.channel->validRange(), (AddressRange{0x3000, 0x3FFF}));
    EXPECT_EQ(byte, 0x04);

    // 0x3FF8 lies in the cached window 0x3000 to 0x3FFF, so the endpoint is called again without
    // another routing, and offset 0xFF8 leaves 0xF8 in the byte.
    auto second = set.findOrBuildChannel(bus.portHandler, 0x3FF8, record, attributes);
    EXPECT_EQ(second.channel, first.channel);
    EXPECT_EQ(byte, 0xF8);
    EXPECT_EQ(bus.routings, 1);
    EXPECT_EQ(bus.endpoint.calls, 2);
    EXPECT_EQ(set.findMap(attributes)->size(), 1u);

    // 0x4000 is the first address past the cached window, so it misses. The attributes are
    // unchanged, so the new channel joins the same map instead of starting another.
    set.findOrBuildChannel(bus.portHandler, 0x4000, record, attributes);
    EXPECT_EQ(bus.routings, 2);
    EXPECT_EQ(set.findMap(attributes)->size(), 2u);
}

TEST(ChannelAddressMapSet, MapsAreSharedByAttributeBlock)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    set.findOrBuildChannel(bus.portHandler, 0x1000, record, attributesWithMaster(1));
    // A second generator with the same block finds the cached channel.
    auto same = set.findOrBuildChannel(bus.portHandler, 0x1010, record, attributesWithMaster(1));
    EXPECT_EQ(bus.routings, 1);
    // Another master id has its own map and routes again.
    auto other = set.findOrBuildChannel(bus.portHandler, 0x1010, record, attributesWithMaster(2));
    EXPECT_EQ(bus.routings, 2);
    EXPECT_NE(same.channel, other.channel);
    EXPECT_EQ(set.mapCount(), 2u);
    // The lookup goes by window and not by the address first asked for: 0x1FFF was never read, but
    // it is the last byte of the page that 0x1010 brought in.
    EXPECT_EQ(set.findChannel(attributesWithMaster(2), 0x1FFF), other.channel);
    // A block that was never used has no channel to offer, even though other blocks have one
    // covering this address.
    EXPECT_EQ(set.findChannel(attributesWithMaster(3), 0x1FFF), nullptr);
}

TEST(ChannelAddressMapSet, EditingLiveAttributesKeepsTheChannelUnderTheMastersBlock)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    // The map is chosen by the block the caller asks with. Were it chosen by the edited block, the
    // second read would miss and the channel would be filed under master 9.
    pv::TransactionAttributes const asked = attributesWithMaster(4);
    std::vector<std::uint32_t> seenMasters;
    // The path rewrites the master id while the channel is still being built, before the set has
    // cached it.
    bus.duringRouting = [](pv::DownstreamRequest<AccessRead>& request) {
        request.channel->liveAttributes().masterId = 9;
    };
    // Records the master id the endpoint sees. Routing happens once, yet both accesses must report
    // 9, so the edit has to persist on the cached channel.
    bus.duringAccess = [&](pv::DownstreamRequest<AccessRead>& request) {
        seenMasters.push_back(request.attributes().masterId);
    };
    auto first = set.findOrBuildChannel(bus.portHandler, 0x2000, record, asked);
    ASSERT_NE(first.channel, nullptr);
    auto second = set.findOrBuildChannel(bus.portHandler, 0x2008, record, asked);
    EXPECT_EQ(second.channel, first.channel);
    EXPECT_EQ(bus.routings, 1);
    EXPECT_EQ(set.findChannel(asked, 0x2000), first.channel);
    EXPECT_EQ(set.findChannel(attributesWithMaster(9), 0x2000), nullptr);
    EXPECT_EQ(seenMasters, (std::vector<std::uint32_t>{9, 9}));
    // A bus-map change still finds and drops it.
    set.removeRange(0x2000, 0x2000);
    EXPECT_EQ(set.findChannel(asked, 0x2000), nullptr);
}

TEST(ChannelAddressMapSet, BusMapChangeRemovesExactlyTheOverlappingChannels)
{
    struct
    {
        char const* name;
        AddressRange changed;
        // Start addresses of the master 1 pages that must survive, out of 0x0000, 0x1000, 0x2000
        // and 0x3000. In the first case 0x1800 to 0x27FF touches the pages at 0x1000 and 0x2000,
        // which leaves 0x0000 and 0x3000.
        std::vector<std::uint64_t> kept;
    } const cases[] = {
        {"Middle", {0x1800, 0x27FF}, {0x0000, 0x3000}},
        {"Exact", {0x1000, 0x1FFF}, {0x0000, 0x2000, 0x3000}},
        {"Everything", pv::kWholeRange, {}},
        {"Beyond", {0x9000, 0x9FFF}, {0x0000, 0x1000, 0x2000, 0x3000}},
        {"EmptyRangeHitsOnlyAChannelAtZero", pv::kEmptyRange, {0x1000, 0x2000, 0x3000}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        PagedBus bus;
        pv::ChannelAddressMapSet<AccessRead> set;
        pv_test::RecordingBusMasterObserver observer;
        set.setObserver(&observer);
        pv::Request record;
        // One observer per page, so that each invalidation can be traced to the channel it came
        // from.
        pv_test::RecordingObserver<AccessRead> stored[4];
        for (std::uint64_t page = 0; page < 4; ++page) {
            set.findOrBuildChannel(bus.portHandler, page << 12, record, attributesWithMaster(1))
                .channel->addObserver(&stored[page]);
        }
        // Adds a second map, under another master. Its only purpose here is that the bus-master
        // observer must then hear of the change twice, once for each map.
        set.findOrBuildChannel(bus.portHandler, 0x1000, record, attributesWithMaster(2));

        set.removeRange(c.changed.first, c.changed.last);

        std::vector<std::uint64_t> kept;
        for (std::uint64_t page = 0; page < 4; ++page) {
            bool const cached = set.findChannel(attributesWithMaster(1), page << 12) != nullptr;
            // Ties the two views together: a channel that is gone must have told its observer
            // exactly once, and a channel still cached must not have told it at all.
            EXPECT_EQ(stored[page].invalidated, cached ? 0 : 1) << page;
            if (cached)
                kept.push_back(page << 12);
        }
        EXPECT_EQ(kept, c.kept);
        // Told once per map, with the changed range.
        EXPECT_EQ(observer.ranges, (std::vector<AddressRange>{c.changed, c.changed}));
        // The surviving channels still point at these observers, and stored is destroyed before
        // set because it was declared later, so they have to be detached first. Each observer is
        // taken off every surviving channel, whether or not it was attached there.
        for (auto& observed : stored) {
            for (std::uint64_t page = 0; page < 4; ++page) {
                if (ReadChannel* channel = set.findChannel(attributesWithMaster(1), page << 12))
                    channel->removeObserver(&observed);
            }
        }
    }
}

TEST(ChannelAddressMapSet, ChannelCancelledWhileBeingBuiltIsNotCached)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    // The whole address space is revoked while the channel is under construction, before the set
    // could have stored it.
    bus.duringRouting = [&](pv::DownstreamRequest<AccessRead>&) { set.removeRange(0, ~std::uint64_t(0)); };
    auto result = set.findOrBuildChannel(bus.portHandler, 0x5000, record, pv::TransactionAttributes());
    // The caller gets no channel, yet the read itself was carried through to the endpoint.
    // Cancelling affects caching and not the request.
    EXPECT_EQ(result.channel, nullptr);
    EXPECT_EQ(bus.endpoint.calls, 1);
    // Without the hook the second read builds undisturbed. It has to be routed again, which shows
    // that the cancelled channel was not kept.
    bus.duringRouting = nullptr;
    set.findOrBuildChannel(bus.portHandler, 0x5000, record, pv::TransactionAttributes());
    EXPECT_EQ(bus.routings, 2);
}

TEST(ChannelAddressMapSet, UnroutedRequestIsNotCached)
{
    PagedBus bus;
    bus.complete = false;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    auto result = set.findOrBuildChannel(bus.portHandler, 0x5000, record, pv::TransactionAttributes());
    EXPECT_EQ(result.channel, nullptr);
    // The status is the one route returned, so the null channel is the only sign that the request
    // never reached an endpoint.
    EXPECT_EQ(result.status, pv::Tx_Result(1));
    set.findOrBuildChannel(bus.portHandler, 0x5000, record, pv::TransactionAttributes());
    // Nothing was cached by the first attempt, so the same address goes through the bus a second
    // time.
    EXPECT_EQ(bus.routings, 2);
}

TEST(ChannelAddressMapSet, OverlappingWindowWithTheSameEndIsNotCached)
{
    pv::Bus port;
    pv_test::RecordingHandler<AccessRead> endpoint;
    // A path whose window runs from the address to the end of its page.
    port.doReadAccess.bind(&endpoint, [](void* self, pv::DownstreamRequest<AccessRead>* request) {
        // The window depends on the address that opened it: 0x1800 gives 0x1800 to 0x1FFF, and
        // 0x1400 gives 0x1400 to 0x1FFF. The last argument equals the window's start, so addresses
        // stay the same downstream.
        request->channel->narrowValidRange({request->address, request->address | 0xFFF}, request->address);
        return request->completeAtEndpoint(*static_cast<pv_test::RecordingHandler<AccessRead>*>(self));
    });
    pv::BusPortHandler<AccessRead> portHandler(&port);
    pv::ChannelAddressMapSet<AccessRead> set;
    pv::Request record;
    auto first = set.findOrBuildChannel(portHandler, 0x1800, record, pv::TransactionAttributes());
    ASSERT_NE(first.channel, nullptr);
    // 0x1400 is below the first window, so it misses and is routed. The resulting window contains
    // the first one and shares its end, 0x1FFF, so it can't be stored next to it.
    auto second = set.findOrBuildChannel(portHandler, 0x1400, record, pv::TransactionAttributes());
    EXPECT_EQ(second.status, pv::Tx_Result(1));
    EXPECT_EQ(second.channel, nullptr);
    // The earlier channel keeps its place, and the second read was still served, as the two
    // endpoint calls show.
    EXPECT_EQ(set.findChannel(pv::TransactionAttributes(), 0x1800), first.channel);
    EXPECT_EQ(endpoint.calls, 2);
}

TEST(ChannelAddressMapSet, PageFlagNarrowsNewChannelsFirst)
{
    PagedBus bus;
    AddressRange seen{};
    // Takes the window before route narrows it, so this is what the set itself gave the new
    // channel.
    bus.duringRouting = [&](pv::DownstreamRequest<AccessRead>& request) { seen = request.channel->validRange(); };
    // With false the set narrows a new channel to the 4 KiB page around the address, here 0x7000
    // to 0x7FFF for 0x7123. With true, further down, the path starts from the whole range.
    pv::ChannelAddressMapSet<AccessRead> pages(false);
    pv::Request record;
    pages.findOrBuildChannel(bus.portHandler, 0x7123, record, pv::TransactionAttributes());
    EXPECT_EQ(seen, (AddressRange{0x7000, 0x7FFF}));

    pv::ChannelAddressMapSet<AccessRead> whole(true);
    whole.findOrBuildChannel(bus.portHandler, 0x7123, record, pv::TransactionAttributes());
    EXPECT_EQ(seen, pv::kWholeRange);
}

TEST(ChannelAddressMapSet, ResetDuringARequestEndsWithStatus10AndTellsTheObserver)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv_test::RecordingBusMasterObserver observer;
    set.setObserver(&observer);
    pv::Request record;
    set.findOrBuildChannel(bus.portHandler, 0x2000, record, pv::TransactionAttributes());
    // Set only after the first read, so the reset strikes a request on a channel that is already
    // cached.
    bus.duringAccess = [](pv::DownstreamRequest<AccessRead>& request) { request.channel->countSlaveReset(); };
    auto result = set.findOrBuildChannel(bus.portHandler, 0x2004, record, pv::TransactionAttributes());
    // The reset overrides the endpoint's own result. In the report below the flags stand for
    // master, interconnect and slave, in that order.
    EXPECT_EQ(result.status.status, 10u);
    EXPECT_EQ(observer.deadlocks, (std::vector<pv_test::Deadlock>{{false, false, true}}));
}

TEST(ChannelAddressMapSet, NewObserverReplacesTheOldOnCachedChannels)
{
    PagedBus bus;
    pv::ChannelAddressMapSet<AccessRead> set;
    pv_test::RecordingBusMasterObserver first, second;
    set.setObserver(&first);
    pv::Request record;
    ReadChannel* channel = set.findOrBuildChannel(bus.portHandler, 0x2000, record, pv::TransactionAttributes()).channel;
    EXPECT_TRUE(channel->hasBusMasterObserver(&first));
    // The swap has to reach channels that are already cached, not only those built later.
    set.setObserver(&second);
    EXPECT_FALSE(channel->hasBusMasterObserver(&first));
    EXPECT_TRUE(channel->hasBusMasterObserver(&second));
    // The revoked range is given in downstream terms. The window 0x2000 to 0x2FFF maps to offset
    // 0, so 0 to 0xF is reported as 0x2000 to 0x200F, and only to the new observer.
    channel->revokeRange({0, 0xF});
    EXPECT_TRUE(first.ranges.empty());
    EXPECT_EQ(second.ranges, (std::vector<AddressRange>{{0x2000, 0x200F}}));
    // A channel invalidated by its path leaves the map and the range is told.
    channel->invalidate(nullptr);
    EXPECT_EQ(set.findChannel(pv::TransactionAttributes(), 0x2000), nullptr);
    EXPECT_EQ(second.ranges.back(), (AddressRange{0x2000, 0x2FFF}));
}

}  // namespace

namespace {

/// The page endpoint of PagedBus grants its whole page: the downstream
/// window [0, 0xFFF] at `memory`.
void grantPage(pv::DownstreamRequest<AccessRead>& request, std::uint8_t* memory)
{
    // The range is in the endpoint's own addresses, as the endpoint knows nothing of where the
    // page sits upstream.
    request.record->readDirect = memory;
    request.record->directRange = AddressRange{0, 0xFFF};
}

// A revocation of a channel's whole window used to leave the channel in its
// map, marked invalid: the next grant went through it, and no later
// revocation reached it again.
TEST(ChannelAddressMapSet, AChannelRevokedWholeLeavesItsMapAndItsNextGrantIsRevocable)
{
    PagedBus bus;
    std::uint8_t memory[0x1000] = {};
    bus.duringAccess = [&](pv::DownstreamRequest<AccessRead>& request) { grantPage(request, memory); };
    pv::ChannelAddressMapSet<AccessRead> set;
    pv_test::RecordingBusMasterObserver observer;
    set.setObserver(&observer);
    pv::Request record;
    record.directWanted = 1;
    pv::TransactionAttributes const attributes;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The previous round's grant left its range in the record, so it is cleared before the
        // record is used again.
        record.directRange = pv::kEmptyRange;
        ReadChannel* channel = set.findOrBuildChannel(bus.portHandler, 0x2010, record, attributes).channel;
        ASSERT_NE(channel, nullptr);
        ASSERT_EQ(record.readDirect, memory);
        // Each round must be routed afresh, giving counts of 1, 2 and 3. A count that stood still
        // would mean the revoked channel was still being used.
        EXPECT_EQ(bus.routings, round + 1);
        observer.ranges.clear();
        // Offsets 0 to 0xFFF cover the whole window and so remove the channel from the map. The
        // pointer is therefore fetched again in each round.
        channel->revokeRange({0, 0xFFF});
        ASSERT_FALSE(observer.ranges.empty());
        EXPECT_EQ(observer.ranges.front(), (AddressRange{0x2000, 0x2FFF}));
        EXPECT_EQ(set.findChannel(attributes, 0x2010), nullptr);
    }
}

// A revocation that reaches a channel while a request runs on it: a grant
// that request already holds over the revoked range never leaves; one made
// afterwards, or elsewhere, does, and the channel stays cached where later
// revocations reach it.
TEST(ChannelAddressMapSet, ARevocationDuringARequestWithdrawsOnlyTheGrantItMeets)
{
    struct
    {
        char const* label;
        bool grantFirst;
        // Given in downstream offsets, where the page is 0 to 0xFFF. That is why 0x1000 to 0x1FFF
        // meets nothing in the last case.
        AddressRange revoked;
        // Whether the record still holds a direct pointer once findOrBuildChannel has returned.
        bool granted;
    } const cases[] = {
        {"whole window revoked before the grant", false, {0, 0xFFF}, true},
        {"part revoked after the grant", true, {0x100, 0x1FF}, false},
        {"whole window revoked after the grant", true, {0, 0xFFF}, false},
        {"outside the page after the grant", true, {0x1000, 0x1FFF}, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        PagedBus bus;
        std::uint8_t memory[0x1000] = {};
        bus.duringAccess = [&](pv::DownstreamRequest<AccessRead>& request) {
            if (c.grantFirst)
                grantPage(request, memory);
            // The revocation runs inside the request, either after or before the grant. Only a
            // grant that already exists and overlaps the range is withdrawn.
            request.channel->revokeRange(c.revoked);
            if (!c.grantFirst)
                grantPage(request, memory);
        };
        pv::ChannelAddressMapSet<AccessRead> set;
        pv_test::RecordingBusMasterObserver observer;
        set.setObserver(&observer);
        pv::Request record;
        record.directWanted = 1;
        auto result = set.findOrBuildChannel(bus.portHandler, 0x2010, record, pv::TransactionAttributes());
        EXPECT_EQ(record.readDirect != nullptr, c.granted);
        // Even a revocation of the whole window leaves the channel cached when a request is
        // running on it, unlike one that arrives between requests.
        ASSERT_NE(result.channel, nullptr);
        bus.duringAccess = nullptr;
        // Drops what was recorded during the request, so that the next report can only come from
        // the second revocation. That report shows the channel is still within reach.
        observer.ranges.clear();
        result.channel->revokeRange({0, 0xFFF});
        ASSERT_FALSE(observer.ranges.empty());
        EXPECT_EQ(observer.ranges.front(), (AddressRange{0x2000, 0x2FFF}));
    }
}

}  // namespace
