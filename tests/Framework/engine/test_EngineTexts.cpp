// The texts users give the engine: memory addresses with their memory space,
// and parameter-name wildcards.

#include "Framework/engine/MemorySpaceText.h"
#include "Framework/engine/ParameterNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct AddressCase
{
    char const* text;
    bool hasSpace;
    char const* space;
    std::uint64_t address;
    int index;  ///< of the space found among kSpaces; -1 none
};

vexal::VOKAMemSpaceInfo_t const kSpaces[] = {
    {"ram", "", 0, 8, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, -1},
    {"", "", 1, 8, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, -1},
    {"code", "", 7, 8, 0xFFFF, 1, 1, 0, 0, 0, 0, 0, -1},
};

TEST(MemorySpaceText, SplitsAndFindsTheSpace)
{
    AddressCase const cases[] = {
        {"0x100", false, "", 0x100, 0},
        {"010", false, "", 8, 0},
        {"code:0x20", true, "code", 0x20, 2},
        {"0x7:0x20", true, "0x7", 0x20, 2},
        {"07:1", true, "07", 1, 2},
        // Empty space text reads as number 0: the first space with id 0.
        {":0x20", true, "", 0x20, 0},
        {"rom:0", true, "rom", 0, -1},
        // Only the first colon splits; the rest is the address text.
        {"code:1:2", true, "code", 1, 2},
        // The id is compared in its low 32 bits.
        {"4294967303:0", true, "4294967303", 0, 2},
        {"7x:0", true, "7x", 0, -1},
    };
    for (AddressCase const& c : cases) {
        SCOPED_TRACE(c.text);
        qor::MemoryAddressText const parsed = qor::parseMemoryAddressText(c.text);
        EXPECT_EQ(c.hasSpace, parsed.hasSpace);
        EXPECT_EQ(c.space, parsed.space);
        EXPECT_EQ(c.address, parsed.address);
        EXPECT_EQ(c.index, qor::findMemorySpaceIndex(kSpaces, 3, parsed.space, true));
    }
    // Compared whole, the large number names no space.
    EXPECT_EQ(-1, qor::findMemorySpaceIndex(kSpaces, 3, "4294967303", false));
}

TEST(ParameterNames, PlaceholdersGiveThePattern)
{
    struct Case
    {
        char const* name;
        bool placeholder;
        char const* pattern;
    } const cases[] = {
        {"lane$<*>.width", true, "lane*.width"},
        {"a$<?>b$<*>c", true, "a?b*c"},
        {"plain", false, "plain"},
        // Empty or unclosed placeholders are plain text.
        {"x$<>y", false, "x$<>y"},
        {"x$<y", false, "x$<y"},
        {"x$<>$<*>", true, "x$<>*"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.placeholder, qor::hasWildcardPlaceholder(c.name));
        EXPECT_EQ(c.pattern, qor::wildcardPatternOf(c.name));
    }
}

}  // namespace
