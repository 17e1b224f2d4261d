/*
 * Checks how one bus access is cut into pieces that never cross a window boundary, here 4096
 * bytes. The walk rewrites the caller's request in place for each piece, so a loop sends the
 * request, reports its outcome and calls next until done, and finish then restores the request and
 * returns the merged result. An access that cannot be cut is refused: the walk is done at once and
 * finish still gives the status. Further tests cover how a direct range is narrowed to the window
 * and how piece statuses combine.
 */
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/ChunkedAccess.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace test_ChunkedAccess {

// One piece as the bus would see it. Positions are offsets, since the buffers have a different
// address in each run.
struct Piece
{
    std::uint64_t address;
    std::uint32_t beats;
    std::ptrdiff_t dataOffset;    ///< from the access's data
    std::ptrdiff_t statusOffset;  ///< from the access's status array
};

// One access and the pieces expected from it. An empty piece list means that the access is refused
// before anything is sent.
struct ChunkCase
{
    char const* name;
    std::uint64_t address;
    // Each beat has two to this power bytes; -1 is used for an access that carries none.
    std::int32_t log2Size;
    std::uint32_t beats;
    bool exclusive;
    std::vector<Piece> pieces;   ///< what is sent
    std::uint32_t result;        ///< of finish
    // Looked at only when the piece list is empty, so the other cases leave it 0.
    std::uint8_t refusedStatus;  ///< every status byte when nothing is sent
};

/// Names the case in test output and test names.
void PrintTo(ChunkCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ChunkedAccessWalk : public ::testing::TestWithParam<ChunkCase>
{};

TEST_P(ChunkedAccessWalk, SplitsAtWindowBoundaries)
{
    ChunkCase const& c = GetParam();
    // Large enough for the widest cases: one beat of 0x2000 bytes, and 0x203 beats of 8 bytes,
    // which take 0x1018.
    std::vector<std::uint8_t> data(0x2000);
    // The filler differs from every status the cases expect, so a byte that was written, or
    // wrongly left alone, stands out.
    std::vector<std::uint8_t> status(0x300, 0xEE);
    pv::Request request;
    request.data = data.data();
    request.statusArray = status.data();
    request.log2Size = c.log2Size;
    request.beats = c.beats;
    pv::TransactionAttributes attributes;
    if (c.exclusive)
        attributes.attributes |= pv::TransactionAttributes::kExclusive;

    pv::ChunkedAccess walk;
    walk.begin(4096, c.address, &request, &attributes, 1);
    std::vector<Piece> sent;
    while (!walk.done()) {
        // The piece is read from the request itself and must be recorded before next changes it.
        sent.push_back(
            {walk.address(), request.beats, request.data - data.data(), request.statusArray - status.data()});
        // Plays the part of the bus, which completed every beat of this piece.
        request.completedBeats = request.beats;
        walk.next();
    }
    // The loop below indexes both lists by the same number, so their sizes must agree first.
    ASSERT_EQ(sent.size(), c.pieces.size());
    for (std::size_t index = 0; index < sent.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sent[index].address, c.pieces[index].address);
        EXPECT_EQ(sent[index].beats, c.pieces[index].beats);
        EXPECT_EQ(sent[index].dataOffset, c.pieces[index].dataOffset);
        EXPECT_EQ(sent[index].statusOffset, c.pieces[index].statusOffset);
    }
    EXPECT_EQ(walk.finish(), c.result);
    // The request is as it was, all beats done.
    EXPECT_EQ(request.data, data.data());
    EXPECT_EQ(request.statusArray, status.data());
    EXPECT_EQ(request.beats, c.beats);
    // Holds for refused accesses too, although the loop above never ran for them: their beats
    // count as done, with an error.
    EXPECT_EQ(request.completedBeats, c.beats);
    if (c.pieces.empty()) {
        for (std::uint32_t beat = 0; beat < c.beats; ++beat)
            EXPECT_EQ(status[beat], c.refusedStatus) << "beat " << beat;
    }
    // The byte after the last beat must be untouched, whether the access was sent or refused.
    EXPECT_EQ(status[c.beats], 0xEE);
}

// In TwoPiecesOfTwoBeats 8 bytes remain before 0x1000, which is two 4-byte beats, so the second
// piece starts at data offset 8 and status offset 2. ThreeWindows sends 2 beats up to 0x1000, then
// 0x200 beats filling a window, then the last one at data offset 16 + 0x1000 = 0x1010. Cuts fall
// only between beats, so a 2-byte beat at 0xFFF or a beat of 0x2000 bytes is refused. An exclusive
// access is refused rather than split.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkedAccessWalk,
    ::testing::Values(ChunkCase{"TwoPiecesOfTwoBeats", 0xFF8, 2, 4, false, {{0xFF8, 2, 0, 0}, {0x1000, 2, 8, 2}}, 0, 0},
                      ChunkCase{"ExclusiveAcrossPagesIsRefused", 0xFF8, 2, 4, true, {}, pv::TxStatusExclusiveFailed, 7},
                      ChunkCase{"MisalignedBeatAcrossPagesIsRefused", 0xFFF, 1, 2, false, {}, pv::TxStatusAbort, 2},
                      ChunkCase{"BeatWiderThanAPage", 0x1000, 13, 1, false, {}, pv::TxStatusAbort, 2},
                      ChunkCase{"InsideOneWindowIsSentUnchanged", 0x1000, 3, 4, false, {{0x1000, 4, 0, 0}}, 0, 0},
                      ChunkCase{"NoBytes", 0xFFF, -1, 3, false, {{0xFFF, 3, 0, 0}}, 0, 0},
                      ChunkCase{"ThreeWindows",
                                0xFF0,
                                3,
                                0x203,
                                false,
                                {{0xFF0, 2, 0, 0}, {0x1000, 0x200, 16, 2}, {0x2000, 1, 0x1010, 0x202}},
                                0,
                                0}),
    [](::testing::TestParamInfo<ChunkCase> const& info) { return std::string(info.param.name); });

