// What the host's factory publishes before any instance exists: its own six
// parameters first, then each child's entries under its name in row order,
// the filtered children without what the host sets itself and with the
// cluster's semihosting defaults, the others as their own factories
// describe them.

#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/engine/shim/ShimFactory.h"
#include "platform/host/Halvo_Host.h"
#include "platform/host/HostParameterFilters.h"

#include "tests/support/FactoryEntries.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test_halvo_host_description {

using Meridan_NMS::Component__Halvo_Host;
using Meridan_NMS::FilterOverrideRow;
using Meridan_NMS::Halvo_Host_ComponentFactoryClass;

// The boolean records below carry the full 64-bit range as their bounds, while the integer ones
// state real limits.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

using Factory = zg_test::ScopedFactory;
using zg_test::childParameters;
using zg_test::factoryEntries;

/// Whether two records hold the same fields, texts compared in full.
bool sameRecord(vexal::VOKAParameterInfo_t const& a, vexal::VOKAParameterInfo_t const& b)
{
    // The text fields are compared over their whole arrays, including the bytes after the
    // terminator. Two records with equal texts but different leftover bytes therefore count as
    // different, so whoever fills a record must also clear the rest of each array.
    return a.id == b.id && std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.dataType == b.dataType &&
           std::memcmp(a.description, b.description, sizeof a.description) == 0 && a.isRunTime == b.isRunTime &&
           a.minValue == b.minValue && a.maxValue == b.maxValue && a.defaultValue == b.defaultValue &&
           std::memcmp(a.defaultString, b.defaultString, sizeof a.defaultString) == 0;
}

TEST(HalvoHostDescription, OwnEntryFirstWithItsSixRecords)
{
    Factory factory(Halvo_Host_ComponentFactoryClass::create());
    // Index 0 is the host itself. Its instance path is empty, and looking up the empty path must
    // return the very same entry, not an equal copy.
    zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->instancePath, "");
    EXPECT_EQ(factory->findTargetInfo(""), own);
    EXPECT_STREQ(own->targetInfo->targetName, "Halvo_Host");
    EXPECT_STREQ(own->targetInfo->version, "unreleased");
    EXPECT_STREQ(own->targetInfo->description, "Halvo Host System (4x4)");
    EXPECT_STREQ(own->targetInfo->componentType, "System");
    EXPECT_EQ(own->targetInfo->numberOfParameters, 6u);
    EXPECT_EQ(own->targetInfo->executesSoftware, 0u);

    // The fields run in the order id, name, type, description, run-time flag, minimum, maximum,
    // numeric default, default text. A default is stated twice, so 1 and "true" must change
    // together. The records are in publishing order, which is not the order of their ids.
    vexal::VOKAParameterInfo_t const expected[] = {
        {0x1000003D, "cache_state_modelled", vexal::VOKA_PARAM_BOOL, "Model the cache state.", 0, kMin, kMax, 0,
         "false"},
        {0x10000028, "monitor_clocks", vexal::VOKA_PARAM_BOOL, "Monitor clock changes", 0, kMin, kMax, 0, "false"},
        {0x1000003E, "trustedSRAM_config", vexal::VOKA_PARAM_INT, "Trusted SRAM size (0=128KB, 1=256KB, 2=512KB)", 0, 0,
         2, 1, "1"},
        {0x10000000, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 0, 4, 0, "0"},
        {0x1000003F, "HOST_FW_BYPASS", vexal::VOKA_PARAM_BOOL, "Host System Firewall Bypass interface", 0, kMin, kMax,
         1, "true"},
        {0x10000040, "EXT_SYS0_CPUWAIT_WEN", vexal::VOKA_PARAM_BOOL, "EXT_SYS0_RST_CTRL CPU WAIT field write enable", 0,
         kMin, kMax, 1, "true"},
    };
    // Must hold before the loop, which indexes six records.
    ASSERT_EQ(own->parameterCount, 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_TRUE(sameRecord(own->parameterInfos[i], expected[i]));
    }
}

