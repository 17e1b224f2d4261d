/*
 * Checks how a finished request is turned into a reply that either grants direct memory access or
 * refuses it. The reply's window is the request's direct range cut down by its tracking range, and
 * its pointer is moved to match the window's first address. A grant needs status 1, a request that
 * wanted direct access, a pointer for the direction asked and a window that is not empty. A
 * refusal still fills in the window and access fields, so the table checks those as well.
 */
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/DirectAccessReply.h"

#include <gtest/gtest.h>
#include <ostream>

namespace test_DirectAccessReply {

// Only addresses within it are compared; its contents play no part.
std::uint8_t host[0x2000];

// Inputs come first, then the expected reply. The cases fill it by position, so the order of the
// fields matters.
struct ReplyCase
{
    char const* name;
    bool read;
    std::uint32_t status;
    bool wanted;
    bool readPointer;
    bool writePointer;
    // The addresses the pointers cover; a pointer belongs to the first of them.
    pv::AddressRange direct;
    // Limits the window further; an empty range sets no limit.
    pv::AddressRange tracking;
    // Set in one case alone, a write refused for want of a pointer, which then reports access 3.
    bool secondFlag;
    // Expected:
    bool ok;
    pv::AddressRange window;
    std::ptrdiff_t pointerOffset;  ///< from host; -1: null
    // Bit 1 stands for reading and bit 2 for writing, so 3 serves both.
    std::uint32_t access;
};

/// Names the case in test output and test names.
void PrintTo(ReplyCase const& c, std::ostream* os)
{
    *os << c.name;
}

class DirectAccessReplyFromRequest : public ::testing::TestWithParam<ReplyCase>
{};

TEST_P(DirectAccessReplyFromRequest, Fills)
{
    ReplyCase const& c = GetParam();
    pv::Request request;
    request.directWanted = c.wanted ? 1 : 0;
    request.readDirect = c.readPointer ? host : nullptr;
    request.writeDirect = c.writePointer ? host : nullptr;
    request.directRange = c.direct;
    request.tracking.range = c.tracking;
    request.secondDirectFlag = c.secondFlag ? 1 : 0;
    // The two costs differ from each other and from 0, so a swapped or missing copy is noticed.
    request.readCost = 7;
    request.writeCost = 9;
    pv::DirectAccessReply reply;
    EXPECT_EQ(pv::DirectAccessReply::fromRequest(c.read, c.status, request, reply), c.ok);
    // Compared for refusals too: a bad status or a missing pointer keeps the window, while an
    // unwanted request or disjoint ranges leave it empty.
    EXPECT_EQ(reply.windowFirst, c.window.first);
    EXPECT_EQ(reply.windowLast, c.window.last);
    EXPECT_EQ(reply.pointer, c.pointerOffset < 0 ? nullptr : host + c.pointerOffset);
    EXPECT_EQ(reply.access, c.access);
    // Costs are passed on only with a grant; a refused reply holds 0.
    EXPECT_EQ(reply.readCost, c.ok ? 7u : 0u);
    EXPECT_EQ(reply.writeCost, c.ok ? 9u : 0u);
}

// First lies above last, so the range contains no address. It serves both as an input without a
// tracking limit and as an expected window.
constexpr pv::AddressRange kEmpty{1, 0};

// TrackingLimitsTheWindow intersects 0x1000 to 0x1FFF with 0x1800 to 0x2FFF. The window becomes
// 0x1800 to 0x1FFF, and the pointer moves by 0x1800 - 0x1000 = 0x800 so that it still belongs to
// the first address. ReadBothPointers has the same pointer for both directions and so gets access
// 3, while a single pointer gives 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectAccessReplyFromRequest,
    ::testing::Values(
        ReplyCase{"ReadBothPointers",
                  true,
                  1,
                  true,
                  true,
                  true,
                  {0x1000, 0x1FFF},
                  kEmpty,
                  false,
                  true,
                  {0x1000, 0x1FFF},
                  0,
                  3},
        ReplyCase{"ReadOnlyPointer",
                  true,
                  1,
                  true,
                  true,
                  false,
                  {0x1000, 0x1FFF},
                  kEmpty,
                  false,
                  true,
                  {0x1000, 0x1FFF},
                  0,
                  1},
        ReplyCase{"WriteOnlyPointer",
                  false,
                  1,
                  true,
                  false,
                  true,
                  {0x1000, 0x1FFF},
                  kEmpty,
                  false,
                  true,
                  {0x1000, 0x1FFF},
                  0,
                  2},
        ReplyCase{"TrackingLimitsTheWindow",
                  true,
                  1,
                  true,
                  true,
                  false,
                  {0x1000, 0x1FFF},
                  {0x1800, 0x2FFF},
                  false,
                  true,
                  {0x1800, 0x1FFF},
                  0x800,
                  1},
        ReplyCase{
            "StatusNotOne", true, 2, true, true, true, {0x1000, 0x1FFF}, kEmpty, false, false, {0x1000, 0x1FFF}, -1, 1},
        ReplyCase{
            "NoPointer", true, 1, true, false, false, {0x1000, 0x1FFF}, kEmpty, false, false, {0x1000, 0x1FFF}, -1, 1},
        ReplyCase{"NoPointerWithSecondFlag",
                  false,
                  1,
                  true,
                  false,
                  false,
                  {0x1000, 0x1FFF},
                  kEmpty,
                  true,
                  false,
                  {0x1000, 0x1FFF},
                  -1,
                  3},
        ReplyCase{"NotWanted", true, 1, false, true, true, {0x1000, 0x1FFF}, kEmpty, false, false, kEmpty, -1, 1},
        ReplyCase{"DisjointRanges",
                  true,
                  1,
                  true,
                  true,
                  true,
                  {0x1000, 0x1FFF},
                  {0x3000, 0x3FFF},
                  false,
                  false,
                  kEmpty,
                  -1,
                  1}),
    [](::testing::TestParamInfo<ReplyCase> const& info) { return std::string(info.param.name); });

}  // namespace test_DirectAccessReply

namespace test_DirectAccessReply {

// Read and write pointers into different memory (storage provided for one
// direction only): the pointer handed out serves its own direction alone,
// since it does not show what the other direction gives.
TEST(DirectAccessReplyPointers, ServeBothDirectionsOnlyWhenTheyAreOneMemory)
{
    // The same request is asked for each direction in turn, so only the direction can explain a
    // different reply.
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "write");
        pv::Request request;
        request.directWanted = 1;
        request.readDirect = host;
        // The range below is 0x1000 bytes long, so each direction gets its own half of the array
        // and the halves do not overlap.
        request.writeDirect = host + 0x1000;
        request.directRange = {0x4000, 0x4FFF};
        pv::DirectAccessReply reply;
        ASSERT_TRUE(pv::DirectAccessReply::fromRequest(read, pv::TxStatusOK, request, reply));
        EXPECT_EQ(reply.pointer, read ? host : host + 0x1000);
        // Compare the table's case with equal pointers, where the same question yields both bits.
        EXPECT_EQ(reply.access, read ? pv::DirectAccessReply::kRead : pv::DirectAccessReply::kWrite);
    }
}

}  // namespace test_DirectAccessReply
