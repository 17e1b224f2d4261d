/*
 * Tests the exclusive monitor component through its public surface: ports, parameters, output
 * signal, debug view, checkpointing and factory. Tests build a component with makeMonitor or the
 * factory, then drive its engine directly with excl_test::access instead of sending traffic
 * through the bus ports. The effects are read back from the engine, from a SignalLog connected to
 * the output port, or from the debug view. Settings are compared as one line of text, so a
 * mismatch shows the whole configuration at once. Tests that use the debug view pass a simulation
 * context, which is declared before the monitor and so outlives it.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/Framework/pv/exclusive/ExclusiveMonitorRig.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MemoryStreamInterface.h"
#include "tests/support/TestSimulationContext.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using excl_test::Op;
using excl_test::Strings;
using pv::WendraExclusiveMonitor;

std::unique_ptr<WendraExclusiveMonitor> makeMonitor(zg::Params const& params = {},
                                                    zg::SimulationContext* context = nullptr)
{
    return std::make_unique<WendraExclusiveMonitor>("top:monitor", context, params);
}

/// Records what arrives at a signal connected to "excl_cleared".
class SignalLog
{
public:
    // The callback receives the raw address of states, so the log must stay at the same place in
    // memory for as long as the monitor can signal. Any value other than Set is recorded as
    // "Clear".
    explicit SignalLog(WendraExclusiveMonitor& monitor)
    {
        receiver_.setValue.bind(&states, [](void* log, zg::Signal::State state) {
            static_cast<Strings*>(log)->push_back(state == zg::Signal::Set ? "Set" : "Clear");
        });
        zg::Port::connectToWithResult(monitor.getPort("excl_cleared"), &receiver_);
    }

    Strings states;

private:
    // Declared after states, so it is destroyed first and the vector its callback writes to is
    // still alive at that point.
    zg::Signal receiver_;
};

TEST(WendraExclusiveMonitorComponent, PublishesExactlyItsThreePorts)
{
    auto monitor = makeMonitor();
    Strings names;
    for (auto const& entry : monitor->getPublishedPorts()) {
        // Names starting with '$' are left out of the comparison. The rest must match in number
        // and in the order in which the component lists them.
        if (entry.first[0] != '$')
            names.push_back(entry.first);
    }
    EXPECT_EQ(names, (Strings{"excl_cleared", "wendra_m", "wendra_s"}));
    EXPECT_EQ(monitor->findPort("control"), nullptr);
}

struct SettingsCase
{
    char const* label;
    zg::Params params;
    char const* expected;  // monitors granule mask secure width apply mismatch same atomic domain level enabled
};

// Flattens the settings into the text form used by SettingsCase::expected. The enabled flag is
// passed separately because it is not a member of Settings. A change to the format string has to
// be repeated in every expected string of the table.
std::string describe(pv::ExclusiveMonitor::Settings const& s, bool enabled)
{
    // snprintf cuts longer text short instead of overflowing, so a field added to the format may
    // need a larger buffer to be compared in full.
    char text[160];
    std::snprintf(text, sizeof text,
                  "n=%u log2=%d mask=%llx ms=%d maw=%d apply=%d mism=%d same=%d atomic=%d dom=%d "
                  "level=%d en=%d",
                  s.numberOfMonitors, s.log2GranuleSize, static_cast<unsigned long long>(s.granuleMask),
                  s.matchSecureState, s.matchAccessWidth, s.applyAccessWidthCriteriaToNonExclStores,
                  s.clearOnExclusiveStoreAddressMismatch, s.clearOnStoreFromSameMaster, s.clearOnAtomicFromSameMaster,
                  s.shareabilityDomain, s.accessLevel, enabled);
    return text;
}

TEST(WendraExclusiveMonitorComponent, ReadsItsParametersIntoTheSettings)
{
    // The mask clears the low log2 bits of an address: log2=6 gives a 64-byte granule and a mask
    // ending in c0. A shift of 64 or more would be undefined in C++ for a 64-bit value; the
    // expected result for 70 is log2=64 with mask 0, so all addresses fall into one granule.
    // Setting monitor_non_excl_stores to 1 shows up as same=1.
    SettingsCase const cases[] = {
        {"defaults",
         {},
         "n=8 log2=0 mask=ffffffffffffffff ms=1 maw=0 apply=1 mism=1 same=0 atomic=1 dom=3 level=0 en=1"},
        {"every parameter changed",
         {{"enable_component", "false"},
          {"number_of_monitors", "3"},
          {"log2_granule_size", "6"},
          {"match_access_width", "true"},
          {"monitor_non_excl_stores", "1"},
          {"exclusive_monitor_clear_on_atomic_from_same_master", "0"},
          {"match_secure_state", "false"},
          {"shareability_domain", "1"},
          {"apply_access_width_criteria_to_non_excl_stores", "false"},
          {"clear_on_strex_address_mismatch", "false"},
          {"monitor_access_level", "2"}},
         "n=3 log2=6 mask=ffffffffffffffc0 ms=0 maw=1 apply=0 mism=0 same=1 atomic=0 dom=1 level=2 en=0"},
        {"access level outside 1 and 2 acts as 0",
         {{"monitor_access_level", "3"}},
         "n=8 log2=0 mask=ffffffffffffffff ms=1 maw=0 apply=1 mism=1 same=0 atomic=1 dom=3 level=0 en=1"},
        {"granule of 64 bits or more covers everything",
         {{"log2_granule_size", "70"}},
         "n=8 log2=64 mask=0 ms=1 maw=0 apply=1 mism=1 same=0 atomic=1 dom=3 level=0 en=1"},
        {"largest number of monitors",
         {{"number_of_monitors", "4294967295"}},
         "n=4294967295 log2=0 mask=ffffffffffffffff ms=1 maw=0 apply=1 mism=1 same=0 atomic=1 dom=3 level=0 en=1"},
    };
    for (SettingsCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as true because an absent enable_component leaves the default in place, which the
        // "defaults" case expects as en=1.
        bool enabled = true;
        zg::Params::readBool(c.params, "enable_component", enabled);
        // Calls readSettings without building a component, so the case with 4294967295 monitors
        // needs no engine of that size.
        EXPECT_EQ(describe(WendraExclusiveMonitor::readSettings(c.params), enabled), c.expected);
    }
    // A disabled component still builds its engine with the requested number of monitors.
    auto monitor = makeMonitor({{"enable_component", "false"}, {"number_of_monitors", "3"}});
    EXPECT_FALSE(monitor->enabled());
    EXPECT_EQ(monitor->engine().numberOfMonitors(), 3u);
}

TEST(WendraExclusiveMonitorComponent, RefusesAnOutOfRangeNumberOfMonitors)
{
    // The values sit just outside the range at both ends: 0 and -1 below the minimum of 1, and
    // 4294967296 one above the largest 32-bit unsigned value.
    for (char const* value : {"0", "-1", "4294967296"}) {
        SCOPED_TRACE(value);
        // The constructor is expected to abort the process, so it runs in a child to keep the test
        // program alive. If construction succeeded, the child would return 0 and the checks on
        // exited and status would fail.
        ChildSplitResult const result = runInChildSplit([&] {
            makeMonitor({{"number_of_monitors", value}}).release();
            return 0;
        });
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.status, SIGABRT);
        // The message must repeat the parameter as it was written, so "-1" may not appear as a
        // wrapped unsigned number.
        EXPECT_EQ(result.out,
                  std::string("FATAL ERROR: number_of_monitors must be between 1 and 4294967295, got ") + value + "\n");
    }
}

TEST(WendraExclusiveMonitorComponent, PulsesExclClearedOncePerClearedReservation)
{
    auto monitor = makeMonitor();
    SignalLog signal(*monitor);
    excl_test::Memory memory;
    pv::ExclusiveMonitor::Impl& engine = monitor->engine();
    // Fills the default eight monitors, one per master, at separate addresses. Taking a free
    // monitor clears nothing, so no pulse is expected yet.
    for (std::uint32_t master = 1; master <= 8; ++master)
        excl_test::access(engine, memory, {Op::Ldrex, master, 0x1000 * master});
    EXPECT_EQ(signal.states, Strings{});
    // A ninth master finds no free monitor and displaces one reservation, which gives one Set and
    // Clear pair. The count in use stays at eight.
    excl_test::access(engine, memory, {Op::Ldrex, 9, 0x9000});  // evicts
    EXPECT_EQ(signal.states, (Strings{"Set", "Clear"}));
    // Master 3 writes to the address reserved by master 2, which ends that reservation and adds a
    // second pair, making four entries. Eight reservations minus this one leaves seven for the
    // reset below.
    excl_test::access(engine, memory, {Op::Store, 3, 0x2000});  // clears master 2
    EXPECT_EQ(signal.states.size(), 4u);

    // Drops the four earlier entries so that the comparison below covers the reset alone.
    signal.states.clear();
    monitor->getControlPort().reset(0);
    // Seven reservations remain, each pulsed once.
    Strings expected;
    for (int i = 0; i < 7; ++i) {
        expected.push_back("Set");
        expected.push_back("Clear");
    }
    EXPECT_EQ(signal.states, expected);
    EXPECT_EQ(engine.used(), 0u);
}

TEST(WendraExclusiveMonitorComponent, DebugViewHasOneRegisterGroupPerMonitor)
{
    zg_test::TestSimulationContext context;
    auto monitor = makeMonitor({{"number_of_monitors", "2"}, {"log2_granule_size", "6"}}, &context);
    pv::WendraExclusiveMonitorVOKA& view = monitor->debugView();

    vexal::VOKATargetFeatures_t features{};
    EXPECT_STREQ(view.targetFeatures().targetName, "WendraExclusiveMonitor");
    EXPECT_STREQ(view.targetFeatures().targetVersion, "11.23.25");
    (void)features;

    vexal::VOKARegGroup_t groups[4];
    std::uint32_t groupCount = 0;
    // The arguments ask for up to four groups starting at index 0. The check on groupCount must
    // stop the test before groups[1] is read if fewer came back.
    ASSERT_EQ(view.VOKARegGetGroups(0, 4, &groupCount, groups), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(groupCount, 2u);
    EXPECT_STREQ(groups[0].name, "GLOBAL_MONITOR_0");
    EXPECT_STREQ(groups[1].name, "GLOBAL_MONITOR_1");
    // Each group lists its five registers, the symbolic fields after their
    // register; reading a monitor's registers shows its entry.
    excl_test::Memory memory;
    // With log2_granule_size 6 the address is stored rounded down to 64 bytes, so 0x12345 is shown
    // as 0x12340. The reservation lands in monitor 0 and monitor 1 stays empty.
    excl_test::access(monitor->engine(), memory, {Op::Ldrex, 0x42, 0x12345, 1, excl_test::kNS});
    struct Shown
    {
        char const* name;
        std::uint32_t bits;
        std::uint64_t monitor0;
        std::uint64_t monitor1;
    };
    // Seven rows stand for five registers plus the fields STATE and NS, which repeat the value of
    // the register before them. GLOBAL_MONITOR_SECURE_STATE reads 1 for an access made with kNS.
    // The extent is 1 << 6 = 64 and comes from the configuration, so the empty monitor shows it
    // too.
    Shown const shown[] = {
        {"GLOBAL_MONITOR_MASTER_ID", 64, 0x42, 0},  {"GLOBAL_MONITOR_STATE", 1, 1, 0},        {"STATE", 1, 1, 0},
        {"GLOBAL_MONITOR_ADDRESS", 64, 0x12340, 0}, {"GLOBAL_MONITOR_SECURE_STATE", 1, 1, 0}, {"NS", 1, 1, 0},
        {"GLOBAL_MONITOR_EXTENT", 11, 64, 64},
    };
    for (std::uint32_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        vexal::VOKARegInfo_t infos[8];
        std::uint32_t count = 0;
        ASSERT_EQ(view.VOKARegGetMap(groups[g].groupID, 0, 8, &count, infos), vexal::VOKA_STATUS_OK);
        // Also guards the loop, which indexes shown with the same counter.
        ASSERT_EQ(count, 7u);
        for (std::uint32_t k = 0; k < count; ++k) {
            SCOPED_TRACE(shown[k].name);
            EXPECT_STREQ(infos[k].name, shown[k].name);
            EXPECT_EQ(infos[k].bitsWide, shown[k].bits);
            // Zero-filled because eight bytes are copied out below even for one-bit registers;
            // bytes that the read does not write must count as zero.
            vexal::VOKAReg_t record{};
            record.regNumber = infos[k].regNumber;
            std::uint32_t read = 0;
            ASSERT_EQ(view.VOKARegRead(1, &record, &read, false), vexal::VOKA_STATUS_OK);
            std::uint64_t value = 0;
            std::memcpy(&value, record.bytes, sizeof value);
            EXPECT_EQ(value, g == 0 ? shown[k].monitor0 : shown[k].monitor1);
        }
    }
    // Registers are numbered 5 * monitor + offset, with offset 2 for the address and 4 for the
    // extent. Two monitors use 0 to 9, so 10 is the first number past the end and reads as 0.
    EXPECT_EQ(view.registerValue(5 * 1 + 4), 64u);
    EXPECT_EQ(view.registerValue(5 * 0 + 2), 0x12340u);
    EXPECT_EQ(view.registerValue(10), 0u);
    // A debugger's write changes nothing.
    vexal::VOKAReg_t write{};
    write.regNumber = 1;
    std::uint32_t written = 0;
    view.VOKARegWrite(1, &write, &written, false);
    EXPECT_TRUE(monitor->engine().isExclusive(0));
}

TEST(WendraExclusiveMonitorComponent, ViewCarriesTheTraceSourcesAndTheCheckpointInterface)
{
    zg_test::TestSimulationContext context;
    auto monitor = makeMonitor({}, &context);
    pv::WendraExclusiveMonitorVOKA& view = monitor->debugView();

    // Starts at a value other than 0, so the 0 checked after the checkpoint lookup must have been
    // written by a lookup.
    std::uint32_t revision = 7;
    auto* trace = static_cast<zg::ComponentTrace*>(view.ObtainInterface("zg.ComponentTrace", 0, &revision));
    ASSERT_NE(trace, nullptr);
    Strings sources;
    for (std::uint32_t i = 0; i < trace->GetNumOfTraceSources(); ++i)
        sources.push_back(trace->GetTraceSourceByIndex(i)->GetName());
    EXPECT_EQ(sources, (Strings{"GLOBAL_MONITOR", "MONITOR_TRANSACTION"}));

    auto* checkpoint =
        static_cast<cp::CheckpointInterface*>(view.ObtainInterface("CheckpointInterface0", 0, &revision));
    ASSERT_NE(checkpoint, nullptr);
    EXPECT_EQ(revision, 0u);
    excl_test::Memory memory;
    excl_test::access(monitor->engine(), memory, {Op::Ldrex, 5, 0x500});
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(checkpoint->saveState(&streams));

    // A second component with the same parameters reads back the stream that the first one wrote.
    // Its own engine has seen no access, so the reservation of master 5 in monitor 0 can only come
    // from the restored state.
    auto restored = makeMonitor({}, &context);
    auto* other = static_cast<cp::CheckpointInterface*>(
        restored->debugView().ObtainInterface("CheckpointInterface0", 0, &revision));
    ASSERT_TRUE(other->restoreState(&streams));
    EXPECT_TRUE(restored->engine().isExclusive(0));
    EXPECT_EQ(restored->engine().getMasterId(0), 5u);
}

TEST(WendraExclusiveMonitorFactory, MakesTheComponentWithItsTargetInfo)
{
    pv::WendraExclusiveMonitorFactory* factory = pv::WendraExclusiveMonitorFactory::create();
    ASSERT_EQ(factory->getNumberOfTargetInfos(), 1u);
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->targetInfo->targetName, "WendraExclusiveMonitor");
    // Matches the eleven parameters set in the "every parameter changed" case above.
    EXPECT_EQ(entry->parameterCount, 11u);
    std::unique_ptr<zg::ComponentBase> made(factory->instantiate("top:excl", nullptr, {{"number_of_monitors", "2"}}));
    // The factory reference is given up before the component is used, so the component must not
    // depend on the factory staying alive.
    factory->dereference();
    auto* monitor = dynamic_cast<WendraExclusiveMonitor*>(made.get());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->engine().numberOfMonitors(), 2u);
    // The instance name was given as "top:excl"; the hierarchical name uses a dot in place of the
    // colon.
    EXPECT_EQ(monitor->getHierarchicalName(), "top.excl");
}

}  // namespace
