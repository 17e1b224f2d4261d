#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/MemoryPage.h"

#include "MemoryPageFixture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace page_direct_test {

using pv::MemoryPage;
using pv_test::load32;
using pv_test::Reader;
using pv_test::Writer;

constexpr std::uint64_t kBase = 0x4000;
constexpr pv::AddressRange kPage{kBase, kBase + 0xFFF};

using MemoryPageDirect = pv_test::MemoryPageTest;

std::uint32_t readWord(MemoryPage& page, std::uint64_t offset)
{
    Reader reader;
    std::uint8_t data[4] = {};
    EXPECT_EQ(reader.send(page, kBase + offset, 2, data), pv::TxStatusOK);
    return load32(data);
}

void writeWord(MemoryPage& page, std::uint64_t offset, std::uint32_t value)
{
    Writer writer;
    std::uint8_t data[4];
    std::memcpy(data, &value, 4);
    EXPECT_EQ(writer.send(page, kBase + offset, 2, data), pv::TxStatusOK);
}

/// Asks for direct access with a 4-byte read at `offset`; the grant is in
/// the reader's record.
void grant(MemoryPage& page, Reader& reader, std::uint64_t offset = 0x10)
{
    reader.record.directWanted = 1;
    std::uint8_t data[4] = {};
    reader.send(page, kBase + offset, 2, data);
}

TEST_F(MemoryPageDirect, GrantedPointersSeeTheSameBytesAsOrdinaryAccesses)
{
    auto page = makePage(kBase);
    writeWord(*page, 0x10, 0);  // gives the page storage of its own
    Reader reader;
    grant(*page, reader);
    ASSERT_NE(reader.record.readDirect, nullptr);
    ASSERT_NE(reader.record.writeDirect, nullptr);
    ASSERT_EQ(reader.record.directRange.first, kBase);
    ASSERT_EQ(reader.record.directRange.last, kBase + 0xFFF);

    writeWord(*page, 0x20, 0x11223344);
    EXPECT_EQ(load32(reader.record.readDirect + 0x20), 0x11223344u);

    std::uint32_t const value = 0xA5A5F00D;
    std::memcpy(reader.record.writeDirect + 0xFFC, &value, 4);
    EXPECT_EQ(readWord(*page, 0xFFC), value);

    Writer writer;
    writer.record.directWanted = 1;
    std::uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_EQ(writer.send(*page, kBase + 0x30, 2, data), pv::TxStatusOK);
    EXPECT_EQ(writer.record.writeDirect, reader.record.writeDirect);
    EXPECT_EQ(load32(writer.record.readDirect + 0x30), 0x04030201u);
}

/// What a change works on: the maps the page follows and the fill page.
struct Maps
{
    pv::RangeMap<pv::accessMode>& readModes;
    pv::RangeMap<pv::accessMode>& writeModes;
    pv::RangeMap<pv::StorageRegion>& regions;
    MemoryPage const& fill;
};

/// A change to the page after a read and a write channel got direct
/// pointers, and what an ordinary read of offset 0x10 gives after it.
struct ChangeCase
{
    char const* name;
    /// The page's storage is provided (kind 3) before the grants.
    bool providedFirst;
    void (*change)(Maps&, MemoryPage&);
    std::uint32_t status;
    std::uint32_t value;
};

std::vector<std::uint8_t> gProvided(0x1000, 0x77);

pv::StorageRegion providedRegion(std::uint32_t kind)
{
    return pv::StorageRegion{kind, std::uint64_t(reinterpret_cast<std::uintptr_t>(gProvided.data())) - kBase, 0, 0};
}

