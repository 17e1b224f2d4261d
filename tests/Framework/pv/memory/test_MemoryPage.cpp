/*
 * Sends single requests and bursts to a MemoryPage and checks the returned bytes, the status per
 * beat and per request, the calls a device receives and the events traced. A test first sets
 * modes, storage regions, fill pattern or slave configuration, and then builds the page; later
 * changes reach an existing page through calls such as applyReadModes or deriveStorage. Requests
 * carry bus addresses, while the page's storage and mode accessors take offsets into the page. The
 * scripted device functions keep their answers and observations in global vectors, which a test
 * has to reset before relying on them.
 */
#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/MemoryPage.h"

#include "MemoryPageFixture.h"
#include "SlaveTraceRecorder.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace page_test {

using pv::MemoryPage;
using pv_test::load32;
using pv_test::load64;
using pv_test::Reader;
using pv_test::Writer;

// Bus address of the page in most tests. Requests and mode runs add it, page accessors do not: the
// byte sent to kBase + 0x20 is found again at readStorage(0x20).
constexpr std::uint64_t kBase = 0x1000;

// ---------------------------------------------------------------------------
// Granules, modes and storage

using MemoryPageGranules = pv_test::MemoryPageTest;

// Splitting replaces one granule by several, so each new granule needs its own pointer into the
// same block. A null pointer has to stay null: advanced by 0x300 it would look like real storage.
TEST_F(MemoryPageGranules, SplitAdvancesStoragePointersAndKeepsNullOnes)
{
    auto page = makePage();
    std::uint8_t const* const fill = page->granuleAt(0).readStorage;
    // A new page reads from the shared fill and has no storage to write to yet, so both kinds of
    // pointer are present for the split below.
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(page->granuleAt(0).writeStorage, nullptr);

    page->split(8);

    // 0x1000 bytes in granules of 1 << 8 bytes make 16, and granule 3 starts at 3 * 0x100 = 0x300.
    ASSERT_EQ(page->granuleCount(), 16u);
    EXPECT_EQ(page->granuleAt(3).readStorage, fill + 0x300);
    for (std::uint32_t i = 0; i < page->granuleCount(); ++i) {
        EXPECT_EQ(page->granuleAt(i).writeStorage, nullptr) << i;
        EXPECT_EQ(page->granuleAt(i).flags, page->granuleAt(0).flags) << i;
    }
    page->split(10);  // never coarsens
    EXPECT_EQ(page->granuleShift(), 8u);
}

// One arrangement of aborting runs on an otherwise plain page, with the granule size it must lead
// to.
struct ModeLayout
{
    char const* name;
    std::vector<pv::AddressRange> aborting;  // bus addresses, inclusive
    // Log2 of the expected granule size: 12 is the whole page as one granule, 0 is one granule per
    // byte.
    std::uint32_t shift;
};

// Granules take the largest power of two that every mode boundary inside the page is a multiple
// of. Boundaries at 0x100 and 0x800 give 0x100, so shift 8; the single byte at 5 has boundaries at
// 5 and 6, which leaves shift 0. Ends of a run that lie outside the page, or on its edge, do not
// count.
TEST_F(MemoryPageGranules, ModeBoundariesDivideThePageOnlyAsFinelyAsNeeded)
{
    ModeLayout const layouts[] = {
        {"uniform", {}, 12},
        {"boundary at 0x800", {{kBase + 0x800, kBase + 0xFFF}}, 11},
        {"boundaries at 0x100 and 0x800", {{kBase + 0x100, kBase + 0x7FF}}, 8},
        {"a run that starts before the page", {{0x10, kBase + 0x7FF}}, 11},
        {"a run over the whole page", {{0x10, kBase + 0x1FFF}}, 12},
        {"one byte", {{kBase + 0x5, kBase + 0x5}}, 0},
    };
    for (auto const& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // The maps belong to the fixture and outlive one pass, so the runs of the previous layout
        // are overwritten first. The third argument is the read mode and the fourth the write
        // mode.
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
        for (auto const& r : layout.aborting)
            setModes(r.first, r.last, pv::ACCESSMODE_ABORT, pv::ACCESSMODE_DEVICE);
        auto page = makePage();
        EXPECT_EQ(page->granuleShift(), layout.shift);
        // Checking each byte, not one per granule, also catches a run that is placed correctly but
        // ends a byte early or late.
        for (std::uint64_t offset = 0; offset < MemoryPage::kPageSize; ++offset) {
            bool inside = false;
            // The comparison uses bus addresses because a run may start before the page or end
            // after it, where a page offset would be meaningless.
            for (auto const& r : layout.aborting)
                inside = inside || (kBase + offset >= r.first && kBase + offset <= r.last);
            ASSERT_EQ(page->readMode(offset), inside ? pv::ACCESSMODE_ABORT : pv::ACCESSMODE_MEMORY) << offset;
            ASSERT_EQ(page->writeMode(offset), inside ? pv::ACCESSMODE_DEVICE : pv::ACCESSMODE_MEMORY) << offset;
        }
    }
}

// A joined page has one read pointer for all its bytes, so bytes written in different granules and
// bytes still showing the fill must all be readable through it. The test writes into two granules,
// makes the modes uniform, joins and reads both kinds back.
TEST_F(MemoryPageGranules, JoiningAgainKeepsEveryWrittenByte)
{
    slave_->setFillPattern(0x11111111, 0x22222222);
    // Boundaries at 0x100 and 0x200 split the page into 256-byte granules.
    setModes(kBase + 0x100, kBase + 0x1FF, pv::ACCESSMODE_ABORT, pv::ACCESSMODE_ABORT);
    auto page = makePage();
    ASSERT_EQ(page->granuleShift(), 8u);
    Writer writer;
    std::uint8_t value[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    // Offset 0x10 lies in granule 0 and 0x304 in granule 3, so two separate granules have written
    // bytes when they are joined.
    ASSERT_EQ(writer.send(*page, kBase + 0x10, 2, value), pv::TxStatusOK);
    ASSERT_EQ(writer.send(*page, kBase + 0x304, 2, value), pv::TxStatusOK);

    // This changes the fixture's maps; the next two calls hand them to the page. Joining comes
    // after that, once the page no longer needs different modes in different granules.
    setModes(kBase, kBase + 0xFFF, pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
    page->applyReadModes(readModes);
    page->applyWriteModes(writeModes);
    ASSERT_TRUE(page->mapIsUniform(readModes));
    page->join();

    EXPECT_EQ(page->granuleShift(), 12u);
    Reader reader;
    std::uint8_t out[8] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x10, 2, out), pv::TxStatusOK);
    // The bytes A1 B2 C3 D4 load little-endian, so the first one is the lowest.
    EXPECT_EQ(load32(out), 0xD4C3B2A1u);
    ASSERT_EQ(reader.send(*page, kBase + 0x304, 2, out), pv::TxStatusOK);
    EXPECT_EQ(load32(out), 0xD4C3B2A1u);
    ASSERT_EQ(reader.send(*page, kBase + 0x808, 3, out), pv::TxStatusOK);
    EXPECT_EQ(load64(out), 0x2222222211111111u) << "never-written bytes keep reading the fill pattern";
}

