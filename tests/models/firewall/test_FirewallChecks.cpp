// Transactions through a firewall component's bus path: a real bus master,
// the firewall's logger and mapper, and a memory slave (behind a bridge that
// records what leaves the firewall). Regions are programmed through the
// programming interface as software does.

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/masters/DirectAccessReply.h"

#include "RegisterSteps.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_firewall_checks_detail {

using namespace firewall_test;

/// Passes every request on to the memory, recording the address and the
/// attribute word of each that reaches it (a master's cached channel reaches
/// the memory directly, so these are the routing requests).
struct RecordingBridge
{
    struct Seen
    {
        std::uint64_t address;
        std::uint32_t attributes;
    };
    RecordingBridge()
    {
        upstream.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessRead>* request) {
            auto* bridge = static_cast<RecordingBridge*>(self);
            bridge->seen.push_back({request->address, request->attributes().attributes});
            return bridge->downstream.doReadAccess(request);
        });
        upstream.doWriteAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessWrite>* request) {
            auto* bridge = static_cast<RecordingBridge*>(self);
            bridge->seen.push_back({request->address, request->attributes().attributes});
            return bridge->downstream.doWriteAccess(request);
        });
        downstream.busMapChanged.bind(this, [](void* self, unsigned long long address, unsigned long long size) {
            static_cast<RecordingBridge*>(self)->upstream.busMapChanged(address, size);
        });
    }
    pv::Bus upstream{0};
    pv::Bus downstream{0};
    std::vector<Seen> seen;
};

/// A firewall with a path through component `fc`: master → firewall →
/// bridge → memory (4 GiB, memory mode; `abortFrom` on aborts accesses).
class CheckRig
{
public:
    explicit CheckRig(zg::Params const& params, std::uint32_t fc = 1)
        : rig(params), fc_(fc), master("top:cpu"), memory(pv::createBusSlave("top:ram", nullptr, 0, 3))
    {
        memory->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        std::string const element = "[" + std::to_string(fc) + "]";
        zg::Port::connectToWithResult(rig.firewall->getPort("wendra_component_m" + element), &bridge.upstream);
        zg::Port::connectToWithResult(&bridge.downstream, &memory->wendra_s);
        master.connect(rig.firewall->getPort("wendra_component_s" + element));
        master.attributes(true);
    }
    ~CheckRig() { master.release(); }
    CheckRig(CheckRig const&) = delete;
    CheckRig& operator=(CheckRig const&) = delete;

    /// A register write of this component's window, which must be taken.
    void set(std::uint32_t offset, std::uint32_t value)
    {
        ASSERT_EQ(1, rig.write(fcOffset(fc_, offset), value)) << std::hex << offset;
    }
    std::uint32_t get(std::uint32_t offset) { return rig.read(fcOffset(fc_, offset)); }

    struct Region
    {
        std::uint32_t index;
        std::uint64_t base;
        std::uint32_t size;  // RGN_SIZE: exponent, bit 8 MULnPO2
        std::uint32_t mpl0;
        std::uint32_t mid0 = 0;
        std::uint32_t mpl1 = 0;  // 0: MPE 1 stays disabled
        std::uint32_t mid1 = 0;
    };
    void program(Region const& r)
    {
        set(RWE_CTRL, r.index);
        set(RGN_SIZE, r.size);
        set(RGN_CFG0, static_cast<std::uint32_t>(r.base));
        if ((r.base >> 32) != 0)
            set(RGN_CFG1, static_cast<std::uint32_t>(r.base >> 32));
        set(RGN_MPL0, r.mpl0);
        set(RGN_MID0, r.mid0);
        std::uint32_t enables = 0x2;
        if (r.mpl1 != 0) {
            set(RGN_MPL0 + 8, r.mpl1);
            set(RGN_MID0 + 8, r.mid1);
            enables |= 0x4;
        }
        set(RGN_CTRL1, enables);
        set(RGN_CTRL0, 1);
    }
    /// Region `index` as it stands, with entry 0 alone enabled and granting
    /// `permissions`, enabled.
    void permit(std::uint32_t index, std::uint32_t permissions)
    {
        set(RWE_CTRL, index);
        set(RGN_MPL0, permissions);
        set(RGN_CTRL1, 0x2);
        set(RGN_CTRL0, 1);
    }
    void enableProtection() { set(PE_CTRL, 0x80000000); }

