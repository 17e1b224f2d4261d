/*
 * Drives pv::Channel through its whole life: opening, stacking handlers, completing a first
 * request at an endpoint, dispatching later ones over the cached stack, narrowing and revoking
 * windows, and being invalidated or freed. A channel carries two windows of equal size, the valid
 * one in the addresses of the requester and the current one in the addresses at the present point
 * of the route, and many tests check the translation between them. Handlers and observers from the
 * support header record what reaches them. Channels are reference counted, so tests end with
 * release, directly or through a holder, and never with delete.
 */
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/core/Status.h"

#include "tests/Framework/pv/core/ChannelTestSupport.h"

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
using pv_test::RecordingObserver;

/// A channel on the heap whose last reference the test drops.
struct ChannelHolder
{
    // The new channel starts with one reference, which the holder owns and drops in its
    // destructor. Do not copy a holder, since each copy would drop that same reference.
    ChannelHolder() : channel(new ReadChannel) {}
    ~ChannelHolder()
    {
        if (channel != nullptr)
            channel->release();
    }
    ReadChannel* operator->() const { return channel; }
    ReadChannel* channel;
};

// The source range is given in current addresses. In the Inside case it starts 0x400 above the
// current window, so the valid window starts 0x400 higher too, at 0x8400, while the current one
// restarts at targetLow. A miss empties both windows, written {1, 0}, and is still told. A valid
// window that is already empty stays untouched and nobody is told.
TEST(ChannelNarrowing, TranslatesBothWindowsAndTellsObservers)
{
    struct
    {
        char const* name;
        AddressRange valid, current, source;
        std::uint64_t targetLow;
        AddressRange expectValid, expectCurrent;
        int told;
    } const cases[] = {
        {"Inside", {0x8000, 0x8FFF}, {0x1000, 0x1FFF}, {0x1400, 0x17FF}, 0x0, {0x8400, 0x87FF}, {0x0, 0x3FF}, 1},
        {"Misses", {0x8000, 0x8FFF}, {0x1000, 0x1FFF}, {0x3000, 0x3FFF}, 0x0, {1, 0}, {1, 0}, 1},
        {"OverlapsTop", {0x0, 0xFFF}, {0x1000, 0x1FFF}, {0x1800, 0x2FFF}, 0x9800, {0x800, 0xFFF}, {0x9800, 0x9FFF}, 1},
        {"EmptyValidIsLeftAlone", {1, 0}, {0x1000, 0x1FFF}, {0x1400, 0x17FF}, 0x0, {1, 0}, {0x1000, 0x1FFF}, 0},
        {"WholeSpaceToPage",
         pv::kWholeRange,
         pv::kWholeRange,
         {0x5000, 0x5FFF},
         0x0,
         {0x5000, 0x5FFF},
         {0x0, 0xFFF},
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelHolder channel;
        RecordingObserver<AccessRead> observer;
        channel->setRanges(c.valid, c.current);
        channel->addObserver(&observer);
        channel->narrowValidRange(c.source, c.targetLow);
        EXPECT_EQ(channel->validRange(), c.expectValid);
        EXPECT_EQ(channel->currentRange(), c.expectCurrent);
        // This must stop the test on a mismatch, because the block below reads changes[0].
        ASSERT_EQ(static_cast<int>(observer.changes.size()), c.told);
        if (c.told != 0) {
            // Observers receive the windows from before the narrowing; the new ones are read from
            // the channel itself.
            EXPECT_EQ(observer.changes[0].valid, c.valid);
            EXPECT_EQ(observer.changes[0].current, c.current);
        }
        // The observer was declared after the holder and is destroyed before it. Left in the list,
        // it would be told of the invalidation by the final release when it no longer exists.
        channel->removeObserver(&observer);
    }
}

// Every router after the first on a path narrows to a page that holds the
// current window already; only one that keeps the page in place and holds
// the whole window leaves the windows as they are.
TEST(ChannelNarrowing, APageThatHoldsTheWindowInPlaceLeavesItAlone)
{
    // In HeldButMoved the page contains the whole window, so its size stays, but the current
    // window moves by the page offset: 0x9000 + (0x5000 - 0x5000) = 0x9000. In CrossesThePageEnd
    // only 0x5F00..0x5FFF overlaps, so the valid window loses the same upper 0x100 bytes and ends
    // at 0x8FFF. StartsBelowThePage loses its lower 0x100 bytes instead, which moves the valid
    // start from 0x7F00 to 0x8000.
    struct
    {
        char const* name;
        AddressRange valid, current, source;
        std::uint64_t targetLow;
        AddressRange expectValid, expectCurrent;
    } const cases[] = {
        {"HeldInPlace",
         {0x8000, 0x80FF},
         {0x5000, 0x50FF},
         {0x5000, 0x5FFF},
         0x5000,
         {0x8000, 0x80FF},
         {0x5000, 0x50FF}},
        {"HeldButMoved",
         {0x8000, 0x80FF},
         {0x5000, 0x50FF},
         {0x5000, 0x5FFF},
         0x9000,
         {0x8000, 0x80FF},
         {0x9000, 0x90FF}},
        {"CrossesThePageEnd",
         {0x8F00, 0x90FF},
         {0x5F00, 0x60FF},
         {0x5000, 0x5FFF},
         0x5000,
         {0x8F00, 0x8FFF},
         {0x5F00, 0x5FFF}},
        {"StartsBelowThePage",
         {0x7F00, 0x80FF},
         {0x4F00, 0x50FF},
         {0x5000, 0x5FFF},
         0x5000,
         {0x8000, 0x80FF},
         {0x5000, 0x50FF}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Without observers, through both entries; with one that wants the
        // windows, which hears of the narrowing even when nothing moved.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            ChannelHolder channel;
            RecordingObserver<AccessRead> observer;
            channel->setRanges(c.valid, c.current);
            if (way == 2)
                channel->addObserver(&observer);
            if (way == 1) {
                // narrowUnobserved tells nobody, so it may be used only while no observer wants
                // the windows.
                ASSERT_TRUE(channel->windowsUnobserved());
                channel->narrowUnobserved(c.source, c.targetLow);
            } else {
                channel->narrowValidRange(c.source, c.targetLow);
            }
            EXPECT_EQ(channel->validRange(), c.expectValid);
            EXPECT_EQ(channel->currentRange(), c.expectCurrent);
            EXPECT_EQ(observer.changes.size(), way == 2 ? 1u : 0u);
            // In the first two ways the observer was never added, so removing a stranger has to be
            // harmless.
            channel->removeObserver(&observer);
        }
    }
}

// A freshly opened channel holds the port handler and waits to be cleared. The first push drops
// that handler, which is why the count is 1 and not 2 afterwards, and later pushes append. The
// endpoint then goes on top as the fifth entry and closes the stack.
TEST(ChannelHandlerStack, PushAndEndpointFollowTheStackState)
{
    RecordingHandler<AccessRead> port, first, second, third, fourth, endpoint, otherEndpoint;
    int argument1 = 0, argument2 = 0;
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    EXPECT_EQ(channel->stackState(), ReadChannel::StackToBeCleared);
    EXPECT_FALSE(channel->isValid());

    channel->pushHandler(&first, &argument1);
    EXPECT_EQ(channel->stackState(), ReadChannel::StackOpen);
    ASSERT_EQ(channel->handlerCount(), 1u);
    EXPECT_EQ(channel->handlerAt(0).handler, &first);
    channel->pushHandler(&second, &argument2);
    channel->pushHandler(&third);
    channel->pushHandler(&fourth);
    EXPECT_EQ(channel->handlerCount(), 4u);

    channel->setEndpoint(&endpoint);
    EXPECT_EQ(channel->stackState(), ReadChannel::StackEndpointSet);
    EXPECT_EQ(channel->handlerCount(), 5u);
    EXPECT_TRUE(channel->isValid());
    // Each pushed handler gets back the argument it was pushed with, so one handler class can
    // serve several channels with different data.
    EXPECT_EQ(first.endpointArguments, std::vector<void*>{&argument1});
    EXPECT_EQ(second.endpointArguments, std::vector<void*>{&argument2});

    // A second endpoint replaces the first and the handlers are told again.
    channel->setEndpoint(&otherEndpoint);
    EXPECT_EQ(channel->handlerCount(), 5u);
    EXPECT_EQ(channel->handlerAt(4).handler, &otherEndpoint);
    EXPECT_EQ(first.endpointArguments.size(), 2u);
    EXPECT_EQ(fourth.endpointArguments.size(), 2u);
    // Only the pushed handlers are told that an endpoint was set; an endpoint is not told about
    // itself or its successor.
    EXPECT_TRUE(endpoint.endpointArguments.empty());
    channel->release();
}

// The request starts out already routed to the endpoint, so the port handler is not called at all.
// Completing there answers with the status of the endpoint and also rewrites the stack, leaving
// the endpoint as its single entry.
TEST(ChannelHandlerStack, EndpointReplacesThePortHandlerOfARoutedChannel)
{
    RecordingHandler<AccessRead> port, endpoint(7);
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0x40, &record, channel);
    EXPECT_EQ(endpoint.calls, 0);
    EXPECT_EQ(request.completeAtEndpoint(endpoint).status, 7u);
    EXPECT_EQ(request.handled, 1u);
    EXPECT_EQ(endpoint.calls, 1);
    EXPECT_EQ(port.calls, 0);
    ASSERT_EQ(channel->handlerCount(), 1u);
    EXPECT_EQ(channel->handlerAt(0).handler, &endpoint);

    // The cached path now reaches the endpoint directly.
    EXPECT_EQ(channel->dispatchAt(0x44, record).status, 7u);
    EXPECT_EQ(endpoint.calls, 2);
    EXPECT_EQ(port.calls, 0);
    channel->release();
}