// The page is constructed directly and never given storage, unlike those from makePage. A null
// pointer must come back as null instead of null plus 0x123, which a caller would take for usable
// memory.
TEST_F(MemoryPageGranules, APageThatNeverGotStorageHandsOutNull)
{
    MemoryPage page(kBase, *slave_);
    std::uint64_t limit = 0;
    EXPECT_EQ(page.readPointer(0x123, &limit), nullptr);
    // The limit is the first bus address after the granule, not the last one in it, and it is set
    // even when the pointer is null.
    EXPECT_EQ(limit, kBase + 0x1000);
    EXPECT_EQ(page.readStorage(0x123), nullptr);
    // The flag marks granules whose pointer somebody may hold and that need revoking; a null
    // answer leaves nothing to revoke.
    EXPECT_EQ(page.granuleAt(0).flags & MemoryPage::kReadHandedOut, 0) << "nothing was handed out";

    page.split(8);
    EXPECT_EQ(page.readPointer(0x123, &limit), nullptr);
    // Offset 0x123 is now in granule 1, which covers 0x100 to 0x1FF, so the limit moves down to
    // 0x1200.
    EXPECT_EQ(limit, kBase + 0x200);
}

// With storage provided for writing only, the two directions of a granule point to different
// memory. The buffer is preset to 0x5A so that a read taken from it by mistake would show.
TEST_F(MemoryPageGranules, WriteOnlyProvidedStorageReadsTheFillAndTakesTheWrites)
{
    slave_->setFillPattern(0xCAFEF00D, 0xCAFEF00D);
    std::vector<std::uint8_t> provided(0x1000, 0x5A);
    // The region holds the host address minus the bus address, so adding a bus address gives the
    // host byte: 0x1040 leads to provided[0x40]. The subtraction may wrap, which the unsigned
    // addition undoes.
    regions.assign(kBase, kBase + 0xFFF,
                   pv::StorageRegion{pv::StorageRegion::kWrite,
                                     std::uint64_t(reinterpret_cast<std::uintptr_t>(provided.data())) - kBase, 0, 0});
    auto page = makePage();
    Reader reader;
    Writer writer;
    std::uint8_t out[4] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x40, 2, out), pv::TxStatusOK);
    EXPECT_EQ(load32(out), 0xCAFEF00Du);

    std::uint8_t value[4] = {1, 2, 3, 4};
    ASSERT_EQ(writer.send(*page, kBase + 0x40, 2, value), pv::TxStatusOK);
    EXPECT_EQ(load32(&provided[0x40]), 0x04030201u);
}

// The page keeps its own bytes while an owner's storage covers them, and returns to them once that
// storage is withdrawn. What was written meanwhile went into the owner's storage and leaves with
// it.
TEST_F(MemoryPageGranules, WithdrawnStorageGivesBackWhatThePageHadWritten)
{
    slave_->setFillPattern(0x0F0F0F0F, 0x0F0F0F0F);
    auto page = makePage();
    Writer writer;
    std::uint8_t value[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_EQ(writer.send(*page, kBase + 0x20, 2, value), pv::TxStatusOK);

    std::vector<std::uint8_t> provided(0x800, 0x33);
    auto const host = std::uint64_t(reinterpret_cast<std::uintptr_t>(provided.data()));
    // Only the lower half of the page is covered, so the provided buffer needs just 0x800 bytes.
    regions.assign(kBase, kBase + 0x7FF, pv::StorageRegion{pv::StorageRegion::kReadWrite, host - kBase, 0, 0});
    // The page takes up changed regions here; a request sent earlier would still use the pointers
    // derived before.
    page->deriveStorage(regions, false, slave_->fillPage());
    Reader reader;
    std::uint8_t out[4] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x20, 2, out), pv::TxStatusOK);
    EXPECT_EQ(load32(out), 0x33333333u);
    // This write lands in the provided buffer and not in the page's own bytes, which the last
    // check of the test relies on.
    ASSERT_EQ(writer.send(*page, kBase + 0x40, 2, value), pv::TxStatusOK);

    // A default region provides nothing, and assigning it over the old range withdraws the
    // storage.
    regions.assign(kBase, kBase + 0x7FF, pv::StorageRegion{});
    page->deriveStorage(regions, false, slave_->fillPage());
    // No granule may keep a pointer into the buffer, since its owner may free it after withdrawing
    // it. The addresses are compared as integers because ordering pointers into different objects
    // is not specified by the language.
    for (std::uint32_t i = 0; i < page->granuleCount(); ++i) {
        auto const read = std::uint64_t(reinterpret_cast<std::uintptr_t>(page->granuleAt(i).readStorage));
        auto const write = std::uint64_t(reinterpret_cast<std::uintptr_t>(page->granuleAt(i).writeStorage));
        EXPECT_FALSE(read >= host && read < host + provided.size()) << "granule " << i;
        EXPECT_FALSE(write >= host && write < host + provided.size()) << "granule " << i;
    }
    // Offset 0x20 was written before the buffer arrived, so DE AD BE EF is read again instead of
    // the buffer's 0x33.
    ASSERT_EQ(reader.send(*page, kBase + 0x20, 2, out), pv::TxStatusOK);
    EXPECT_EQ(load32(out), 0xEFBEADDEu) << "written before the storage was provided";
    ASSERT_EQ(reader.send(*page, kBase + 0x40, 2, out), pv::TxStatusOK);
    EXPECT_EQ(load32(out), 0x0F0F0F0Fu) << "written only into the withdrawn storage";
}

// ---------------------------------------------------------------------------
// Read and write paths

using MemoryPageAccess = pv_test::MemoryPageTest;

// Answers of the scripted device, one per call in order. The call number is the size of
// gDeviceAddresses, so clearing that vector also starts the script again from its first entry.
std::vector<std::uint32_t> gDeviceStatuses;
std::vector<std::uint64_t> gDeviceAddresses;
std::vector<std::uint32_t> gDeviceWidths;

// Records the access, fills the buffer with 0xEE and returns the scripted status of this call. A
// call beyond the end of the script succeeds with 1, so an unexpected extra beat shows in the
// recorded addresses and not as a failure.
pv::Tx_Result scriptedDeviceRead(void*, pv::ReadTransaction transaction)
{
    // Taken before the address is appended, otherwise the first call would already read entry 1.
    std::size_t const call = gDeviceAddresses.size();
    gDeviceAddresses.push_back(transaction.address);
    gDeviceWidths.push_back(transaction.widthLog2);
    // A transaction may come without a buffer. The fill covers exactly one beat: widthLog2 of 2
    // sets 4 bytes.
    if (transaction.data != nullptr)
        std::memset(transaction.data, 0xEE, std::size_t(1) << transaction.widthLog2);
    return pv::Tx_Result(call < gDeviceStatuses.size() ? gDeviceStatuses[call] : 1);
}