TEST(HalvoHostDescription, ChildrenInRowOrderClusterFirstClock1HzLast)
{
    Factory factory(Halvo_Host_ComponentFactoryClass::create());
    std::vector<zg::TargetInfoEntry const*> const all = factoryEntries(factory.factory);
    // Guards the access to all[1] below.
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(all[1]->instancePath, "cluster0");
    // Only the start of the path is compared, so an entry nested below clock1Hz may also come
    // last.
    EXPECT_EQ(all.back()->instancePath.rfind("clock1Hz", 0), 0u) << all.back()->instancePath;

    // Each child's own entry, in row order, each child's entries together
    // (a bus decoder describes nothing).
    ASSERT_EQ(Component__Halvo_Host::kType.childCount, 42u);
    // Entry 0 belongs to the host, so the walk over the children starts at 1. From here on, at is
    // the next entry not yet accounted for.
    std::size_t at = 1;
    for (std::size_t row = 0; row < Component__Halvo_Host::kType.childCount; ++row) {
        std::string const name = Component__Halvo_Host::kType.children[row].name;
        SCOPED_TRACE(name);
        // A separate factory built from the same row shows whether this child describes anything
        // at all. If it does not, the row takes up no entry and at stays where it is.
        Factory own(Component__Halvo_Host::kType.children[row].makeFactory());
        if (own->getNumberOfTargetInfos() == 0)
            continue;
        ASSERT_LT(at, all.size());
        EXPECT_EQ(all[at]->instancePath, name);
        ++at;
        // Takes in the entries nested below the child. The added dot matters: without it,
        // "cluster0" would also swallow the entry of its sibling "cluster0_label".
        while (at < all.size() && all[at]->instancePath.rfind(name + ".", 0) == 0)
            ++at;
    }
    // Every entry has been claimed by some row, so nothing is published outside the children's
    // groups.
    EXPECT_EQ(at, all.size());
    // One past the last index and the largest possible index both give null, so a caller can walk
    // the entries until null.
    EXPECT_EQ(factory->getTargetInfo(factory->getNumberOfTargetInfos()), nullptr);
    EXPECT_EQ(factory->getTargetInfo(0xFFFFFFFFu), nullptr);
}

TEST(HalvoHostDescription, DescribedOncePerFactory)
{
    Factory factory(Halvo_Host_ComponentFactoryClass::create());
    // The first query comes before the counters are read, so that any copying it causes is already
    // included in them.
    std::uint32_t const count = factory->getNumberOfTargetInfos();
    // The copy counters are static and not tied to one factory. The test therefore compares them
    // before and after rather than with fixed numbers, and creates no other factory in between.
    std::size_t const records = ComponentFactoryBase::copiedTargetInfoCount();
    std::size_t const arrays = ComponentFactoryBase::copiedParameterArrayCount();
    EXPECT_EQ(factory->getNumberOfTargetInfos(), count);
    EXPECT_NE(factory->findTargetInfo("cluster0"), nullptr);
    EXPECT_EQ(ComponentFactoryBase::copiedTargetInfoCount(), records);
    EXPECT_EQ(ComponentFactoryBase::copiedParameterArrayCount(), arrays);
}

// A child may be filtered by more than one table: refcounter combines the rows shared by the
// counters with rows of its own, and the core power policy units do likewise.
struct FilteredChild
{
    char const* name;
    std::vector<std::pair<FilterOverrideRow const*, std::size_t>> tables;
};

// Takes the length from the array type, so a count can never fall out of step with its table. Only
// a pointer to the rows is kept, not a copy.
template <std::size_t N>
std::pair<FilterOverrideRow const*, std::size_t> table(FilterOverrideRow const (&rows)[N])
{
    return {rows, N};
}

