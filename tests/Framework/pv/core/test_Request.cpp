/*
 * Checks how pv::Request keeps its books: the walk through a burst's data, the size of a beat, and
 * the direct pointers with their granule tracking. The burst tests call completeBeat once per beat
 * and read back the cursor, count and statuses. The direct-access tests start from grantedRecord,
 * where both directions share one storage block, then drop, narrow or prepare and look at what is
 * left. The tracking belongs to both directions, so it outlives the loss of one pointer but not of
 * both.
 */
#include "Framework/pv/core/Request.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

TEST(RequestBeats, CompleteBeatWalksAndRewindsTheData)
{
    std::uint8_t buffer[12] = {};
    std::uint8_t status[3] = {0, 0, 0};
    pv::Request record;
    record.data = buffer;
    record.beats = 3;
    // Beats of 1 << 2 = 4 bytes, so three of them exactly fill the 12-byte buffer.
    record.log2Size = 2;
    record.statusArray = status;

    EXPECT_TRUE(record.completeBeat(1));
    EXPECT_EQ(record.data, buffer + 4);
    EXPECT_TRUE(record.completeBeat(2));
    EXPECT_EQ(record.data, buffer + 8);
    // The last beat returns false, as no beat is left, and puts data back at the start of the
    // buffer instead of at buffer + 12.
    EXPECT_FALSE(record.completeBeat(7));
    EXPECT_EQ(record.data, buffer);
    EXPECT_EQ(record.completedBeats, 3u);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 2);
    EXPECT_EQ(status[2], 7);
    // Every beat done: nothing more is recorded.
    EXPECT_FALSE(record.completeBeat(9));
    EXPECT_EQ(record.completedBeats, 3u);
    EXPECT_EQ(status[2], 7);
}

TEST(RequestBeats, BeatSizeOfUndefinedAndHugeSizesIsZero)
{
    pv::Request record;
    EXPECT_EQ(record.beatSize(), 0u);
    record.log2Size = 4;
    EXPECT_EQ(record.beatSize(), 16u);
    // 40 exceeds the width of a 32-bit integer. A shift count that wrapped to 8 would give 256, so
    // zero is demanded here.
    record.log2Size = 40;
    EXPECT_EQ(record.beatSize(), 0u);
}

/// A record holding a read and a write grant over [0x1000, 0x1FFF] with
/// tracking over the same range.
pv::Request grantedRecord(std::uint8_t* storage, std::uint8_t* granules)
{
    pv::Request record;
    record.directWanted = 1;
    record.readDirect = storage;
    record.writeDirect = storage;
    record.readFlagged = 1;
    record.writeFlagged = 1;
    record.directRange = {0x1000, 0x1FFF};
    record.tracking.pointer = granules;
    record.tracking.range = {0x1000, 0x1FFF};
    record.tracking.flags = 0xF;
    return record;
}

TEST(RequestDirectResults, DroppingOneDirectionKeepsTheOther)
{
    std::uint8_t storage[16];
    std::uint8_t granules[256];
    pv::Request read = grantedRecord(storage, granules);
    read.dropReadDirect();
    EXPECT_EQ(read.readDirect, nullptr);
    EXPECT_EQ(read.readFlagged, 0);
    EXPECT_EQ(read.writeDirect, storage);
    // The read owns flag bits 0x5 and the write 0xA: 0xF without the read bits leaves 0xA.
    EXPECT_EQ(read.tracking.flags, 0xAu);
    // With the write pointer gone too, the tracking is reset.
    read.dropWriteDirect();
    EXPECT_EQ(read.tracking.pointer, nullptr);
    EXPECT_EQ(read.tracking.range, pv::kEmptyRange);

    pv::Request write = grantedRecord(storage, granules);
    write.dropWriteDirect();
    EXPECT_EQ(write.tracking.flags, 0x5u);
    EXPECT_EQ(write.readDirect, storage);

    pv::Request notWanted = grantedRecord(storage, granules);
    // When direct access is not wanted, dropping the read alone clears all four flags, although
    // the write pointer was not dropped.
    notWanted.directWanted = 0;
    notWanted.dropReadDirect();
    EXPECT_EQ(notWanted.tracking.flags, 0u);
}

TEST(RequestDirectResults, NarrowingMovesPointersAndTracking)
{
    std::uint8_t storage[0x1000];
    std::uint8_t granules[256];
    pv::Request record = grantedRecord(storage, granules);
    // The start moves by 0x1400 - 0x1000 = 0x400, so both data pointers advance 0x400 bytes and
    // the tracking 0x400 / 16 = 0x40 entries. The shift of 0x7000 is then added to the ranges
    // only: 0x1400 becomes 0x8400.
    record.narrowDirectResults({0x1400, 0x17FF}, 0x7000);
    EXPECT_EQ(record.directRange, (pv::AddressRange{0x8400, 0x87FF}));
    EXPECT_EQ(record.readDirect, storage + 0x400);
    EXPECT_EQ(record.writeDirect, storage + 0x400);
    EXPECT_EQ(record.tracking.pointer, granules + 0x40);
    EXPECT_EQ(record.tracking.range, (pv::AddressRange{0x8400, 0x87FF}));

    pv::Request outside = grantedRecord(storage, granules);
    // A window that does not overlap the grant leaves nothing to point at, so everything is
    // emptied.
    outside.narrowDirectResults({0x3000, 0x3FFF}, 0);
    EXPECT_EQ(outside.directRange, pv::kEmptyRange);
    EXPECT_EQ(outside.readDirect, nullptr);
    EXPECT_EQ(outside.writeDirect, nullptr);
    EXPECT_EQ(outside.tracking.pointer, nullptr);
}

TEST(RequestDirectResults, PreparingAnAccessClearsItsOwnDirection)
{
    std::uint8_t storage[16];
    std::uint8_t granules[256];
    pv::Request record = grantedRecord(storage, granules);
    record.completedBeats = 5;
    record.prepareRead();
    EXPECT_EQ(record.completedBeats, 0u);
    EXPECT_EQ(record.readDirect, nullptr);
    EXPECT_EQ(record.writeDirect, storage);
    EXPECT_EQ(record.tracking.flags, 0xAu);
    record.prepareWrite();
    EXPECT_EQ(record.writeDirect, nullptr);
    EXPECT_EQ(record.tracking.pointer, nullptr);
}

TEST(GranuleTracking, MovedCopyAdvancesOnePerGranule)
{
    std::uint8_t granules[256];
    pv::GranuleTracking tracking;
    tracking.pointer = granules;
    // The start lies inside a granule on purpose. Granule numbers count, not byte distance: 0x1030
    // >> 4 less 0x1008 >> 4 is 3, while 0x28 bytes / 16 would give only 2.
    tracking.range = {0x1008, 0x1FFF};
    tracking.flags = 1;
    pv::GranuleTracking const moved = tracking.movedTo(0x1030);
    EXPECT_EQ(moved.pointer, granules + 3);
    EXPECT_EQ(moved.range, (pv::AddressRange{0x1030, 0x1FFF}));
    EXPECT_EQ(tracking.pointer, granules);
}

}  // namespace