// The counterpart for writes shares the script and the records with reads, and does not look at
// the data it is given.
pv::Tx_Result scriptedDeviceWrite(void*, pv::WriteTransaction transaction)
{
    std::size_t const call = gDeviceAddresses.size();
    gDeviceAddresses.push_back(transaction.address);
    gDeviceWidths.push_back(transaction.widthLog2);
    return pv::Tx_Result(call < gDeviceStatuses.size() ? gDeviceStatuses[call] : 1);
}

// A slave 4 bytes wide, so an 8-byte request has to be carried out as two beats.
class NarrowSlave : public pv_test::MemoryPageTest
{
protected:
    NarrowSlave() : MemoryPageTest(2)
    {
        // The vectors are global and still hold what an earlier test in the same process left, so
        // each test of this fixture starts with an empty script.
        gDeviceStatuses.clear();
        gDeviceAddresses.clear();
        gDeviceWidths.clear();
        slave_->device.read.bind(nullptr, &scriptedDeviceRead);
    }
};

// The device's answers to the lower and the upper beat, and the one status the caller must get for
// both.
struct BeatStatuses
{
    std::uint32_t first;
    std::uint32_t second;
    std::uint32_t merged;
};

// An 8-byte read at 0x20 reaches the device as two 4-byte reads at 0x20 and 0x24. The caller asked
// for one beat, so the two answers have to be merged into one status, independent of their order.
TEST_F(NarrowSlave, WideReadBecomesNarrowBeatsWithTheMergedStatus)
{
    // Errors (2) win over unmonitored exclusives (7) and answered accesses
    // (5), whichever beat they came from; 7 and 5 win over success.
    BeatStatuses const cases[] = {
        {1, 1, 1}, {1, 2, 2}, {2, 1, 2}, {7, 2, 2}, {2, 7, 2}, {5, 2, 2}, {7, 1, 7}, {1, 7, 7}, {5, 1, 5},
    };
    // Device mode over the whole page sends each beat to the scripted device, which decides its
    // status.
    setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
    auto page = makePage();
    Reader reader;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        gDeviceStatuses = {c.first, c.second};
        // Without this the second case would continue at script entry 2, past its two answers, and
        // get the default success.
        gDeviceAddresses.clear();
        gDeviceWidths.clear();
        std::uint8_t data[8] = {};
        std::uint8_t status[1] = {0};
        reader.send(*page, kBase + 0x20, 3, data, 1, status);
        EXPECT_EQ(gDeviceAddresses, (std::vector<std::uint64_t>{kBase + 0x20, kBase + 0x24}));
        EXPECT_EQ(gDeviceWidths, (std::vector<std::uint32_t>{2, 2}));
        EXPECT_EQ(status[0], c.merged);
        EXPECT_EQ(reader.record.log2Size, 3) << "the request is restored";
        EXPECT_EQ(reader.record.beats, 1u);
        // The caller's array has room for one status although two beats were run, so the request
        // must end up pointing to that array again.
        EXPECT_EQ(reader.record.statusArray, status);
    }
}

TEST_F(NarrowSlave, WideMemoryReadAcrossGranulesTakesTheLargerStatus)
{
    // The aborting word has boundaries at 0x24 and 0x28, giving 4-byte granules: the lower half of
    // the 8-byte read is plain memory, the upper half aborts.
    setModes(kBase + 0x24, kBase + 0x27, pv::ACCESSMODE_ABORT, pv::ACCESSMODE_ABORT);
    auto page = makePage();
    Reader reader;
    std::uint8_t data[8] = {};
    std::uint8_t status[1] = {0};
    EXPECT_EQ(reader.send(*page, kBase + 0x20, 3, data, 1, status), pv::TxStatusAbort);
    EXPECT_EQ(status[0], pv::TxStatusAbort);

    // The same bytes requested as two beats keep a status each, while the request as a whole still
    // reports the abort.
    std::uint8_t statuses[2] = {};
    EXPECT_EQ(reader.send(*page, kBase + 0x20, 2, data, 2, statuses), pv::TxStatusAbort);
    EXPECT_EQ(statuses[0], pv::TxStatusOK);
    EXPECT_EQ(statuses[1], pv::TxStatusAbort);
}

// Beats of the slave's width would carry an exclusive or atomic access out
// as plain accesses: it fails as one the page cannot monitor (7) or perform
// (not supported), and nothing is written.
TEST_F(NarrowSlave, WideExclusivesAndAtomicsFailInsteadOfBecomingPlainBeats)
{
    // The slave is set to perform atomics, so the 8-byte atomic below fails because of its width
    // and not because atomics are switched off.
    configure([](pv::slave_config_t& c) { c.setMemoryAtomics(); });
    // Width matters for the atomic only: the 4-byte exclusive store fits the slave and still fails
    // with 7. For an atomic, status 5 says only that the request was answered; whether it was
    // performed stands in the AtomicAccess.
    struct
    {
        char const* label;
        std::uint32_t attributeBits;
        bool atomic;
        bool write;
        std::int32_t log2Size;
        std::uint32_t status;
    } const cases[] = {
        {"8-byte exclusive store", pv::TransactionAttributes::kExclusive, false, true, 3, 7},
        {"4-byte exclusive store", pv::TransactionAttributes::kExclusive, false, true, 2, 7},
        {"8-byte exclusive load", pv::TransactionAttributes::kExclusive, false, false, 3, 7},
        {"8-byte atomic", 0, true, false, 3, 5},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto page = makePage();
        // Memory starts at 5. A plain store would leave all ones and a performed add would leave
        // 8, so finding 5 afterwards rules out both.
        std::memcpy(page->writeStorage(0x40), "\x05\x00\x00\x00\x00\x00\x00\x00", 8);
        pv::TransactionAttributes attributes;
        attributes.attributes = c.attributeBits;
        pv::AtomicAccess atomic;
        std::uint8_t const operand[8] = {3};
        atomic.init(far_atomic::Add, false, true, operand, 8);
        pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
        // The attribute marks the request as atomic and the payload carries the operation. It has
        // to be set before the Reader below is built from these attributes.
        if (c.atomic)
            attributes.fourthWord = pv::UserPayloadBase::kAtomic;
        std::uint8_t data[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::uint8_t status[1] = {0xEE};
        std::uint32_t result;
        if (c.write) {
            Writer writer(attributes);
            result = writer.send(*page, kBase + 0x40, c.log2Size, data, 1, status);
        } else {
            Reader reader(attributes);
            reader.record.payload = c.atomic ? &payload : nullptr;
            result = reader.send(*page, kBase + 0x40, c.log2Size, data, 1, status);
        }
        EXPECT_EQ(result, c.status);
        EXPECT_EQ(load64(page->readStorage(0x40)), 5u);
        if (c.atomic) {
            EXPECT_EQ(atomic.handled, 1);
            EXPECT_EQ(atomic.status, pv::AtomicAccess::NotSupported);
        } else {
            EXPECT_EQ(status[0], c.status);
        }
    }
}

// The first pattern is the low half of an aligned doubleword and the second the high half, so the
// value read here is 0x89ABCDEF01234567.
TEST_F(MemoryPageAccess, FillPatternsMakeTheHalvesOfA64BitRead)
{
    std::uint32_t const p1 = 0x01234567;
    std::uint32_t const p2 = 0x89ABCDEF;
    slave_->setFillPattern(p1, p2);
    auto page = makePage();
    Reader reader;
    std::uint8_t data[8] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x7F8, 3, data), pv::TxStatusOK);
    EXPECT_EQ(load64(data), (std::uint64_t(p2) << 32) | p1);
}

