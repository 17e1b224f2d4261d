// A program of its own: it counts heap allocations (see AllocationCount.h).

#include "Framework/trace/cpi/CpiModel.h"

#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace test_cpi_lookup_allocations {

using namespace CPIPerClass;
using namespace CPIPerClass::Utils;

TEST(CpiLookupAllocations, LookupAllocatesNothing)
{
    Definitions d;
    InstructionClass outer;
    outer.name = "Outer";
    outer.mask = 0xF0000000u;
    outer.value = 0xE0000000u;
    outer.iset = AnyInstructSet;
    outer.cpuType = "*";
    InstructionClass inner = outer;
    inner.name = "Inner";
    inner.mask = 0xFF000000u;
    inner.value = 0xE1000000u;
    // 0xE1F00000 meets Inner's mask and value but hits the first of these patterns, so the words
    // below also include one that Inner refuses and Outer accepts.
    inner.prohibited = {{0x00F00000u, 0x00F00000u}, {0x000F0000u, 0x000F0000u}};
    d.classes = {outer, inner};
    d.classCpis = {{"Inner", AnyInstructSet, "*", 3.0}, {"Outer", AnyInstructSet, "*", 2.0}};
    CpiModel model;
    ASSERT_TRUE(model.build(d));
    CoreProfile const& profile = model.findProfile("any core");

    double sum = 0;
    uint32_t const words[] = {0xE1000000u, 0xE1F00000u, 0xE2000000u, 0x12345678u, 0x4770u};
    // Counting starts only after the build and the profile search, which may allocate freely;
    // nothing but the lookups runs until stop().
    AllocationCount count;
    for (EnumInstructSet const set : {A32, A64, Thumb, T2EE})
        for (uint32_t const word : words)
            sum += profile.tables[set].lookup(word, set);
    EXPECT_EQ(0u, count.stop());
    // Using the sum keeps the compiler from dropping the lookups, which would make a count of zero
    // meaningless.
    EXPECT_GT(sum, 0.0);
}

}  // namespace test_cpi_lookup_allocations
