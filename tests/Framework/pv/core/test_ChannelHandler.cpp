/*
 * Drives pv::ChannelHandler, which joins an upstream channel to an output bus by way of an
 * intermediary, with fakes at both ends. A request dispatched upstream enters the handler, passes
 * to the intermediary, and is forwarded to the output bus over a downstream channel that later
 * requests reuse. Most tests set up this chain with MapperPath, which has already sent one
 * request, and then disturb one link: a reset, a bus-map change, or the loss of the intermediary
 * or the upstream channel. The last test checks how the handler registry hands out indices.
 */
#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Status.h"

#include "tests/Framework/pv/core/ChannelTestSupport.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using pv::AccessRead;
using pv::AddressRange;
using ReadChannel = pv::Channel<AccessRead>;

/// The mapper's registry; counts deadlock reports.
class MapperRegistry : public pv::ChannelHandlerBase::Observer
{
public:
    void onPotentialDeadlock(bool master, bool interconnect, bool slave) override
    {
        deadlocks.push_back({master, interconnect, slave});
    }
    std::vector<pv_test::Deadlock> deadlocks;
};

/// An intermediary that forwards every access, optionally retaining the
/// context.
class ForwardingIntermediary : public pv::RemapTransactionIntermediary
{
public:
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override
    {
        ++reads;
        // The context carries two blocks, the one the request arrived with and the one the
        // mapper's owner may have edited. Both are recorded so a test can tell them apart.
        arrivedMasters.push_back(onward.attributes.masterId);
        liveMasters.push_back(onward.liveAttributes->masterId);
        contexts.push_back(onward.context);
        pv::Tx_Result const result = onward.forward(address, record, 0);
        // The context is retained only once, after its first forward has finished, so the
        // destructor has exactly one reference to give back.
        if (retainContext && retained == nullptr) {
            onward.retain();
            retained = &onward;
        }
        return result;
    }
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override
    {
        return onward.forward(address, record, 0);
    }
    void contextEnded(pv::RemapContextTransactionGenerator&) override { ++ended; }
    ~ForwardingIntermediary() override
    {
        // The context may outlive the mapper that made it, so this release can come after the
        // handler's registry and upstream channel are gone.
        if (retained != nullptr)
            retained->release();
    }

    int reads = 0;
    int ended = 0;
    std::vector<std::uint32_t> arrivedMasters;
    std::vector<std::uint32_t> liveMasters;
    std::vector<std::uint64_t> contexts;
    bool retainContext = false;
    pv::RemapContextTransactionGenerator* retained = nullptr;
};

/// The mapper's output: a slave that ends requests on a page endpoint.
class OutputBus
{
public:
    OutputBus()
    {
        port.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<AccessRead>* request) {
            auto& bus = *static_cast<OutputBus*>(self);
            ++bus.routings;
            std::uint64_t const page = request->address & ~std::uint64_t(0xFFF);
            // The page maps to itself, so addresses below the mapper keep their full value. That
            // lets the bus-map test name the page as 0x6000.
            request->channel->narrowValidRange({page, page | 0xFFF}, page);
            return request->completeAtEndpoint(bus.endpoint);
        });
    }
    pv::Bus port;
    pv_test::RecordingHandler<AccessRead> endpoint;
    int routings = 0;
};

/// A mapper's first request on an upstream channel: the handler is built,
/// pushed, the request dispatched, the handler committed and the mapper's
/// reference dropped.
struct MapperPath
{
    explicit MapperPath(pv::RemapTransactionIntermediary* intermediary, bool noTranslation = false,
                        std::function<void(pv::RemapRequestAttributes&)> const& owner = nullptr)
    {
        upstream = ReadChannel::open(master, attributes);
        upstream->narrowValidRange({0x6000, 0x6FFF}, 0x6000);
        pv::RemapRequestAttributes remap;
        remap.attributes = attributes;
        remap.liveAttributes = &attributes;
        remap.pageBase = 0x6000;
        remap.noTranslation = noTranslation ? 1 : 0;
        // The owner's edits have to come before the handler is constructed, because the handler
        // copies the block at that moment.
        if (owner)
            owner(remap);
        handler = new pv::ChannelHandler<AccessRead>(registry, &output.port, *upstream, remap, intermediary);
        upstream->pushHandler(handler);
        // The first request runs before commit, so the handler has to forward while it is not yet
        // in the Committed state.
        firstStatus = upstream->dispatchAt(0x6010, record);
        handler->commit();
        // Gives up the path's own reference. The tests go on using the handler pointer, which is
        // valid only while the upstream channel it was pushed onto keeps it.
        handler->release();
    }
    // The destructor body runs before the members are destroyed, so the upstream channel lets go
    // while the registry and the output bus still exist.
    ~MapperPath() { upstream->release(); }

