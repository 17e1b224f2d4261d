#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/masters/DirectAccessReply.h"

#include "MasterFixture.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace test_TransactionGenerator {

using pv_test::MasterOnFakeMemory;

struct PageRuleCase
{
    char const* name;
    std::uint64_t address;
    std::int32_t log2Size;
    std::uint32_t beats;
    bool allowed;
};

/// Names the case in test output and test names.
void PrintTo(PageRuleCase const& c, std::ostream* os)
{
    *os << c.name;
}

class TransactionGeneratorPageRule : public ::testing::TestWithParam<PageRuleCase>
{};

// An access whose bytes pass the end of its 4 KiB page is refused before the
// bus is touched, with status 2 in every beat; one that ends on the last byte
// of the page goes through. The same holds when the generator already keeps
// a channel for the page.
TEST_P(TransactionGeneratorPageRule, RefusesAccessesPastThePageEnd)
{
    PageRuleCase const& c = GetParam();
    for (bool channelKept : {false, true}) {
        SCOPED_TRACE(channelKept ? "channel kept" : "no channel");
        MasterOnFakeMemory bus;
        pv::TransactionGenerator* generator = bus.newGenerator();
        std::vector<std::uint8_t> data(std::size_t{c.beats} << c.log2Size, 0x5A);
        std::array<std::uint8_t, 5> status;
        for (bool write : {false, true}) {
            SCOPED_TRACE(write ? "write" : "read");
            std::uint8_t byte = 0;
            std::uint64_t const page = c.address & ~std::uint64_t(0xFFF);
            if (channelKept) {
                ASSERT_TRUE(write ? generator->write(page, 0, &byte, false, nullptr)
                                  : generator->read(page, 0, &byte, false, nullptr));
            }
            int const served = bus.memory.served;
            status.fill(0xEE);
            bool const ok =
                write ? generator->writeBurst(c.address, data.data(), c.log2Size, c.beats, false, status.data())
                      : generator->readBurst(c.address, data.data(), c.log2Size, c.beats, false, status.data());
            EXPECT_EQ(ok, c.allowed);
            for (std::uint32_t beat = 0; beat < c.beats; ++beat)
                EXPECT_EQ(status[beat], c.allowed ? 1 : 2) << "beat " << beat;
            EXPECT_EQ(status[c.beats], 0xEE) << "past the last beat";
            EXPECT_EQ(bus.memory.served - served, c.allowed ? 1 : 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionGeneratorPageRule,
                         ::testing::Values(PageRuleCase{"FourBytesEndingOnThePageEnd", 0x1FFC, 2, 1, true},
                                           PageRuleCase{"EightBytesPastThePageEnd", 0x1FFC, 3, 1, false},
                                           PageRuleCase{"FourEightByteBeatsPastThePageEnd", 0x1FE8, 3, 4, false},
                                           PageRuleCase{"FourEightByteBeatsEndingOnThePageEnd", 0x1FE0, 3, 4, true},
                                           PageRuleCase{"BeatWiderThanAPage", 0x2000, 13, 1, false}),
                         [](::testing::TestParamInfo<PageRuleCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(TransactionGenerator, SecondReadInTheSameRangeLooksTheChannelUpOnce)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    bus.memory.bytes[0x1010] = 0x11;
    bus.memory.bytes[0x1FF0] = 0x22;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    ASSERT_TRUE(generator->read(0x1010, 0, &first, false, nullptr));
    ASSERT_TRUE(generator->read(0x1FF0, 0, &second, false, nullptr));
    EXPECT_EQ(first, 0x11);
    EXPECT_EQ(second, 0x22);
    EXPECT_EQ(bus.memory.portReads, 1);
    EXPECT_EQ(bus.memory.served, 2);

    // Another page is another channel.
    ASSERT_TRUE(generator->read(0x2000, 0, &first, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 2);
}

TEST(TransactionGenerator, AttributeSetterThatChangesNothingKeepsTheChannel)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    generator->setPrivileged(true);
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 2);
    EXPECT_NE(bus.memory.lastAttributes.attributes & pv::TransactionAttributes::kPrivileged, 0u);
    generator->setPrivileged(true);
    generator->setMasterId(0xFFFFFFFF);
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 2);
    // The debug argument is an attribute too.
    ASSERT_TRUE(generator->read(0x1000, 2, &data, true, nullptr));
    EXPECT_EQ(bus.memory.portReads, 3);
    EXPECT_TRUE(bus.memory.lastAttributes.isDebug());
}

TEST(TransactionGenerator, SecurityStateSetsBitsElevenAndTwentySix)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    generator->setSecurityState(2);
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.lastAttributes.attributes, pv::TransactionAttributes::kSecurityHigh);
    generator->setSecurityState(1);
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.lastAttributes.attributes, pv::TransactionAttributes::kNonSecure);
}

