// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"

#include "support/TaviTestRouter.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/FakeVOKA.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

/// One register group with a 64-bit and a 1,024-bit register, an integer
/// parameter and one memory space; every access succeeds.
class QuietTarget : public FakeVOKA
{
public:
    // Every interface name other than VOKA's gets a null pointer, so the adapter has to work with
    // this one interface alone.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    // A start other than 0 delivers nothing, so a caller that pages until an empty answer stops
    // after the one group. The list queries for registers, parameters and memory spaces below end
    // the same way.
    R VOKARegGetGroups(uint32_t start, uint32_t, uint32_t* delivered, vexal::VOKARegGroup_t* out) override
    {
        *delivered = start == 0 ? 1 : 0;
        out[0] = vexal::VOKARegGroup_t(1, "Core", 2, "", false);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegGetMap(uint32_t, uint32_t start, uint32_t, uint32_t* delivered, vexal::VOKARegInfo_t* out) override
    {
        *delivered = start == 0 ? 2 : 0;
        std::strcpy(out[0].name, "R64");
        out[0].regNumber = 1;
        out[0].bitsWide = 64;
        std::strcpy(out[1].name, "V1024");
        out[1].regNumber = 2;
        out[1].bitsWide = 1024;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegRead(uint32_t count, vexal::VOKAReg_t* records, uint32_t* done, bool) override
    {
        // The whole byte array of each record is filled, whatever the register's width, so any
        // 64-bit word taken from it reads 0x5A5A5A5A5A5A5A5A.
        for (uint32_t i = 0; i < count; ++i)
            std::memset(records[i].bytes, 0x5A, sizeof records[i].bytes);
        *done = count;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegWrite(uint32_t count, vexal::VOKAReg_t const*, uint32_t* done, bool) override
    {
        *done = count;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAGetParameters(uint32_t start, uint32_t, uint32_t* delivered, vexal::VOKAParameterInfo_t* out) override
    {
        *delivered = start == 0 ? 1 : 0;
        out[0] = vexal::VOKAParameterInfo_t(1, "clock", vexal::VOKA_PARAM_INT, "", 1, 0, 100, 1, "");
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAGetParameterValues(uint32_t count, uint32_t* done, vexal::VOKAParameterValue_t* values) override
    {
        // Just the first value is set, which is enough because the component has a single
        // parameter.
        values[0].intValue = 7;
        *done = count;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKASetParameters(uint32_t, vexal::VOKAParameterValue_t*, vexal::VOKAFactoryErrorMessage_t*) override
    {
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemGetSpaces(uint32_t start, uint32_t, uint32_t* delivered, vexal::VOKAMemSpaceInfo_t* out) override
    {
        *delivered = start == 0 ? 1 : 0;
        out[0] = vexal::VOKAMemSpaceInfo_t("RAM", "", 3, 8, 0xFFFF, 0, 0, 0, 0, 0, 1, 0, -1);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemGetBlocks(uint32_t, uint32_t, uint32_t, uint32_t* delivered, vexal::VOKAMemBlockInfo_t*) override
    {
        *delivered = 0;
        return vexal::VOKA_STATUS_OK;
    }
    // Reports all units as transferred and leaves the data buffer as it was, so the test can check
    // the amount of data but not its content.
    R VOKAMemRead(vexal::VOKAAddrComplete_t, uint32_t units, uint32_t, uint8_t*, uint32_t* done, bool) override
    {
        *done = units;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemWrite(vexal::VOKAAddrComplete_t, uint32_t units, uint32_t, uint8_t const*, uint32_t* done, bool) override
    {
        *done = units;
        return vexal::VOKA_STATUS_OK;
    }
};

// A debugger's register, parameter and memory accesses reach the component
// without a heap allocation once the add-on's result buffers have their
// capacity: registers up to 1,024 bits keep their chunk records on the stack.
TEST(AdapterAccessAllocations, NumericAccessesAllocateNothing)
{
    TaviTestRouter router;
    QuietTarget component;
    TaviInstance instance{&router, "component.quiet", TaviInstance::THROW_ON_ERROR};
    VOKATaviComponentAdapter adapter(&instance, &component, nullptr, nullptr);
    TaviInstanceResource& resources = *instance.getAddOns()->getResourceAddOn();
    // Registers come first in the order the component lists them, then the parameter: indexes 0
    // and 1 are R64 and V1024, index 2 is clock. The ASSERT on the name guards that order.
    TaviResourceEntry const& r64 = resources.getResource(0);
    TaviResourceEntry const& v1024 = resources.getResource(1);
    TaviResourceEntry const& clock = resources.getResource(2);
    ASSERT_EQ("clock", clock.name);
    TaviMemorySpaceInfo const& ram = instance.getAddOns()->getMemoryAddOn()->getSpace(0);

    // One result object serves all three resource reads, and each read appends to it. The reserved
    // 64 words exceed the 18 that arrive, so the vector has no reason to grow while allocations
    // are counted.
    TaviResourceReadResult read;
    read.data.reserve(64);
    TaviMemoryReadResult memory;
    memory.data.reserve(64);
    memory.error.reserve(64);
    std::vector<uint64_t> errors;
    errors.reserve(64);
    // Sixteen words are 1,024 bits, the full width of V1024. The narrower writes use the same
    // array.
    uint64_t const words[16] = {1, 2, 3};
    TaviResourceWriteValue value;
    value.data = words;

    // Counting starts after the adapter, the lookups and the reserves, which may allocate. From
    // here to stop() everything counts, including the empty TaviValueMap temporaries and the
    // checks themselves, so nothing that allocates may be added in between.
    AllocationCount count;
    EXPECT_EQ(E_ok, v1024.readDelegate(v1024, read));
    EXPECT_EQ(E_ok, r64.readDelegate(r64, read));
    EXPECT_EQ(E_ok, clock.readDelegate(clock, read));
    EXPECT_EQ(E_ok, v1024.writeDelegate(v1024, value));
    EXPECT_EQ(E_ok, r64.writeDelegate(r64, value));
    EXPECT_EQ(E_ok, clock.writeDelegate(clock, value));
    // Width 4 times count 8 is 32 bytes, which come back packed as 4 words.
    EXPECT_EQ(E_ok, ram.readDelegate(ram, 0x10, 4, 8, TaviValueMap(), memory));
    EXPECT_EQ(E_ok, ram.writeDelegate(ram, 0x10, 4, 8, TaviValueMap(), words, errors));
    EXPECT_EQ(0u, count.stop());

    // 1,024 bits give 16 words, R64 one and clock one: 16 + 1 + 1 = 18.
    EXPECT_EQ(18u, read.data.size());
    EXPECT_EQ(0x5A5A5A5A5A5A5A5Aull, read.data[0]);
    // The reads ran in the order V1024, R64, clock, so words 0 to 15 belong to V1024, word 16 to
    // R64 and word 17 is the parameter's value 7.
    EXPECT_EQ(7u, read.data[17]);
    EXPECT_EQ(4u, memory.data.size());
    EXPECT_TRUE(memory.error.empty());
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