// The location is first written with a plain store, so the failed exclusive can be shown to leave
// known bytes, 0x06070809, in place.
TEST_F(MemoryPageAccess, UnmonitoredExclusivesReturn7AndWriteNothing)
{
    auto page = makePage();
    Writer writer;
    std::uint8_t value[4] = {9, 8, 7, 6};
    ASSERT_EQ(writer.send(*page, kBase + 0x100, 2, value), pv::TxStatusOK);

    pv::TransactionAttributes exclusive;
    exclusive.attributes = pv::TransactionAttributes::kExclusive;
    Writer exclusiveWriter(exclusive);
    Reader exclusiveReader(exclusive);
    std::uint8_t other[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The beat's status byte says so too, whatever the caller left there.
    std::uint8_t status[1] = {0xEE};
    EXPECT_EQ(exclusiveWriter.send(*page, kBase + 0x100, 2, other, 1, status), pv::TxStatusExclusiveFailed);
    EXPECT_EQ(status[0], pv::TxStatusExclusiveFailed);
    EXPECT_EQ(load32(page->readStorage(0x100)), 0x06070809u);
    std::uint8_t out[4] = {};
    // Set back to a value no outcome uses; otherwise the 7 left by the store would also satisfy
    // the check on the load.
    status[0] = 0xEE;
    EXPECT_EQ(exclusiveReader.send(*page, kBase + 0x100, 2, out, 1, status), pv::TxStatusExclusiveFailed);
    EXPECT_EQ(status[0], pv::TxStatusExclusiveFailed);
}

// Here the page passes the exclusive on instead of failing it with 7, and the device's answer
// becomes the result, even though the address is plain memory.
TEST_F(MemoryPageAccess, ExclusivesGoToTheDeviceWhenTheSlaveSaysSo)
{
    configure([](pv::slave_config_t& c) { c.exclusivesToDevice = 1; });
    // This fixture does not reset the global script, and a leftover address would shift the script
    // as well as break the comparison below.
    gDeviceAddresses.clear();
    gDeviceStatuses = {1};
    slave_->device.write.bind(nullptr, &scriptedDeviceWrite);
    auto page = makePage();
    pv::TransactionAttributes exclusive;
    exclusive.attributes = pv::TransactionAttributes::kExclusive;
    Writer writer(exclusive);
    std::uint8_t value[4] = {1, 2, 3, 4};
    EXPECT_EQ(writer.send(*page, kBase + 0x100, 2, value), pv::TxStatusOK);
    EXPECT_EQ(gDeviceAddresses, (std::vector<std::uint64_t>{kBase + 0x100}));
}

// The operation decides the route before the mode does: an Evict to plain memory still reaches the
// device, with its address unchanged.
TEST_F(MemoryPageAccess, MaintenanceOnPlainMemoryGoesToTheDevice)
{
    // Each class of transaction is served here. With a mask of 0, as in the next test, the request
    // would complete without any access.
    configure([](pv::slave_config_t& c) { c.transactionKindMask = ~0u; });
    gDeviceAddresses.clear();
    gDeviceStatuses = {1};
    slave_->device.read.bind(nullptr, &scriptedDeviceRead);
    auto page = makePage();
    Reader reader;
    reader.record.operation = std::uint32_t(pv::BusOperation::Evict);
    std::uint8_t data[4] = {};
    EXPECT_EQ(reader.send(*page, kBase + 0x40, 2, data), pv::TxStatusOK);
    EXPECT_EQ(gDeviceAddresses, (std::vector<std::uint64_t>{kBase + 0x40}));
}

// The status alone does not tell that data was delivered: this read reports success while the
// buffer keeps its 0xAB bytes.
TEST_F(MemoryPageAccess, AnUnservedClassCompletesWithoutTouchingTheBuffer)
{
    configure([](pv::slave_config_t& c) { c.transactionKindMask = 0; });
    auto page = makePage();
    Reader reader;
    std::uint8_t data[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(reader.send(*page, kBase + 0x40, 2, data), pv::TxStatusOK);
    EXPECT_EQ(load32(data), 0xABABABABu);
}

// What a read and a write must do under one access mode.
struct ModeCase
{
    pv::accessMode mode;
    std::uint32_t readStatus;
    // Content of the caller's buffer after the read; 0xABABABAB is its preset and means the read
    // left it alone.
    std::uint32_t readValue;
    std::uint32_t writeStatus;
    bool written;
};

// An abort leaves the buffer and the memory as they were, while an ignored access succeeds, reads
// as zero and drops the write. Mode value 9 is treated the same way as ACCESSMODE_IGNORE.
TEST_F(MemoryPageAccess, ModesDecideWhatReadsAndWritesDo)
{
    ModeCase const cases[] = {
        {pv::ACCESSMODE_MEMORY, 1, 0x04030201, 1, true},
        {pv::ACCESSMODE_ABORT, 2, 0xABABABAB, 2, false},
        {pv::ACCESSMODE_IGNORE, 1, 0, 1, false},
        {pv::accessMode(9), 1, 0, 1, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        // The page is built and filled as plain memory first; the mode under test is applied
        // afterwards, so known bytes lie beneath it whatever that mode does.
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
        auto page = makePage();
        page->ensureStorage(0);
        std::memcpy(page->writeStorage(0x80), "\x01\x02\x03\x04", 4);
        setModes(0, ~std::uint64_t(0), c.mode, c.mode);
        page->applyReadModes(readModes);
        page->applyWriteModes(writeModes);
        Reader reader;
        Writer writer;
        std::uint8_t data[4] = {0xAB, 0xAB, 0xAB, 0xAB};
        std::uint8_t status[1] = {0};
        EXPECT_EQ(reader.send(*page, kBase + 0x80, 2, data, 1, status), c.readStatus);
        EXPECT_EQ(load32(data), c.readValue);
        EXPECT_EQ(status[0], c.readStatus);
        std::uint8_t value[4] = {9, 9, 9, 9};
        EXPECT_EQ(writer.send(*page, kBase + 0x80, 2, value), c.writeStatus);
        // The storage pointer goes around the modes, so this sees the actual memory even where a
        // read request would abort or return zero.
        EXPECT_EQ(load32(page->readStorage(0x80)) == 0x09090909u, c.written);
    }
}

/// A device that keeps the fields of the last transaction it was handed and
/// answers with `status`; with `page` set it makes the page plain memory in
/// both directions during the access, as an owner changing modes would.
struct RecordingDevice
{
    // Copy of one transaction's fields, compared after the access is over. The attributes are
    // copied by value, while data, beatStatus and request are kept as pointers to check their
    // identity.
    struct Seen
    {
        std::uint64_t address;
        std::uint32_t widthLog2;
        std::uint8_t const* data;
        pv::TransactionAttributes attributes;
        std::uint32_t beats;
        std::uint32_t beatsDone;
        std::uint8_t* beatStatus;
        pv::Request* request;
        bool debug;
    };

    // Read and write transactions share these field names, so one body serves the four entry
    // points; debug tells which kind was called.
    template <class Transaction>
    pv::Tx_Result take(Transaction const& t, bool debug)
    {
        ++calls;
        seen = Seen{
            t.address, t.widthLog2, t.data,       t.attributes != nullptr ? *t.attributes : pv::TransactionAttributes{},
            t.beats,   t.beatsDone, t.beatStatus, t.request,
            debug};
        // The modes change while the page is still waiting for the device, so the page has to look
        // at the granule again after the call to decide whether to flag the request.
        if (page != nullptr) {
            pv::RangeMap<pv::accessMode> const memory{pv::ACCESSMODE_MEMORY};
            page->applyReadModes(memory);
            page->applyWriteModes(memory);
        }
        return pv::Tx_Result(status);
    }
    // Binds this object's address, so the object must stay in place for as long as the slave can
    // call it. Debug and ordinary accesses get separate entries, which lets a test see which one
    // the page chose.
    void bind(pv::Device& device)
    {
        device.read.bind(this, [](void* self, pv::ReadTransaction t) {
            return static_cast<RecordingDevice*>(self)->take(t, false);
        });
        device.debugRead.bind(
            this, [](void* self, pv::ReadTransaction t) { return static_cast<RecordingDevice*>(self)->take(t, true); });
        device.write.bind(this, [](void* self, pv::WriteTransaction t) {
            return static_cast<RecordingDevice*>(self)->take(t, false);
        });
        device.debugWrite.bind(this, [](void* self, pv::WriteTransaction t) {
            return static_cast<RecordingDevice*>(self)->take(t, true);
        });
    }

    std::uint32_t status = pv::TxStatusOK;
    pv::MemoryPage* page = nullptr;
    int calls = 0;
    Seen seen{};
};

// One single-beat access to a device-mode page, the device's behaviour and the outcome expected
// from both.
struct DeviceBeatCase
{
    char const* name;
    bool write;
    std::int32_t log2Size;
    std::uint64_t offset;
    bool statusArray;
    bool debug;
    std::uint32_t deviceStatus;
    // Makes the device switch the page to plain memory during the access.
    bool deviceMakesMemory;
    // What the device is handed and what the request holds afterwards.
    bool beatStatusHandedOver;
    bool flagged;
};

// One beat on a device-mode granule, whichever way the page serves it (a
// plain beat on its own, a debug beat beat by beat): the device sees every
// field of the access once, its answer is the access's result and the beat's
// status, the beat is done, and the request is flagged only when the device
// left the granule plain memory.
TEST_F(MemoryPageAccess, ADeviceBeatHandsTheDeviceTheWholeAccessAndItsAnswerBack)
{
    // Debug beats differ in one point: the caller supplies a status array but the device gets no
    // pointer to it. The page has to store the device's answer there itself, which the check of
    // status[0] confirms.
    DeviceBeatCase const cases[] = {
        {"read byte", false, 0, 0x41, true, false, pv::TxStatusOK, false, true, false},
        {"read halfword", false, 1, 0x42, false, false, pv::TxStatusOK, false, false, false},
        {"read word aborted", false, 2, 0x44, true, false, pv::TxStatusAbort, false, true, false},
        {"read doubleword", false, 3, 0x48, true, false, pv::TxStatusOK, false, true, false},
        {"read making memory", false, 2, 0x44, true, false, pv::TxStatusOK, true, true, true},
        {"debug read", false, 2, 0x44, true, true, pv::TxStatusAbort, false, false, false},
        {"write byte", true, 0, 0x41, true, false, pv::TxStatusOK, false, true, false},
        {"write word aborted", true, 2, 0x44, false, false, pv::TxStatusAbort, false, false, false},
        {"write doubleword", true, 3, 0x48, true, false, pv::TxStatusOK, false, true, false},
        {"write making memory", true, 2, 0x44, true, false, pv::TxStatusOK, true, true, true},
        {"debug write", true, 2, 0x44, true, true, pv::TxStatusOK, false, false, false},
    };
    RecordingDevice device;
    device.bind(slave_->device);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
        auto page = makePage();
        device.calls = 0;
        device.status = c.deviceStatus;
        // Each case has its own page, destroyed at the end of the pass, so the pointer is set anew
        // or cleared each time.
        device.page = c.deviceMakesMemory ? page.get() : nullptr;
        pv::TransactionAttributes attributes;
        attributes.attributes =
            pv::TransactionAttributes::kPrivileged | (c.debug ? pv::TransactionAttributes::kDebug : 0);
        attributes.masterId = 0x00120034;
        attributes.userFlags = 0x5A;
        attributes.extendedId = 0x1122334455667788;
        std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint8_t status[1] = {0xEE};
        std::uint8_t* const statuses = c.statusArray ? status : nullptr;
        std::uint32_t result;
        pv::Request* record;
        if (c.write) {
            Writer writer(attributes);
            result = writer.send(*page, kBase + c.offset, c.log2Size, data, 1, statuses);
            record = &writer.record;
            EXPECT_EQ(writer.record.completedBeats, 1u);
            // The flag follows the direction of the access: the device makes both directions plain
            // memory, yet a write sets writeFlagged alone and a read readFlagged alone.
            EXPECT_EQ(writer.record.writeFlagged != 0, c.flagged);
            EXPECT_EQ(writer.record.readFlagged, 0);
        } else {
            Reader reader(attributes);
            result = reader.send(*page, kBase + c.offset, c.log2Size, data, 1, statuses);
            record = &reader.record;
            EXPECT_EQ(reader.record.completedBeats, 1u);
            EXPECT_EQ(reader.record.readFlagged != 0, c.flagged);
            EXPECT_EQ(reader.record.writeFlagged, 0);
        }
        EXPECT_EQ(result, c.deviceStatus);
        if (c.statusArray) {
            EXPECT_EQ(status[0], c.deviceStatus);
        }
        ASSERT_EQ(device.calls, 1);
        EXPECT_EQ(device.seen.address, kBase + c.offset);
        EXPECT_EQ(device.seen.widthLog2, std::uint32_t(c.log2Size));
        // The device works on the caller's own buffer, so a read needs no copy afterwards.
        EXPECT_EQ(device.seen.data, data);
        EXPECT_EQ(device.seen.attributes, attributes);
        EXPECT_EQ(device.seen.beats, 1u);
        EXPECT_EQ(device.seen.beatsDone, 0u);
        EXPECT_EQ(device.seen.beatStatus, c.beatStatusHandedOver ? status : nullptr);
        EXPECT_EQ(device.seen.request, record);
        EXPECT_EQ(device.seen.debug, c.debug);
    }
}

TEST_F(MemoryPageAccess, AtomicsRunInStorageOnlyWhenTheSlaveDoesThem)
{
    // The case without atomics comes first because configure changes the slave for the rest of the
    // test.
    for (bool atomics : {false, true}) {
        SCOPED_TRACE(atomics ? "memory does atomics" : "no atomics");
        if (atomics)
            configure([](pv::slave_config_t& c) { c.setMemoryAtomics(); });
        auto page = makePage();
        std::memcpy(page->writeStorage(0x40), "\x05\x00\x00\x00", 4);
        pv::AtomicAccess atomic;
        std::uint8_t const operand[4] = {3, 0, 0, 0};
        atomic.init(far_atomic::Add, false, true, operand, 4);
        pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
        pv::TransactionAttributes attributes;
        attributes.fourthWord = pv::UserPayloadBase::kAtomic;
        Reader reader(attributes);
        reader.record.payload = &payload;
        std::uint8_t data[4] = {};
        // Both cases return the same status, so a caller has to look at atomic.handled to learn
        // whether the operation ran.
        EXPECT_EQ(reader.send(*page, kBase + 0x40, 2, data), pv::TxStatusNoData);
        EXPECT_EQ(atomic.handled, atomics ? 1 : 0);
        // Performed, 5 + 3 gives 8 in memory with the old 5 handed back; otherwise memory stays at
        // 5.
        EXPECT_EQ(load32(page->readStorage(0x40)), atomics ? 8u : 5u);
        if (atomics) {
            EXPECT_EQ(atomic.status, pv::AtomicAccess::Performed);
            EXPECT_EQ(load32(atomic.oldValue), 5u);
        }
    }
}

// An unaligned access is allowed to cross granules but not the end of the page.
TEST_F(MemoryPageAccess, UnalignedAccessesReadTheirOwnBytesOrAreRefused)
{
    // Only the write mode of this word differs, which is enough to split the page into 4-byte
    // granules while reads stay plain on both sides of the boundary.
    setModes(kBase + 0x24, kBase + 0x27, pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_IGNORE);
    auto page = makePage();
    ASSERT_EQ(page->granuleShift(), 2u);
    for (std::uint32_t i = 0; i < 8; ++i)
        page->writeStorage(0x20 + i)[0] = std::uint8_t(0x10 + i);
    Reader reader;
    std::uint8_t data[16] = {};
    std::uint8_t status[2] = {};
    // The word at 0x22 takes bytes 0x12 and 0x13 from one granule and 0x14 and 0x15 from the next,
    // giving 0x15141312.
    EXPECT_EQ(reader.send(*page, kBase + 0x22, 2, data, 1, status), pv::TxStatusOK) << "across two granules";
    EXPECT_EQ(load32(data), 0x15141312u);
    EXPECT_EQ(status[0], pv::TxStatusOK);

    auto whole = makePage(0x8000);
    // Two 8-byte beats from 0x8FF4 end at 0x9004, beyond the page end at 0x9000. The burst is
    // refused as a whole: the first beat would fit, but its status is an abort too.
    EXPECT_EQ(reader.send(*whole, 0x8FF4, 3, data, 2, status), pv::TxStatusAbort) << "a burst past the page end";
    EXPECT_EQ(status[0], pv::TxStatusAbort);
    EXPECT_EQ(status[1], pv::TxStatusAbort);
}

// One burst: beats of 1 << log2Size bytes, starting at an offset into the page.
struct BurstCase
{
    char const* label;
    std::int32_t log2Size;
    std::uint32_t beats;
    std::uint32_t offset;
    bool smallGranules;  ///< a 4-byte block elsewhere splits the page into 4-byte granules
};

// A burst moves its beats one after the other in memory order, and nothing
// around it; every beat is done and the data pointer is back at the first.
TEST_F(MemoryPageAccess, BurstsMoveTheirBytesAndNothingAround)
{
    // The cases cover a long run of bytes from an unaligned start, a burst ending exactly at 0xFF0
    // + 0x10 = 0x1000, and beats narrower and wider than a granule.
    BurstCase const cases[] = {
        {"byte beats from an odd offset", 0, 1514, 0x00D, false},
        {"byte beats to the page end", 0, 0x10, 0xFF0, false},
        {"8-byte beats", 3, 32, 0x100, false},
        {"16-byte beats", 4, 4, 0x200, false},
        {"byte beats over 4-byte granules", 0, 0x41, 0x13, true},
        {"2-byte beats over 4-byte granules", 1, 0x20, 0x42, true},
        {"16-byte beats over 4-byte granules", 4, 3, 0x80, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
        // Boundaries at 0x800 and 0x804 force 4-byte granules. The bursts of these cases end by
        // 0xB0, so none of them touches the word whose writes are ignored.
        if (c.smallGranules)
            setModes(kBase + 0x800, kBase + 0x803, pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_IGNORE);
        auto page = makePage();
        ASSERT_EQ(page->granuleShift(), c.smallGranules ? 2u : 12u);
        std::uint32_t const total = c.beats << c.log2Size;
        // Up to 16 guard bytes on each side, clipped to the page: offset 0x00D leaves room for 13
        // before the burst, and a burst to the page end has none after it.
        std::uint32_t const before = std::min<std::uint32_t>(c.offset, 16);
        std::uint32_t const after = std::min<std::uint32_t>(0x1000 - c.offset - total, 16);
        // The burst's own range is preset too, so a byte the write skipped keeps 0xEE.
        for (std::uint32_t at = c.offset - before; at < c.offset + total + after; ++at)
            page->writeStorage(at)[0] = 0xEE;

        // Since 7 is odd, the values repeat only after 256 bytes, so beats that are swapped or
        // shifted within the burst show up as wrong data.
        std::vector<std::uint8_t> value(total);
        for (std::uint32_t i = 0; i < total; ++i)
            value[i] = std::uint8_t(i * 7 + 1);
        std::vector<std::uint8_t> status(c.beats, 0);
        Writer writer;
        ASSERT_EQ(writer.send(*page, kBase + c.offset, c.log2Size, value.data(), c.beats, status.data()),
                  pv::TxStatusOK);
        EXPECT_EQ(writer.record.completedBeats, c.beats);
        EXPECT_EQ(writer.record.data, value.data());
        EXPECT_EQ(std::count(status.begin(), status.end(), pv::TxStatusOK), std::ptrdiff_t(c.beats));
        for (std::uint32_t at = c.offset - before; at < c.offset + total + after; ++at) {
            bool const inside = at >= c.offset && at < c.offset + total;
            ASSERT_EQ(page->readStorage(at)[0], inside ? value[at - c.offset] : 0xEE) << "offset " << at;
        }

        // One byte more than the burst, to catch a read that runs past the end of the caller's
        // buffer.
        std::vector<std::uint8_t> out(total + 1, 0xAB);
        // Cleared so that the successes counted below come from the read and not from the earlier
        // write.
        std::fill(status.begin(), status.end(), 0);
        Reader reader;
        ASSERT_EQ(reader.send(*page, kBase + c.offset, c.log2Size, out.data(), c.beats, status.data()), pv::TxStatusOK);
        EXPECT_EQ(reader.record.completedBeats, c.beats);
        EXPECT_EQ(reader.record.data, out.data());
        EXPECT_EQ(std::count(status.begin(), status.end(), pv::TxStatusOK), std::ptrdiff_t(c.beats));
        EXPECT_TRUE(std::equal(value.begin(), value.end(), out.begin()));
        EXPECT_EQ(out[total], 0xAB) << "nothing past the burst";
    }
}

// Memory nobody wrote: a burst reads the fill pattern, or zeros where the page
// has no storage at all.
TEST_F(MemoryPageAccess, BurstsFromMemoryNeverWrittenReadTheFillOrZeros)
{
    // Little-endian, the two words make the bytes 0 to 7, so each fill byte equals its own address
    // modulo 8.
    slave_->setFillPattern(0x03020100, 0x07060504);
    auto page = makePage();
    Reader reader;
    std::uint8_t data[21];
    std::memset(data, 0xAB, sizeof data);
    ASSERT_EQ(reader.send(*page, kBase + 0x305, 0, data, 21), pv::TxStatusOK);
    // The burst starts at 0x305, so the first byte must be 5: the pattern follows the address, not
    // the start of the burst.
    for (std::uint32_t i = 0; i < 21; ++i)
        EXPECT_EQ(data[i], (0x305 + i) % 8) << "byte " << i;

    // This page gets read modes but no storage, so there is not even a fill to read from; zeros
    // must still replace the buffer's 0xAB.
    MemoryPage bare(kBase, *slave_);
    bare.applyReadModes(readModes);
    std::memset(data, 0xAB, sizeof data);
    ASSERT_EQ(reader.send(bare, kBase + 0x305, 0, data, 21), pv::TxStatusOK);
    EXPECT_EQ(std::count(data, data + 21, 0), 21);
}

// The 16-byte beat covers two granules whose storage lies in unrelated blocks, so it has to be
// moved in two halves and still report one status.
TEST_F(MemoryPageAccess, A128BitBeatSplitsAcrossEightByteGranulesAndReadsBack)
{
    std::uint8_t provided[8] = {};
    auto const host = std::uint64_t(reinterpret_cast<std::uintptr_t>(provided));
    // The provided doubleword has boundaries at 0x108 and 0x110, which gives 8-byte granules. The
    // offset subtracts the region's own start, so bus address 0x1108 leads to provided[0].
    regions.assign(kBase + 0x108, kBase + 0x10F,
                   pv::StorageRegion{pv::StorageRegion::kReadWrite, host - (kBase + 0x108), 0, 0});
    auto page = makePage();
    ASSERT_EQ(page->granuleShift(), 3u);
    Writer writer;
    Reader reader;
    std::uint8_t value[16];
    for (std::uint8_t i = 0; i < 16; ++i)
        value[i] = std::uint8_t(0xA0 + i);
    std::uint8_t status[1] = {};
    ASSERT_EQ(writer.send(*page, kBase + 0x100, 4, value, 1, status), pv::TxStatusOK);
    EXPECT_EQ(status[0], pv::TxStatusOK);
    EXPECT_EQ(std::memcmp(provided, value + 8, 8), 0) << "the upper half went to the provided storage";
    std::uint8_t out[16] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x100, 4, out), pv::TxStatusOK);
    EXPECT_EQ(std::memcmp(out, value, 16), 0);
}

// Answers a read and also offers direct access. The pointer belongs to the first address of the
// range, not to the address that was read.
pv::Tx_Result grantingDeviceRead(void* buffer, pv::ReadTransaction transaction)
{
    // The device serves [0x1400, 0x17FF] from its own buffer.
    transaction.request->readDirect = static_cast<std::uint8_t const*>(buffer);
    transaction.request->directRange = pv::AddressRange{kBase + 0x400, kBase + 0x7FF};
    return pv::Tx_Result(1);
}

// The granted memory belongs to the device and not to the page, but the page has to remember the
// grant so that a later revocation reaches the channel that holds the pointer.
TEST_F(MemoryPageAccess, ARangeTheDeviceGrantsIsRevokedWithThePage)
{
    static std::uint8_t deviceBuffer[0x400];
    slave_->device.read.bind(deviceBuffer, &grantingDeviceRead);
    setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
    auto page = makePage();
    Reader reader;
    // Asks for a direct pointer along with the data.
    reader.record.directWanted = 1;
    std::uint8_t data[4] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x500, 2, data), pv::TxStatusOK);
    // The granted range runs from 0x400 to 0x7FF, so 1 KiB granules describe it exactly and
    // granule 1 alone is marked as handed out.
    EXPECT_EQ(page->granuleShift(), 10u) << "split to the granted range";
    EXPECT_TRUE(page->granuleAt(1).flags & MemoryPage::kReadHandedOut);
    EXPECT_FALSE(page->granuleAt(2).flags & MemoryPage::kReadHandedOut);

    setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_ABORT, pv::ACCESSMODE_ABORT);
    page->applyReadModes(readModes);
    // The revocation names the whole page, and the channel must be told about the part it was
    // granted, starting at 0x400.
    page->revokeReadDirect({kBase, kBase + 0xFFF});
    EXPECT_TRUE(reader.recorder.revoked(kBase + 0x400));
}

