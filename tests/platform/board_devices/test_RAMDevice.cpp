#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "platform/board_devices/RAMDevice.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_ram_device {

using Component = Meridan_NMS::Component__RAMDevice;
using Factory = Meridan_NMS::RAMDevice_ComponentFactoryClass;
using Bytes = std::vector<std::uint8_t>;

class RamRig : public host_blocks_test::HostBlockRig<Component, Factory>
{
public:
    explicit RamRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:ram")
    {
        connectMaster("wendra");
        start();
    }

    Bytes readBytes(std::uint64_t address, std::size_t count)
    {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t value = 0;
            EXPECT_EQ(read(address + i, value, 0), 1);
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        return bytes;
    }

    /// One unit of `count` bytes through the debug view's memory space.
    vexal::VOKAReturn_t viewRead(std::uint64_t address, Bytes& bytes)
    {
        vexal::VOKAAddrComplete_t const at{0, {0, address}};
        std::uint32_t done = 0;
        return block->getDebugView()->VOKAMemRead(at, 1, static_cast<std::uint32_t>(bytes.size()), bytes.data(), &done,
                                                  false);
    }

    cp::CheckpointInterface* checkpoint()
    {
        std::uint32_t revision = 7;
        auto* found = static_cast<cp::CheckpointInterface*>(
            block->getDebugView()->ObtainInterface("CheckpointInterface0", 0, &revision));
        EXPECT_EQ(revision, 0u);
        return found;
    }
};

struct FillCase
{
    char const* name;
    zg::Params params;
    std::uint64_t address;
    Bytes expected;
};

TEST(RAMDeviceTest, UnwrittenMemoryReadsTheAlternatingFillWords)
{
    FillCase const cases[] = {
        {"Defaults",
         {},
         0,
         {0xCF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xCF, 0xCF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xCF}},
        {"DefaultsNearTheTopOf4GiB", {}, 0xFFFFFFF8u, {0xCF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xCF}},
        {"OwnWordsKeepTheirLow32Bits", {{"fill1", "0x100000001"}, {"fill2", "2"}}, 0x1000, {1, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (FillCase const& c : cases) {
        SCOPED_TRACE(c.name);
        RamRig rig(c.params);
        EXPECT_EQ(rig.readBytes(c.address, c.expected.size()), c.expected);
    }
}

TEST(RAMDeviceTest, BusWritesLandAndTheSizeBoundsTheMemory)
{
    RamRig rig(zg::Params{{"size", "0x2000"}});
    EXPECT_EQ(rig.write(0x1FFC, 0x11223344), 1);
    EXPECT_EQ(rig.read(0x1FFC), 0x11223344u);
    EXPECT_EQ(rig.write(0, 0x55667788), 1);
    EXPECT_EQ(rig.read(0x2000), 0x55667788u) << "the slave holds exactly the RAM's bytes and wraps past them";
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(RAMDeviceTest, DebuggerAccessesWrapAtTheEndOfTheMemory)
{
    RamRig rig(zg::Params{{"size", "0x1000"}});
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.write(i, 0x10 + i, 0), 1);
        EXPECT_EQ(rig.write(0xFFC + i, 0xA0 + i, 0), 1);
    }
    Bytes unit(8);
    ASSERT_EQ(rig.block->debugRead(0, 0xFFC, 0, unit.data(), 8, false), 0u);
    EXPECT_EQ(unit, (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0x10, 0x11, 0x12, 0x13}));
    // An address past the end is taken modulo the size.
    Bytes const written = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(rig.block->debugWrite(0, 0x1FFE, 0, written.data(), 8, false), 0u);
    EXPECT_EQ(rig.readBytes(0xFFE, 2), (Bytes{1, 2}));
    EXPECT_EQ(rig.readBytes(0, 6), (Bytes{3, 4, 5, 6, 7, 8}));
    // Through the view: a 16-byte unit inside the space.
    Bytes wide(16);
    ASSERT_EQ(rig.viewRead(0, wide), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 6), (Bytes{3, 4, 5, 6, 7, 8}));
}

