/*
 * Drives the exclusive monitor's engine without the surrounding component and checks what it
 * watches, clears, reports and revokes. The scenarios run lists of accesses through a Rig and
 * compare statuses, log and remaining reservations. Further tests call decide() directly to see
 * which handler an access gets, or put those handlers on channels of their own to see how a new
 * reservation revokes cached store channels. The last test goes through remap(), as a mapper
 * would. Where a test builds its own channel, decide() or remap() comes before the run, because it
 * supplies the handler.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/exclusive/ExclusiveMonitorSnooper.h"
#include "Framework/pv/mapper/RemapRequest.h"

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
using excl_test::kNSE;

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
    // Becomes part of the googletest name, so it must be unique in the list and hold no spaces or
    // punctuation.
    char const* name;
    Settings settings;
    std::vector<Step> steps;
    /// The log from the last Mark step on (from the start without one).
    Strings log;
    /// Exclusive entries at the end: "index:master@address".
    Strings entries;
};

// Lists the occupied entries with their index, which also shows which slot a reservation got:
// "2:3@0x1004" is master 3 in entry 2.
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

// One Rig serves all steps of a scenario. Statuses are compared step by step, whereas log and
// entries are compared once at the end, so a scenario with a Mark step hides the lines of its
// preparation.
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

// The numbers of a step are, in order: master, address, expected status, attributes, log2 of the
// width, beats and data. Left-out ones fall back to status 1, a width of 4 bytes and one beat. So
// {Op::Ldrex, 1, 0x2000, 1, 0, 3} is a load by master 1 that returns 1 and is 8 bytes wide. In the
// log, GM lines tell of a reservation taken or opened, MT lines of an access, and "cleared" lines
// of a notification.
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
    // The own store produces an MT line but no "cleared" line, and the exclusive store after it
    // still returns 1.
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
    // The store covers 0x1000 to 0x1003. Master 2's granule at 0x1002 lies inside and is cleared
    // after the storer's own; master 3's at 0x1004 is the first byte beyond and stays in entry 2.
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
    // The first store misses the 1-byte granule by one address and loses the reservation, so the
    // second fails although its address is right. One clearing is reported, not two.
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
    // 0x1004 lies in the 64-byte block 0x1000 to 0x103F. A store to 0x1040 is just outside and is
    // reported without clearing, because it is in the same page; 0x1030 is inside and clears.
    list.push_back(
        {"Granule64CoversTheAlignedBlock",
         with([](Settings& s) {
             // The mask must follow the size: the two settings describe the same granule, and
             // nothing here derives one from the other.
             s.log2GranuleSize = 6;
             s.granuleMask = Settings::maskFor(6);
         }),
         {{Op::Ldrex, 1, 0x1004}, {Op::Store, 2, 0x1040, 1, 0, 2, 1, 0x1}, {Op::Store, 2, 0x1030, 1, 0, 2, 1, 0x2}},
         {"GM 1 Exclusive 0x1000 S size=64 width=4 ExclusiveLoad", "MT LDREX 1 S 0x1004 width=4 data=0x7060504 EXOKAY",
          "MT STORE 2 S 0x1040 width=4 data=0x1 OK", "cleared 1 0x1000 g=6 ns=0 nse=0",
          "GM 1 Open 0x1000 S size=64 width=4 StoreOther", "MT STORE 2 S 0x1030 width=4 data=0x2 OK"},
         {}});
    // Two accesses that leave no line: a store to a page without reservations, and a plain load,
    // even of the reserved address itself.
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
    // All eight monitors are taken when master 9 arrives, so entry 0 goes first and entry 1 next.
    // In the log the eviction comes before the new reservation, which takes over the same index.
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
    // The address matches but the security state does not, so the store neither clears the
    // reservation nor is reported. The scenario after this one turns the comparison off and
    // expects both.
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
    // The atomic's four bytes at 0x1000 cover the granule at 0x1002. It is logged as an LDREX of
    // master 2, yet leaves no reservation behind: the list of entries is empty.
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
    // An atomic in the write direction has no handler attached, so even another master's leaves
    // the reservation alone.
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
    // An access of zero beats gets status 5 where the handler acts on it, and neither clears nor
    // reports anything. The store to 0x3000 returns 1 because its page holds no reservation. The
    // second load is needed so that the later steps have a reservation to spare.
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
    // The SlaveStatus step carries its value in the data position: the slave will answer 2. The
    // reservation is still consumed as ExclusiveStoreSuccess, since the monitor's decision is made
    // before the slave's answer, which appears in the MT line and in the status.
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
                        // Width matching stays on for exclusive stores; the second setting exempts
                        // ordinary ones, so a 1-byte store clears a 4-byte reservation.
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

namespace {

using pv::TransactionAttributes;

// An access and the kind of handler decide() must pick for it. payloadKind goes into the
// attributes' fourth word, and isRead selects the read or the write side of the answer.
struct DecideCase
{
    char const* label;
    std::int32_t accessLevel;
    std::int32_t shareabilityDomain;
    std::uint32_t attributes;
    std::uint32_t payloadKind;
    bool isRead;
    /// "-" unwatched, "none" watched without a handler, "excl", "store".
    char const* expected;
};

TEST(ExclusiveMonitorDecision, WatchesByAccessLevelShareabilityAndKind)
{
    constexpr std::uint32_t kExcl = TransactionAttributes::kExclusive;
    constexpr std::uint32_t kDebug = TransactionAttributes::kDebug;
    constexpr std::uint32_t kAtomic = TransactionAttributes::kPayloadAtomic;
    // The cacheability rows use the low byte of the attributes, with the inner type in the low
    // nibble and the outer in the high one. 0x5 is 0x4 (allocating) with 0x1 (bufferable), so
    // level 1 skips it, while 0x4 alone is still watched; level 2 skips 0x4 as well but watches
    // 0x11, bufferable on both sides. The shareability rows use the two bits above: 0x100 inner,
    // 0x200 outer, 0x300 system.
    DecideCase const cases[] = {
        {"exclusive read", 0, 3, kExcl, 0, true, "excl"},
        {"exclusive write", 0, 3, kExcl, 0, false, "excl"},
        {"plain read", 0, 3, 0, 0, true, "none"},
        {"plain write", 0, 3, 0, 0, false, "store"},
        {"far atomic read", 0, 3, 0, kAtomic, true, "excl"},
        {"far atomic write", 0, 3, 0, kAtomic, false, "none"},
        {"debug exclusive read", 0, 3, kExcl | kDebug, 0, true, "-"},
        {"debug write", 0, 3, kDebug, 0, false, "-"},
        {"debug far atomic", 0, 3, kDebug, kAtomic, true, "excl"},
        // Level 1 skips write-back (allocating and bufferable) on either side.
        {"level 1 inner write-back", 1, 3, kExcl | 0x5, 0, true, "-"},
        {"level 1 outer write-back", 1, 3, kExcl | 0x90, 0, true, "-"},
        {"level 1 write-through", 1, 3, kExcl | 0x4, 0, true, "excl"},
        {"level 1 device", 1, 3, kExcl | 0x1, 0, true, "excl"},
        // Level 2 skips every allocating type.
        {"level 2 write-through", 2, 3, kExcl | 0x4, 0, true, "-"},
        {"level 2 outer allocating", 2, 3, kExcl | 0x40, 0, true, "-"},
        {"level 2 non-cacheable bufferable", 2, 3, kExcl | 0x11, 0, true, "excl"},
        {"level 0 write-back", 0, 3, kExcl | 0xFF, 0, true, "excl"},
        // Shareability domain 1 (inner) leaves outer and system alone.
        {"inner domain, non-shared", 0, 1, kExcl | 0x000, 0, true, "excl"},
        {"inner domain, inner", 0, 1, kExcl | 0x100, 0, true, "excl"},
        {"inner domain, outer", 0, 1, kExcl | 0x200, 0, true, "-"},
        {"inner domain, system", 0, 1, kExcl | 0x300, 0, true, "-"},
    };
    for (DecideCase const& c : cases) {
        SCOPED_TRACE(c.label);
        Settings settings;
        settings.accessLevel = c.accessLevel;
        settings.shareabilityDomain = c.shareabilityDomain;
        pv::ExclusiveMonitor::Impl engine(settings, nullptr);
        TransactionAttributes live;
        live.attributes = c.attributes;
        live.masterId = 3;
        live.fourthWord = c.payloadKind;
        // decide() also edits its argument: for a watched access it takes the exclusive flag out
        // of live, which the last check of the loop relies on.
        auto const watch = engine.decide(live, c.isRead);
        using Impl = pv::ExclusiveMonitor::Impl;
        std::string got = "-";
        if (watch.watched) {
            got = "none";
            // dynamic_cast of a null pointer gives null, so a watched access without a handler
            // drops through both tests and stays "none".
            if (dynamic_cast<Impl::ExclSnooper*>(watch.read) != nullptr ||
                dynamic_cast<Impl::ExclSnooper*>(watch.write) != nullptr)
                got = "excl";
            else if (dynamic_cast<Impl::NonExclSnooper*>(watch.write) != nullptr)
                got = "store";
        }
        EXPECT_EQ(got, c.expected);
        // Nothing below a watched exclusive access sees it as exclusive.
        EXPECT_EQ(live.isExclusive(), !watch.watched && (c.attributes & kExcl) != 0);
    }
}

TEST(ExclusiveMonitorDecision, SnoopersAreKeptPerMasterAndSecureState)
{
    // Four different keys are used: master 1 with attributes 0, kNonSecure and kSecurityHigh, and
    // master 2 with kSecurityHigh. Repeating a key returns the same pointer and leaves the count
    // at 4. The plain read of master 2 adds a snooper too, though such a read gets no handler.
    pv::ExclusiveMonitor::Impl engine(Settings(), nullptr);
    TransactionAttributes live;
    live.masterId = 1;
    auto const first = engine.decide(live, false).write;
    EXPECT_EQ(engine.decide(live, false).write, first);
    live.attributes = TransactionAttributes::kNonSecure;
    EXPECT_NE(engine.decide(live, false).write, first);
    live.attributes = TransactionAttributes::kSecurityHigh;
    engine.decide(live, false);
    live.masterId = 2;
    engine.decide(live, true);
    EXPECT_EQ(engine.snooperCount(), 4u);
    // Back to the first master after others: its own snooper again.
    live.masterId = 1;
    live.attributes = 0;
    EXPECT_EQ(engine.decide(live, false).write, first);
    EXPECT_EQ(engine.snooperCount(), 4u);
}

TEST(ExclusiveMonitorHandlers, DenyTheDirectPathOnlyForAccessesTheyActOn)
{
    struct Case
    {
        char const* label;
        Step step;
        std::uint8_t directWantedAtSlave;
    };
    // Master 1 already holds 0x1000 when the step runs. A store to 0x1800 misses the granule but
    // shares its 4 KiB page, which is enough to deny the direct path; 0x2000 is in another page
    // and keeps it.
    Case const cases[] = {
        {"exclusive load", {Op::Ldrex, 1, 0x1000}, 0},
        {"successful exclusive store", {Op::Strex, 1, 0x1000}, 0},
        {"store to a reserved page", {Op::Store, 2, 0x1800}, 0},
        {"store to another page", {Op::Store, 2, 0x2000}, 1},
        {"plain load", {Op::Load, 2, 0x1000}, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig{Settings()};
        rig.run({Op::Ldrex, 1, 0x1000});
        rig.run(c.step);
        EXPECT_EQ(rig.memory.sawDirectWanted, c.directWantedAtSlave);
        // Holds for the exclusive cases as well, because the flag is removed before the access
        // goes on to the memory.
        EXPECT_FALSE(rig.memory.sawExclusive);
    }
}

TEST(ExclusiveMonitorDebugInterface, AnswersZeroBeyondTheMonitors)
{
    Rig rig{Settings()};
    rig.run({Op::Ldrex, 5, 0x1234, 1, kNS | kNSE});
    pv::ExclusiveMonitor::DebugInterface const& view = rig.engine;
    EXPECT_TRUE(view.isExclusive(0));
    EXPECT_EQ(view.getMasterId(0), 5u);
    EXPECT_EQ(view.getAddress(0), 0x1234u);
    EXPECT_TRUE(view.isNonSecure(0));
    EXPECT_TRUE(view.isNSE(0));
    // Eight monitors exist by default, so 8 is the first index out of range, and 0xFFFFFFFF is the
    // largest one a caller can pass.
    for (std::uint32_t index : {8u, 9u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(view.isExclusive(index));
        EXPECT_EQ(view.getMasterId(index), 0u);
        EXPECT_EQ(view.getAddress(index), 0u);
        EXPECT_FALSE(view.isNonSecure(index));
        EXPECT_FALSE(view.isNSE(index));
    }
}

// A master's cached write channel, carrying the engine's store handler, with
// a bus-master observer that hears revocations.
class CachedStoreChannel : public pv::BusMasterObserver
{
public:
    // decide() comes before open() because it may change the attributes with which the channel is
    // opened. The observer is added last, on a channel that has its handler and endpoint.
    CachedStoreChannel(pv::ExclusiveMonitor::Impl& engine, excl_test::Memory& memory, std::uint32_t master,
                       std::uint32_t attributes)
    {
        TransactionAttributes live;
        live.masterId = master;
        live.attributes = attributes;
        auto const watch = engine.decide(live, false);
        channel = pv::Channel<pv::AccessWrite>::open(memory, live);
        channel->pushHandler(watch.write, nullptr, 0);
        channel->setEndpoint(&memory);
        channel->addBusMasterObserver(this);
    }
    ~CachedStoreChannel() override
    {
        if (channel != nullptr)
            channel->release();
    }

    void onRangeChanged(std::uint64_t first, std::uint64_t last) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "0x%llx-0x%llx", static_cast<unsigned long long>(first),
                      static_cast<unsigned long long>(last));
        revoked.push_back(text);
    }
    void onPotentialDeadlock(bool, bool, bool) override {}

    pv::Channel<pv::AccessWrite>* channel = nullptr;
    Strings revoked;
};

struct RevokeCase
{
    char const* label;
    bool clearOnStoreFromSameMaster;
    bool matchSecureState;
    std::int32_t log2Granule;
    std::uint32_t storingMaster;
    std::uint32_t storingAttributes;
    Strings revoked;
};

TEST(ExclusiveMonitorRevocation, ANewReservationRevokesOtherMastersStoreChannels)
{
    // In each case master 1 loads exclusively at 0x1004 after the store channel exists. Apart from
    // the whole-space granule, where no revocation is expected, a channel is revoked if a store
    // over it could clear the new reservation: the own master's while same-master stores clear,
    // another security state's while the state is not matched. For 64 bytes the range runs from
    // the load's address to 0x1004 + 0x3F = 0x1043.
    RevokeCase const cases[] = {
        {"other master", false, true, 0, 2, 0, {"0x1004-0x1004"}},
        {"own master", false, true, 0, 1, 0, {}},
        {"own master while same-master stores clear", true, true, 0, 1, 0, {"0x1004-0x1004"}},
        {"other secure state", false, true, 0, 2, kNS, {}},
        {"other secure state, not matched", false, false, 0, 2, kNS, {"0x1004-0x1004"}},
        {"granule of 64 bytes from the load's address", false, true, 6, 2, 0, {"0x1004-0x1043"}},
        {"granule of the whole space", false, true, 64, 2, 0, {}},
    };
    for (RevokeCase const& c : cases) {
        SCOPED_TRACE(c.label);
        Settings settings;
        settings.clearOnStoreFromSameMaster = c.clearOnStoreFromSameMaster;
        settings.matchSecureState = c.matchSecureState;
        settings.log2GranuleSize = c.log2Granule;
        settings.granuleMask = Settings::maskFor(c.log2Granule);
        Rig rig(settings);
        CachedStoreChannel store(rig.engine, rig.memory, c.storingMaster, c.storingAttributes);
        rig.run({Op::Ldrex, 1, 0x1004});
        EXPECT_EQ(store.revoked, c.revoked);
    }
}

// An exclusive load of `master` at `address` on a channel narrowed to the
// address's 4 KiB page (keyed by the page), or on a whole-space one (key 0).
void loadExclusive(Rig& rig, std::uint32_t master, std::uint64_t address, bool narrowed)
{
    TransactionAttributes live;
    live.masterId = master;
    live.attributes = TransactionAttributes::kExclusive;
    auto const watch = rig.engine.decide(live, true);
    auto* channel = pv::Channel<pv::AccessRead>::open(rig.memory, live);
    // The window is set before the handler is pushed, so the handler meets a channel that already
    // carries its page as key. For 0x1008 the page is 0x1000 and the inclusive window 0x1000 to
    // 0x1FFF.
    if (narrowed) {
        std::uint64_t const page = address & ~std::uint64_t(0xFFF);
        channel->narrowValidRange(pv::AddressRange{page, page + 0xFFF}, page);
    }
    channel->pushHandler(watch.read, nullptr, 0);
    channel->setEndpoint(&rig.memory);
    std::uint8_t data[4] = {};
    pv::Request record;
    record.data = data;
    record.log2Size = 2;
    pv::DownstreamRequest<pv::AccessRead> request(address, &record, channel);
    EXPECT_EQ(channel->runFrom(0, request).status, 1u);
    channel->release();
}

TEST(ExclusiveMonitorRevocation, ChannelsAreFiledByTheirWindowAndLeaveWhenDiscarded)
{
    Rig rig{Settings()};
    CachedStoreChannel store(rig.engine, rig.memory, 2, 0);
    EXPECT_EQ(store.channel->observerCount(), 1u);

    // Narrowed to its page, the store channel is filed under the page.
    store.channel->narrowValidRange(pv::AddressRange{0x1000, 0x1FFF}, 0x1000);
    EXPECT_EQ(store.channel->observerCount(), 1u);
    // Keyed 0, this load does not reach a store channel filed under page 0x1000, so nothing is
    // revoked. The next load is keyed with that page and does reach it.
    loadExclusive(rig, 1, 0x1004, false);
    EXPECT_EQ(store.revoked, Strings{});
    loadExclusive(rig, 1, 0x1008, true);
    EXPECT_EQ(store.revoked, Strings{"0x1008-0x1008"});

    // Discarded, it leaves the snooper: later reservations reach nothing.
    store.channel->invalidate(nullptr);
    EXPECT_EQ(store.channel->observerCount(), 0u);
    store.revoked.clear();
    loadExclusive(rig, 1, 0x100C, true);
    EXPECT_EQ(store.revoked, Strings{});
}

// The snooper moves the channel's filing when told of the narrowing, during
// the channel's walk of its observers; an observer after it in that walk must
// not cost it its place among them, or a discarded channel would stay filed.
TEST(ExclusiveMonitorRevocation, NarrowedChannelWithALaterObserverLeavesWhenDiscarded)
{
    // Declared before the store channel, which refers to it, so it is destroyed after it. It does
    // nothing; what matters is its place after the snooper among the observers.
    struct Quiet : pv::Channel<pv::AccessWrite>::Observer
    {
        void channelInvalidated(pv::Channel<pv::AccessWrite>&) override {}
    } quiet;
    Rig rig{Settings()};
    CachedStoreChannel store(rig.engine, rig.memory, 2, 0);
    store.channel->addObserver(&quiet);
    store.channel->narrowValidRange(pv::AddressRange{0x1000, 0x1FFF}, 0x1000);
    EXPECT_EQ(store.channel->observerCount(), 2u);
    loadExclusive(rig, 1, 0x1008, true);
    EXPECT_EQ(store.revoked, Strings{"0x1008-0x1008"});

    store.channel->invalidate(nullptr);
    store.revoked.clear();
    loadExclusive(rig, 1, 0x100C, true);
    EXPECT_EQ(store.revoked, Strings{});
}

// Through the mapper's remap request: the handler lands on the channel with
// the channel's offset at the mapper and works with the address as seen
// there (here a decoder above moved page 0x1000 to 0x81000).
TEST(ExclusiveMonitorRemap, AttachesItsHandlerThroughTheRequest)
{
    struct Case
    {
        char const* label;
        bool isRead;
        std::uint32_t attributes;
        std::size_t observers;
        std::uint8_t flags;  // passThroughHint, noTranslation after remap
        Strings log;
    };
    // The expected log uses 0x81004, the address at the mapper, not the 0x1004 above the decoder.
    // The plain load is watched but gets no handler, and still has its flags reset to 0; the debug
    // load is not watched and keeps both at 1. The store gets a handler and logs nothing, its page
    // being unreserved.
    Case const cases[] = {
        {"exclusive load",
         true,
         TransactionAttributes::kExclusive,
         1,
         0,
         {"GM 1 Exclusive 0x81004 S size=1 width=4 ExclusiveLoad",
          "MT LDREX 1 S 0x81004 width=4 data=0x7060504 EXOKAY"}},
        {"plain load", true, 0, 0, 0, {}},
        {"store", false, 0, 1, 0, {}},
        {"debug exclusive load", true, TransactionAttributes::kExclusive | TransactionAttributes::kDebug, 0, 1, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig{Settings()};
        TransactionAttributes attributes;
        attributes.masterId = 1;
        attributes.attributes = c.attributes;
        std::uint8_t data[4] = {};
        pv::Request record;
        record.data = data;
        record.log2Size = 2;
        bool forwarded = false;
        // Generic so that both directions share one body: the argument's value is not used, its
        // type selects the channel and request types.
        auto run = [&](auto access) {
            using Access = decltype(access);
            auto* channel = pv::Channel<Access>::open(rig.memory, attributes);
            // The window is in the addresses above the decoder and the key is the page below it,
            // so 0x1004 becomes 0x1004 + 0x80000 = 0x81004 at the mapper.
            channel->narrowValidRange(pv::AddressRange{0x1000, 0x1FFF}, 0x81000);
            pv::DownstreamRequest<Access> request(0x81004, &record, channel);
            {
                // The tracker collects what remap() decides, and the calls at the end of the block
                // carry it over to the channel, the observers last. The inner scope ends the
                // tracker before the channel runs.
                pv::SoleTransactionTrackerAndRemapRequest<pv::DownstreamRequest<Access>> tracker(request, 0, forwarded);
                tracker.noTranslation = 1;  // as the component sets it for a pass-through hint
                rig.engine.remap(tracker);
                EXPECT_EQ(tracker.observerCount(), c.observers);
                EXPECT_EQ(tracker.passThroughHint, c.flags);
                EXPECT_EQ(tracker.noTranslation, c.flags);
                tracker.applyChannelFlags();
                tracker.forwardCommit();
                tracker.commitDecisionKeys();
                tracker.attachObservers();
            }
            // Where a handler was attached, the channel's own attributes must no longer be marked
            // exclusive.
            EXPECT_FALSE(channel->liveAttributes().isExclusive() && c.observers != 0);
            channel->setEndpoint(&rig.memory);
            EXPECT_EQ(channel->runFrom(0, request).status, 1u);
            channel->release();
        };
        if (c.isRead)
            run(pv::AccessRead());
        else
            run(pv::AccessWrite());
        EXPECT_EQ(rig.log, c.log);
    }
}

}  // namespace