/// Built before the fixture's slave, which keeps a pointer to it.
struct ContextHolder
{
    zg_test::TestSimulationContext context_;
};

/// A slave with a debug view, whose trace events the test reads back.
class TracedSlave : private ContextHolder, public pv_test::MemoryPageTest
{
protected:
    // Bases are built in the order they are declared, so context_ exists when its address is
    // passed on. The recorder follows last because it attaches to the finished slave. A width of 4
    // means 16-byte beats, so 128-bit accesses are not split.
    TracedSlave() : MemoryPageTest(4, &context_), recorder_(*slave_) {}

    slave_test::SlaveTraceRecorder recorder_;
};

// Tracked memory remembers for each byte whether it was written. A read that meets unwritten bytes
// still succeeds but is reported, with a mask of the bytes concerned.
TEST_F(TracedSlave, TrackedMemoryReportsTheNeverWrittenBytesOfARead)
{
    configure([](pv::slave_config_t& c) { c.trackedMemory = 1; });
    auto page = makePage();
    Writer writer;
    std::uint8_t byte[1] = {0x42};
    // Bytes 1 and 3 of the word are written one at a time, leaving gaps at 0 and 2.
    ASSERT_EQ(writer.send(*page, kBase + 0x201, 0, byte), pv::TxStatusOK);
    ASSERT_EQ(writer.send(*page, kBase + 0x203, 0, byte), pv::TxStatusOK);

    Reader reader;
    reader.record.directWanted = 1;
    std::uint8_t data[8] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x200, 2, data), pv::TxStatusOK);
    EXPECT_EQ(reader.record.readDirect, nullptr) << "tracked memory grants no direct pointer";
    ASSERT_EQ(recorder_.uninitialisedReads.size(), 1u);
    EXPECT_EQ(recorder_.uninitialisedReads[0].address, kBase + 0x200);
    EXPECT_EQ(recorder_.uninitialisedReads[0].width, 32u);
    // Bytes 0 and 2 unwritten: byte mask 0x5, traced as byte lanes.
    EXPECT_EQ(recorder_.uninitialisedReads[0].mask, 0x0000000000FF00FFu);
    EXPECT_EQ(recorder_.uninitialisedReads[0].mask2, 0u);

    ASSERT_EQ(reader.send(*page, kBase + 0x201, 0, data), pv::TxStatusOK);
    EXPECT_EQ(recorder_.uninitialisedReads.size(), 1u) << "a written byte reads without a report";
    std::uint8_t burst[32] = {};
    // Two 16-byte beats over unwritten memory add two reports to the first one, the second for
    // 0x300 + 0x10. A beat this wide needs both masks: mask for the lower eight bytes, mask2 for
    // the upper eight.
    ASSERT_EQ(reader.send(*page, kBase + 0x300, 4, burst, 2), pv::TxStatusOK);
    ASSERT_EQ(recorder_.uninitialisedReads.size(), 3u) << "one report per 128-bit beat";
    EXPECT_EQ(recorder_.uninitialisedReads[2].address, kBase + 0x310);
    EXPECT_EQ(recorder_.uninitialisedReads[2].width, 128u);
    EXPECT_EQ(recorder_.uninitialisedReads[2].mask, ~std::uint64_t(0));
    EXPECT_EQ(recorder_.uninitialisedReads[2].mask2, ~std::uint64_t(0));
}