TEST(TransactionGenerator, BurstRestoresOneBeatEvenWhenRefused)
{
    MasterOnFakeMemory bus;
    pv::TransactionGeneratorImpl* generator = bus.newGenerator();
    std::uint64_t data[4] = {};
    EXPECT_FALSE(generator->readBurst(0x1FE8, data, 3, 4, false, nullptr));
    EXPECT_EQ(generator->request().beats, 1u);

    // The next single read moves one beat and reports one status.
    std::array<std::uint8_t, 2> status{0xEE, 0xEE};
    EXPECT_TRUE(generator->read(0x1000, 3, data, false, status.data()));
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 0xEE);
    EXPECT_EQ(bus.memory.lastRecord.beats, 1u);
}

TEST(TransactionGenerator, WritesAreReadBack)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint8_t const written[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(generator->writeBurst(0x3000, written, 2, 4, false, nullptr));
    std::uint8_t read[16] = {};
    ASSERT_TRUE(generator->readBurst(0x3000, read, 3, 2, false, nullptr));
    EXPECT_EQ(0, std::memcmp(written, read, sizeof read));
    EXPECT_EQ(0, std::memcmp(written, &bus.memory.bytes[0x3000], sizeof written));
}

struct ExtraReadCase
{
    char const* name;
    std::int32_t log2Size;
    bool sent;
};

/// Names the case in test output and test names.
void PrintTo(ExtraReadCase const& c, std::ostream* os)
{
    *os << c.name;
}

class TransactionGeneratorDatalessRead : public ::testing::TestWithParam<ExtraReadCase>
{};

// A data-less read lands in the generator's 8-byte scratch word: a wider one
// is refused instead of writing past it.
TEST_P(TransactionGeneratorDatalessRead, CarriesAtMostTheScratchWord)
{
    ExtraReadCase const& c = GetParam();
    MasterOnFakeMemory bus;
    pv::TransactionGeneratorImpl* generator = bus.newGenerator();
    std::uint8_t status = 0xEE;
    EXPECT_EQ(generator->readWithExtra(0x1000, c.log2Size, nullptr, &status, 0x1234), c.sent);
    EXPECT_EQ(status, c.sent ? 1 : 2);
    EXPECT_EQ(bus.memory.served, c.sent ? 1 : 0);
    if (c.sent) {
        EXPECT_EQ(bus.memory.lastRecord.extra, 0x1234u);
    }
    EXPECT_EQ(generator->request().extra, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionGeneratorDatalessRead,
                         ::testing::Values(ExtraReadCase{"OneByte", 0, true}, ExtraReadCase{"EightBytes", 3, true},
                                           ExtraReadCase{"SixteenBytes", 4, false},
                                           ExtraReadCase{"FourKiB", 12, false}),
                         [](::testing::TestParamInfo<ExtraReadCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(TransactionGenerator, ReadWithExtraClearsTheDebugAttribute)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, true, nullptr));
    ASSERT_TRUE(generator->readWithExtra(0x1000, 2, &data, nullptr, 7));
    EXPECT_FALSE(bus.memory.lastAttributes.isDebug());
    EXPECT_EQ(bus.memory.lastRecord.extra, 7u);
}