ChangeCase const kChanges[] = {
    {"reads abort", false,
     [](Maps& m, MemoryPage& page) {
         m.readModes.assign(kBase, kBase + 0xFFF, pv::ACCESSMODE_ABORT);
         page.applyReadModes(m.readModes);
         page.revokeReadDirect(kPage);
     },
     pv::TxStatusAbort, 0},
    {"writes are ignored", false,
     [](Maps& m, MemoryPage& page) {
         m.writeModes.assign(kBase, kBase + 0xFFF, pv::ACCESSMODE_IGNORE);
         page.applyWriteModes(m.writeModes);
         page.revokeWriteDirect(kPage);
     },
     pv::TxStatusOK, 0x600D600D},
    {"storage provided", false,
     [](Maps& m, MemoryPage& page) {
         m.regions.assign(kBase, kBase + 0xFFF, providedRegion(pv::StorageRegion::kReadWrite));
         page.deriveStorage(m.regions, false, m.fill);
     },
     pv::TxStatusOK, 0x77777777},
    {"read storage provided over half the page", false,
     [](Maps& m, MemoryPage& page) {
         m.regions.assign(kBase, kBase + 0x7FF, providedRegion(pv::StorageRegion::kRead));
         page.deriveStorage(m.regions, false, m.fill);
     },
     pv::TxStatusOK, 0x77777777},
    {"provided storage withdrawn", true,
     [](Maps& m, MemoryPage& page) {
         m.regions.assign(kBase, kBase + 0xFFF, pv::StorageRegion{});
         page.deriveStorage(m.regions, false, m.fill);
     },
     pv::TxStatusOK, 0},
    {"page split, then joined", false,
     [](Maps&, MemoryPage& page) {
         page.split(8);
         page.join();
     },
     pv::TxStatusOK, 0x600D600D},
    {"one granule's read pointers revoked", false,
     [](Maps&, MemoryPage& page) {
         page.revokeReadDirect({kBase + 0x10, kBase + 0x13});
     },
     pv::TxStatusOK, 0x600D600D},
};

TEST_F(MemoryPageDirect, EveryChangeOfModesOrStorageRevokesTheGrants)
{
    for (auto const& c : kChanges) {
        SCOPED_TRACE(c.name);
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
        regions.assign(0, ~std::uint64_t(0), pv::StorageRegion{});
        if (c.providedFirst)
            regions.assign(kBase, kBase + 0xFFF, providedRegion(pv::StorageRegion::kReadWrite));
        auto page = makePage(kBase);
        if (!c.providedFirst)
            writeWord(*page, 0x10, 0x600D600D);
        Reader reader;
        grant(*page, reader);
        ASSERT_NE(reader.record.readDirect, nullptr);
        ASSERT_NE(reader.record.writeDirect, nullptr) << "the read channel holds a write pointer too";
        Writer writer;
        writer.record.directWanted = 1;
        std::uint8_t data[4];
        std::memcpy(data, reader.record.readDirect + 0x10, 4);
        writer.send(*page, kBase + 0x10, 2, data);
        ASSERT_NE(writer.record.writeDirect, nullptr);
        ASSERT_NE(writer.record.readDirect, nullptr) << "the write channel holds a read pointer too";

        Maps maps{readModes, writeModes, regions, slave_->fillPage()};
        c.change(maps, *page);

        EXPECT_TRUE(reader.recorder.revoked(kBase + 0x10)) << "read channel not told";
        EXPECT_TRUE(writer.recorder.revoked(kBase + 0x10)) << "write channel not told";

        Reader after;
        std::uint8_t out[4] = {};
        after.record.directWanted = 1;
        EXPECT_EQ(after.send(*page, kBase + 0x10, 2, out), c.status);
        if (c.status == pv::TxStatusOK) {
            EXPECT_EQ(load32(out), c.value);
            if (after.record.readDirect != nullptr) {
                std::uint64_t const at = kBase + 0x10 - after.record.directRange.first;
                EXPECT_EQ(load32(after.record.readDirect + at), c.value) << "a new grant matches the slow path";
            }
        }
    }
}

TEST_F(MemoryPageDirect, TheFirstWriteToFillStorageRevokesReadPointersIntoTheFill)
{
    slave_->setFillPattern(0x12345678, 0x12345678);
    auto page = makePage(kBase);
    Reader reader;
    grant(*page, reader);
    ASSERT_NE(reader.record.readDirect, nullptr);
    EXPECT_EQ(reader.record.writeDirect, nullptr) << "fill storage is never writable";

    writeWord(*page, 0x10, 0xABCD0123);

    EXPECT_TRUE(reader.recorder.revoked(kBase + 0x10));
    EXPECT_EQ(load32(reader.record.readDirect + 0x10), 0x12345678u) << "the fill itself is untouched";
    Reader again;
    grant(*page, again);
    EXPECT_EQ(load32(again.record.readDirect + 0x10), 0xABCD0123u);
}