    /// The status of a 4-byte read (1 passed, 2 aborted).
    std::uint8_t read(std::uint64_t address, std::int32_t log2Size = 2)
    {
        std::uint32_t value = 0;
        return master.read(address, value, log2Size);
    }
    std::uint8_t write(std::uint64_t address, std::uint32_t value = 0x5A5A5A5A) { return master.write(address, value); }
    /// The 32-bit word the memory holds at `address`.
    std::uint32_t stored(std::uint64_t address)
    {
        unsigned long long limit = 0;
        std::uint32_t value = 0;
        std::memcpy(&value, memory->getWriteStorage(address, &limit), sizeof value);
        return value;
    }
    void poke(std::uint64_t address, std::uint32_t value)
    {
        unsigned long long limit = 0;
        std::memcpy(memory->getWriteStorage(address, &limit), &value, sizeof value);
    }
    std::uint64_t generation() { return rig.fc(fc_).decisionGroup().impl().generation(); }

    FirewallRig rig;
    std::uint32_t fc_;
    Master master;
    RecordingBridge bridge;
    std::unique_ptr<pv::BusSlave> memory;
};

/// FC 1 with the protection extension at level 2, security (SE.1),
/// privilege and instruction checks, regions up to 4 GiB of 256 bytes at
/// least.
zg::Params protection(zg::Params extra = zg::Params())
{
    zg::Params params{{"PE_LVL", "0,2"}, {"SE_LVL", "1"}, {"MNRS", "3,3"}, {"MXRS", "12,32"}};
    for (auto const& entry : extra)
        params[entry.first] = entry.second;
    return params;
}

TEST(FirewallChecks, BypassWithoutProtection)
{
    CheckRig rig(zg::Params{{"BYPASS_IF_ST", "1"}});
    EXPECT_EQ(1, rig.write(0x5000, 0x11223344));
    EXPECT_EQ(0x11223344u, rig.stored(0x5000));
    EXPECT_EQ(1, rig.read(0x5000));
    rig.set(PE_CTRL, 0x20);
    EXPECT_EQ(2, rig.read(0x5000));
    EXPECT_EQ(2, rig.write(0x6000));
}

// One region: who its one entry admits. Permissions 0x1200: secure
// privileged read by any master.
struct AdmitCase
{
    char const* what;
    bool secure;
    bool privileged;
    bool write;
    std::uint8_t status;
};

TEST(FirewallChecks, OneRegionAdmitsWhatItsEntryPermits)
{
    AdmitCase const cases[] = {
        {"secure privileged read", true, true, false, 1},
        {"non-secure read", false, true, false, 2},
        {"unprivileged read", true, false, false, 2},
        {"write", true, true, true, 2},
    };
    CheckRig rig(protection());
    rig.program({1, 0x20000000, 12, 0x1200});
    rig.enableProtection();
    // Each attribute set is a channel of its own, decided on its own.
    for (AdmitCase const& c : cases) {
        SCOPED_TRACE(c.what);
        rig.master.attributes(c.secure, c.privileged);
        EXPECT_EQ(c.status, c.write ? rig.write(0x20000010) : rig.read(0x20000010));
        // A refusal by the decision leaves no record and raises nothing.
        EXPECT_EQ(0u, rig.rig.read(FC0_INT_ST + 4));
        EXPECT_EQ(0u, rig.get(FE_CTRL));
    }
}

struct DecisionCase
{
    char const* what;
    std::vector<CheckRig::Region> regions;
    std::uint8_t status;
};

TEST(FirewallChecks, DecisionsThatGiveNoOutput)
{
    DecisionCase const cases[] = {
        {"two matching entries", {{1, 0x20000000, 12, 0x1200, 0, 0x0200, 0}}, 2},
        {"a region smaller than a page", {{1, 0x20000000, 8, 0x1200}}, 2},
        {"no region", {{1, 0x30000000, 12, 0x1200}}, 2},
        {"an entry for another master only", {{1, 0x20000000, 12, 0x0200, 7}}, 2},
        {"an entry for this master", {{1, 0x20000000, 12, 0x0200, 0}}, 1},
    };
    for (DecisionCase const& c : cases) {
        SCOPED_TRACE(c.what);
        CheckRig rig(protection());
        for (CheckRig::Region const& region : c.regions)
            rig.program(region);
        rig.enableProtection();
        EXPECT_EQ(c.status, rig.read(0x20000010));
    }
}