/// A pushed handler that finds its own entry, passes the request on and
/// notes what it saw.
class PassingHandler : public ReadChannel::Handler
{
public:
    pv::Tx_Result handle(pv::DownstreamRequest<AccessRead>& request) override
    {
        // The channel finds the entry through the handler index in the request, so this has to be
        // read before runNext moves on to the next handler.
        ReadChannel::HandlerEntry const& mine = request.channel->runningEntry(request);
        words.push_back(mine.word);
        arguments.push_back(mine.argument);
        pv::Tx_Result const result = request.channel->runNext(request);
        // Read after the nested call on purpose: runNext must put the index back, or a handler
        // could no longer find its own entry once the rest of the chain has returned.
        indexAfter.push_back(request.handlerIndex);
        return result;
    }
    std::vector<std::uint64_t> words;
    std::vector<void*> arguments;
    std::vector<std::uint32_t> indexAfter;
};

// The two pushes remove the port handler, and completing at the endpoint adds the third entry and
// runs the stack from the bottom. The dispatch then takes the same path, so each handler records
// its word, argument and index twice, once for each request.
TEST(ChannelHandlerStack, PushedHandlersRunTheRestOfTheChainWithTheirOwnWord)
{
    RecordingHandler<AccessRead> port, endpoint(5);
    PassingHandler first, second;
    int data = 0;
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    channel->pushHandler(&first, &data, 0x3000);
    channel->pushHandler(&second, nullptr, ~std::uint64_t(0xFFF));
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0x40, &record, channel);
    // The routing request: completing at the endpoint runs the whole stack.
    EXPECT_EQ(request.completeAtEndpoint(endpoint).status, 5u);
    EXPECT_EQ(channel->dispatchAt(0x44, record).status, 5u);

    EXPECT_EQ(endpoint.calls, 2);
    EXPECT_EQ(port.calls, 0);
    EXPECT_EQ(first.words, (std::vector<std::uint64_t>{0x3000, 0x3000}));
    EXPECT_EQ(first.arguments, (std::vector<void*>{&data, &data}));
    EXPECT_EQ(second.words, (std::vector<std::uint64_t>{~std::uint64_t(0xFFF), ~std::uint64_t(0xFFF)}));
    // Each handler finds its own index again after the rest of the chain ran.
    EXPECT_EQ(first.indexAfter, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(second.indexAfter, (std::vector<std::uint32_t>{1, 1}));
    channel->release();
}