TEST_F(MemoryPageDirect, AWatchingReaderRevokesWritePointersAndIsRevokedByTheNextWrite)
{
    auto page = makePage(kBase);
    writeWord(*page, 0x10, 1);
    Writer writer;
    writer.record.directWanted = 1;
    std::uint8_t data[4] = {};
    ASSERT_EQ(writer.send(*page, kBase + 0x10, 2, data), pv::TxStatusOK);
    ASSERT_NE(writer.record.writeDirect, nullptr);

    Reader watcher;
    watcher.record.writeTracking = 1;
    grant(*page, watcher);
    EXPECT_TRUE(writer.recorder.revoked(kBase));
    EXPECT_EQ(watcher.record.writeDirect, nullptr);
    ASSERT_NE(watcher.record.readDirect, nullptr);
    watcher.recorder.ranges.clear();

    writeWord(*page, 0x800, 2);
    EXPECT_TRUE(watcher.recorder.revoked(kBase)) << "the write revoked the watched read pointer";
}

/// Asks for direct access with a 1-byte read at `offset` (a wider one would
/// cross the granules of a page of one-byte granules and be served piecewise,
/// without a grant).
void grantByte(MemoryPage& page, Reader& reader, std::uint64_t offset = 0x10)
{
    reader.record.directWanted = 1;
    std::uint8_t byte = 0;
    reader.send(page, kBase + offset, 0, &byte);
}

/// A change inside the run of one-byte granules that earlier grants at 0x10
/// covered (own storage when `written`, else the fill), and the last offsets
/// the read and write grants at 0x10 reach after it.
struct RunChangeCase
{
    char const* name;
    bool written;
    void (*change)(Maps&, MemoryPage&);
    std::uint64_t readLast;
    std::uint64_t writeLast;
};

RunChangeCase const kRunChanges[] = {
    {"read mode of one byte to abort", true,
     [](Maps& m, MemoryPage& page) {
         m.readModes.assign(kBase + 0x800, kBase + 0x800, pv::ACCESSMODE_ABORT);
         page.applyReadModes(m.readModes);
         page.revokeReadDirect({kBase + 0x800, kBase + 0x800});
     },
     0x7FF, 0xFFE},
    {"write mode of one byte to ignore", true,
     [](Maps& m, MemoryPage& page) {
         m.writeModes.assign(kBase + 0x800, kBase + 0x800, pv::ACCESSMODE_IGNORE);
         page.applyWriteModes(m.writeModes);
         page.revokeWriteDirect({kBase + 0x800, kBase + 0x800});
     },
     0xFFE, 0x7FF},
    {"storage provided over 256 bytes", true,
     [](Maps& m, MemoryPage& page) {
         m.regions.assign(kBase + 0x900, kBase + 0x9FF, providedRegion(pv::StorageRegion::kReadWrite));
         page.deriveStorage(m.regions, false, m.fill);
     },
     0x8FF, 0x8FF},
    {"one byte of a page reading the fill written", false,
     [](Maps&, MemoryPage& page) {
         Writer writer;
         std::uint8_t byte = 0x5A;
         writer.send(page, kBase + 0x800, 0, &byte);
     },
     0x7FF, 0x10},
};