// Each region's first and last byte pass and the next byte fails: sizes from
// the exponent, from the region file, and from a limit (the start of the
// region's last MINSZ block), which reads back as written.
TEST(FirewallChecks, RegionsContainTheirFirstAndLastByteOnly)
{
    struct Bounds
    {
        char const* what;
        std::uint64_t first;
        std::uint64_t last;
    };
    {
        SCOPED_TRACE("power of two");
        CheckRig rig(protection());
        rig.program({1, 0x20000000, 13, 0x0200});
        rig.enableProtection();
        EXPECT_EQ(1, rig.read(0x20000000, 0));
        EXPECT_EQ(1, rig.read(0x20001FFF, 0));
        EXPECT_EQ(2, rig.read(0x20002000, 0));
        EXPECT_EQ(2, rig.read(0x1FFFFFFF, 0));
    }
    {
        SCOPED_TRACE("file region of 2^12 bytes");
        CheckRig rig(zg::Params{{"PE_LVL", "0,1"},
                                {"SE_LVL", "1"},
                                {"TE_LVL", "0,2"},
                                {"NUM_RGN", "0,1"},
                                {"MXRS", "12,32"},
                                {"CONFIG_FILE", regionFile("checks")}});
        rig.permit(1, 0x0200);
        EXPECT_EQ(0x20001000u, rig.get(RGN_TCFG0));
        rig.enableProtection();
        EXPECT_EQ(1, rig.read(0x20000000, 0));
        EXPECT_EQ(1, rig.read(0x20000FFF, 0));
        EXPECT_EQ(2, rig.read(0x20001000, 0));
    }
    {
        SCOPED_TRACE("limit region through its last MINSZ block");
        CheckRig rig(protection({{"RSE_LVL", "0,1"}, {"TE_LVL", "0,2"}}));
        rig.set(RWE_CTRL, 1);
        rig.set(RGN_SIZE, 0x100);
        rig.set(RGN_CFG0, 0x20000000);
        rig.set(RGN_TCFG0, 0x20001F00);
        EXPECT_EQ(0x20001F00u, rig.get(RGN_TCFG0));
        rig.permit(1, 0x0200);
        rig.enableProtection();
        EXPECT_EQ(1, rig.read(0x20000000, 0));
        EXPECT_EQ(1, rig.read(0x20001FFF, 0));
        EXPECT_EQ(2, rig.read(0x20002000, 0));
        EXPECT_EQ(0x20001F00u, rig.get(RGN_TCFG0));
    }
    {
        SCOPED_TRACE("default region 2 of FC 0 reaches 0x3FFFF");
        CheckRig rig(zg::Params{{"PE_LVL", "2"},
                                {"RSE_LVL", "1"},
                                {"TE_LVL", "2"},
                                {"NUM_FC", "3"},
                                {"SE_LVL", "1"},
                                {"MNRS", "3"},
                                {"MXRS", "20"}},
                     0);
        rig.set(RWE_CTRL, 2);
        EXPECT_EQ(0x3FF00u, rig.get(RGN_TCFG0));
        rig.permit(2, 0x0200);
        rig.enableProtection();
        EXPECT_EQ(1, rig.read(0x10000, 0));
        EXPECT_EQ(1, rig.read(0x3FFFF, 0));
        EXPECT_EQ(2, rig.read(0x40000, 0));
        EXPECT_EQ(2, rig.read(0xFFFF, 0));
    }
    {
        SCOPED_TRACE("file region of 2^200 bytes: its upper bound is its base");
        CheckRig rig(zg::Params{{"PE_LVL", "0,1"},
                                {"SE_LVL", "1"},
                                {"NUM_RGN", "0,3"},
                                {"MNRS", "0,7"},
                                {"MXRS", "12,32"},
                                {"CONFIG_FILE", regionFile("fc1_four_regions")}});
        rig.permit(3, 0x0200);
        rig.enableProtection();
        EXPECT_EQ(1, rig.read(0xFFFFF000, 0));
        EXPECT_EQ(1, rig.read(0xFFFFFFFF, 0));
        EXPECT_EQ(2, rig.read(0xFFFFEFFF, 0));
    }
}

