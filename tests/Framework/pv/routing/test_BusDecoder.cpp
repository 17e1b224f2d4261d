// The address decoder between a test master and test endpoints: output names,
// translation and aliasing, priority on overlap, aborts, refused target
// windows, map-change notices upstream and the calls it fans out or passes up.

#include "Framework/pv/routing/BusDecoder.h"
#include "Framework/pv/routing/BusDecoderFactory.h"
#include "Framework/zg/parameters/Params.h"

#include "RegistryReset.h"
#include "TestBus.h"
#include "tests/Framework/pv/core/ChannelTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace routing_test {
namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

using Notice = std::pair<std::uint64_t, std::uint64_t>;

class BusDecoderTest : public ::testing::Test
{
protected:
    BusDecoderTest()
    {
        resetRegistry();
        zg::Port::connectToWithResult(&master.port, decoder.getPort("wendra_s"));
        zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
        master.port.busMapChanged.bind(this, [](void* self, unsigned long long base, unsigned long long size) {
            static_cast<BusDecoderTest*>(self)->notices.emplace_back(base, size);
        });
    }
    ~BusDecoderTest() override { resetRegistry(); }

    /// Maps the range to a new endpoint and returns it.
    TestEndpoint& map(std::uint64_t base, std::uint64_t top, std::uint64_t targetBase = 0, std::uint64_t targetTop = 0)
    {
        zg::Port* output = control.mapRange(base, top, targetBase, targetTop);
        return attach(output);
    }
    TestEndpoint& attach(zg::Port* output)
    {
        endpoints.push_back(std::make_unique<TestEndpoint>("top.mem.ram", 0x1000));
        outputs.push_back(output);
        zg::Port::connectToWithResult(output, &endpoints.back()->port);
        return *endpoints.back();
    }

    pv::BusDecoder decoder{"top:decoder", nullptr};
    pv::AddressMapControl control;
    TestMaster master{"top.cpu"};
    std::vector<std::unique_ptr<TestEndpoint>> endpoints;
    std::vector<zg::Port*> outputs;
    std::vector<Notice> notices;
};

TEST_F(BusDecoderTest, OutputsAreNamedAfterTheirRangeAndTargetWindow)
{
    struct
    {
        std::uint64_t base, top, targetBase, targetTop;
        char const* name;
    } const cases[] = {
        {0x1000, 0x1fff, 0, 0, "wendra_m_range[1000..1fff]"},
        {0, kAllOnes, 0, 0, "wendra_m_range[0..fffffffffffffffe]"},
        {0x1000, 0x1fff, 0, 0xfff, "wendra_m_range[1000..1fff]=>[0..fff]"},
        {0x1000, 0x1fff, 0x80000000, kAllOnes, "wendra_m_range[1000..1fff]=>[80000000..fffffffffffffffe]"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, control.mapRange(c.base, c.top, c.targetBase, c.targetTop)->getName());
    }
    EXPECT_EQ("wendra_m_range[default]", control.mapDefault()->getName());
}

TEST_F(BusDecoderTest, AddressesMoveIntoTheTargetWindowKeepingTheirPageOffset)
{
    TestEndpoint& plain = map(0x1000, 0x1fff);
    TestEndpoint& aliased = map(0x10000, 0x13fff, 0, 0xfff);
    TestEndpoint& moved = map(0x20000, 0x20fff, 0x7000, 0x7fff);
    struct
    {
        std::uint64_t address;
        TestEndpoint* endpoint;
        std::uint64_t arrives;
    } const cases[] = {
        {0x1234, &plain, 0x234},    {0x10123, &aliased, 0x123}, {0x11123, &aliased, 0x123},
        {0x12123, &aliased, 0x123}, {0x13123, &aliased, 0x123}, {0x20ffc, &moved, 0x7ffc},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        std::size_t const before = c.endpoint->reads.size();
        EXPECT_EQ(pv::Tx_Result(1), master.read(c.address));
        ASSERT_EQ(before + 1, c.endpoint->reads.size());
        EXPECT_EQ(c.arrives, c.endpoint->reads.back().address);
        EXPECT_EQ(pv::Tx_Result(1), master.write(c.address));
        ASSERT_FALSE(c.endpoint->writes.empty());
        EXPECT_EQ(c.arrives, c.endpoint->writes.back().address);
    }
}

