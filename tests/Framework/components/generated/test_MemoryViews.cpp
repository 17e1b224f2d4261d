#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/ViewCallables.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_memory_views {

using namespace Meridan_NMS;
using generated_test::TestComponent;

// The memory a memory component keeps, served through raw member functions.
class TestMemory
{
public:
    explicit TestMemory(std::size_t size) : bytes(size) {}

    zg::AccessFuncResult read(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr, std::uint8_t* data,
                              std::uint32_t unitSize, bool)
    {
        handles.push_back(handle + startAddr);
        std::memcpy(data, bytes.data() + offset, unitSize);
        return 0;
    }
    zg::AccessFuncResult write(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                               std::uint8_t const* data, std::uint32_t unitSize, bool)
    {
        handles.push_back(handle + startAddr);
        std::memcpy(bytes.data() + offset, data, unitSize);
        return 0;
    }

    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> handles;
};

struct MemoryCase
{
    char const* name;
    MakeGeneratedView make;
    std::uint64_t size;
    char const* spaceName;
    char const* description;
    std::uint32_t spaceId;
    std::uint64_t maxAddress;
    std::uint32_t blocks;
    std::uint64_t endAddr;
    std::vector<std::uint32_t> multiples;
};

std::ostream& operator<<(std::ostream& out, MemoryCase const& c)
{
    return out << c.name;
}

char const* const kRamDescription = "RAM content (little-endian for access size > 1 byte)";

MemoryCase const kMemoryCases[] = {
    {"Flash",
     &makeGeneratedView<Component__IntelStrataFlashJ3_VOKA>,
     0x40,
     "ram_contents",
     kRamDescription,
     1,
     0xFFFFFFFFu,
     1,
     0xFFFFFFFFu,
     {1, 2, 4, 8, 16}},
    {"OTP", &makeGeneratedView<Component__NVM_OTP_VOKA>, 0x40, "contents", "contents", 2, 0x3F, 1, 0x3F, {1}},
    {"RAM",
     &makeGeneratedView<Component__RAMDevice_VOKA>,
     0x40,
     "ram_contents",
     kRamDescription,
     0,
     0x3F,
     1,
     0x3F,
     {1, 2, 4, 8, 16}},
    // An empty memory: listed without a block, maxAddress 0 rather than a wrapped size - 1.
    {"EmptyOTP", &makeGeneratedView<Component__NVM_OTP_VOKA>, 0, "contents", "contents", 2, 0, 0, 0, {}},
    {"EmptyRAM", &makeGeneratedView<Component__RAMDevice_VOKA>, 0, "ram_contents", kRamDescription, 0, 0, 0, 0, {}},
    // The flash window does not depend on the memory's size.
    {"EmptyFlash",
     &makeGeneratedView<Component__IntelStrataFlashJ3_VOKA>,
     0,
     "ram_contents",
     kRamDescription,
     1,
     0xFFFFFFFFu,
     1,
     0xFFFFFFFFu,
     {1, 2, 4, 8, 16}},
};

class MemoryViewTest : public ::testing::TestWithParam<MemoryCase>
{};

TEST_P(MemoryViewTest, DescribesOneSpaceWithOneBlockOverTheComponentsMemory)
{
    MemoryCase const& c = GetParam();
    TestComponent component("top:mem");
    TestMemory memory(0x40);
    GeneratedVOKAView* view = createDebugView(&component, c.make, &TestComponent::registerTable,
                                              bindMemoryAccess<&TestMemory::read, &TestMemory::write>(&memory, c.size));

    vexal::VOKAMemSpaceInfo_t spaces[2];
    std::uint32_t spaceCount = 0;
    ASSERT_EQ(view->VOKAMemGetSpaces(0, 2, &spaceCount, spaces), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(spaceCount, 1u);
    vexal::VOKAMemSpaceInfo_t const& space = spaces[0];
    EXPECT_STREQ(space.memSpaceName, c.spaceName);
    EXPECT_STREQ(space.description, c.description);
    // Debuggers number the spaces by position; the space's own id is the family's.
    EXPECT_EQ(space.memSpaceId, 0u);
    zg::VOKAMemorySpaceEntry const* own = view->findMemorySpace(c.spaceId);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name, c.spaceName);
    EXPECT_EQ(space.bitsPerMau, 8u);
    EXPECT_EQ(space.maxAddress, c.maxAddress);
    EXPECT_EQ(space.nrMemBlocks, c.blocks);
    EXPECT_EQ(space.isProgramMemory, 0u);
    EXPECT_EQ(space.endianness, 1);
    EXPECT_EQ(space.invariance, 0);
    EXPECT_EQ(space.isVirtualMemory, 0u);
    EXPECT_EQ(space.isCache, 0u);

    vexal::VOKAAddrComplete_t const at{0, {0, 0x10}};
    std::uint8_t const data[4] = {1, 2, 3, 4};
    std::uint32_t done = 0;
    if (c.blocks == 0) {
        EXPECT_NE(view->VOKAMemWrite(at, 1, 4, data, &done, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(done, 0u);
        EXPECT_TRUE(memory.handles.empty());
        return;
    }
    vexal::VOKAMemBlockInfo_t blocks[2];
    std::uint32_t blockCount = 0;
    ASSERT_EQ(view->VOKAMemGetBlocks(0, 0, 2, &blockCount, blocks), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(blockCount, 1u);
    vexal::VOKAMemBlockInfo_t const& block = blocks[0];
    EXPECT_STREQ(block.memBlockName, c.spaceName);
    EXPECT_STREQ(block.description, c.spaceName);
    EXPECT_EQ(block.parentID, 0xFFFF);
    EXPECT_EQ(block.startAddr, 0u);
    EXPECT_EQ(block.endAddr, c.endAddr);
    EXPECT_EQ(block.cyclesToAccess, 0u);
    EXPECT_EQ(block.readWrite, static_cast<std::uint32_t>(vexal::VOKA_MEM_ReadWrite));
    EXPECT_EQ(
        std::vector<std::uint32_t>(block.supportedMultiplesOfMAU, block.supportedMultiplesOfMAU + c.multiples.size()),
        c.multiples);
    EXPECT_EQ(block.supportedMultiplesOfMAU[c.multiples.size()], 0u);

    // Accesses reach the component's memory at the block's offsets.
    ASSERT_EQ(view->VOKAMemWrite(at, 4, 1, data, &done, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(memory.bytes.begin() + 0x10, memory.bytes.begin() + 0x14),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    std::uint8_t back[4] = {};
    ASSERT_EQ(view->VOKAMemRead(at, 4, 1, back, &done, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(std::memcmp(back, data, 4), 0);
    EXPECT_EQ(memory.handles, std::vector<std::uint64_t>(8, 0));
}

INSTANTIATE_TEST_SUITE_P(Families, MemoryViewTest, ::testing::ValuesIn(kMemoryCases),
                         [](::testing::TestParamInfo<MemoryCase> const& info) { return info.param.name; });

}  // namespace test_memory_views