TEST(ChunkedAccess, FinishNarrowsASingleAccessesDirectRangeToItsWindow)
{
    static std::uint8_t host[0x3000];
    pv::Request request;
    request.log2Size = 2;
    request.directWanted = 1;
    request.readDirect = host;
    request.writeDirect = host;
    request.directRange = pv::AddressRange{0x0000, 0x2FFF};
    pv::TransactionAttributes attributes;
    pv::ChunkedAccess walk;
    // The final 0 lets finish narrow the range. Address 0x1010 lies in the window 0x1000 to
    // 0x1FFF, so both pointers must advance by 0x1000 to keep matching the new first address.
    walk.begin(4096, 0x1010, &request, &attributes, 0);
    ASSERT_TRUE(walk.single());
    walk.next();
    walk.finish();
    EXPECT_EQ(request.directRange.first, 0x1000u);
    EXPECT_EQ(request.directRange.last, 0x1FFFu);
    EXPECT_EQ(request.readDirect, host + 0x1000);
    EXPECT_EQ(request.writeDirect, host + 0x1000);

    // Kept when asked to.
    request.directRange = pv::AddressRange{0x0000, 0x2FFF};
    // Put back because the first part moved it along with the range.
    request.readDirect = host;
    walk.begin(4096, 0x1010, &request, &attributes, 1);
    walk.next();
    walk.finish();
    EXPECT_EQ(request.directRange.first, 0x0000u);
    EXPECT_EQ(request.directRange.last, 0x2FFFu);

    // A window outside the grant leaves no pointer behind.
    walk.begin(4096, 0x1010, &request, &attributes, 0);
    // The grant ends at 0x2FFF, so it shares no address with this window and the result is empty.
    walk.narrowDirectRange(pv::AddressRange{0x5000, 0x5FFF});
    EXPECT_TRUE(pv::isEmpty(request.directRange));
    EXPECT_EQ(request.readDirect, nullptr);
}

}  // namespace test_ChunkedAccess

namespace test_ChunkedAccess {

// The status each piece reports, in sending order, and what finish should make of them.
struct MergeCase
{
    char const* name;
    std::vector<std::uint32_t> pieces;
    std::uint32_t result;
};

/// Names the case in test output and test names.
void PrintTo(MergeCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ChunkedAccessResult : public ::testing::TestWithParam<MergeCase>
{};

// The pieces' statuses are merged, not maximised: 5 and 7 never hide an
// error, and the first error stays.
TEST_P(ChunkedAccessResult, MergesThePieceStatuses)
{
    MergeCase const& c = GetParam();
    std::vector<std::uint8_t> data(0x3000);
    pv::Request request;
    request.data = data.data();
    request.log2Size = 3;
    // 512 beats of 8 bytes fill one 4096-byte window, and the walk starts on a boundary, so there
    // is exactly one piece per status.
    request.beats = static_cast<std::uint32_t>(c.pieces.size() * 512);
    pv::TransactionAttributes attributes;
    pv::ChunkedAccess walk;
    walk.begin(4096, 0x1000, &request, &attributes, 1);
    for (std::uint32_t status : c.pieces) {
        ASSERT_FALSE(walk.done());
        // The status belongs to the current piece, so it is merged before the walk moves on.
        walk.mergePieceStatus(status);
        walk.next();
    }
    EXPECT_TRUE(walk.done());
    EXPECT_EQ(walk.finish(), c.result);
}

// A plain maximum would fail here: {5, 2} must give 2, {2, 7} must give 2, {6, 7, 1} must give 6
// and {7, 5} must give 5. In {1, 10, 2} the later error 2 does not replace 10.
INSTANTIATE_TEST_SUITE_P(Cases, ChunkedAccessResult,
                         ::testing::Values(MergeCase{"AllOk", {1, 1, 1}, 1}, MergeCase{"AbortAfterNoData", {5, 2}, 2},
                                           MergeCase{"AbortAfterExclusiveFailed", {2, 7}, 2},
                                           MergeCase{"DecodeErrorBeforeExclusiveFailed", {6, 7, 1}, 6},
                                           MergeCase{"FirstErrorStays", {1, 10, 2}, 10},
                                           MergeCase{"ExclusiveFailedOverOk", {1, 7}, 7},
                                           MergeCase{"NoDataOverExclusiveFailed", {7, 5}, 5}),
                         [](::testing::TestParamInfo<MergeCase> const& info) { return std::string(info.param.name); });

}  // namespace test_ChunkedAccess