// The request's windows shrink to the one page the decode chose: the master's
// page on the valid side, the target page on the current side.
TEST_F(BusDecoderTest, ADecodeNarrowsTheChannelToOnePage)
{
    TestEndpoint& aliased = map(0x10000, 0x13fff, 0, 0xfff);
    master.read(0x12123);
    ASSERT_EQ(1u, aliased.reads.size());
    EXPECT_EQ(0x12000u, aliased.reads[0].valid.first);
    EXPECT_EQ(0x12fffu, aliased.reads[0].valid.last);
    EXPECT_EQ(0x0u, aliased.reads[0].current.first);
    EXPECT_EQ(0xfffu, aliased.reads[0].current.last);
}

// Someone observing the windows hears of every decode's narrowing, also of
// one whose range answered the decode before.
TEST_F(BusDecoderTest, AWindowObserverHearsOfEveryDecode)
{
    TestEndpoint& moved = map(0x20000, 0x20fff, 0x7000, 0x7fff);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pv_test::RecordingObserver<pv::AccessRead> observer;
        EXPECT_EQ(pv::Tx_Result(1), master.send<pv::AccessRead>(0x20ffc, 1, 0, 0, &observer));
        ASSERT_EQ(1u, observer.changes.size());
        EXPECT_EQ(pv::kWholeRange, observer.changes[0].valid);
        ASSERT_EQ(static_cast<std::size_t>(round + 1), moved.reads.size());
        EXPECT_EQ(0x7ffcu, moved.reads.back().address);
        EXPECT_EQ((pv::AddressRange{0x20000, 0x20fff}), moved.reads.back().valid);
        EXPECT_EQ((pv::AddressRange{0x7000, 0x7fff}), moved.reads.back().current);
    }
}

TEST_F(BusDecoderTest, TheLastAddressIsOutsideEveryRange)
{
    TestEndpoint& all = map(0, kAllOnes);
    EXPECT_EQ(pv::Tx_Result(1), master.read(0xFFFFFFFFFFFFE000));
    EXPECT_EQ(pv::Tx_Result(2), master.read(kAllOnes));
    EXPECT_EQ(1u, all.reads.size());
}

TEST_F(BusDecoderTest, UnmappedAddressesAreAbortedBeatByBeat)
{
    map(0x1000, 0x1fff);
    EXPECT_EQ(pv::Tx_Result(2), (master.send<pv::AccessRead>(0x5000, 4)));
    EXPECT_EQ((std::vector<std::uint8_t>{2, 2, 2, 2}), master.statuses);
    EXPECT_EQ(4u, master.completedBeats);
    EXPECT_EQ(pv::Tx_Result(2), (master.send<pv::AccessWrite>(0x5008, 2)));
    EXPECT_EQ((std::vector<std::uint8_t>{2, 2}), master.statuses);
    // The abort narrows the windows to the page of the address.
    EXPECT_EQ(0x5000u, master.valid.first);
    EXPECT_EQ(0x5fffu, master.valid.last);
}

TEST_F(BusDecoderTest, TheDefaultOutputTakesWhatNoRangeClaimsUntranslated)
{
    TestEndpoint& range = map(0x1000, 0x1fff);
    TestEndpoint& fallback = attach(control.mapDefault());
    master.read(0x1010);
    master.read(0xABCD0123);
    ASSERT_EQ(1u, range.reads.size());
    ASSERT_EQ(1u, fallback.reads.size());
    EXPECT_EQ(0xABCD0123u, fallback.reads[0].address);
    // A second default replaces the first.
    TestEndpoint& second = attach(control.mapDefault());
    master.read(0x9000);
    EXPECT_EQ(1u, second.reads.size());
    control.unmapRange(outputs.back());
    EXPECT_EQ(pv::Tx_Result(2), master.read(0x9000));
}

