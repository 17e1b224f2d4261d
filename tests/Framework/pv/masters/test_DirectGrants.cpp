// Direct grants taken by a bus master through a decoder: every grant the bus
// hands out is revoked (the master's observer is told) by every later change
// of the memory behind it, however often it was taken, revoked and taken
// again, and the grants still held point at the bytes ordinary accesses see.

#include "Framework/pv/core/Status.h"
#include "Framework/pv/memory/AccessModes.h"

#include "EndToEnd.h"
#include "GrantHolder.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace test_DirectGrants {

using namespace pv_test;

constexpr std::uint64_t kPage = 0x1000;
constexpr std::uint64_t kAddress = 0x1010;

/// One slave of 64 KiB behind the decoder, a plain generator whose master
/// reports to the holder, and memory the owner provides.
struct GrantBus
{
    GrantBus() : bus({{0x0, 0x10000}}), generator(bus.control.createTransactionGenerator())
    {
        generator->setBusMasterObserver(&holder);
        owner = std::make_unique<std::uint8_t[]>(kPage);
        std::memset(owner.get(), 0xC3, kPage);
    }
    ~GrantBus() { generator->setBusMasterObserver(nullptr); }

    pv::BusSlave& slave() { return *bus.slaves[0]; }

    std::uint64_t read64(std::uint64_t address)
    {
        std::uint64_t value = 0;
        generator->read(address, 3, &value, false, nullptr);
        return value;
    }

    MemoryBus bus;
    pv::TransactionGenerator* generator;
    GrantHolder holder;
    std::unique_ptr<std::uint8_t[]> owner;
};

struct Change
{
    char const* label;
    /// Done before the grants are taken (storage to be withdrawn later).
    std::function<void(GrantBus&)> prepare;
    std::function<void(GrantBus&)> change;
    /// Whether the grants over the page must be revoked.
    bool revokes;
};

void nothing(GrantBus&) {}

void provide(GrantBus& b)
{
    b.slave().provideReadWriteStorage(kPage, 2 * kPage, b.owner.get());
}

std::vector<Change> const kChanges = {
    {"read mode to abort", nothing,
     [](GrantBus& b) { b.slave().setAccess(kPage, 2 * kPage, pv::ACCESSTYPE_READ, pv::ACCESSMODE_ABORT); }, true},
    {"write mode to abort", nothing,
     [](GrantBus& b) { b.slave().setAccess(kPage, 2 * kPage, pv::ACCESSTYPE_WRITE, pv::ACCESSMODE_ABORT); }, true},
    {"part of the page to ignore", nothing,
     [](GrantBus& b) { b.slave().setAccess(0x1800, 0x1900, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_IGNORE); }, true},
    {"modes set again to memory", nothing,
     [](GrantBus& b) { b.slave().setAccess(kPage, 2 * kPage, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY); },
     true},
    {"storage provided", nothing, provide, true},
    {"provided storage withdrawn", provide,
     [](GrantBus& b) {
         b.slave().provideReadWriteStorage(kPage, 2 * kPage, nullptr);
         // The owner's memory is gone: a grant still held would point into
         // freed memory.
         b.owner.reset();
     },
     true},
    {"device revokes everything", nothing,
     [](GrantBus& b) {
         b.slave().revokePrefetch(nullptr, zg::range_t<unsigned long long>{0, ~0ull});
     },
     true},
    {"bus-map change", nothing, [](GrantBus& b) { b.bus.master->channelMaster().busMapChanged(kPage, kPage); }, true},
    {"mode change on another page", nothing,
     [](GrantBus& b) { b.slave().setAccess(0x3000, 0x4000, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT); }, false},
};

/// A read grant, then a write grant over the page. The write grant may
/// revoke the read grant (a page that read the fill gets storage of its
/// own), but a write grant must be held.
void takeBoth(GrantBus& b)
{
    ASSERT_TRUE(b.holder.take(*b.generator, true, kAddress));
    ASSERT_TRUE(b.holder.take(*b.generator, false, kAddress));
    ASSERT_NE(b.holder.find(kAddress, true), nullptr);
}

/// Whatever grants remain hold the bytes that ordinary reads see.
void expectGrantsShowTheBus(GrantBus& b)
{
    for (GrantHolder::Grant const& grant : b.holder.live) {
        if (!(grant.access & pv::DirectAccessReply::kRead))
            continue;
        std::uint64_t seen = 0;
        std::memcpy(&seen, grant.pointer + (kAddress - grant.first), sizeof seen);
        EXPECT_EQ(seen, b.read64(kAddress));
    }
}

// On a page nobody has written, the read grant points at the fill and the
// write grant gives the page storage of its own: a mode change must revoke
// both.
TEST(DirectGrants, ReadThenWriteGrantOnAFreshPageAreBothRevoked)
{
    for (Change const& c : kChanges) {
        if (!c.revokes)
            continue;
        SCOPED_TRACE(c.label);
        GrantBus b;
        c.prepare(b);
        takeBoth(b);
        c.change(b);
        EXPECT_FALSE(b.holder.holds(kPage, 2 * kPage - 1));
    }
}

// A grant taken again after a revocation goes through a channel that a
// revocation already reached: the later change must reach it too, whatever
// revoked the first grant.
TEST(DirectGrants, AGrantTakenAgainIsRevokedByEveryLaterChange)
{
    for (Change const& first : kChanges) {
        if (!first.revokes)
            continue;
        for (Change const& later : kChanges) {
            SCOPED_TRACE(std::string(first.label) + ", then " + later.label);
            GrantBus b;
            std::uint64_t const written = 0x8877665544332211ull;
            ASSERT_TRUE(b.generator->write(kAddress, 3, &written, false, nullptr));
            first.prepare(b);
            takeBoth(b);
            first.change(b);
            ASSERT_FALSE(b.holder.holds(kPage, 2 * kPage - 1));
            // Back to plain memory of the slave's own before the grants are
            // taken again.
            b.slave().setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
            b.slave().provideReadWriteStorage(kPage, 2 * kPage, nullptr);
            if (!b.owner)
                b.owner = std::make_unique<std::uint8_t[]>(kPage);
            later.prepare(b);
            takeBoth(b);
            later.change(b);
            EXPECT_EQ(b.holder.holds(kPage, 2 * kPage - 1), !later.revokes);
            expectGrantsShowTheBus(b);
            // Grants taken after the change show the bus's bytes as well.
            b.holder.take(*b.generator, true, kAddress);
            expectGrantsShowTheBus(b);
        }
    }
}

}  // namespace test_DirectGrants