// The stack holds one handler and no endpoint. That handler runs once, asks for the next entry,
// finds none and passes the abort status 2 back up.
TEST(ChannelHandlerStack, RunNextFromTheLastHandlerAborts)
{
    PassingHandler only;
    ChannelHolder channel;
    channel->setRanges({0, 0xFFF}, {0, 0xFFF});
    channel->pushHandler(&only);
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0x10, &record, channel.channel);
    EXPECT_EQ(channel->runFrom(0, request).status, 2u);
    EXPECT_EQ(only.words.size(), 1u);
}

// The route position selects a byte of the route. Its low bits give the position seen by the
// endpoint, and its top two bits limit permission bits 2 and 3. With flags 2 the byte is 0x85: the
// endpoint sees position 5, and permissions 0x0F become 0x0B because bit 2 is cleared. The
// position returns to 1 afterwards, but the reduced permissions stay in the record.
TEST(CompleteAtEndpoint, FollowsAndRestoresTheRoutePosition)
{
    struct
    {
        std::uint8_t flags;
        std::uint8_t permissionsAfter;
    } const cases[] = {{0, 0x03}, {1, 0x07}, {2, 0x0B}, {3, 0x0F}};
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.flags));
        std::uint8_t const routeBytes[4] = {0, static_cast<std::uint8_t>((c.flags << 6) | 5), 0, 0};
        ChannelHolder channel;
        channel->setRanges({0, 0xFFF}, {0, 0xFFF});
        channel->setRouteBytes(routeBytes);
        pv::Request record;
        record.routePosition = 1;
        record.permissions = 0x0F;
        RecordingHandler<AccessRead> endpoint;
        // Captured inside the endpoint, since the position is already restored by the time
        // completeAtEndpoint returns.
        std::uint32_t seenPosition = 0;
        endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) {
            seenPosition = request.record->routePosition;
        };
        pv::DownstreamRequest<AccessRead> request(0x10, &record, channel.channel);
        request.completeAtEndpoint(endpoint);
        EXPECT_EQ(seenPosition, 5u);
        EXPECT_EQ(record.routePosition, 1u);
        EXPECT_EQ(record.permissions, c.permissionsAfter);
    }
}