TEST_F(BusDecoderTest, ALaterRangeWinsAndUnmappingMovesTheLastIntoTheGap)
{
    TestEndpoint& first = map(0x0, 0xffff);
    TestEndpoint& second = map(0x1000, 0x1fff);
    TestEndpoint& third = map(0x1000, 0x3fff);
    master.read(0x1000);
    EXPECT_EQ(1u, third.reads.size());
    // The list becomes [third, second]: second now wins where both map.
    control.unmapRange(outputs[0]);
    master.read(0x1000);
    EXPECT_EQ(1u, second.reads.size());
    master.read(0x3000);
    EXPECT_EQ(2u, third.reads.size());
    EXPECT_EQ(pv::Tx_Result(2), master.read(0x8000));
    EXPECT_TRUE(first.reads.empty());
}

TEST_F(BusDecoderTest, ARangeMappedOverTheOneThatAnsweredLastWinsAtOnce)
{
    TestEndpoint& low = map(0x0, 0xfff);
    TestEndpoint& high = map(0x1000, 0x2fff);
    master.read(0x2000);
    master.read(0x0);
    master.read(0x1000);
    EXPECT_EQ(1u, low.reads.size());
    EXPECT_EQ(2u, high.reads.size());
    // high answered last and holds 0x2000, but over now hides that page.
    TestEndpoint& over = map(0x2000, 0x2fff);
    master.read(0x1000);
    master.read(0x2000);
    EXPECT_EQ(3u, high.reads.size());
    EXPECT_EQ(1u, over.reads.size());
    master.read(0x2000);
    EXPECT_EQ(2u, over.reads.size());
    control.unmapRange(outputs[2]);
    master.read(0x2000);
    EXPECT_EQ(4u, high.reads.size());
    EXPECT_EQ(pv::Tx_Result(2), master.read(0x3000));
}

TEST_F(BusDecoderTest, APortThatIsNotAnOutputIsNotUnmapped)
{
    TestEndpoint& range = map(0x1000, 0x1fff);
    pv::Bus stranger;
    notices.clear();
    control.unmapRange(&stranger);
    control.unmapRange(nullptr);
    EXPECT_TRUE(notices.empty());
    master.read(0x1000);
    EXPECT_EQ(1u, range.reads.size());
}

