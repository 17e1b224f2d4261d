#include "Framework/pv/zolvar/BusMaster.h"

#include "ZolvarTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zolvar::BusMaster;
using Zolvar::DefaultSlab;
using Zolvar::kSlabSize;
using zolvartest::FakeMaster;
using zolvartest::HostBlock;

constexpr std::uint64_t kMiB = 1024 * 1024;

std::unique_ptr<BusMaster> makeCache()
{
    return std::make_unique<BusMaster>(BusMaster::Unconfigured());
}

/// RAM of a platform inside slab 1: bus offset from the slab's base, size,
/// and which host block holds it (blocks A and B are separate allocations).
struct RamPart
{
    std::uint64_t offset;
    std::uint64_t size;
    char block;
};

struct Step
{
    std::uint64_t offset;  // of the access in slab 1
    std::uint64_t length;
    bool served;
};

struct ExtentCase
{
    char const* name;
    std::vector<RamPart> ram;
    std::vector<Step> steps;  // in order: the first placed the slab
};

class ZolvarSlabExtent : public testing::TestWithParam<ExtentCase>
{};

/// A slab hands out host pointers only for pages that the platform granted
/// in place: a slab that is only partly RAM or that holds two slaves never
/// gives a pointer that runs past a slave's storage or into another slave's
/// memory; such accesses take the ordinary path.
TEST_P(ZolvarSlabExtent, ServesOnlyRamGrantedInPlace)
{
    ExtentCase const& c = GetParam();
    HostBlock a(kSlabSize);
    HostBlock b(kSlabSize);
    ASSERT_NE(nullptr, a.base());
    ASSERT_NE(nullptr, b.base());
    std::vector<FakeMaster::Region> regions;
    for (RamPart const& part : c.ram)
        regions.push_back(
            {kSlabSize + part.offset, part.size, (part.block == 'A' ? a.base() : b.base()) + part.offset});
    auto cache = makeCache();
    ASSERT_TRUE(cache->setRangeEnabled(kSlabSize, kSlabSize, true));
    FakeMaster master(regions);
    for (Step const& step : c.steps) {
        SCOPED_TRACE(step.offset);
        std::uint64_t const address = kSlabSize + step.offset;
        std::uint8_t* const pointer = cache->hostPointer(address, step.length, &master);
        if (!step.served) {
            EXPECT_EQ(nullptr, pointer);
            continue;
        }
        std::uint8_t* expected = nullptr;
        for (RamPart const& part : c.ram) {
            if (step.offset >= part.offset && step.offset - part.offset < part.size)
                expected = (part.block == 'A' ? a.base() : b.base()) + step.offset;
        }
        ASSERT_EQ(expected, pointer);
        pointer[step.length - 1] = 0x5A;
        EXPECT_EQ(0x5A, expected[step.length - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZolvarSlabExtent,
    testing::Values(
        ExtentCase{"WholeSlab", {{0, kSlabSize, 'A'}}, {{0, 4, true}, {kSlabSize - 4, 4, true}}},
        ExtentCase{"PartRam",
                   {{0, 32 * kMiB, 'A'}},
                   {{32 * kMiB - 4, 4, true}, {32 * kMiB - 2, 4, false}, {32 * kMiB, 1, false}, {48 * kMiB, 8, false}}},
        ExtentCase{"PartRamTouchedBeyondFirst", {{0, 32 * kMiB, 'A'}}, {{40 * kMiB, 4, false}, {0x100, 4, true}}},
        ExtentCase{"RamStartsInsideSlab",
                   {{16 * kMiB, 48 * kMiB, 'A'}},
                   {{20 * kMiB, 8, true}, {4 * kMiB, 8, false}, {16 * kMiB - 1, 2, false}, {kSlabSize - 8, 8, true}}},
        ExtentCase{"TwoSlavesFirstPlacesTheSlab",
                   {{0, 16 * kMiB, 'A'}, {16 * kMiB, 16 * kMiB, 'B'}},
                   {{16 * kMiB - 4096, 4096, true}, {16 * kMiB, 4096, false}, {20 * kMiB, 4, false}}},
        ExtentCase{"TwoSlavesSecondPlacesTheSlab",
                   {{0, 16 * kMiB, 'A'}, {16 * kMiB, 16 * kMiB, 'B'}},
                   {{20 * kMiB, 4, true}, {16 * kMiB, 4096, true}, {0x1000, 4, false}, {16 * kMiB - 4, 8, false}}},
        ExtentCase{"TwoSlavesContiguousInHost",
                   {{0, 16 * kMiB, 'A'}, {16 * kMiB, 16 * kMiB, 'A'}},
                   {{0x40, 4, true}, {16 * kMiB - 4, 8, true}, {31 * kMiB, 4, true}, {32 * kMiB, 4, false}}}),
    [](testing::TestParamInfo<ExtentCase> const& info) { return info.param.name; });

struct ServedCase
{
    char const* name;
    std::uint64_t address;
    std::uint64_t length;
    bool served;
};

class ZolvarServed : public testing::TestWithParam<ServedCase>
{};

/// Only slab 1 and the top slab are enabled.
TEST_P(ZolvarServed, TestsAddressSlabAndLength)
{
    ServedCase const& c = GetParam();
    auto cache = makeCache();
    ASSERT_TRUE(cache->setRangeEnabled(kSlabSize, kSlabSize, true));
    ASSERT_TRUE(cache->setRangeEnabled(Zolvar::kAddressSpaceSize - kSlabSize, kSlabSize, true));
    EXPECT_EQ(c.served, cache->isServed(c.address, c.length));
    FakeMaster master(nullptr, 0);
    if (!c.served) {
        EXPECT_EQ(nullptr, cache->hostPointer(c.address, c.length, &master));
        EXPECT_EQ(0, master.grants.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZolvarServed,
                         testing::Values(ServedCase{"InsideEnabled", kSlabSize + 0x100, 8, true},
                                         ServedCase{"NoLength", 2 * kSlabSize - 1, 0, true},
                                         ServedCase{"LastByteOfSlab", 2 * kSlabSize - 1, 1, true},
                                         ServedCase{"CrossesIntoDisabled", 2 * kSlabSize - 4, 8, false},
                                         ServedCase{"DisabledSlab", 0x100, 4, false},
                                         ServedCase{"TopSlabEnd", Zolvar::kAddressSpaceSize - 8, 8, true},
                                         ServedCase{"PastAddressSpace", Zolvar::kAddressSpaceSize, 4, false},
                                         ServedCase{"FarPastAddressSpace", ~std::uint64_t(0) - 3, 4, false}),
                         [](testing::TestParamInfo<ServedCase> const& info) { return info.param.name; });

TEST(ZolvarCache, RefusedGrantIsRetriedOnTheNextAccess)
{
    HostBlock block(kSlabSize);
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = makeCache();
        cache->setRangeEnabled(0, kSlabSize, true);
        FakeMaster refusing(nullptr, 0);
        FakeMaster granting(block.base(), kSlabSize);
        std::uint8_t* const first = cache->hostPointer(0x40, 4, &refusing);
        std::uint8_t* const second = cache->hostPointer(0x40, 4, &granting);
        std::uint8_t* const third = cache->hostPointer(0x80, 4, &refusing);
        std::printf("%d %d %d grants %d %d\n", first == nullptr, second == block.base() + 0x40,
                    third == block.base() + 0x80, refusing.grants.load(), granting.grants.load());
        return 0;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("1 1 1 grants 1 1\n", result.out);
    EXPECT_EQ("Zolvar: ERROR in Storage - failed to gain DMI\n", result.err);
}

TEST(ZolvarCache, TracesTheGrantAndTheServedRange)
{
    HostBlock block(kSlabSize);
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = makeCache();
        cache->setRangeEnabled(0x100000000ULL, kSlabSize, true);
        std::fflush(stdout);
        cache->setTrace(true);
        std::printf("--\n");
        FakeMaster master(block.base(), 32 * kMiB);
        cache->getSlab(0x100000010ULL, &master);
        cache.reset();
        return 0;
    });
    EXPECT_EQ(0, result.status);
    std::string const out = result.out.substr(result.out.find("--\n") + 3);
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(block.base()));
    EXPECT_EQ(std::string("Zolvar: Get DMI for 0100000000[0x4000000]\n"
                          "Zolvar: Got platform DMI => ") +
                  pointer +
                  "\n"
                  "Zolvar: Slab ready 0x0100000000...0103ffffff\n"
                  "Zolvar: DESTRUCT\n",
              out);
}

/// With slabs 0 and 2 aliased, the first touch of slab 2 makes one slab that
/// both indices serve; only index 2 owns it. Each index has its pages granted
/// for itself, so an alias that is not the same memory is never served.
TEST(ZolvarCache, AliasSharesOneSlab)
{
    HostBlock block(kSlabSize);
    auto cache = makeCache();
    ASSERT_TRUE(cache->addAlias(0, 2 * kSlabSize, kSlabSize));
    FakeMaster master(block.base(), kSlabSize);
    DefaultSlab* const slab = cache->getSlab(2 * kSlabSize + 0x1000, &master);
    ASSERT_NE(nullptr, slab);
    EXPECT_EQ(2 * kSlabSize + 0x1000, master.lastBase);
    EXPECT_EQ(slab, cache->findSlab(0x10));
    EXPECT_EQ(slab, cache->getSlab(0x10, &master));
    EXPECT_EQ(1, master.grants.load());
    EXPECT_TRUE(cache->ownsSlab(2));
    EXPECT_FALSE(cache->ownsSlab(0));
    EXPECT_EQ(nullptr, cache->findSlab(kSlabSize));
    std::uint8_t* const low = cache->hostPointer(0x2468, 4, &master);
    std::uint8_t* const high = cache->hostPointer(2 * kSlabSize + 0x2468, 4, &master);
    EXPECT_EQ(block.base() + 0x2468, low);
    EXPECT_EQ(low, high);
    EXPECT_EQ(2, master.grants.load());  // index 0 was granted once, for itself
}

TEST(ZolvarCache, AliasOfOtherMemoryIsNotServed)
{
    HostBlock low(kSlabSize);
    HostBlock high(kSlabSize);
    auto cache = makeCache();
    ASSERT_TRUE(cache->addAlias(0, 2 * kSlabSize, kSlabSize));
    FakeMaster master({{0, kSlabSize, low.base()}, {2 * kSlabSize, kSlabSize, high.base()}});
    EXPECT_EQ(high.base() + 0x40, cache->hostPointer(2 * kSlabSize + 0x40, 4, &master));
    EXPECT_EQ(nullptr, cache->hostPointer(0x40, 4, &master));
    EXPECT_EQ(nullptr, cache->hostPointer(0x40, 4, &master));
    EXPECT_EQ(2, master.grants.load());  // a refused page is not asked again
}

/// A memory device that goes away: the slab serving its storage (under both
/// aliased indices) stops serving it, tells the masters listed on its pages,
/// and the next access makes a fresh slab from the new grant. A slab whose
/// host window lies elsewhere stays.
TEST(ZolvarCache, ReleasedHostBlockIsServedNoMore)
{
    HostBlock first(kSlabSize);
    HostBlock second(kSlabSize);
    HostBlock other(kSlabSize);
    auto cache = makeCache();
    ASSERT_TRUE(cache->addAlias(0, 2 * kSlabSize, kSlabSize));
    cache->setRangeEnabled(4 * kSlabSize, kSlabSize, true);
    FakeMaster old({{0, kSlabSize, first.base()},
                    {2 * kSlabSize, kSlabSize, first.base()},
                    {4 * kSlabSize, kSlabSize, other.base()}});
    ASSERT_EQ(first.base() + 0x2000, cache->hostPointer(0x2000, 8, &old));
    ASSERT_EQ(first.base() + 0x2000, cache->hostPointer(2 * kSlabSize + 0x2000, 8, &old));
    ASSERT_EQ(other.base() + 0x40, cache->hostPointer(4 * kSlabSize + 0x40, 8, &old));
    DefaultSlab* const retired = cache->findSlab(0);
    DefaultSlab* const kept = cache->findSlab(4 * kSlabSize);
    Zolvar::DMI::PageRequest request{&old, 0, 0, nullptr};
    ASSERT_NE(nullptr, retired->access(0x2000, request, Zolvar::kAccessPageClaim));

    cache->releaseHostBlock(first.base() + 0x1000, 0x1000);
    EXPECT_EQ(2, old.written);  // one notice per index of the slab
    EXPECT_FALSE(old.listed());
    EXPECT_EQ(nullptr, cache->findSlab(0));
    EXPECT_EQ(nullptr, cache->findSlab(2 * kSlabSize));
    EXPECT_FALSE(retired->served(0x2000, 8));
    EXPECT_EQ(nullptr, retired->access(0x2000, request, Zolvar::kAccessCompute));
    EXPECT_EQ(kept, cache->findSlab(4 * kSlabSize));

    FakeMaster fresh({{0, kSlabSize, second.base()}, {2 * kSlabSize, kSlabSize, second.base()}});
    EXPECT_EQ(second.base() + 0x2000, cache->hostPointer(0x2000, 8, &fresh));
    EXPECT_EQ(second.base() + 0x2000, cache->hostPointer(2 * kSlabSize + 0x2000, 8, &fresh));
    EXPECT_NE(retired, cache->findSlab(0));
}

struct AdmissionCase
{
    char const* name;
    std::vector<char const*> patterns;
    char const* master;
    bool admitted;
};

class ZolvarAdmission : public testing::TestWithParam<AdmissionCase>
{};

/// With the trace on, a master that no pattern admits is named on the
/// standard output; an admitted one prints nothing.
TEST_P(ZolvarAdmission, MatchesPatternsInOrder)
{
    AdmissionCase const& c = GetParam();
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = makeCache();
        for (char const* pattern : c.patterns)
            cache->addMasterPattern(pattern);
        std::fflush(stdout);
        cache->setTrace(true);
        std::printf("--\n");
        bool const admitted = cache->admits(c.master);
        std::printf("%d\n", admitted ? 1 : 0);
        cache.release();
        return 0;
    });
    std::string const out = result.out.substr(result.out.find("--\n") + 3);
    EXPECT_EQ(c.admitted ? "1\n" : "Zolvar: Disable master '" + std::string(c.master) + "'\n0\n", out);
    EXPECT_EQ("", result.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZolvarAdmission,
                         testing::Values(AdmissionCase{"AllAdmitsAnyone", {"ALL"}, "top.cluster.cpu0", true},
                                         AdmissionCase{"NoPatterns", {}, "top.cpu", false},
                                         AdmissionCase{"LongerThanAllIsAPattern", {"ALLX"}, "top.ALL.cpu", false},
                                         AdmissionCase{"LongerThanAllContained", {"ALLX"}, "top.ALLX0", true},
                                         AdmissionCase{"LowerCaseAllIsAPattern", {"all"}, "top.cpu", false},
                                         AdmissionCase{
                                             "ContainedAnywhere", {"dma", "cpu"}, "top.cluster.cpu0.l1", true},
                                         AdmissionCase{"EmptyPatternAdmits", {""}, "top.gpu", true},
                                         AdmissionCase{"CaseSensitive", {"CPU"}, "top.cpu", false}),
                         [](testing::TestParamInfo<AdmissionCase> const& info) { return info.param.name; });

class TargetProbe : public Zolvar::DMI::ExclusiveTarget
{
public:
    void exclusiveCleared() override { ++cleared; }
    int cleared = 0;
};

/// Page claims, write notices and exclusive marks on one page of a slab.
TEST(ZolvarSlabPages, ClaimsNotifyListedMastersOnce)
{
    HostBlock block(kSlabSize);
    auto cache = makeCache();
    cache->setRangeEnabled(0, kSlabSize, true);
    FakeMaster a(block.base(), kSlabSize);
    FakeMaster b(block.base(), kSlabSize);
    DefaultSlab* const slab = cache->getSlab(0, &a);
    ASSERT_NE(nullptr, slab);

    Zolvar::DMI::PageRequest request{&a, 0, 0, nullptr};
    EXPECT_EQ(block.base() + 0x3010, slab->access(0x3010, request, Zolvar::kAccessPageClaim));
    EXPECT_EQ(0x3000U, request.pageBase);
    EXPECT_EQ(4096U, request.pageSize);
    EXPECT_EQ(block.base() + 0x3000, request.pageHost);
    EXPECT_EQ(0, a.claimed);  // the page's list was empty
    EXPECT_TRUE(slab->pageClaimed(3));
    EXPECT_EQ(3U, a.index());

    request.master = &b;
    slab->access(0x3020, request, Zolvar::kAccessPageClaim);
    EXPECT_EQ(0, a.claimed + b.claimed);  // already claimed: no notices
    EXPECT_EQ(3U, b.index());

    slab->notifyWrite(0x3000, 3, &a, false);
    EXPECT_EQ(1, a.written);
    EXPECT_EQ(1, b.written);
    EXPECT_FALSE(slab->pageClaimed(3));
    slab->notifyWrite(0x3000, 3, &a, false);  // unclaimed now: no notices
    EXPECT_EQ(1, a.written);

    request.master = &a;
    slab->access(0x3000, request, Zolvar::kAccessPageClaim);  // claims again: both listed masters hear it
    EXPECT_EQ(1, a.claimed);
    EXPECT_EQ(1, b.claimed);

    // A listed master stays on its page when it touches another one.
    slab->access(0x5000, request, Zolvar::kAccessPageClaim);
    EXPECT_EQ(3U, a.index());
    EXPECT_EQ(0, slab->access(0x5000, request, Zolvar::kAccessCompute) - (block.base() + 0x5000));
}

TEST(ZolvarSlabPages, ExclusiveMarksClearedAndTargetsTold)
{
    HostBlock block(kSlabSize);
    auto cache = makeCache();
    cache->setRangeEnabled(0, kSlabSize, true);
    FakeMaster a(block.base(), kSlabSize);
    FakeMaster b(block.base(), kSlabSize);
    TargetProbe targetA;
    TargetProbe targetB;
    a.exclusiveTarget = &targetA;
    b.exclusiveTarget = &targetB;
    DefaultSlab* const slab = cache->getSlab(0x7000, &a);
    ASSERT_NE(nullptr, slab);

    Zolvar::DMI::PageRequest request{&a, 0, 0, nullptr};
    slab->access(0x7000, request, Zolvar::kAccessExclusiveClaim);
    EXPECT_TRUE(a.exclusiveMark);
    EXPECT_EQ(0, a.claimed);
    request.master = &b;
    slab->access(0x7008, request, Zolvar::kAccessExclusiveClaim);
    EXPECT_EQ(1, a.claimed);  // the other master hears the claim
    EXPECT_EQ(0, b.claimed);

    slab->clearExclusive(0x7FFF);
    EXPECT_FALSE(a.exclusiveMark);
    EXPECT_FALSE(b.exclusiveMark);
    EXPECT_EQ(1, targetA.cleared);
    EXPECT_EQ(1, targetB.cleared);
    slab->clearExclusive(0x7000);  // no marks left
    EXPECT_EQ(1, targetA.cleared);

    // A destroyed master leaves the page's list.
    {
        FakeMaster c(block.base(), kSlabSize);
        request.master = &c;
        slab->access(0x7010, request, Zolvar::kAccessExclusiveClaim);
        EXPECT_TRUE(c.listed());
    }
    request.master = &a;
    slab->access(0x7000, request, Zolvar::kAccessExclusiveClaim);  // reaches b only, never the destroyed c
    EXPECT_EQ(2, b.claimed);
}

struct MonitorCase
{
    char const* name;
    bool nonSecure;
    std::uint64_t address;
    std::uint64_t size;
    bool removed;
};

class ZolvarGlobalMonitor : public testing::TestWithParam<MonitorCase>
{};

/// One secure entry on the granule 0x1040..0x107F, and a watched range that
/// covers an entry of another owner at 0x2000.
TEST_P(ZolvarGlobalMonitor, StoreRemovesMatchingEntries)
{
    MonitorCase const& c = GetParam();
    Zolvar::GlobalMonitor monitor;
    EXPECT_FALSE(monitor.store(false, 0x1040, 4));
    monitor.mark(1, false, 0x1048, 4);
    monitor.mark(2, false, 0x2000, 4);
    Zolvar::GlobalMonitor::Watch watch{0x2000, 0x2FFF, true};
    EXPECT_EQ(c.removed, monitor.store(c.nonSecure, c.address, c.size, &watch));
    EXPECT_EQ(c.removed ? 1U : 2U, monitor.activeEntries());
    EXPECT_FALSE(watch.flag);  // the entry at 0x2000 stood in the watched range
}

INSTANTIATE_TEST_SUITE_P(Cases, ZolvarGlobalMonitor,
                         testing::Values(MonitorCase{"SameGranule", false, 0x107C, 4, true},
                                         MonitorCase{"GranuleBelow", false, 0x1000, 0x40, false},
                                         MonitorCase{"SpansIntoGranule", false, 0x103F, 2, true},
                                         MonitorCase{"GranuleAbove", false, 0x1080, 8, false},
                                         MonitorCase{"OtherSecurityState", true, 0x1048, 4, false},
                                         MonitorCase{"WidthIgnored", false, 0x1040, 64, true}),
                         [](testing::TestParamInfo<MonitorCase> const& info) { return info.param.name; });

TEST(ZolvarGlobalMonitorEntries, LastEntryTakesTheRemovedPlace)
{
    Zolvar::GlobalMonitor monitor;
    monitor.mark(1, false, 0x0, 4);
    monitor.mark(2, false, 0x1000, 4);
    monitor.mark(3, false, 0x40, 4);
    // Removing the first entry moves the third into its place, which must be
    // examined too: one store over both granules removes both.
    EXPECT_TRUE(monitor.store(false, 0x0, 0x80));
    EXPECT_EQ(1U, monitor.activeEntries());
    EXPECT_TRUE(monitor.clear(2));
    EXPECT_FALSE(monitor.clear(2));
    for (std::uint64_t owner = 0; owner < 20; ++owner)
        monitor.mark(owner, true, owner * 0x40, 4);
    EXPECT_EQ(16U, monitor.activeEntries());
    EXPECT_FALSE(monitor.clear(3));  // the oldest gave way
    EXPECT_TRUE(monitor.clear(19));
}

}  // namespace