// With a completion object set, completeAtEndpoint leaves running the stack to it, and the object
// must call runFrom itself or the endpoint would not be reached. Once it is cleared with null, the
// same request runs the stack directly, so the endpoint count rises to 2 while the runs stay at 1.
TEST(CompleteAtEndpoint, RunsTheChannelsCompletionObject)
{
    class Counting : public ReadChannel::Completion
    {
    public:
        pv::Tx_Result run(pv::DownstreamRequest<AccessRead>& request) override
        {
            ++runs;
            return request.channel->runFrom(0, request);
        }
        int runs = 0;
    } completion;
    ChannelHolder channel;
    channel->setRanges({0, 0xFFF}, {0, 0xFFF});
    channel->setCompletion(&completion);
    RecordingHandler<AccessRead> endpoint(5);
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0x10, &record, channel.channel);
    EXPECT_EQ(request.completeAtEndpoint(endpoint).status, 5u);
    EXPECT_EQ(completion.runs, 1);
    EXPECT_EQ(endpoint.calls, 1);
    channel->setCompletion(nullptr);
    EXPECT_EQ(request.completeAtEndpoint(endpoint).status, 5u);
    EXPECT_EQ(completion.runs, 1);
    EXPECT_EQ(endpoint.calls, 2);
}

// No ranges are set, so the valid window is empty. The request is still answered by the endpoint,
// but nothing is cached: the stack stays empty and open, and the permissions are not narrowed.
TEST(CompleteAtEndpoint, EmptyValidWindowLeavesNoHandler)
{
    ChannelHolder channel;
    pv::Request record;
    record.permissions = 0x0C;
    RecordingHandler<AccessRead> endpoint;
    pv::DownstreamRequest<AccessRead> request(0x10, &record, channel.channel);
    EXPECT_EQ(request.completeAtEndpoint(endpoint).status, 1u);
    EXPECT_EQ(endpoint.calls, 1);
    EXPECT_EQ(channel->handlerCount(), 0u);
    EXPECT_EQ(channel->stackState(), ReadChannel::StackOpen);
    EXPECT_EQ(record.permissions, 0x0C);
}

TEST(AbortingEndpoint, AbortsEveryBeat)
{
    pv::AbortingDownStreamRequestEndpoint<AccessWrite> aborting;
    auto* channel = new pv::Channel<AccessWrite>;
    channel->setRanges({0, 0xFFF}, {0, 0xFFF});
    // Mixed starting values show that each of the four entries is overwritten, not just those that
    // were still 0.
    std::uint8_t status[4] = {0, 1, 0, 1};
    pv::Request record;
    record.beats = 4;
    record.statusArray = status;
    pv::DownstreamRequest<AccessWrite> request(0, &record, channel);
    EXPECT_EQ(request.completeAtEndpoint(aborting).status, 2u);
    EXPECT_EQ(record.completedBeats, 4u);
    for (std::uint8_t s : status)
        EXPECT_EQ(s, 2);

    // Cached afterwards: the next request aborts without routing.
    record.completedBeats = 0;
    // Without a status array the abort must still count its beats and write no per-beat status.
    record.statusArray = nullptr;
    EXPECT_EQ(channel->dispatchAt(0x20, record).status, 2u);
    EXPECT_EQ(record.completedBeats, 4u);
    channel->release();
}

struct ResetCase
{
    char const* name;
    bool master, interconnect, slave;
    std::uint32_t status;
    bool report;
};

void PrintTo(ResetCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelDispatchResetTest : public testing::TestWithParam<ResetCase>
{};

// A dispatch notices when a reset count changed while its handlers ran, and then answers 10 in
// place of the status 1 from the endpoint. The observer hears of a potential deadlock unless
// master and slave were both reset; an interconnect reset alone or together with one of them is
// still reported.
TEST_P(ChannelDispatchResetTest, ReportsResetsSeenInFlight)
{
    ResetCase const& c = GetParam();
    RecordingHandler<AccessRead> port, endpoint(1);
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    channel->setEndpoint(&endpoint);
    pv_test::RecordingBusMasterObserver observer;
    channel->addBusMasterObserver(&observer);
    // The resets are counted from inside the endpoint so that they fall within the dispatch.
    // Counted before it, they would belong to the state the dispatch starts from.
    endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) {
        if (c.master)
            request.channel->countUpstreamReset();
        if (c.interconnect)
            request.channel->countInterconnectReset();
        if (c.slave)
            request.channel->countSlaveReset();
    };
    pv::Request record;
    EXPECT_EQ(channel->dispatchAt(0x100, record).status, c.status);
    if (c.report) {
        ASSERT_EQ(observer.deadlocks.size(), 1u);
        EXPECT_EQ(observer.deadlocks[0], (pv_test::Deadlock{c.master, c.interconnect, c.slave}));
    } else {
        EXPECT_TRUE(observer.deadlocks.empty());
    }
    channel->removeBusMasterObserver(&observer);
    channel->release();
}