TEST_F(BusDecoderTest, RangesAndTargetWindowsThatWouldWrapOrBeEmptyAreRefused)
{
    struct
    {
        std::uint64_t targetBase, targetTop;
        char const* message;
    } const cases[] = {
        {0x3000, 0x2fff,
         "ERROR: top.decoder: mapRange(0x1000, 0x1fff, 0x3000, 0x2fff) refused: the target window's top lies below "
         "its base, or the window is empty\n"},
        {0x3000, 0x1000,
         "ERROR: top.decoder: mapRange(0x1000, 0x1fff, 0x3000, 0x1000) refused: the target window's top lies below "
         "its base, or the window is empty\n"},
        {0x5000, 0,
         "ERROR: top.decoder: mapRange(0x1000, 0x1fff, 0x5000, 0x0) refused: the target window's top lies below "
         "its base, or the window is empty\n"},
        {kAllOnes, kAllOnes,
         "ERROR: top.decoder: mapRange(0x1000, 0x1fff, 0xffffffffffffffff, 0xfffffffffffffffe) refused: the target "
         "window's top lies below its base, or the window is empty\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.targetBase);
        notices.clear();
        testing::internal::CaptureStdout();
        zg::Port* output = control.mapRange(0x1000, 0x1fff, c.targetBase, c.targetTop);
        EXPECT_EQ(c.message, testing::internal::GetCapturedStdout());
        EXPECT_EQ(zg::Port::nullPort(), output);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(pv::Tx_Result(2), master.read(0x1234));
    }
    // A range whose top lies below its base is refused the same way.
    struct
    {
        std::uint64_t base, top;
        char const* message;
    } const ranges[] = {
        {0x2000, 0x1000,
         "ERROR: top.decoder: mapRange(0x2000, 0x1000, 0x0, 0x0) refused: the range's top lies below its base\n"},
        {0x2000, 0,
         "ERROR: top.decoder: mapRange(0x2000, 0x0, 0x0, 0x0) refused: the range's top lies below its base\n"},
        {kAllOnes, kAllOnes,
         "ERROR: top.decoder: mapRange(0xffffffffffffffff, 0xfffffffffffffffe, 0x0, 0x0) refused: the range's top "
         "lies below its base\n"},
    };
    for (auto const& c : ranges) {
        SCOPED_TRACE(c.base);
        notices.clear();
        testing::internal::CaptureStdout();
        zg::Port* output = control.mapRange(c.base, c.top, 0, 0);
        EXPECT_EQ(c.message, testing::internal::GetCapturedStdout());
        EXPECT_EQ(zg::Port::nullPort(), output);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(pv::Tx_Result(2), master.read(0x1234));
        EXPECT_EQ(pv::Tx_Result(2), master.read(0x2010));
    }
    // A one-byte window is a window.
    TestEndpoint& tiny = map(0x1000, 0x1fff, 0x7000, 0x7000);
    EXPECT_EQ(pv::Tx_Result(1), master.read(0x1234));
    EXPECT_EQ(1u, tiny.reads.size());
}

TEST_F(BusDecoderTest, EveryMapChangeIsAnnouncedUpstream)
{
    zg::Port* range = control.mapRange(0x1000, 0x1fff, 0, 0);
    zg::Port* fallback = control.mapDefault();
    control.unmapRange(range);
    control.unmapRange(fallback);
    std::vector<Notice> const expected = {{0x1000, 0x1000}, {0, kAllOnes}, {0x1000, 0x1000}, {0, kAllOnes}};
    EXPECT_EQ(expected, notices);
}

TEST_F(BusDecoderTest, AChangeBehindAnAliasedRangeIsReportedInEveryWindowCopy)
{
    TestEndpoint& aliased = map(0x0, 0x2fff, 0, 0xfff);
    notices.clear();
    aliased.port.busMapChanged(0x100, 0x100);
    std::vector<Notice> const expected = {{0x100, 0x100}, {0x1100, 0x100}, {0x2100, 0x100}};
    EXPECT_EQ(expected, notices);
    notices.clear();
    aliased.port.busMapChanged(0x1000, 0x100);
    EXPECT_TRUE(notices.empty());
}

TEST_F(BusDecoderTest, AWholeWindowChangeIsReportedOncePerVisibleSegment)
{
    TestEndpoint& aliased = map(0x0, 0x2fff, 0, 0xfff);
    map(0x1000, 0x1fff);
    notices.clear();
    aliased.port.busMapChanged(0x0, 0x1000);
    std::vector<Notice> const expected = {{0x0, 0x1000}, {0x2000, 0x1000}};
    EXPECT_EQ(expected, notices);
}

TEST_F(BusDecoderTest, ATranslatedChangeIsMovedBackIntoTheDecodersAddresses)
{
    TestEndpoint& moved = map(0x40000, 0x40fff, 0x7000, 0x7fff);
    notices.clear();
    moved.port.busMapChanged(0x7200, 0x10);
    moved.port.busMapChanged(0x0, kAllOnes);
    std::vector<Notice> const expected = {{0x40200, 0x10}, {0x40000, 0x1000}};
    EXPECT_EQ(expected, notices);
}

class RecordingDecoderMessages
{
public:
    explicit RecordingDecoderMessages(pv::BusDecoder& decoder)
    {
        decoder.getControlPort().message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<RecordingDecoderMessages*>(self)->messages.emplace_back(severity, text);
        });
    }
    std::vector<std::pair<int, std::string>> messages;
};

constexpr char const kNotRouted[] =
    "top.decoder: received a request that is marked as not being routed based on the address\n"
    "field of the transaction.  However, this component routes based on address.\n"
    "Typically this indicates a topological error where the bus has been connect to somewhere\n"
    "it shouldn't have.\n";