// A burst write has to mark each byte it stores, not just the first one or whole words; the
// doubleword read around it reveals any byte missed or marked too many.
TEST_F(TracedSlave, TrackedMemoryCountsEveryByteOfABurstWrite)
{
    configure([](pv::slave_config_t& c) { c.trackedMemory = 1; });
    auto page = makePage();
    Writer writer;
    std::uint8_t const bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(writer.send(*page, kBase + 0x401, 0, const_cast<std::uint8_t*>(bytes), 5), pv::TxStatusOK);
    Reader reader;
    std::uint8_t data[8] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x400, 3, data), pv::TxStatusOK);
    // The burst filled bytes 1 to 5, and the bytes around them read as zero.
    EXPECT_EQ(load64(data), 0x0000050403020100u);
    ASSERT_EQ(recorder_.uninitialisedReads.size(), 1u);
    // Bytes 0, 6 and 7 unwritten: byte mask 0xC1.
    EXPECT_EQ(recorder_.uninitialisedReads[0].mask, 0xFFFF0000000000FFu);
}

// Reports keep the order of the accesses and tell them apart by direction: 0 for the store, 1 for
// the load. The non-secure attribute is carried over from the request.
TEST_F(TracedSlave, UnmonitoredExclusivesAreReportedWithTheirDirection)
{
    auto page = makePage();
    pv::TransactionAttributes exclusive;
    exclusive.attributes = pv::TransactionAttributes::kExclusive | pv::TransactionAttributes::kNonSecure;
    Writer writer(exclusive);
    Reader reader(exclusive);
    std::uint8_t data[4] = {};
    EXPECT_EQ(writer.send(*page, kBase + 0x44, 2, data), pv::TxStatusExclusiveFailed);
    EXPECT_EQ(reader.send(*page, kBase + 0x48, 2, data), pv::TxStatusExclusiveFailed);
    ASSERT_EQ(recorder_.unmonitoredExclusives.size(), 2u);
    EXPECT_EQ(recorder_.unmonitoredExclusives[0].address, kBase + 0x44);
    EXPECT_TRUE(recorder_.unmonitoredExclusives[0].nonSecure);
    EXPECT_EQ(recorder_.unmonitoredExclusives[0].direction, 0u);
    EXPECT_EQ(recorder_.unmonitoredExclusives[1].direction, 1u);
}