INSTANTIATE_TEST_SUITE_P(Channel, ChannelDispatchResetTest,
                         testing::Values(ResetCase{"NoReset", false, false, false, 1, false},
                                         ResetCase{"Slave", false, false, true, 10, true},
                                         ResetCase{"MasterAndSlave", true, false, true, 10, false},
                                         ResetCase{"InterconnectOnly", false, true, false, 10, true},
                                         ResetCase{"MasterOnly", true, false, false, 10, true},
                                         ResetCase{"InterconnectAndSlave", false, true, true, 10, true},
                                         ResetCase{"All", true, true, true, 10, false}),
                         [](testing::TestParamInfo<ResetCase> const& info) { return info.param.name; });

// The three counts share one 64-bit word in lanes of 16 bits. After 65536 slave resets that lane
// is back at 0 and the whole word is 0, so no carry reached a neighbour. One reset of each kind
// then puts a 1 in each of the three lowest lanes.
TEST(ChannelDispatch, SixteenBitCountsWrapIndependently)
{
    ChannelHolder channel;
    for (int i = 0; i < 65536; ++i)
        channel->countSlaveReset();
    EXPECT_EQ(channel->resetGeneration(), 0u);
    channel->countUpstreamReset();
    channel->countInterconnectReset();
    channel->countSlaveReset();
    EXPECT_EQ(channel->resetGeneration(), 0x0000000100010001ull);
}

TEST(ChannelDispatch, TranslationTableMapsTheOperationForTheHandlers)
{
    std::uint8_t table[pv::kBusOperationCount] = {};
    // The low bits name the operation the handlers see, and the top two bits limit permission bits
    // 2 and 3, so 0x0C becomes 0x04 here.
    table[3] = static_cast<std::uint8_t>((1u << 6) | 0);  // ReadShared -> ReadNoSnoop, permission 1
    struct
    {
        std::uint8_t const* table;
        std::uint32_t seenOperation;
        std::uint8_t permissionsAfter;
    } const cases[] = {{table, 0, 0x04}, {nullptr, 3, 0x0C}};
    for (auto const& c : cases) {
        RecordingHandler<AccessRead> port, endpoint;
        ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
        channel->setEndpoint(&endpoint);
        channel->setTranslationTable(c.table);
        // A value that neither case expects, so a handler that was never called cannot pass by
        // accident.
        std::uint32_t seen = 99;
        endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) { seen = request.record->operation; };
        pv::Request record;
        record.operation = 3;
        record.permissions = 0x0C;
        channel->dispatchAt(0, record);
        EXPECT_EQ(seen, c.seenOperation);
        // The translation lasts only for the dispatch: the record gets its own operation back,
        // while the narrowed permissions remain.
        EXPECT_EQ(record.operation, 3u);
        EXPECT_EQ(record.permissions, c.permissionsAfter);
        channel->release();
    }
}

struct DirectCase
{
    char const* name;
    // The handler is pushed and no endpoint is set, which leaves the stack open during the
    // dispatch.
    bool pushedOnly;
    bool bothDirections;
    std::uint8_t directWanted;
    AddressRange granted;
    AddressRange expectRange;
    // Both offsets count bytes from the start of storage, the pointer that the endpoint grants.
    std::ptrdiff_t readOffset;  // -1: null
    std::ptrdiff_t writeOffset;
    bool capable;
};

