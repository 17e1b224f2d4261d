#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

#include "tests/Framework/pv/exclusive/ExclusiveMonitorRig.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using excl_test::Op;
using excl_test::Rig;
using excl_test::Step;
using excl_test::Strings;
using pv::ExclusiveMonitor::Settings;

using excl_test::kNS;

Settings defaults()
{
    return Settings();
}

Settings with(void (*change)(Settings&))
{
    Settings settings;
    change(settings);
    return settings;
}

struct Scenario
{
    char const* name;
    Settings settings;
    std::vector<Step> steps;
    /// The log from the last Mark step on (from the start without one).
    Strings log;
    /// Exclusive entries at the end: "index:master@address".
    Strings entries;
};

Strings exclusiveEntries(pv::ExclusiveMonitor::Impl const& engine)
{
    Strings out;
    for (std::uint32_t i = 0; i < engine.numberOfMonitors(); ++i) {
        if (engine.isExclusive(i)) {
            char text[64];
            std::snprintf(text, sizeof text, "%u:%u@0x%llx", i, engine.getMasterId(i),
                          static_cast<unsigned long long>(engine.getAddress(i)));
            out.push_back(text);
        }
    }
    return out;
}

void PrintTo(Scenario const& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class ExclusiveMonitorScenario : public ::testing::TestWithParam<Scenario>
{};

TEST_P(ExclusiveMonitorScenario, ClearsReportsAndAnswersAsExpected)
{
    Scenario const& scenario = GetParam();
    Rig rig(scenario.settings);
    int index = 0;
    for (Step const& step : scenario.steps) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(rig.run(step).status, step.status);
    }
    EXPECT_EQ(rig.log, scenario.log);
    EXPECT_EQ(exclusiveEntries(rig.engine), scenario.entries);
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    // Default settings: 8 monitors, 1-byte granule, secure state matched.
    list.push_back(
        {"OtherMastersStoreClearsAndTheExclusiveStoreFails",
         defaults(),
         {{Op::Ldrex, 1, 0x1000},
          {Op::Store, 2, 0x1000, 1, 0, 2, 1, 0xAABBCCDD},
          {Op::Strex, 1, 0x1000, 7, 0, 2, 1, 0x11}},
         {"GM 1 Exclusive 0x1000 S size=1 width=4 ExclusiveLoad", "MT LDREX 1 S 0x1000 width=4 data=0x3020100 EXOKAY",
          "cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 StoreOther",
          "MT STORE 2 S 0x1000 width=4 data=0xaabbccdd OK", "MT STREX 1 S 0x1000 width=4 data=0x11 OK"},
         {}});
    list.push_back(
        {"OwnStoreKeepsTheReservationAndIsReported",
         defaults(),
         {{Op::Ldrex, 1, 0x1000}, {Op::Store, 1, 0x1000, 1, 0, 2, 1, 0x55}, {Op::Strex, 1, 0x1000, 1, 0, 2, 1, 0x66}},
         {"GM 1 Exclusive 0x1000 S size=1 width=4 ExclusiveLoad", "MT LDREX 1 S 0x1000 width=4 data=0x3020100 EXOKAY",
          "MT STORE 1 S 0x1000 width=4 data=0x55 OK", "cleared 1 0x1000 g=0 ns=0 nse=0",
          "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreSuccess", "MT STREX 1 S 0x1000 width=4 data=0x66 EXOKAY"},
         {}});
    list.push_back({"OwnStoreClearsWithStoreFromSameMaster",
                    with([](Settings& s) { s.clearOnStoreFromSameMaster = 1; }),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Store, 1, 0x1000, 1, 0, 0, 1, 0x55}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 StoreSame",
                     "MT STORE 1 S 0x1000 width=1 data=0x55 OK"},
                    {}});
    list.push_back({"SuccessfulExclusiveStoreClearsOverlappingReservationsOfOthers",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000},
                     {Op::Ldrex, 2, 0x1002},
                     {Op::Ldrex, 3, 0x1004},
                     {Op::Mark},
                     {Op::Strex, 1, 0x1000, 1, 0, 2, 1, 0x77}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreSuccess",
                     "cleared 2 0x1002 g=0 ns=0 nse=0", "GM 2 Open 0x1002 S size=1 width=4 ExclusiveStoreSuccessOther",
                     "MT STREX 1 S 0x1000 width=4 data=0x77 EXOKAY"},
                    {"2:3@0x1004"}});
    list.push_back({"ExclusiveStoreToAnotherGranuleFails",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Strex, 1, 0x1001, 7}, {Op::Strex, 1, 0x1000, 7}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreFail",
                     "MT STREX 1 S 0x1001 width=4 data=0x0 OK", "MT STREX 1 S 0x1000 width=4 data=0x0 OK"},
                    {}});
    list.push_back(
        {"MismatchClearingOffKeepsTheReservation",
         with([](Settings& s) { s.clearOnExclusiveStoreAddressMismatch = 0; }),
         {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Strex, 1, 0x1001, 7}, {Op::Strex, 1, 0x1000, 1}},
         {"MT STREX 1 S 0x1001 width=4 data=0x0 OK", "cleared 1 0x1000 g=0 ns=0 nse=0",
          "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreSuccess", "MT STREX 1 S 0x1000 width=4 data=0x0 EXOKAY"},
         {}});
    list.push_back(
        {"Granule64CoversTheAlignedBlock",
         with([](Settings& s) {
             s.log2GranuleSize = 6;
             s.granuleMask = Settings::maskFor(6);
         }),
         {{Op::Ldrex, 1, 0x1004}, {Op::Store, 2, 0x1040, 1, 0, 2, 1, 0x1}, {Op::Store, 2, 0x1030, 1, 0, 2, 1, 0x2}},
         {"GM 1 Exclusive 0x1000 S size=64 width=4 ExclusiveLoad", "MT LDREX 1 S 0x1004 width=4 data=0x7060504 EXOKAY",
          "MT STORE 2 S 0x1040 width=4 data=0x1 OK", "cleared 1 0x1000 g=6 ns=0 nse=0",
          "GM 1 Open 0x1000 S size=64 width=4 StoreOther", "MT STORE 2 S 0x1030 width=4 data=0x2 OK"},
         {}});
    list.push_back({"StoreToAnUnreservedPageIsNotReported",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Store, 2, 0x5000}, {Op::Load, 2, 0x1000}},
                    {},
                    {"0:1@0x1000"}});
    list.push_back({"SameMasterLoadingTwiceMovesItsReservation",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Ldrex, 1, 0x2000, 1, 0, 3}},
                    {"GM 1 Exclusive 0x2000 S size=1 width=8 ExclusiveLoad",
                     "MT LDREX 1 S 0x2000 width=8 data=0x706050403020100 EXOKAY"},
                    {"0:1@0x2000"}});
    list.push_back(
        {"NinthMasterEvictsInOrder",
         defaults(),
         {{Op::Ldrex, 1, 0x1000},
          {Op::Ldrex, 2, 0x1100},
          {Op::Ldrex, 3, 0x1200},
          {Op::Ldrex, 4, 0x1300},
          {Op::Ldrex, 5, 0x1400},
          {Op::Ldrex, 6, 0x1500},
          {Op::Ldrex, 7, 0x1600},
          {Op::Ldrex, 8, 0x1700},
          {Op::Mark},
          {Op::Ldrex, 9, 0x1800, 1, 0, 0},
          {Op::Ldrex, 10, 0x1900, 1, 0, 0}},
         {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 Evicted",
          "GM 9 Exclusive 0x1800 S size=1 width=1 ExclusiveLoad", "MT LDREX 9 S 0x1800 width=1 data=0x0 EXOKAY",
          "cleared 2 0x1100 g=0 ns=0 nse=0", "GM 2 Open 0x1100 S size=1 width=4 Evicted",
          "GM 10 Exclusive 0x1900 S size=1 width=1 ExclusiveLoad", "MT LDREX 10 S 0x1900 width=1 data=0x0 EXOKAY"},
         {"0:9@0x1800", "1:10@0x1900", "2:3@0x1200", "3:4@0x1300", "4:5@0x1400", "5:6@0x1500", "6:7@0x1600",
          "7:8@0x1700"}});
    list.push_back({"SecureStoreLeavesANonSecureReservation",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000, 1, kNS}, {Op::Mark}, {Op::Store, 2, 0x1000}},
                    {},
                    {"0:1@0x1000"}});
    list.push_back({"WithoutSecureMatchingASecureStoreClears",
                    with([](Settings& s) { s.matchSecureState = 0; }),
                    {{Op::Ldrex, 1, 0x1000, 1, kNS}, {Op::Mark}, {Op::Store, 2, 0x1000}},
                    {"cleared 1 0x1000 g=0 ns=1 nse=0", "GM 1 Open 0x1000 NS size=1 width=4 StoreOther",
                     "MT STORE 2 S 0x1000 width=4 data=0x0 OK"},
                    {}});
    list.push_back({"FarAtomicOfAnotherMasterClears",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1002}, {Op::Mark}, {Op::Atomic, 2, 0x1000}},
                    {"cleared 1 0x1002 g=0 ns=0 nse=0", "GM 1 Open 0x1002 S size=1 width=4 FarAtomic",
                     "MT LDREX 2 S 0x1000 width=4 data=0x3020100 EXOKAY"},
                    {}});
    list.push_back({"FarAtomicOfTheSameMasterClearsWhileEnabled",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Atomic, 1, 0x1000}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 FarAtomic",
                     "MT LDREX 1 S 0x1000 width=4 data=0x3020100 EXOKAY"},
                    {}});
    list.push_back({"FarAtomicOfTheSameMasterKeepsItWhenDisabled",
                    with([](Settings& s) { s.clearOnAtomicFromSameMaster = 0; }),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Atomic, 1, 0x1000}},
                    {"MT LDREX 1 S 0x1000 width=4 data=0x3020100 EXOKAY"},
                    {"0:1@0x1000"}});
    list.push_back({"FarAtomicAsAWriteGetsNoHandler",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::AtomicWrite, 2, 0x1000}},
                    {},
                    {"0:1@0x1000"}});
    list.push_back({"ResetClearsEveryReservation",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Ldrex, 2, 0x2000, 1, kNS}, {Op::Mark}, {Op::Reset}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 Reset",
                     "cleared 2 0x2000 g=0 ns=1 nse=0", "GM 2 Open 0x2000 NS size=1 width=4 Reset"},
                    {}});
    list.push_back({"AccessesWithoutBeatsEndWithStatus5",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000, 5, 0, 2, 0},
                     {Op::Ldrex, 1, 0x1000},
                     {Op::Mark},
                     {Op::Store, 2, 0x1000, 5, 0, 2, 0},
                     {Op::Strex, 1, 0x1000, 5, 0, 2, 0},
                     {Op::Store, 2, 0x3000, 1, 0, 2, 0}},
                    {},
                    {"0:1@0x1000"}});
    list.push_back({"SlaveErrorOfAStoreIsReported",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000},
                     {Op::Mark},
                     {Op::SlaveStatus, 0, 0, 1, 0, 0, 1, 2},
                     {Op::Strex, 1, 0x1000, 2, 0, 0, 1, 0xEE}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreSuccess",
                     "MT STREX 1 S 0x1000 width=1 data=0xee SLVERR"},
                    {}});
    list.push_back({"MatchedWidthFailsAStoreOfAnotherWidth",
                    with([](Settings& s) { s.matchAccessWidth = 1; }),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Strex, 1, 0x1000, 7, 0, 3}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 ExclusiveStoreFail",
                     "MT STREX 1 S 0x1000 width=8 data=0x0 OK"},
                    {}});
    // The width criteria applied to ordinary stores: only a store of the
    // reservation's width clears it.
    list.push_back({"WidthCriteriaOnOrdinaryStores",
                    with([](Settings& s) { s.matchAccessWidth = 1; }),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Store, 2, 0x1000, 1, 0, 0}, {Op::Store, 2, 0x1000}},
                    {"MT STORE 2 S 0x1000 width=1 data=0x0 OK", "cleared 1 0x1000 g=0 ns=0 nse=0",
                     "GM 1 Open 0x1000 S size=1 width=4 StoreOther", "MT STORE 2 S 0x1000 width=4 data=0x0 OK"},
                    {}});
    list.push_back({"WidthCriteriaOffForOrdinaryStores",
                    with([](Settings& s) {
                        s.matchAccessWidth = 1;
                        s.applyAccessWidthCriteriaToNonExclStores = 0;
                    }),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Store, 2, 0x1000, 1, 0, 0}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 StoreOther",
                     "MT STORE 2 S 0x1000 width=1 data=0x0 OK"},
                    {}});
    list.push_back({"WidthCriteriaNeedMatchedWidths",
                    defaults(),
                    {{Op::Ldrex, 1, 0x1000}, {Op::Mark}, {Op::Store, 2, 0x1000, 1, 0, 0}},
                    {"cleared 1 0x1000 g=0 ns=0 nse=0", "GM 1 Open 0x1000 S size=1 width=4 StoreOther",
                     "MT STORE 2 S 0x1000 width=1 data=0x0 OK"},
                    {}});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Engine, ExclusiveMonitorScenario, ::testing::ValuesIn(scenarios()),
                         [](::testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); });

}  // namespace