TEST(TransactionGenerator, DatalessWriteWithExtraSendsANoOperationAtomic)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    pv::TransactionAttributes attributes;
    attributes.attributes = pv::TransactionAttributes::kNotRoutedByAddress | pv::TransactionAttributes::kPrivileged;
    attributes.fourthWord = 0xF0 | 0xD;
    generator->setAttributes(attributes);

    EXPECT_FALSE(generator->writeWithExtra(0x1000, 2, nullptr, nullptr, 0));
    EXPECT_EQ(bus.memory.served, 0);

    EXPECT_TRUE(generator->writeWithExtra(0x1004, 2, nullptr, nullptr, 0x55));
    ASSERT_EQ(bus.memory.served, 1);
    EXPECT_EQ(bus.memory.portReads, 1);
    EXPECT_EQ(bus.memory.lastAddress, 0x1004u);
    EXPECT_EQ(bus.memory.lastRecord.beats, 0u);
    EXPECT_EQ(bus.memory.lastRecord.extra, 0x55u);
    EXPECT_EQ(bus.memory.lastRecord.operation, 18u);
    EXPECT_EQ(bus.memory.lastAttributes.attributes, pv::TransactionAttributes::kPrivileged);
    EXPECT_EQ(bus.memory.lastAttributes.fourthWord, 0xF2u);
}

struct MapChangeCase
{
    char const* name;
    std::uint64_t address;
    std::uint64_t size;
    bool removesPage;  ///< the cached channel of [0x1000, 0x1fff]
};

/// Names the case in test output and test names.
void PrintTo(MapChangeCase const& c, std::ostream* os)
{
    *os << c.name;
}

class BusMasterMapChange : public ::testing::TestWithParam<MapChangeCase>
{};

TEST_P(BusMasterMapChange, RemovesTheOverlappingChannels)
{
    MapChangeCase const& c = GetParam();
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    ASSERT_TRUE(generator->read(0x0000, 2, &data, false, nullptr));
    ASSERT_EQ(bus.memory.portReads, 2);

    bus.memory.port.busMapChanged(c.address, c.size);
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, c.removesPage ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BusMasterMapChange,
                         ::testing::Values(MapChangeCase{"Overlapping", 0x1FFF, 1, true},
                                           MapChangeCase{"Below", 0x800, 0x800, false},
                                           MapChangeCase{"Above", 0x2000, 0x1000, false},
                                           MapChangeCase{"WholeSpaceButTheLastByte", 0, ~std::uint64_t{0}, true},
                                           MapChangeCase{"SizeZeroIsEmpty", 0x1000, 0, false},
                                           MapChangeCase{"WrappingIsEmpty", 0x1000, ~std::uint64_t{0}, false}),
                         [](::testing::TestParamInfo<MapChangeCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(BusMasterMapChange, SizeZeroRemovesTheChannelThatStartsAtZero)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x0000, 2, &data, false, nullptr));
    bus.memory.port.busMapChanged(0x5000, 0);
    ASSERT_TRUE(generator->read(0x0000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 2);
}

struct ResetCase
{
    char const* name;
    std::vector<zg::Signal::State> states;
    std::uint64_t flushes;
};

/// Names the case in test output and test names.
void PrintTo(ResetCase const& c, std::ostream* os)
{
    *os << c.name;
}

class BusMasterResetSignal : public ::testing::TestWithParam<ResetCase>
{};

// Every factory of the master listens to the reset line: a change from
// asserted (0) to released flushes once per factory, three in all.
TEST_P(BusMasterResetSignal, FlushesOnRelease)
{
    ResetCase const& c = GetParam();
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    for (zg::Signal::State state : c.states)
        bus.resetLine.setValue(state);
    EXPECT_EQ(bus.upstreamResets(), 3 * c.flushes);
    // The channel stays cached.
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusMasterResetSignal,
    ::testing::Values(ResetCase{"ReleasedAtStart", {zg::Signal::Clear}, 0},
                      ResetCase{"ReleasedAssertedReleased", {zg::Signal::Clear, zg::Signal::Set, zg::Signal::Clear}, 1},
                      ResetCase{"AssertedTwiceThenReleased", {zg::Signal::Set, zg::Signal::Set, zg::Signal::Clear}, 1},
                      ResetCase{
                          "TwoPulses", {zg::Signal::Set, zg::Signal::Clear, zg::Signal::Set, zg::Signal::Clear}, 2},
                      ResetCase{"AssertedOnly", {zg::Signal::Set}, 0}),
    [](::testing::TestParamInfo<ResetCase> const& info) { return std::string(info.param.name); });

TEST(BusMasterResetSignal, ControlResetFlushesOncePerFactory)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    bus.control.reset();
    EXPECT_EQ(bus.upstreamResets(), 3u);
}