void PrintTo(DirectCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelDirectResultsTest : public testing::TestWithParam<DirectCase>
{};

TEST_P(ChannelDirectResultsTest, NarrowsAndTranslatesGrants)
{
    DirectCase const& c = GetParam();
    static std::uint8_t storage[0x2000];
    RecordingHandler<AccessRead> port, endpoint;
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    // Master addresses 0x8000..0x8FFF reach the slave at 0x1000..0x1FFF.
    channel->narrowValidRange({0x8000, 0x8FFF}, 0x1000);
    if (c.pushedOnly)
        channel->pushHandler(&endpoint);
    else
        channel->setEndpoint(&endpoint);
    // When this is off, a read channel passes on the read pointer alone and clears the one for
    // writing.
    channel->setBothDirections(c.bothDirections);
    endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) {
        request.record->readDirect = storage;
        request.record->writeDirect = storage;
        request.record->directRange = c.granted;
    };
    pv::Request record;
    record.directWanted = c.directWanted;
    channel->dispatchAt(0x8100, record);
    // A grant that was not wanted, lies outside the window or came without an endpoint must leave
    // the record with an empty range and null pointers, so the requester never sees the raw grant.
    EXPECT_EQ(record.directRange, c.expectRange);
    EXPECT_EQ(record.readDirect, c.readOffset < 0 ? nullptr : storage + c.readOffset);
    EXPECT_EQ(record.writeDirect, c.writeOffset < 0 ? nullptr : storage + c.writeOffset);
    EXPECT_EQ(channel->directCapable(), c.capable);
    channel->release();
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ChannelDirectResultsTest,
    testing::Values(DirectCase{"InsideWindow", false, true, 1, {0x1000, 0x1FFF}, {0x8000, 0x8FFF}, 0, 0, true},
                    DirectCase{
                        "LargerThanWindow", false, true, 1, {0x0, 0x2FFF}, {0x8000, 0x8FFF}, 0x1000, 0x1000, true},
                    DirectCase{"OutsideWindow", false, true, 1, {0x3000, 0x3FFF}, {1, 0}, -1, -1, false},
                    DirectCase{"NotWanted", false, true, 0, {0x1000, 0x1FFF}, {1, 0}, -1, -1, false},
                    DirectCase{"OwnDirectionOnly", false, false, 1, {0x1000, 0x1FFF}, {0x8000, 0x8FFF}, 0, -1, true},
                    DirectCase{"NoEndpointClearsAll", true, true, 1, {0x1000, 0x1FFF}, {1, 0}, -1, -1, false}),
    [](testing::TestParamInfo<DirectCase> const& info) { return info.param.name; });

// The handler drops the only reference while the channel is still running it. The reference word
// then reads exactly 1 << 32: no references in the low half and one dispatch in the high half,
// which keeps the channel alive until the handlers have returned.
TEST(ChannelDispatch, ChannelDiscardedByItsHandlerIsDeletedAfterTheDispatch)
{
    RecordingHandler<AccessRead> port, endpoint(1);
    pv_test::RecordingDestroyedObserver<AccessRead> destroyed;
    RecordingObserver<AccessRead> observer;
    ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
    channel->setEndpoint(&endpoint);
    channel->addDestroyedObserver(&destroyed);
    channel->addObserver(&observer);
    std::uint64_t wordAfterRelease = 0;
    endpoint.action = [&](pv::DownstreamRequest<AccessRead>& request) {
        request.channel->invalidate(nullptr);
        request.channel->release();
        // Still alive: the dispatch in progress is counted in the high half.
        wordAfterRelease = request.channel->referenceWord();
    };
    pv::Request record;
    pv::DownstreamRequest<AccessRead> request(0, &record, channel);
    EXPECT_EQ(channel->dispatch(request).status, 1u);
    EXPECT_EQ(wordAfterRelease, std::uint64_t(1) << 32);
    // Invalidated by the handler and then deleted, the channel still tells its observer only once.
    // The channel no longer exists here, so only the doubles may be read.
    EXPECT_EQ(observer.invalidated, 1);
    EXPECT_EQ(destroyed.destroyed, 1);
}