// Follows the traced operations through a page's life: storage set on building, grants on a read,
// and a clear on revocation.
TEST_F(TracedSlave, GrantsAndRevocationsAreTraced)
{
    auto page = makePage();
    ASSERT_EQ(recorder_.dmi.size(), 1u);
    EXPECT_EQ(recorder_.dmi[0].operation, 5u) << "SET_STORAGE when the page was built";
    // Gives the granule writable storage beforehand, so that a read can grant both directions. The
    // events so far are dropped afterwards to leave just those of the read and the revocation.
    page->makeWritable(0);
    recorder_.dmi.clear();

    Reader reader;
    std::uint8_t data[4] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x10, 2, data), pv::TxStatusOK);
    page->revokeReadDirect({kBase, kBase + 0xFFF});
    std::vector<std::uint32_t> operations;
    for (auto const& event : recorder_.dmi)
        operations.push_back(event.operation);
    // The read channel's read and write grants, then CLEAR.
    EXPECT_EQ(operations, (std::vector<std::uint32_t>{0, 1, 4}));
    // The read touched 4 bytes, but the grant covers the whole granule and is traced with its
    // start, its size and the host address of its first byte. The clear carries no storage.
    EXPECT_EQ(recorder_.dmi[0].address, kBase);
    EXPECT_EQ(recorder_.dmi[0].size, 0x1000u);
    EXPECT_EQ(recorder_.dmi[0].storage, std::uint64_t(reinterpret_cast<std::uintptr_t>(page->readStorage(0))));
    EXPECT_EQ(recorder_.dmi[2].storage, 0u);
    EXPECT_FALSE(reader.recorder.ranges.empty());

    // The first revocation took the grants back, so a second one has no holder left to inform.
    reader.recorder.ranges.clear();
    page->revokeReadDirect({kBase, kBase + 0xFFF});
    EXPECT_EQ(recorder_.dmi.back().operation, 4u) << "CLEAR is traced even with nothing handed out";
    EXPECT_TRUE(reader.recorder.ranges.empty()) << "but no channel is told";
}

