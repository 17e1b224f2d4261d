#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "platform/board_devices/RAMDevice.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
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
    RamRig shortened(zg::Params{{"size", "0x10000"}});
    try {
        shortened.checkpoint()->restoreState(&streams);
        ADD_FAILURE() << "a short data stream restored";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Couldn't read from data stream\n");
    }
}

}  // namespace test_ram_device