    pv_test::RecordingHandler<AccessRead> master;
    pv::TransactionAttributes attributes;
    MapperRegistry registry;
    OutputBus output;
    ReadChannel* upstream;
    pv::ChannelHandler<AccessRead>* handler;
    pv::Request record;
    pv::Tx_Result firstStatus;
};

TEST(ChannelHandler, ForwardsThroughTheIntermediaryOnOneDownstreamChannel)
{
    ForwardingIntermediary intermediary;
    MapperPath path(&intermediary);
    EXPECT_EQ(path.firstStatus.status, 1u);
    EXPECT_EQ(path.handler->state(), pv::ChannelHandler<AccessRead>::Committed);
    ASSERT_NE(path.handler->downstreamChannel(), nullptr);
    EXPECT_EQ(path.handler->grantedRange(), (AddressRange{0x6000, 0x6FFF}));
    EXPECT_TRUE(path.upstream->isValid());

    EXPECT_EQ(path.upstream->dispatchAt(0x6020, path.record).status, 1u);
    EXPECT_EQ(intermediary.reads, 2);
    // Two reads reached the endpoint but only the first was routed, so the second went over the
    // existing downstream channel.
    EXPECT_EQ(path.output.routings, 1);
    EXPECT_EQ(path.output.endpoint.calls, 2);
    // The intermediary sees every access: no direct pointer passes it.
    EXPECT_EQ(path.record.readDirect, nullptr);
}