// Two regions over one page: each access is checked on its own.
TEST(FirewallChecks, PagesUnderTwoRegionsAreCheckedPerAccess)
{
    CheckRig rig(protection({{"ME_LVL", "0,1"}}));
    rig.program({1, 0x20000000, 12, 0x0200});
    rig.program({2, 0x20000000, 13, 0x0400});
    rig.enableProtection();
    // A read only region 1 admits, a write only region 2 admits.
    EXPECT_EQ(1, rig.read(0x20000010));
    EXPECT_EQ(1, rig.write(0x20000020, 0x77));
    EXPECT_EQ(0x77u, rig.stored(0x20000020));
    EXPECT_EQ(0u, rig.rig.read(FC0_INT_ST + 4));
    // Both admitting: refused with a fault record and a region error.
    rig.set(RWE_CTRL, 2);
    rig.set(RGN_MPL0, 0x0600);
    rig.master.attributes(true, true, false, 9);
    EXPECT_EQ(2, rig.read(0x20000010));
    EXPECT_EQ(0x2u, rig.rig.read(FC0_INT_ST + 4));
    EXPECT_EQ(0x20000010u, rig.get(FE_TAL));
    EXPECT_EQ(0u, rig.get(FE_TAU));
    EXPECT_EQ(0x00030000u, rig.get(FE_TP));
    EXPECT_EQ(9u, rig.get(FE_MID));
    EXPECT_EQ(0xC0000000u, rig.get(FE_CTRL));
    rig.set(FE_CTRL, 1);
    EXPECT_EQ(0u, rig.get(FE_CTRL));
    // The per-access check never translates.
    EXPECT_EQ(0x20000020u, rig.bridge.seen.back().address);
}

TEST(FirewallChecks, TranslationMovesThePageAndMapsAttributes)
{
    CheckRig rig(protection({{"TE_LVL", "0,2"}, {"PROT_SIZE", "0,32"}}));
    rig.program({1, 0x20000000, 12, 0x0200});
    rig.set(RGN_CTRL0, 0);
    rig.set(RGN_TCFG0, 0x80000000);
    // Translation on, instruction clear (2), privilege set (3), shareability 2.
    rig.set(RGN_TCFG2, (1u << 17) | (2u << 14) | (3u << 12) | (2u << 2));
    rig.set(RGN_CTRL0, 1);
    // Protection on and the bypass off: translations apply only without it.
    rig.set(PE_CTRL, 0x80000020);
    rig.poke(0x80000010, 0xA1B2C3D4);
    rig.master.attributes(true, true);
    std::uint32_t value = 0;
    EXPECT_EQ(1, rig.master.read(0x20000010, value));
    EXPECT_EQ(0xA1B2C3D4u, value);
    ASSERT_FALSE(rig.bridge.seen.empty());
    EXPECT_EQ(0x80000010u, rig.bridge.seen.back().address);
    std::uint32_t const attributes = rig.bridge.seen.back().attributes;
    EXPECT_EQ(1u, (attributes >> 8) & 3);
    EXPECT_NE(0u, attributes & pv::TransactionAttributes::kPrivileged);
    // Shareability mapping 1 leaves the domain as it came.
    rig.set(RGN_CTRL0, 0);
    rig.set(RGN_TCFG2, (1u << 17) | (1u << 2));
    rig.set(RGN_CTRL0, 1);
    pv::TransactionAttributes outer;
    outer.attributes = (2u << 8) | pv::TransactionAttributes::kPrivileged;
    outer.masterId = 0;
    rig.master.generator().setAttributes(outer);
    EXPECT_EQ(1, rig.master.read(0x20000010, value));
    EXPECT_EQ(2u, (rig.bridge.seen.back().attributes >> 8) & 3);
}