class RecordingObserver : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override { ranges.push_back({first, last}); }
    void onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) override
    {
        deadlocks.push_back({masterReset, interconnectReset, slaveReset});
    }
    std::vector<std::array<std::uint64_t, 2>> ranges;
    std::vector<std::array<bool, 3>> deadlocks;
};

// A reset of the master while a request is in flight on a cached channel
// ends that request with status 10 and tells the generator's observer.
TEST(BusMasterResetSignal, ReleaseDuringARequestEndsItWithStatusTen)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    RecordingObserver observer;
    generator->setBusMasterObserver(&observer);
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    bus.resetLine.setValue(zg::Signal::Set);
    bus.memory.during = [&] { bus.resetLine.setValue(zg::Signal::Clear); };
    std::uint8_t status = 0;
    EXPECT_FALSE(generator->read(0x1000, 2, &data, false, &status));
    ASSERT_EQ(observer.deadlocks.size(), 1u);
    EXPECT_EQ(observer.deadlocks[0], (std::array<bool, 3>{true, false, false}));

    // The next request on the same channel goes through.
    EXPECT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    EXPECT_EQ(bus.memory.portReads, 1);
    generator->setBusMasterObserver(nullptr);
}

TEST(BusMaster, ObserverHearsOfRemovedRanges)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    RecordingObserver observer;
    generator->setBusMasterObserver(&observer);
    std::uint32_t data = 0;
    ASSERT_TRUE(generator->read(0x1000, 2, &data, false, nullptr));
    bus.memory.port.busMapChanged(0x1800, 0x10);
    // Once per map of the master (one read map here), with the changed
    // range; the removed channel is not reported on its own.
    EXPECT_EQ(observer.ranges, (std::vector<std::array<std::uint64_t, 2>>{{0x1800, 0x180F}}));
    generator->setBusMasterObserver(nullptr);
}

TEST(BusMaster, DeletesEachGeneratorOnce)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* kept[6];
    for (auto& generator : kept)
        generator = bus.control.createTransactionGenerator();
    pv::TransactionGenerator* deleted = bus.control.createTransactionGenerator();
    pv::LegacyTransactionGeneratorFactory& factory = *bus.master;
    EXPECT_EQ(factory.liveGenerators(), 7u);
    delete kept[1];
    delete deleted;
    EXPECT_EQ(factory.liveGenerators(), 5u);
    std::uint32_t data = 0;
    ASSERT_TRUE(kept[5]->read(0x1000, 2, &data, false, nullptr));
    // The rest go with the master (the sanitizer build sees a second
    // deletion or a leak).
    bus.master.reset();
}

TEST(TransactionGenerator, DirectAccessReplyPointsIntoTheGrantedPage)
{
    MasterOnFakeMemory bus;
    pv::TransactionGenerator* generator = bus.newGenerator();
    std::uint32_t const value = 0xA5A5A5A5;
    ASSERT_TRUE(generator->write(0x4010, 2, &value, false, nullptr));
    pv::RequestHead head;
    head.operation = 3;
    pv::DirectAccessReply reply;
    pv::TransactionAttributes attributes;
    ASSERT_TRUE(generator->requestDirectAccess(true, attributes, head, 0x4010, reply));
    EXPECT_EQ(reply.windowFirst, 0x4000u);
    EXPECT_EQ(reply.windowLast, 0x4FFFu);
    EXPECT_EQ(reply.access, pv::DirectAccessReply::kReadWrite);
    ASSERT_NE(reply.pointer, nullptr);
    std::uint32_t direct = 0;
    std::memcpy(&direct, reply.pointer + 0x10, sizeof direct);
    EXPECT_EQ(direct, value);
    EXPECT_EQ(head.operation, 3u);
    EXPECT_EQ(bus.memory.lastRecord.beats, 0u);

    bus.memory.grantDirect = false;
    bus.memory.port.busMapChanged(0, ~std::uint64_t{0});
    EXPECT_FALSE(generator->requestDirectAccess(false, attributes, head, 0x4010, reply));
    EXPECT_EQ(reply.pointer, nullptr);
    EXPECT_EQ(reply.access, pv::DirectAccessReply::kWrite);
}

}  // namespace test_TransactionGenerator