TEST_F(BusDecoderTest, ARequestNotRoutedByAddressIsAbortedWithAMessageForPlainAccesses)
{
    map(0x0, 0xffff);
    RecordingDecoderMessages receiver(decoder);
    constexpr std::uint32_t kNotRoutedBit = pv::TransactionAttributes::kNotRoutedByAddress;
    EXPECT_EQ(pv::Tx_Result(2), (master.send<pv::AccessRead>(0x100, 1, kNotRoutedBit, 0)));
    std::vector<std::pair<int, std::string>> const expected = {{-2, kNotRouted}};
    EXPECT_EQ(expected, receiver.messages);
    receiver.messages.clear();
    EXPECT_EQ(pv::Tx_Result(2), (master.send<pv::AccessWrite>(0x100, 1, kNotRoutedBit, 2)));
    EXPECT_TRUE(receiver.messages.empty());
    EXPECT_TRUE(endpoints[0]->reads.empty());
}

TEST_F(BusDecoderTest, ANotRoutedRequestWithoutAMessageReceiverEndsTheProcess)
{
    map(0x0, 0xffff);
    ChildSplitResult const child = runInChildSplit([this] {
        master.send<pv::AccessRead>(0x100, 1, pv::TransactionAttributes::kNotRoutedByAddress);
        return 0;
    });
    EXPECT_FALSE(child.exited);
    EXPECT_EQ(std::string("FATAL ERROR: ") + kNotRouted + "\n", child.out);
}

TEST_F(BusDecoderTest, LegacyAccessesAreRoutedLikeRequests)
{
    TestEndpoint& plain = map(0x1000, 0x1fff);
    std::uint8_t data[4] = {};
    pv::ReadTransaction read;
    read.address = 0x1234;
    read.widthLog2 = 2;
    read.data = data;
    master.port.read(read);
    ASSERT_EQ(1u, plain.reads.size());
    EXPECT_EQ(0x234u, plain.reads[0].address);
}

TEST_F(BusDecoderTest, DVMDiscoveryReachesEveryBoundOutputInOrderThenTheDefault)
{
    std::vector<int> order;
    auto const record = [&order](TestEndpoint& endpoint, int tag) {
        struct Context
        {
            std::vector<int>* order;
            int tag;
        };
        auto* context = new Context{&order, tag};
        endpoint.port.discoverDownstreamChildDVMNodes.bind(context, [](void* self, DVM::DownstreamVisitor*) {
            auto* c = static_cast<Context*>(self);
            c->order->push_back(c->tag);
        });
        return std::unique_ptr<Context>(context);
    };
    auto const fallback = record(attach(control.mapDefault()), 0);
    auto const first = record(map(0x1000, 0x1fff), 1);
    map(0x2000, 0x2fff);
    auto const third = record(map(0x3000, 0x3fff), 3);
    master.port.discoverDownstreamChildDVMNodes(nullptr);
    EXPECT_EQ((std::vector<int>{1, 3, 0}), order);
}

TEST_F(BusDecoderTest, SnoopsFromASlavePassStraightUpstream)
{
    TestEndpoint& slave = map(0x1000, 0x1fff);
    int snoops = 0;
    master.port.aceSnoopRequest.bind(&snoops, [](void* count, ACE::SnoopRequest*) { ++*static_cast<int*>(count); });
    master.port.debugACESnoopRequest.bind(&snoops,
                                          [](void* count, ACE::SnoopRequest*) { *static_cast<int*>(count) += 10; });
    slave.port.aceSnoopRequest(nullptr);
    slave.port.debugACESnoopRequest(nullptr);
    EXPECT_EQ(11, snoops);
}

TEST(BusDecoderFactory, MakesDecodersOfTheGivenName)
{
    pv::BusDecoderFactory* factory = pv::BusDecoderFactory::create();
    EXPECT_EQ(0u, factory->getNumberOfTargetInfos());
    std::unique_ptr<zg::ComponentBase> decoder(factory->instantiate("top:bus", nullptr, zg::Params()));
    factory->dereference();
    ASSERT_NE(nullptr, dynamic_cast<pv::BusDecoder*>(decoder.get()));
    EXPECT_EQ("top.bus", decoder->getHierarchicalName());
    EXPECT_NE(nullptr, decoder->findPort("wendra_s"));
    EXPECT_NE(nullptr, decoder->findPort("wendra_m_range"));
}

}  // namespace
}  // namespace routing_test