// A permission holds from the write that sets it: every taken write that
// changes what a decision reads drops the component's cached decisions.
TEST(FirewallChecks, DecisionChangingWritesInvalidate)
{
    struct Write
    {
        char const* what;
        std::uint32_t offset;
        std::uint32_t value;
    };
    Write const writes[] = {
        {"RGN_CTRL0", RGN_CTRL0, 1},      {"RGN_CTRL1", RGN_CTRL1, 0x2},   {"RGN_SCTRL2", RGN_SCTRL0 + 8, ~0u},
        {"RGN_SIZE", RGN_SIZE, 12},       {"RGN_CFG0", RGN_CFG0, 0x1000},  {"RGN_CFG1", RGN_CFG1, 0},
        {"RGN_TCFG0", RGN_TCFG0, 0x1000}, {"RGN_TCFG1", RGN_TCFG1, 0},     {"RGN_TCFG2", RGN_TCFG2, 0x4},
        {"RGN_MID1", RGN_MID0 + 8, 3},    {"RGN_MPL1", RGN_MPL0 + 8, 0x1}, {"PE_CTRL", PE_CTRL, 0},
        {"ME_CTRL", ME_CTRL, 0},
    };
    CheckRig protectedRig(protection({{"TE_LVL", "0,2"}, {"RSE_LVL", "0,1"}, {"ME_LVL", "0,1"}}));
    protectedRig.set(RWE_CTRL, 1);
    for (Write const& w : writes) {
        SCOPED_TRACE(w.what);
        std::uint64_t const before = protectedRig.generation();
        protectedRig.set(w.offset, w.value);
        EXPECT_LT(before, protectedRig.generation());
        if (w.offset == RGN_CTRL0)
            protectedRig.set(RGN_CTRL0, 0);
    }
    // A PE_CTRL write without protection invalidates when the bypass changes.
    CheckRig rig(zg::Params{});
    std::uint64_t const before = rig.generation();
    rig.set(PE_CTRL, 0);
    EXPECT_EQ(before, rig.generation());
    rig.set(PE_CTRL, 0x20);
    EXPECT_LT(before, rig.generation());
}

TEST(FirewallChecks, ARevokedPermissionRefusesTheNextAccessToACachedPage)
{
    CheckRig rig(protection());
    rig.program({1, 0x20000000, 12, 0x0200});
    rig.enableProtection();
    EXPECT_EQ(1, rig.read(0x20000010));
    EXPECT_EQ(1, rig.read(0x20000014));
    rig.set(RWE_CTRL, 1);
    rig.set(RGN_MPL0, 0);
    EXPECT_EQ(2, rig.read(0x20000018));
}

TEST(FirewallChecks, MastersOnOnePageGetDecisionsOfTheirOwn)
{
    CheckRig rig(protection());
    rig.program({1, 0x20000000, 12, 0x0200, 5});
    rig.enableProtection();
    Master other("top:cpu2");
    other.connect(rig.rig.firewall->getPort("wendra_component_s[1]"));
    std::uint32_t value = 0;
    rig.master.attributes(true, true, false, 5);
    other.attributes(true, true, false, 6);
    EXPECT_EQ(1, rig.master.read(0x20000010, value));
    EXPECT_EQ(2, other.read(0x20000010, value));
    EXPECT_EQ(1, rig.master.read(0x20000014, value));
    other.attributes(false, true, false, 5);
    EXPECT_EQ(2, other.read(0x20000018, value));
    other.attributes(true, true, false, 5);
    EXPECT_EQ(1, other.read(0x20000018, value));
    other.release();
}

struct FetchCase
{
    char const* what;
    char const* instSpt;
    std::uint32_t permissions;
    bool fetch;
    std::uint8_t status;
};

TEST(FirewallChecks, InstructionFetchesNeedExecutePermission)
{
    FetchCase const cases[] = {
        {"fetch with read permission only", "0,1", 0x0200, true, 2},
        {"fetch with execute permission", "0,1", 0x0800, true, 1},
        {"data read with execute permission only", "0,1", 0x0800, false, 2},
        {"fetch without instruction checks is a read", "0,0", 0x0200, true, 1},
    };
    for (FetchCase const& c : cases) {
        SCOPED_TRACE(c.what);
        CheckRig rig(protection({{"INST_SPT", c.instSpt}}));
        rig.program({1, 0x20000000, 12, c.permissions});
        rig.enableProtection();
        rig.master.attributes(true, true, c.fetch);
        EXPECT_EQ(c.status, rig.read(0x20000010));
    }
}