TEST(HalvoHostDescription, NoFilteredChildShowsWhatTheHostSets)
{
    using namespace Meridan_NMS;
    FilteredChild const children[] = {
        {"cluster0", {table(kHostClusterFilterRows)}},
        {"cluster0_label", {table(kHostLabellerFilterRows)}},
        {"gic", {table(kHostInterruptControllerFilterRows)}},
        {"HostSysCtrlRegs", {table(kHostSystemCtrlRegsFilterRows)}},
        {"HostSysId", {table(kHostSystemIdFilterRows)}},
        {"ap_refclk", {table(kHostTimerFilterRows)}},
        {"c0_clockWatcher", {table(kHostProbeFilterRows)}},
        {"clock32Mhz", {table(kHostClock32MhzFilterRows)}},
        {"generic_watchdog", {table(kHostWatchdogFilterRows)}},
        {"trusted_watchdog", {table(kHostWatchdogFilterRows)}},
        {"bir", {table(kHostBootRegsFilterRows)}},
        {"ap2secenc_mhu_s", {table(kHostMailboxFilterRows)}},
        {"ap2secenc_mhu_ns", {table(kHostMailboxFilterRows)}},
        {"host_to_extsys0_mhu_s", {table(kHostMailboxFilterRows)}},
        {"host_to_extsys0_mhu_ns", {table(kHostMailboxFilterRows)}},
        {"refcounter", {table(kHostCounterFilterRows), table(kHostRefCounterFilterRows)}},
        {"Counter32k", {table(kHostCounterFilterRows)}},
        {"GenericTimer32k", {table(kHostTimerFilterRows)}},
        {"HostIntrRouter", {table(kHostRouterFilterRows)}},
        {"firewall", {table(kHostFirewallFilterRows)}},
        {"clustop_ppu", {table(kHostPpuFilterRows)}},
        {"core0_ppu", {table(kHostPpuFilterRows), table(kHostCorePpuFilterRows)}},
        {"core1_ppu", {table(kHostPpuFilterRows), table(kHostCorePpuFilterRows)}},
        {"core2_ppu", {table(kHostPpuFilterRows), table(kHostCorePpuFilterRows)}},
        {"core3_ppu", {table(kHostPpuFilterRows), table(kHostCorePpuFilterRows)}},
    };
    Factory factory(Halvo_Host_ComponentFactoryClass::create());
    // Counts the hidden rows visited. A table shared by several children, such as the mailbox one,
    // counts once for each of them.
    std::size_t hidden = 0;
    for (FilteredChild const& child : children) {
        SCOPED_TRACE(child.name);
        auto const shown = childParameters(factory.factory, child.name);
        // Needed beside the checks below: a child that is absent altogether would also show none
        // of the hidden names.
        EXPECT_NE(factory->findTargetInfo(child.name), nullptr);
        for (auto const& [rows, count] : child.tables)
            for (std::size_t i = 0; i < count; ++i)
                if ((rows[i].id & ParameterFilter::kHiddenBits) != 0) {
                    // Only rows with a hidden bit in their id are tested. The others may stay
                    // visible, as the cluster's semihosting parameters do.
                    ++hidden;
                    EXPECT_EQ(shown.count(rows[i].name), 0u) << rows[i].name;
                }
    }
    // Keeps the loop from passing without testing anything, for example if the hidden bits were no
    // longer set in the tables.
    EXPECT_GT(hidden, 100u);
    // clock1Hz is missing from the list above, so its two hidden keys are checked by name.
    for (char const* hiddenKey : {"mul", "div"})
        EXPECT_EQ(childParameters(factory.factory, "clock1Hz").count(hiddenKey), 0u) << hiddenKey;
    EXPECT_EQ(childParameters(factory.factory, "clock32Mhz").count("mul"), 0u);
    // The cluster's power policy unit has no entry for it: the unit's own
    // declaration shows.
    EXPECT_EQ(childParameters(factory.factory, "clustop_ppu").count("is_core_ppu"), 1u);
    // The host sets only mul for this clock, so div stays visible and open to the caller.
    EXPECT_EQ(childParameters(factory.factory, "clock32Mhz").count("div"), 1u);
}