// Many units in one debugger call read what the bus reads, across pages,
// from unaligned starts, over bytes never written (the fill) and up to a last
// unit that wraps past the end; writes land as the bus then reads them.
TEST(RAMDeviceTest, DebuggerTransfersOfManyUnitsMatchTheBusAcrossPages)
{
    struct TransferCase
    {
        char const* name;
        std::uint64_t address;
        std::uint32_t units;
        std::uint32_t unitSize;
        std::uint32_t done;
    };
    TransferCase const cases[] = {
        {"bytes over three pages", 0x0FF3, 0x1012, 1, 0x1012},
        {"8-byte units from an odd start", 0x0FF9, 0x201, 8, 0x201},
        {"16-byte units over the unwritten page", 0x1FF0, 0x101, 16, 0x101},
        {"a last unit that wraps past the end", 0x2FF4, 3, 8, 2},
        {"more units than the memory holds", 0x2FFE, 4, 1, 2},
    };
    for (TransferCase const& c : cases) {
        SCOPED_TRACE(c.name);
        RamRig rig(zg::Params{{"size", "0x3000"}});
        for (std::uint64_t at = 0; at < 0x3000; at += 4) {
            if (at < 0x1000 || at >= 0x2000) {
                ASSERT_EQ(rig.write(at, 0x01000000u * (at & 0xFF) + at / 4), 1);
            }
        }
        std::size_t const size = std::size_t{c.units} * c.unitSize;
        std::size_t const moved = std::size_t{c.done} * c.unitSize;
        Bytes expected = rig.readBytes(c.address, std::min<std::size_t>(moved, 0x3000 - c.address));
        Bytes const wrapped = rig.readBytes(0, moved - expected.size());
        expected.insert(expected.end(), wrapped.begin(), wrapped.end());
        expected.resize(size, 0xEE);
        vexal::VOKAAddrComplete_t const at{0, {0, c.address}};
        vexal::VOKA* const view = rig.block->getDebugView();
        Bytes bytes(size, 0xEE);
        std::uint32_t done = 0;
        EXPECT_EQ(view->VOKAMemRead(at, c.units, c.unitSize, bytes.data(), &done, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(bytes, expected);

        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
        ASSERT_EQ(view->VOKAMemWrite(at, c.units, c.unitSize, bytes.data(), &done, false),
                  c.done == c.units ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(done, c.done);
        Bytes landed = rig.readBytes(c.address, std::min<std::size_t>(moved, 0x3000 - c.address));
        Bytes const wrappedLanded = rig.readBytes(0, moved - landed.size());
        landed.insert(landed.end(), wrappedLanded.begin(), wrappedLanded.end());
        EXPECT_EQ(landed, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(moved)));
    }
}

TEST(RAMDeviceTest, AnEmptyMemoryRefusesDebuggerAccesses)
{
    RamRig rig(zg::Params{{"size", "0"}});
    Bytes unit(4, 0x55);
    EXPECT_NE(rig.block->debugRead(0, 0, 0, unit.data(), 4, false), 0u);
    EXPECT_NE(rig.block->debugWrite(0, 7, 0, unit.data(), 4, false), 0u);
    EXPECT_EQ(unit, Bytes(4, 0x55));
}

TEST(RAMDeviceTest, AtomicsRunInTheMemoryOnlyWhenEnabled)
{
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enable_atomic_ops" : "defaults");
        RamRig rig(zg::Params{{"size", "0x1000"}, {"enable_atomic_ops", enabled ? "true" : "false"}});
        ASSERT_EQ(rig.write(0x40, 5), 1);
        pv::AtomicAccess atomic;
        std::uint8_t const operand[4] = {3, 0, 0, 0};
        atomic.init(far_atomic::Add, false, true, operand, 4);
        pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
        pv::TransactionAttributes attributes;
        attributes.fourthWord = pv::UserPayloadBase::kAtomic;
        pv::RandomContextAccess access;
        access.log2Size = 2;
        std::uint8_t data[4] = {};
        access.data = data;
        access.payload = &payload;
        pv::RequestHead head;
        pv::RandomContextTransactionGenerator* generator =
            rig.master->control.createRandomContextTransactionGenerator();
        generator->read(attributes, head, 0x40, access);
        EXPECT_EQ(atomic.handled, enabled ? 1 : 0);
        EXPECT_EQ(rig.read(0x40), enabled ? 8u : 5u);
    }
}

TEST(RAMDeviceTest, CheckpointSavesTheWrittenPagesAndRestoresThemOverTheFill)
{
    cp_test::MemoryStreamInterface streams;
    {
        RamRig rig(zg::Params{{"size", "0x10000"}});
        EXPECT_EQ(rig.write(0x2000, 0x04030201), 1);
        ASSERT_NE(rig.checkpoint(), nullptr);
        ASSERT_TRUE(rig.checkpoint()->saveState(&streams));
    }
    std::string const* data = nullptr;
    std::string const* root = nullptr;
    for (auto const& file : streams.files) {
        if (file.first.find("data") != std::string::npos)
            data = &file.second;
        if (file.first.find("root") != std::string::npos)
            root = &file.second;
    }
    ASSERT_NE(data, nullptr);
    ASSERT_NE(root, nullptr);
    // Every saved region is at most a page, and the data holds their bytes back to back.
    std::uint64_t total = 0;
    for (std::size_t at = root->find("\"size\""); at != std::string::npos; at = root->find("\"size\"", at + 1)) {
        std::uint64_t const bytes = std::stoull(root->substr(root->find(':', at) + 1));
        EXPECT_LE(bytes, 4096u);
        total += bytes;
    }
    EXPECT_EQ(data->size(), total);
    EXPECT_NE(total, 0u);

    RamRig restored(zg::Params{{"size", "0x10000"}});
    ASSERT_TRUE(restored.checkpoint()->restoreState(&streams));
    EXPECT_EQ(restored.read(0x2000), 0x04030201u);
    EXPECT_EQ(restored.readBytes(0x3000, 8), (Bytes{0xCF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xCF}));

    for (auto& file : streams.files)
        if (&file.second == data)
            file.second.resize(file.second.size() - 1);
    // A checkpoint that does not fit is refused before any byte moves: a
    // data stream shorter than its regions, and regions beyond the memory.
    auto failureOf = [](RamRig& rig) {
        auto* checkpoint = dynamic_cast<cp::BaseCheckpoint*>(rig.checkpoint());
        return checkpoint != nullptr ? checkpoint->lastFailure().message : std::string("no checkpoint");
    };
    RamRig shortened(zg::Params{{"size", "0x10000"}});
    EXPECT_FALSE(shortened.checkpoint()->restoreState(&streams));
    EXPECT_EQ(failureOf(shortened), "the data stream holds " + std::to_string(total - 1) +
                                        " bytes, the regions its root stream lists " + std::to_string(total));
    EXPECT_EQ(shortened.readBytes(0x2000, 4), (Bytes{0xCF, 0xDF, 0xDF, 0xDF}));
    RamRig smaller(zg::Params{{"size", "0x2000"}});
    for (auto& file : streams.files)
        if (&file.second == data)
            file.second.push_back('\0');
    EXPECT_FALSE(smaller.checkpoint()->restoreState(&streams));
    EXPECT_EQ(failureOf(smaller).find("Couldn't restore region at 0x"), 0u) << failureOf(smaller);
    EXPECT_NE(failureOf(smaller).find("it ends beyond the memory's 0x2000 bytes"), std::string::npos);
    EXPECT_EQ(smaller.readBytes(0x0, 4), (Bytes{0xCF, 0xDF, 0xDF, 0xDF}));
}

}  // namespace test_ram_device