// Records of accesses that failed below the firewall, with their overflow.
TEST(FirewallChecks, MonitorRecordsAndTheirLimit)
{
    for (std::uint32_t level : {1u, 2u}) {
        SCOPED_TRACE(level);
        CheckRig rig(zg::Params{{"ME_LVL", "0," + std::to_string(level)}, {"PE_LVL", "0,2"}, {"SE_LVL", "1"}});
        rig.memory->setAccess(0x10000, 0x20000, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT);
        rig.set(ME_CTRL, 0x80000000);
        rig.master.attributes(true, true, false, 3);
        EXPECT_EQ(1, rig.read(0x5000));
        EXPECT_EQ(2, rig.write(0x10040));
        EXPECT_EQ(level == 2 ? 0x10040u : 0u, rig.get(EDR_TAL));
        EXPECT_EQ((1u << 21) | (1u << 17) | (1u << 16) | 3u, rig.get(EDR_TP));
        EXPECT_EQ(0xC0000000u, rig.get(0x26C));
        for (int i = 1; i < 256; ++i)
            rig.read(0x10000 + 4 * i);
        EXPECT_EQ(0u, rig.rig.read(FC0_INT_ST + 4) & 0x4);
        rig.read(0x10000);
        EXPECT_EQ(0x4u, rig.rig.read(FC0_INT_ST + 4));
        EXPECT_EQ(level == 2 ? 0x10040u : 0u, rig.get(EDR_TAL));
        rig.set(0x26C, 1);
        rig.rig.write(FC0_INT_ST + 4, 0x4);
        rig.read(0x10000);
        EXPECT_EQ(0u, rig.rig.read(FC0_INT_ST + 4));
    }
}

}  // namespace test_firewall_checks_detail

namespace test_firewall_checks_direct_detail {

using namespace firewall_test;
using test_firewall_checks_detail::CheckRig;
using test_firewall_checks_detail::protection;

/// Records the ranges a master hears revoked.
struct Revocations : pv::BusMasterObserver
{
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override { ranges.emplace_back(first, last); }
    void onPotentialDeadlock(bool, bool, bool) override {}
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
};

// A decision without intermediary lets the memory grant direct access
// through the firewall, within the decided page; a write that invalidates
// the decision revokes the grant. With the monitor active every access must
// pass the firewall, so nothing is granted.
TEST(FirewallDirectAccess, GrantsPassCachedDecisionsAndInvalidationsRevokeThem)
{
    for (bool const monitor : {false, true}) {
        SCOPED_TRACE(monitor ? "monitor active" : "no intermediary");
        CheckRig rig(protection({{"ME_LVL", "0,1"}}));
        rig.program({1, 0x20000000, 12, 0x0200});
        rig.enableProtection();
        if (monitor)
            rig.set(ME_CTRL, 0x80000000);
        rig.poke(0x20000010, 0x600DF00D);
        Revocations revocations;
        rig.master.generator().setBusMasterObserver(&revocations);
        pv::TransactionAttributes attributes;
        attributes.attributes = pv::TransactionAttributes::kPrivileged;
        attributes.masterId = 0;
        pv::RequestHead head;
        pv::DirectAccessReply reply;
        bool const granted = rig.master.generator().requestDirectAccess(true, attributes, head, 0x20000010, reply);
        EXPECT_EQ(!monitor, granted);
        if (monitor) {
            EXPECT_EQ(nullptr, reply.pointer);
            rig.master.generator().setBusMasterObserver(nullptr);
            continue;
        }
        ASSERT_NE(nullptr, reply.pointer);
        EXPECT_LE(0x20000000u, reply.windowFirst);
        EXPECT_GE(0x20000FFFu, reply.windowLast);
        std::uint32_t seen = 0;
        std::memcpy(&seen, reply.pointer + (0x20000010 - reply.windowFirst), sizeof seen);
        EXPECT_EQ(0x600DF00Du, seen);
        EXPECT_TRUE(revocations.ranges.empty());
        rig.set(RWE_CTRL, 1);
        rig.set(RGN_MPL0, 0);
        ASSERT_FALSE(revocations.ranges.empty());
        EXPECT_LE(revocations.ranges.back().first, 0x20000010u);
        EXPECT_GE(revocations.ranges.back().second, 0x20000013u);
        EXPECT_FALSE(rig.master.generator().requestDirectAccess(true, attributes, head, 0x20000010, reply));
        rig.master.generator().setBusMasterObserver(nullptr);
    }
}

}  // namespace test_firewall_checks_direct_detail