// The revoked range is given in current addresses, but listeners are told in valid ones:
// 0x100..0x1FF lies 0x100 into the current window and is reported as 0x1100..0x11FF. Revoking the
// whole window also invalidates the channel, whereas a part leaves it valid and a range outside
// the window tells nobody.
TEST(ChannelRevocation, TellsListenersInTheValidSpace)
{
    struct
    {
        char const* name;
        AddressRange valid, current, revoked;
        std::vector<AddressRange> told;
        bool stillValid;
    } const cases[] = {
        {"Part", {0x1000, 0x1FFF}, {0x0, 0xFFF}, {0x100, 0x1FF}, {{0x1100, 0x11FF}}, true},
        {"Whole", {0x1000, 0x1FFF}, {0x0, 0xFFF}, {0x0, 0xFFF}, {{0x1000, 0x1FFF}}, false},
        {"Outside", {0x1000, 0x1FFF}, {0x0, 0xFFF}, {0x2000, 0x2FFF}, {}, true},
        {"WholeSpace", pv::kWholeRange, pv::kWholeRange, pv::kWholeRange, {pv::kWholeRange}, false},
        {"PartOfWholeSpace", pv::kWholeRange, pv::kWholeRange, {0, 0xFFF}, {{0, 0xFFF}}, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler<AccessRead> port, endpoint;
        ReadChannel* channel = ReadChannel::open(port, pv::TransactionAttributes());
        channel->setRanges(c.valid, c.current);
        channel->setEndpoint(&endpoint);
        pv_test::RecordingBusMasterObserver listener;
        channel->addBusMasterObserver(&listener);
        channel->revokeRange(c.revoked);
        EXPECT_EQ(listener.ranges, c.told);
        EXPECT_EQ(channel->isValid(), c.stillValid);
        // An invalid channel revokes nothing more.
        channel->revokeRange(c.revoked);
        // A channel that stayed valid reports the same range again, so the count doubles; one that
        // became invalid adds nothing.
        EXPECT_EQ(listener.ranges.size(), c.told.size() * (c.stillValid ? 2 : 1));
        channel->removeBusMasterObserver(&listener);
        channel->release();
    }
}

// The same observer may be registered more than once and is told once for each registration, so a
// counts 2 and b counts 1. release returns true only when it dropped the last reference, which
// here is the second call because of the extra retain.
TEST(ChannelLifetime, LastReleaseTellsObserversAndListeners)
{
    RecordingObserver<AccessRead> a, b;
    pv_test::RecordingDestroyedObserver<AccessRead> destroyed;
    auto* channel = new ReadChannel;
    channel->addObserver(&a);
    channel->addObserver(&b);
    channel->addObserver(&a);
    channel->addDestroyedObserver(&destroyed);
    channel->retain();
    EXPECT_FALSE(channel->release());
    EXPECT_EQ(a.invalidated, 0);
    EXPECT_TRUE(channel->release());
    EXPECT_EQ(a.invalidated, 2);
    EXPECT_EQ(b.invalidated, 1);
    EXPECT_EQ(destroyed.destroyed, 1);
}

// The observer passed to invalidate is dropped without being told, for both of its registrations.
// The list ends up empty and the valid window becomes the empty range.
TEST(ChannelLifetime, DetachAllSkipsTheNamedObserver)
{
    RecordingObserver<AccessRead> skipped, told;
    ChannelHolder channel;
    channel->addObserver(&skipped);
    channel->addObserver(&told);
    channel->addObserver(&skipped);
    channel->invalidate(&skipped);
    EXPECT_EQ(skipped.invalidated, 0);
    EXPECT_EQ(told.invalidated, 1);
    EXPECT_EQ(channel->observerCount(), 0u);
    EXPECT_FALSE(channel->isValid());
    EXPECT_EQ(channel->validRange(), pv::kEmptyRange);
}

/// A filed decision that notes the order it was told in.
class OrderedDecision : public ReadChannel::FiledDecision
{
public:
    OrderedDecision(std::vector<int>& order, int id) : order_(order), id_(id) {}
    void channelInvalidated(ReadChannel&) override { order_.push_back(id_); }

private:
    std::vector<int>& order_;
    int id_;
};

/// An observer that notes when it was told among the decisions.
class OrderedObserver : public RecordingObserver<AccessRead>
{
public:
    OrderedObserver(std::vector<int>& order, int id) : order_(order), id_(id) {}
    void channelInvalidated(ReadChannel& channel) override
    {
        RecordingObserver::channelInvalidated(channel);
        order_.push_back(id_);
    }

private:
    std::vector<int>& order_;
    int id_;
};

// Filed decisions are told once, after the observers, newest first, whether
// the channel is invalidated or freed; a withdrawn one is not told.
TEST(ChannelLifetime, FiledDecisionsAreToldOnceAfterTheObservers)
{
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed" : "invalidated");
        std::vector<int> order;
        OrderedDecision first(order, 1), withdrawn(order, 2), last(order, 3);
        OrderedObserver observer(order, 0);
        auto* channel = new ReadChannel;
        channel->fileDecision(&first);
        channel->fileDecision(&withdrawn);
        channel->addObserver(&observer);
        channel->fileDecision(&last);
        channel->withdrawDecision(&withdrawn);
        // A second withdrawal of the same decision must change nothing.
        channel->withdrawDecision(&withdrawn);
        EXPECT_EQ(2u, channel->filedDecisionCount());
        if (freed) {
            EXPECT_TRUE(channel->release());
        } else {
            channel->invalidate(nullptr);
            EXPECT_EQ(0u, channel->filedDecisionCount());
            // Repeating the invalidation, and then freeing the channel, must not tell the
            // decisions again; an extra entry in order would show it.
            channel->invalidate(nullptr);
            EXPECT_TRUE(channel->release());
        }
        EXPECT_EQ((std::vector<int>{0, 3, 1}), order);
    }
}