TEST_F(MemoryPageDirect, GrantsAfterAChangeInsideAGrantedRunStopAtTheChange)
{
    for (auto const& c : kRunChanges) {
        SCOPED_TRACE(c.name);
        setModes(0, ~std::uint64_t(0), pv::ACCESSMODE_MEMORY, pv::ACCESSMODE_MEMORY);
        setModes(kBase + 0xFFF, kBase + 0xFFF, pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
        regions.assign(0, ~std::uint64_t(0), pv::StorageRegion{});
        auto page = makePage(kBase);
        ASSERT_EQ(page->granuleShift(), 0u);
        if (c.written)
            for (std::uint64_t offset = 0; offset < 0xFFF; ++offset)
                page->makeWritable(offset);
        // Grants before the change, twice each, so that the second one finds
        // the run the first one walked.
        for (int i = 0; i < 2; ++i) {
            Reader reader;
            grantByte(*page, reader);
            ASSERT_EQ(reader.record.directRange.last, kBase + 0xFFE);
            if (c.written) {
                Writer writer;
                writer.record.directWanted = 1;
                std::uint8_t byte = 0;
                ASSERT_EQ(writer.send(*page, kBase + 0x10, 0, &byte), pv::TxStatusOK);
                ASSERT_EQ(writer.record.directRange.last, kBase + 0xFFE);
            }
        }

        Maps maps{readModes, writeModes, regions, slave_->fillPage()};
        c.change(maps, *page);

        Reader reader;
        grantByte(*page, reader);
        EXPECT_EQ(reader.record.directRange.first, kBase);
        EXPECT_EQ(reader.record.directRange.last, kBase + c.readLast);
        EXPECT_EQ(reader.record.readDirect, page->readStorage(0));
        Writer writer;
        writer.record.directWanted = 1;
        std::uint8_t byte = 0;
        ASSERT_EQ(writer.send(*page, kBase + 0x10, 0, &byte), pv::TxStatusOK);
        EXPECT_EQ(writer.record.directRange.last, kBase + c.writeLast);
    }
}

TEST_F(MemoryPageDirect, GrantsOverARunOfManyGranulesAreRevokedAfterEveryRegrant)
{
    setModes(kBase + 0xFFF, kBase + 0xFFF, pv::ACCESSMODE_DEVICE, pv::ACCESSMODE_DEVICE);
    auto page = makePage(kBase);
    for (std::uint64_t offset = 0; offset < 0xFFF; ++offset)
        page->makeWritable(offset);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Reader reader;
        grantByte(*page, reader);
        ASSERT_EQ(reader.record.directRange.last, kBase + 0xFFE);
        page->revokeReadDirect({kBase + 0x800, kBase + 0x800});
        EXPECT_TRUE(reader.recorder.revoked(kBase + 0x800));
    }

    // A watching reader takes back write pointers handed out after its own
    // grant, each time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Writer writer;
        writer.record.directWanted = 1;
        std::uint8_t byte = 0;
        ASSERT_EQ(writer.send(*page, kBase + 0x20, 0, &byte), pv::TxStatusOK);
        ASSERT_NE(writer.record.writeDirect, nullptr);
        Reader watcher;
        watcher.record.writeTracking = 1;
        grantByte(*page, watcher);
        EXPECT_TRUE(writer.recorder.revoked(kBase + 0x20));
        EXPECT_EQ(watcher.record.writeDirect, nullptr);
        watcher.recorder.ranges.clear();
        page->revokeReadDirect({kBase + 0x20, kBase + 0x20});
        EXPECT_TRUE(watcher.recorder.revoked(kBase + 0x20));
    }
}

TEST_F(MemoryPageDirect, DestroyingAPageLeavesItsChannelsEmpty)
{
    auto page = makePage(kBase);
    Reader reader;
    Writer writer;
    grant(*page, reader);
    std::uint8_t data[4] = {};
    writer.send(*page, kBase, 2, data);
    ASSERT_TRUE(reader.channel().hasObserver(&page->readEndpoint()));

    page.reset();

    EXPECT_TRUE(pv::isEmpty(reader.channel().validRange()));
    EXPECT_TRUE(pv::isEmpty(writer.channel().currentRange()));
    EXPECT_EQ(reader.channel().handlerCount(), 0u);
    EXPECT_EQ(reader.channel().observerCount(), 0u);
}

TEST_F(MemoryPageDirect, ResetsAreCountedOnEveryChannelOfThePage)
{
    auto page = makePage(kBase);
    Reader reader;
    Writer writer;
    std::uint8_t data[4] = {};
    reader.send(*page, kBase, 2, data);
    writer.send(*page, kBase, 2, data);
    std::uint64_t const readBefore = reader.channel().resetGeneration();
    std::uint64_t const writeBefore = writer.channel().resetGeneration();
    page->notifyReset();
    EXPECT_EQ(reader.channel().resetGeneration() - readBefore, pv::Channel<pv::AccessRead>::kSlaveResetOne);
    EXPECT_EQ(writer.channel().resetGeneration() - writeBefore, pv::Channel<pv::AccessWrite>::kSlaveResetOne);
}

}  // namespace page_direct_test