TEST(HalvoHostDescription, SemihostingParametersWithTheHostsDefaults)
{
    // Both factories stay alive to the end of the test, because the maps below hold pointers to
    // parameter records, not copies.
    Factory host(Halvo_Host_ComponentFactoryClass::create());
    Factory cluster(createHostClusterFactory());
    auto const shown = childParameters(host.factory, "cluster0");
    auto const own = childParameters(cluster.factory, "");
    char const* const kinds[] = {"heap_base", "heap_limit", "stack_base", "stack_limit"};
    std::uint32_t const offsets[] = {0, 0x100000, 0x300000, 0x200000};
    for (unsigned core = 0; core < 4; ++core)
        for (unsigned k = 0; k < 4; ++k) {
            std::string const key = "cpu" + std::to_string(core) + ".semihosting-" + kinds[k];
            SCOPED_TRACE(key);
            // These two assertions come first because at() throws on a missing key, which would
            // end the test without naming the parameter.
            ASSERT_EQ(shown.count(key), 1u);
            ASSERT_EQ(own.count(key), 1u);
            vexal::VOKAParameterInfo_t const& info = *shown.at(key);
            // Identity and name stay those of the cluster's own record; what the host contributes
            // is the default.
            EXPECT_EQ(info.id, own.at(key)->id);
            EXPECT_EQ(std::string(info.name), std::string(own.at(key)->name));
            EXPECT_EQ(info.dataType, vexal::VOKA_PARAM_INT);
            EXPECT_EQ(info.minValue, 0);
            EXPECT_EQ(info.maxValue, 0xFFFFFFFF);
            EXPECT_EQ(info.isRunTime, 0u);
            EXPECT_STREQ(info.description, "");
            // For core 1 and heap_limit this gives 0x80080000 + 0x400000 + 0x100000 = 0x80580000.
            std::uint32_t const value = 0x80080000u + core * 0x400000u + offsets[k];
            EXPECT_EQ(info.defaultValue, value);
            // "0x", at most eight digits and the terminator need 11 characters, so 16 are enough.
            // The published text is lower-case hexadecimal, although the same default reaches the
            // cluster in decimal.
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", value);
            EXPECT_STREQ(info.defaultString, text);
        }
    // One literal checked apart from the formula: 0x80080000 + 0x800000 + 0x300000.
    EXPECT_STREQ(shown.at("cpu2.semihosting-stack_base")->defaultString, "0x80b80000");
}

TEST(HalvoHostDescription, UnfilteredChildrenAsTheirFactoriesDescribeThem)
{
    Factory host(Halvo_Host_ComponentFactoryClass::create());
    std::size_t checked = 0;
    for (std::size_t row = 0; row < Component__Halvo_Host::kType.childCount; ++row) {
        Meridan_NMS::CompositionChildRow const& child = Component__Halvo_Host::kType.children[row];
        // A row with a filter is altered on purpose and has no place in a comparison with the
        // child's own factory.
        if (child.makeFilter != nullptr)
            continue;
        SCOPED_TRACE(child.name);
        Factory own(child.makeFactory());
        auto const shown = childParameters(host.factory, child.name);
        auto const declared = childParameters(own.factory, "");
        // Equal sizes, together with finding every declared key below, mean that the two sets of
        // keys are the same; the host adds none and drops none.
        ASSERT_EQ(shown.size(), declared.size());
        for (auto const& [key, info] : declared) {
            ASSERT_EQ(shown.count(key), 1u) << key;
            EXPECT_TRUE(sameRecord(*shown.at(key), *info)) << key;
        }
        ++checked;
    }
    // Fixes how many rows have no filter. Of the 42 children 26 are left with one: the 25 listed
    // in the hidden-parameter test and clock1Hz.
    EXPECT_EQ(checked, 16u);
}

TEST(HalvoHostDescription, ParameterIdsByWholeName)
{
    // Matching is exact: a capital letter or a trailing space makes the name unknown, which gives
    // 0. The empty name is a case of its own and gives 0xFFFFFFFF, so a caller has to tell two
    // results apart from real ids.
    struct Case
    {
        char const* name;
        std::uint32_t id;
    } const cases[] = {
        {"diagnostics", 0x10000000},
        {"monitor_clocks", 0x10000028},
        {"cache_state_modelled", 0x1000003D},
        {"trustedSRAM_config", 0x1000003E},
        {"HOST_FW_BYPASS", 0x1000003F},
        {"EXT_SYS0_CPUWAIT_WEN", 0x10000040},
        {"Diagnostics", 0},
        {"diagnostics ", 0},
        {"", 0xFFFFFFFF},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Component__Halvo_Host::lookupParameterId(c.name), c.id);
    }
}

}  // namespace test_halvo_host_description
