// A master that walks memory page by page (a dump, a scan) meets a new
// channel on every page. Its channel map keeps at most kLimit of them, so
// what the channels cost stays bounded however much is walked; it drops the
// least recently used ones, and a grant taken through a dropped channel is
// given up, as on any invalidation.

#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"

#include "GrantHolder.h"
#include "MemoryBus.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_ChannelMapBound {

constexpr std::uint64_t kPage = 0x1000;
constexpr std::uint64_t kLimit = pv::ChannelAddressMap<pv::AccessRead>::kLimit;

std::uint32_t readWord(pv::RandomContextTransactionGenerator& generator, std::uint64_t address)
{
    std::uint8_t data[4] = {};
    pv::RandomContextAccess access;
    access.log2Size = 2;
    access.data = data;
    pv::RequestHead head;
    return generator.read(pv::TransactionAttributes(), head, address, access).status;
}

TEST(ChannelMapBound, AWalkKeepsTheMapBoundedAndTheRecentChannels)
{
    // Three times as many pages as the map holds, after a hot page 0 and a
    // cold page 1.
    std::uint64_t const pages = 3 * kLimit + 2;
    pv_test::MemoryBus bus({{0, pages * kPage}});
    pv::RandomContextTransactionGenerator* generator = bus.control.createRandomContextTransactionGenerator();
    pv_test::GrantHolder holder;
    generator->setBusMasterObserver(&holder);
    ASSERT_TRUE(holder.take(*generator, true, kPage));
    ASSERT_TRUE(holder.holds(kPage, 2 * kPage - 1));

    for (std::uint64_t page = 2; page < pages; ++page) {
        ASSERT_EQ(readWord(*generator, page * kPage), pv::TxStatusOK) << "page " << page;
        ASSERT_EQ(readWord(*generator, 0), pv::TxStatusOK);
    }

    pv::ChannelAddressMap<pv::AccessRead>* const map =
        bus.master->channelMaster().readMaps().findMap(pv::TransactionAttributes());
    ASSERT_NE(map, nullptr);
    EXPECT_LE(map->size(), kLimit);
    EXPECT_GE(map->size(), kLimit / 2);
    // The page used all along stays; the one used once went, and with it the
    // grant taken through its channel.
    EXPECT_NE(map->find(0), nullptr);
    EXPECT_EQ(map->find(kPage), nullptr);
    EXPECT_FALSE(holder.holds(kPage, 2 * kPage - 1));
    // A dropped page is reached again through a channel built anew.
    EXPECT_EQ(readWord(*generator, kPage), pv::TxStatusOK);
    EXPECT_NE(map->find(kPage), nullptr);
    EXPECT_LE(map->size(), kLimit);
    generator->setBusMasterObserver(nullptr);
}

}  // namespace test_ChannelMapBound