/// An observer that removes another one while the list is walked.
class RemovingObserver : public RecordingObserver<AccessRead>
{
public:
    void rangesChanged(ReadChannel& channel, pv::ChannelRanges const& before) override
    {
        // Recorded before leaving, so the remover counts the one notification that it reacts to.
        RecordingObserver::rangesChanged(channel, before);
        channel.removeObserver(victim);
        channel.removeObserver(this);
    }
    RecordingObserver<AccessRead>* victim = nullptr;
};

// The remover is first in the list and the victim last, so the victim is taken out before the walk
// reaches it and must not be called. Two entries disappear during the walk, yet the nine others
// must each be told exactly once, with none skipped or repeated. The second narrowing shows that
// the list is still intact, and that the remover is gone.
TEST(ChannelLifetime, ObserversMayLeaveWhileBeingTold)
{
    RecordingObserver<AccessRead> observers[10];
    RemovingObserver remover;
    remover.victim = &observers[9];
    ChannelHolder channel;
    channel->setRanges(pv::kWholeRange, pv::kWholeRange);
    channel->addObserver(&remover);
    for (auto& observer : observers)
        channel->addObserver(&observer);
    channel->narrowValidRange({0, 0xFFF}, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(observers[i].changes.size(), 1u) << i;
    EXPECT_TRUE(observers[9].changes.empty());
    EXPECT_EQ(channel->observerCount(), 9u);
    channel->narrowValidRange({0, 0x7FF}, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(observers[i].changes.size(), 2u) << i;
    EXPECT_EQ(remover.changes.size(), 1u);
    channel->invalidate(nullptr);
}

// An observer added with addInvalidationObserver does not ask for window changes, so the first
// narrowing passes in silence. Once a watcher joins, the next narrowing is told to the whole list,
// the blind observer included. Observers added this way must therefore cope with rangesChanged
// calls.
TEST(ChannelObservers, NarrowingTellsEveryObserverOnlyWhileOneWatchesTheWindows)
{
    RecordingObserver<AccessRead> blind, watcher, later;
    ChannelHolder channel;
    channel->setRanges(pv::kWholeRange, pv::kWholeRange);
    channel->addInvalidationObserver(&blind);
    channel->narrowValidRange({0, 0xFFFF}, 0x10000);
    EXPECT_TRUE(blind.changes.empty());
    EXPECT_EQ(channel->validRange(), (pv::AddressRange{0, 0xFFFF}));
    EXPECT_EQ(channel->currentRange(), (pv::AddressRange{0x10000, 0x1FFFF}));

    channel->addObserver(&watcher);
    // The source now uses the current addresses left by the first step, 0x10000 and up, and no
    // longer the valid ones, which start at 0.
    channel->narrowValidRange({0x10000, 0x17FFF}, 0x10000);
    EXPECT_EQ(watcher.changes.size(), 1u);
    EXPECT_EQ(blind.changes.size(), 1u);

    // A watcher that comes after another one left is told all the same.
    channel->removeObserver(&watcher);
    channel->addObserver(&later);
    channel->narrowValidRange({0x10000, 0x13FFF}, 0x10000);
    EXPECT_EQ(later.changes.size(), 1u);
    EXPECT_EQ(watcher.changes.size(), 1u);

    channel->invalidate(nullptr);
    EXPECT_EQ(blind.invalidated, 1);
    EXPECT_EQ(later.invalidated, 1);
    // The watcher left before the invalidation, so only the two observers still in the list are
    // told.
    EXPECT_EQ(watcher.invalidated, 0);
}

TEST(ChannelObservers, AWatcherAfterTheBlindOnesLeftIsTold)
{
    // However the blind observers leave (skipped, told, removed), a watcher
    // added afterwards hears the next narrowing.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        RecordingObserver<AccessRead> blind, watcher;
        ChannelHolder channel;
        channel->addInvalidationObserver(&blind);
        // The three ways empty the list along different paths. Any of them could leave behind a
        // stale note that nobody watches the windows, and the watcher added later would then miss
        // the narrowing.
        if (way == 0)
            channel->invalidate(&blind);
        else if (way == 1)
            channel->invalidate(nullptr);
        else
            channel->removeObserver(&blind);
        EXPECT_EQ(blind.invalidated, way == 1 ? 1 : 0);
        // Two of the ways invalidated the channel and emptied its windows. They are set again
        // because narrowing an empty valid window tells nobody.
        channel->setRanges(pv::kWholeRange, pv::kWholeRange);
        channel->addObserver(&watcher);
        channel->narrowValidRange({0, 0xFFF}, 0);
        EXPECT_EQ(watcher.changes.size(), 1u);
        EXPECT_TRUE(blind.changes.empty());
        channel->invalidate(nullptr);
    }
}

}  // namespace