// The granted range grows from the accessed granule in both directions while the neighbours are
// plain and their storage is contiguous. The read at 0x900 is in granule 2; granule 1 joins it,
// while the aborting granule 0 and the device granule 3 stop it.
TEST_F(MemoryPageAccess, DirectRangeSpansContiguousPlainGranules)
{
    setModes(kBase, kBase + 0x3FF, pv::ACCESSMODE_ABORT, pv::ACCESSMODE_ABORT);
    setModes(kBase + 0xC00, kBase + 0xFFF, pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
    auto page = makePage();
    ASSERT_EQ(page->granuleShift(), 10u);
    Reader reader;
    reader.record.directWanted = 1;
    std::uint8_t data[4] = {};
    ASSERT_EQ(reader.send(*page, kBase + 0x900, 2, data), pv::TxStatusOK);
    EXPECT_EQ(reader.record.directRange.first, kBase + 0x400);
    // The end of the range is inclusive: 0x1BFF is the last byte before the device granule.
    EXPECT_EQ(reader.record.directRange.last, kBase + 0xBFF);
    // The pointer belongs to the start of the range at 0x400, not to the accessed 0x900, so a user
    // adds the distance from directRange.first.
    EXPECT_EQ(reader.record.readDirect, page->readStorage(0x400));
    EXPECT_EQ(reader.record.grantingPage, static_cast<pv::RevokeTransaction*>(page.get()));
}

}  // namespace page_test
