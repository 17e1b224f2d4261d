/*
 * Checks helpers that name and parse instruction sets, size an instruction word or a whole class,
 * compare CPU types, and split and join paths. The tests loop over small tables, with a trace
 * naming the case at hand. Where a helper prints, stderr is captured around the call and compared
 * whole, so a missing, extra or reordered message fails as surely as a wrong result. The tests
 * share no state, and the last one feeds one path helper's result into the other.
 */
#include "Framework/trace/cpi/CPIPerClassUtils.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test_cpi_per_class_utils {

using CPIPerClass::MaskValue;
using namespace CPIPerClass::Utils;

// The numbers stand in place of the enumerators, so a reordered enumeration fails here. Value 4
// marks an invalid set yet still has a name of its own, unlike 6 and 7, which throw.
TEST(CPIPerClassUtils, InstructSetNames)
{
    struct Case
    {
        unsigned value;
        char const* text;
    };
    Case const cases[] = {
        {0, "A32"}, {1, "A64"}, {2, "Thumb"}, {3, "T2EE"}, {4, "MAX Instruct Set (alias Invalid Instruct Set)"},
        {5, "*"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(c.text, InstructSetName(c.value));
    }
}

TEST(CPIPerClassUtils, BrokenEnumValuesAreReportedAndThrow)
{
    // 6 and 7 lie just past the last named value, 5; the largest unsigned value catches a range
    // check made on a signed number, where it would turn into -1.
    unsigned const values[] = {6, 7, 0xFFFFFFFFu};
    for (unsigned v : values) {
        SCOPED_TRACE(v);
        // Capture opens before the try and is read after the catch, so the text is collected
        // whether or not the call throws. Googletest allows one stderr capture at a time, so this
        // one must be closed before the second half opens another.
        testing::internal::CaptureStderr();
        try {
            InstructSetName(v);
            // A non-fatal failure is needed here: control must still reach the read that closes
            // the capture.
            ADD_FAILURE() << "InstructSetName did not throw";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ("Error with broken CPIPerClass::Utils::EnumInstructSet values", e.what());
        }
        EXPECT_EQ("Unknown Enum Instruction Set Value\n", testing::internal::GetCapturedStderr());

        testing::internal::CaptureStderr();
        try {
            GetInstructionSize(0xF0000000u, static_cast<EnumInstructSet>(v));
            ADD_FAILURE() << "GetInstructionSize did not throw";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ("Error with broken CPIPerClass::Utils::EnumInstructSet values", e.what());
        }
        EXPECT_EQ("Unknown Enum Instruction Set Value\n", testing::internal::GetCapturedStderr());
    }
}

TEST(CPIPerClassUtils, ParseInstructSet)
{
    struct Case
    {
        std::string_view text;
        EnumInstructSet expected;
        char const* err;
    };
    // Parsing is not the exact reverse of InstructSetName: T32 parses to Thumb, whose name is
    // Thumb, and the name of MaxInstructSet is itself rejected. MaxInstructSet is the failure
    // result, and its message quotes the text as given, blanks included.
    Case const cases[] = {
        {"A32", A32, ""},
        {"A64", A64, ""},
        {"Thumb", Thumb, ""},
        {"T2EE", T2EE, ""},
        {"T32", Thumb, ""},
        {"*", AnyInstructSet, ""},
        // Only the listed spellings name a set.
        {"thumb", MaxInstructSet, "Unknown Instruction Set : 'thumb'\n"},
        {"a32", MaxInstructSet, "Unknown Instruction Set : 'a32'\n"},
        {"t32", MaxInstructSet, "Unknown Instruction Set : 't32'\n"},
        {"", MaxInstructSet, "Unknown Instruction Set : ''\n"},
        {"**", MaxInstructSet, "Unknown Instruction Set : '**'\n"},
        {"A32 ", MaxInstructSet, "Unknown Instruction Set : 'A32 '\n"},
        {"MAX Instruct Set (alias Invalid Instruct Set)", MaxInstructSet,
         "Unknown Instruction Set : 'MAX Instruct Set (alias Invalid Instruct Set)'\n"},
        // A view into a longer line: only its own characters count and print.
        {std::string_view("A64,Thumb", 3), A64, ""},
        {std::string_view("thumb,A32", 5), MaxInstructSet, "Unknown Instruction Set : 'thumb'\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.expected, ParseInstructSet(c.text));
        EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
    }
}

// Sizes are in bytes. In Thumb and T2EE the top five bits decide: 11101, 11110 and 11111 mean 4,
// anything lower means 2. 0xE8000000 shifted right by 27 is 29, binary 11101, so 4; 0xE7FFFFFF
// gives 28, binary 11100, so 2.
TEST(CPIPerClassUtils, InstructionSizeOfWord)
{
    struct Case
    {
        uint32_t word;
        EnumInstructSet set;
        int size;
        char const* err;
    };
    // MaxInstructSet gives 4 like the fixed-size sets but prints a message; it does not throw as
    // values outside the enumeration do.
    Case const cases[] = {
        {0x00000000u, A32, 4, ""},
        {0x0000FFFFu, A64, 4, ""},
        {0x00000000u, AnyInstructSet, 4, ""},
        // Top five bits 11100: a 16-bit branch in the upper half.
        {0xE0000000u, Thumb, 2, ""},
        {0xE7FFFFFFu, Thumb, 2, ""},
        {0xE8000000u, Thumb, 4, ""},
        {0xEFFFFFFFu, Thumb, 4, ""},
        {0xF0000000u, Thumb, 4, ""},
        {0xF8000000u, Thumb, 4, ""},
        {0xFFFFFFFFu, Thumb, 4, ""},
        {0x7FFFFFFFu, Thumb, 2, ""},
        // A 16-bit word in bits 15 to 0, whatever its own top bits.
        {0x0000F800u, Thumb, 2, ""},
        {0x0000FFFFu, Thumb, 2, ""},
        {0x0000E800u, T2EE, 2, ""},
        {0xF0000000u, T2EE, 4, ""},
        {0x00000000u, MaxInstructSet, 4,
         "CPIPerClass::Utils::GetInstructionSize() called with unknown Instruction Set:MAX Instruct Set (alias "
         "Invalid Instruct Set)\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " set " << c.set);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.size, GetInstructionSize(c.word, c.set));
        EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
    }
}

// A class has no single word to test, so its masks decide. If neither its own mask nor a
// prohibited one reaches above bit 15, a Thumb class is 16-bit. Otherwise the prefixes 11101,
// 11110 and 11111 are held against mask, value and prohibited patterns, and one that fits is
// enough for 4.
TEST(CPIPerClassUtils, InstructionSizeOfClass)
{
    char const misidentified[] =
        "CPIPerClass:Utils::GetInstructionSize() mis-identified a instruction as being a 32-bit instruction\n";
    struct Case
    {
        char const* label;
        char const* set;
        uint32_t mask;
        uint32_t value;
        std::vector<MaskValue> prohibited;
        int size;
        std::string err;
    };
    // With mask and value 0xE0000000, bits 28 and 27 are open, so the three prefixes all agree
    // with the class. Prohibiting 0xE8000000 removes 11101 and leaves 11110, hence 4; prohibiting
    // all three leaves none, hence 2 and a message. The pattern on bit 16 must not refuse a
    // prefix, although the bare word 0xE8000000 would hit it.
    Case const cases[] = {
        {"16-bit pattern", "Thumb", 0xFFFF, 0x4600, {}, 2, ""},
        {"11110 prefix", "Thumb", 0xF8000000u, 0xF0000000u, {}, 4, ""},
        {"11101 prefix", "Thumb", 0xF8000000u, 0xE8000000u, {}, 4, ""},
        {"no prefix fits", "Thumb", 0xF8000000u, 0x00000000u, {}, 2, misidentified},
        {"11100 is 16-bit", "Thumb", 0xF8000000u, 0xE0000000u, {}, 2, misidentified},
        {"T2EE as Thumb", "T2EE", 0xF8000000u, 0xF8000000u, {}, 4, ""},
        {"T32 as Thumb", "T32", 0xFFFF0000u, 0xF3AF0000u, {}, 4, ""},
        {"T32 16-bit", "T32", 0x0000FF00u, 0x0000BF00u, {}, 2, ""},
        // A prohibited mask in the upper half sends the class to the prefix
        // test even though its own mask is 16-bit.
        {"prohibited upper bit allows 11101", "Thumb", 0xFFFF, 0x0000, {{0x80000000u, 0x00000000u}}, 4, ""},
        {"prohibited upper bit excludes all", "Thumb", 0xFFFF, 0x0000, {{0x80000000u, 0x80000000u}}, 2, misidentified},
        {"prohibited bits below the prefix", "Thumb", 0xFFFF, 0x0000, {{0x00010000u, 0x00000000u}}, 4, ""},
        // The first prefix is refused by a prohibited pattern, the second fits.
        {"second prefix fits", "Thumb", 0xE0000000u, 0xE0000000u, {{0xF8000000u, 0xE8000000u}}, 4, ""},
        {"every prefix prohibited",
         "Thumb",
         0xE0000000u,
         0xE0000000u,
         {{0xF8000000u, 0xE8000000u}, {0xF8000000u, 0xF0000000u}, {0xF8000000u, 0xF8000000u}},
         2,
         misidentified},
        {"A32", "A32", 0xFFFF, 0x0000, {}, 4, ""},
        {"A64", "A64", 0xF8000000u, 0x00000000u, {}, 4, ""},
        {"any", "*", 0xFFFF, 0x0000, {}, 4, ""},
        {"unknown",
         "thumb",
         0xFFFF,
         0x0000,
         {},
         4,
         "Unknown Instruction Set : 'thumb'\n"
         "CPIPerClass::Utils::GetInstructionSize() called with unknown Instruction Set:thumb\n"},
        {"empty set text",
         "",
         0xFFFF,
         0x0000,
         {},
         4,
         "Unknown Instruction Set : ''\n"
         "CPIPerClass::Utils::GetInstructionSize() called with unknown Instruction Set:\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.size, GetInstructionSize(c.mask, c.value, c.prohibited, c.set));
        EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
    }
}

// A star on either side matches even an empty type. Without one the texts must be equal, case
// included; a star is not a wildcard within a longer text, so ** does not match a core name.
TEST(CPIPerClassUtils, CpuTypeMatches)
{
    struct Case
    {
        char const* a;
        char const* b;
        bool matches;
    };
    Case const cases[] = {
        {"*", "Kestrel-M3", true},          {"Kestrel-M3", "*", true},           {"*", "*", true},
        {"Kestrel-M3", "Kestrel-M3", true}, {"Kestrel-M3", "kestrel-m3", false}, {"Kestrel-M3", "Kestrel-M33", false},
        {"**", "Kestrel-M3", false},        {"* ", "Kestrel-M3", false},         {"", "*", true},
        {"", "Kestrel-M3", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.a << "' '" << c.b << "'");
        EXPECT_EQ(c.matches, CPIPerClass::CpuTypeMatches(c.a, c.b));
    }
}

TEST(CPIPerClassUtils, GetDirectory)
{
    struct Case
    {
        char const* path;
        char const* directory;
    };
    Case const cases[] = {
        {"defs/cores/base.cpi", "defs/cores"},
        {"defs\\cores\\base.cpi", "defs\\cores"},
        // With both separators the later one counts.
        {"defs/cores\\base.cpi", "defs/cores"},
        {"defs\\cores/base.cpi", "defs\\cores"},
        {"defs/", "defs"},
        {"defs\\", "defs"},
        {"base.cpi", ""},
        {"", ""},
        {"./base.cpi", "."},
        // The root directory keeps its separator.
        {"/base.cpi", "/"},
        {"/", "/"},
        {"/defs/base.cpi", "/defs"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.directory, GetDirectory(c.path));
    }
}

TEST(CPIPerClassUtils, AppendPath)
{
    struct Case
    {
        char const* directory;
        char const* name;
        char const* path;
    };
    // The joining slash is left out after an empty directory, where it would turn a relative name
    // into one below the root, and after a directory that already ends in one. It is a forward
    // slash even when the directory uses backslashes.
    Case const cases[] = {
        {"defs/cores", "base.cpi", "defs/cores/base.cpi"},
        {"defs\\cores", "base.cpi", "defs\\cores/base.cpi"},
        {"", "base.cpi", "base.cpi"},
        {"/", "base.cpi", "/base.cpi"},
        {"defs/", "base.cpi", "defs/base.cpi"},
        {"defs", "sub/base.cpi", "defs/sub/base.cpi"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.directory << " + " << c.name);
        EXPECT_EQ(c.path, AppendPath(c.directory, c.name));
    }
}

// An include names a file beside the including one: directory and join
// together must give that file's path.
TEST(CPIPerClassUtils, IncludeBesideIncludingFile)
{
    struct Case
    {
        char const* including;
        char const* included;
        char const* path;
    };
    // For /top.cpi the directory is the slash alone, and the join adds no second one. For top.cpi
    // it is empty, so the included name comes back unchanged.
    Case const cases[] = {
        {"defs/top.cpi", "inc.cpi", "defs/inc.cpi"},
        {"/top.cpi", "inc.cpi", "/inc.cpi"},
        {"/work/defs/top.cpi", "inc.cpi", "/work/defs/inc.cpi"},
        {"top.cpi", "inc.cpi", "inc.cpi"},
        {"defs\\top.cpi", "inc.cpi", "defs/inc.cpi"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.including);
        EXPECT_EQ(c.path, AppendPath(GetDirectory(c.including), c.included));
    }
}

}  // namespace test_cpi_per_class_utils
