// The minimal interface every debug view offers as "vexal.SVOKA2".

#include "Framework/components/SVOKA.h"

#include "tests/support/TestTarget.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace test_svoka_detail {

using vexal::VOKA;
using vexal::VOKAReturn_t;

VOKA* svokaOf(TestTarget& target)
{
    uint32_t revision = 9;
    vexal::Plexon* found = target.view->ObtainInterface("vexal.SVOKA2", 0, &revision);
    EXPECT_EQ(0u, revision);
    return dynamic_cast<VOKA*>(found);
}

struct Case
{
    char const* name;
    bool passedToView;  // else answered VOKA_STATUS_CmdNotSupported
    VOKAReturn_t (*call)(VOKA&);
};

Case const kCases[] = {
    {"GetFeatures", true,
     [](VOKA& v) {
         vexal::VOKATargetFeatures_t features{};
         return v.VOKAXfaceGetFeatures(&features);
     }},
    {"GetTargetInfo", true,
     [](VOKA& v) {
         vexal::VOKATargetInfo_t info{};
         return v.VOKAGetTargetInfo(&info);
     }},
    {"GetParameters", true,
     [](VOKA& v) {
         vexal::VOKAParameterInfo_t infos[3];
         uint32_t n = 0;
         return v.VOKAGetParameters(0, 3, &n, infos);
     }},
    {"GetInstructionCount", true,
     [](VOKA& v) {
         uint64_t count = 0;
         return v.VOKAGetInstructionCount(&count);
     }},
    {"RegRead", true,
     [](VOKA& v) {
         vexal::VOKAReg_t record = TestTarget::regRecord(reg::R32);
         uint32_t n = 0;
         return v.VOKARegRead(1, &record, &n, false);
     }},
    {"MemGetSpaces", true,
     [](VOKA& v) {
         vexal::VOKAMemSpaceInfo_t spaces[4];
         uint32_t n = 0;
         return v.VOKAMemGetSpaces(0, 4, &n, spaces);
     }},
    {"BptClearUnknown", true, [](VOKA& v) { return v.VOKABptClear(77); }},
    {"GetCycleCount", false,
     [](VOKA& v) {
         uint64_t count = 0;
         return v.VOKAGetCycleCount(&count, false);
     }},
    {"ExecContinue", false, [](VOKA& v) { return v.VOKAExecContinue(); }},
    {"ExecReset", false, [](VOKA& v) { return v.VOKAExecReset(0); }},
    {"Bypass", false,
     [](VOKA& v) {
         char response[64] = {};
         return v.VOKAXfaceBypass(11, "GetFeatures", sizeof(response), response);
     }},
    {"AddCallback", false, [](VOKA& v) { return v.VOKAXfaceAddCallback(nullptr, nullptr); }},
    {"GetCommitedPCs", false,
     [](VOKA& v) {
         uint32_t n = 0;
         return v.VOKAGetCommitedPCs(0, 0, &n, nullptr);
     }},
    {"MemGetOverlays", false,
     [](VOKA& v) {
         uint32_t n = 0;
         return v.VOKAMemGetOverlays(0, 0, &n, nullptr);
     }},
    {"GetCacheInfo", false,
     [](VOKA& v) {
         vexal::VOKACacheInfo_t info{};
         return v.VOKAGetCacheInfo(0, &info);
     }},
};

TEST(SVOKA, AnswersItsSubsetAndPassesTheRestToTheView)
{
    for (Case const& row : kCases) {
        SCOPED_TRACE(row.name);
        TestTarget target;
        VOKA* svoka = svokaOf(target);
        ASSERT_NE(nullptr, svoka);
        ASSERT_NE(static_cast<VOKA*>(target.view.get()), svoka);
        VOKAReturn_t const expected = row.passedToView ? row.call(*target.view) : vexal::VOKA_STATUS_CmdNotSupported;
        EXPECT_EQ(expected, row.call(*svoka));
    }
}

TEST(SVOKA, ReadsAndWritesMemoryOnTheCallersThread)
{
    TestTarget target;
    VOKA* svoka = svokaOf(target);
    ASSERT_NE(nullptr, svoka);
    uint8_t const written[4] = {1, 2, 3, 4};
    uint32_t n = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, svoka->VOKAMemWrite(TestTarget::at(space::RAM, 0x10), 4, 1, written, &n, false));
    EXPECT_EQ(4u, n);
    EXPECT_EQ(0, std::memcmp(&target.ram[0x10], written, 4));
    uint8_t read[4] = {};
    ASSERT_EQ(vexal::VOKA_STATUS_OK, svoka->VOKAMemRead(TestTarget::at(space::RAM, 0x10), 4, 1, read, &n, false));
    EXPECT_EQ(0, std::memcmp(read, written, 4));
}

TEST(SVOKA, AddressesTranslateToZeroAndStopSucceeds)
{
    TestTarget target;
    VOKA* svoka = svokaOf(target);
    ASSERT_NE(nullptr, svoka);
    vexal::VOKAAddrComplete_t const address{3, {2, 0x8000}};
    vexal::VOKAAddrComplete_t const physical = svoka->VOKAVirtualToPhysical(address);
    EXPECT_EQ(0u, physical.overlay);
    EXPECT_EQ(0u, physical.location.spaceId);
    EXPECT_EQ(0u, physical.location.addr);
    EXPECT_EQ(0u, svoka->VOKAPhysicalToVirtual(address).location.addr);
    EXPECT_EQ(nullptr, svoka->VOKAGetDisassembler());
    // Unconnected view: the stop reaches nothing, and is still answered.
    EXPECT_EQ(vexal::VOKA_STATUS_OK, svoka->VOKAExecStop());
    // Interfaces are the view's.
    EXPECT_EQ(target.view->ObtainInterface("vexal.VOKA2", 0, nullptr),
              svoka->ObtainInterface("vexal.VOKA2", 0, nullptr));
}

}  // namespace test_svoka_detail