TEST(ChannelHandler, CarriesTheOwnersAttributeBlockAndContext)
{
    ForwardingIntermediary intermediary;
    pv::TransactionAttributes edited;
    edited.masterId = 2;
    MapperPath path(&intermediary, false, [&](pv::RemapRequestAttributes& remap) {
        remap.attributes.masterId = 1;
        remap.liveAttributes = &edited;
        remap.context = 0x77;
    });
    // This edit comes after the handler was made and must have no effect. The values 1, 2 and 3
    // mark the arriving block, the live block when it was copied, and the live block now.
    edited.masterId = 3;
    EXPECT_EQ(path.upstream->dispatchAt(0x6020, path.record).status, 1u);
    ASSERT_NE(path.handler->downstreamChannel(), nullptr);
    // The downstream channel is built with the block as the owner left it,
    // copied when the handler was made.
    EXPECT_EQ(path.handler->downstreamChannel()->attributes().masterId, 2u);
    EXPECT_EQ(intermediary.arrivedMasters, (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(intermediary.liveMasters, (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(intermediary.contexts, (std::vector<std::uint64_t>{0x77, 0x77}));
    EXPECT_EQ(path.handler->intermediary(), &intermediary);
}

TEST(ChannelHandler, RetainedContextWithoutTranslationRefusesLaterForwards)
{
    ForwardingIntermediary intermediary;
    intermediary.retainContext = true;
    MapperPath path(&intermediary, true);
    EXPECT_EQ(path.firstStatus.status, 1u);
    // Retaining the context is not allowed without translation: the first request still succeeds,
    // but the handler is aborted afterwards.
    EXPECT_TRUE(path.handler->aborted());
    // The refused access ends with status 2 and never gets to the endpoint, whose count stays at
    // 1.
    EXPECT_EQ(path.upstream->dispatchAt(0x6020, path.record).status, 2u);
    EXPECT_EQ(path.output.endpoint.calls, 1);
}

TEST(ChannelHandler, MapperResetDuringAForwardEndsWithStatus10)
{
    ForwardingIntermediary intermediary;
    MapperPath path(&intermediary);
    pv_test::RecordingBusMasterObserver master;
    path.upstream->addBusMasterObserver(&master);
    // Installed after MapperPath has sent its first request, so the reset strikes only the access
    // below.
    path.output.endpoint.action = [&](pv::DownstreamRequest<AccessRead>&) { path.registry.resetAll(); };
    EXPECT_EQ(path.upstream->dispatchAt(0x6020, path.record).status, 10u);
    EXPECT_EQ(path.handler->resetsSeen(), 1u);
    // Upstream sees a slave reset; below the mapper the downstream channel
    // saw a master reset and the mapper's registry heard of it.
    EXPECT_EQ(master.deadlocks, (std::vector<pv_test::Deadlock>{{false, false, true}}));
    EXPECT_EQ(path.registry.deadlocks, (std::vector<pv_test::Deadlock>{{true, false, false}}));
    // The observer was declared after path and is destroyed first, so the upstream channel must
    // let go of it here.
    path.upstream->removeBusMasterObserver(&master);
}

TEST(ChannelHandler, BusMapChangeBelowTheMapperDropsTheDownstreamChannel)
{
    ForwardingIntermediary intermediary;
    MapperPath path(&intermediary);
    // The arguments are a start and a length. 0x9000 to 0x9FFF misses the downstream window 0x6000
    // to 0x6FFF, while 0x6800 to 0x680F falls inside it.
    path.registry.busMapChangedAll(0x9000, 0x1000);
    EXPECT_NE(path.handler->downstreamChannel(), nullptr);
    path.registry.busMapChangedAll(0x6800, 0x10);
    EXPECT_EQ(path.handler->downstreamChannel(), nullptr);
    // Changes are counted whether or not they touch the handler's window.
    EXPECT_EQ(path.handler->busMapChangesSeen(), 2u);
    // The next access builds the channel again.
    EXPECT_EQ(path.upstream->dispatchAt(0x6020, path.record).status, 1u);
    EXPECT_EQ(path.output.routings, 2);
    EXPECT_NE(path.handler->downstreamChannel(), nullptr);
}

TEST(ChannelHandler, IntermediaryGoingAwayInvalidatesTheUpstreamChannel)
{
    // Allocated on the heap so that it can be destroyed while the rest of the chain is still
    // alive.
    auto* intermediary = new ForwardingIntermediary;
    MapperPath path(intermediary);
    pv_test::RecordingObserver<AccessRead> stored;
    path.upstream->addObserver(&stored);
    delete intermediary;
    EXPECT_EQ(stored.invalidated, 1);
    EXPECT_FALSE(path.upstream->isValid());
}

TEST(ChannelHandler, RetainedContextOutlivesTheMapper)
{
    ForwardingIntermediary intermediary;
    intermediary.retainContext = true;
    {
        MapperPath path(&intermediary);
        EXPECT_EQ(path.firstStatus.status, 1u);
    }
    // The mapper, its registry and the upstream channel are gone; the
    // intermediary's own release of the context, at its destruction, must
    // not reach them.
    EXPECT_NE(intermediary.retained, nullptr);
}

TEST(ChannelHandler, UpstreamChannelGoingAwayEndsTheContext)
{
    ForwardingIntermediary intermediary;
    {
        MapperPath path(&intermediary);
        path.upstream->invalidate(nullptr);
        // The context ends as soon as the channel is invalidated and doesn't wait for the path to
        // be destroyed.
        EXPECT_EQ(intermediary.ended, 1);
    }
    EXPECT_EQ(intermediary.privateState().liveCount(), 0u);
}

TEST(ChannelHandlerRegistry, ReusesFreedIndicesAndEmptiesWhenAllFree)
{
    struct Dummy : pv::ChannelHandlerBase
    {
        void detachIntermediary() override {}
        void onBusMapChanged(std::uint64_t, std::uint64_t) override {}
        void onReset() override { ++resets; }
        void registryGone(pv::ChannelHandlerRegistry*) override {}
        int resets = 0;
    } a, b, c;
    // Declared after the handlers and so destroyed before them. The handler added last is still
    // registered at that point and has to be alive.
    pv::ChannelHandlerRegistry registry;
    EXPECT_EQ(registry.add(&a), 0u);
    EXPECT_EQ(registry.add(&b), 1u);
    registry.remove(0);
    // Index 0 was freed just above and is given out again before the registry grows to index 2.
    EXPECT_EQ(registry.add(&c), 0u);
    registry.resetAll();
    EXPECT_EQ(a.resets, 0);
    // Handlers b and c are each reset once, while a, already removed, hears nothing.
    EXPECT_EQ(b.resets + c.resets, 2);
    registry.remove(0);
    registry.remove(1);
    EXPECT_EQ(registry.liveCount(), 0u);
    // With both slots freed, numbering starts again at 0.
    EXPECT_EQ(registry.add(&a), 0u);
}

}  // namespace
