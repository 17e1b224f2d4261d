#include "Framework/trace/cpi/CPIDefinitions.h"

#include "CpiTestFiles.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_cpi_definitions {

using CPIPerClass::Definitions;
using CPIPerClass::MaskValue;
using cpitest::describe;
using cpitest::expectLoaded;
using cpitest::LoadCase;
using cpitest::loadFile;
using cpitest::LoadResult;
using cpitest::ScratchDir;

struct StoreCase
{
    char const* what;
    // Operations that succeed before the one under test.
    std::function<void(Definitions&)> before;
    std::function<bool(Definitions&)> operation;
    bool result;
    char const* errors;
};

void runStoreCases(std::vector<StoreCase> const& cases)
{
    for (StoreCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Definitions d;
        testing::internal::CaptureStderr();
        if (c.before)
            c.before(d);
        std::string const before = testing::internal::GetCapturedStderr();
        ASSERT_EQ("", before);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, c.operation(d));
        EXPECT_EQ(c.errors, testing::internal::GetCapturedStderr());
    }
}

bool addClass(Definitions& d, char const* name, uint32_t mask, uint32_t value, char const* iset = "A32",
              char const* cpuType = "*", std::vector<MaskValue> const& prohibited = {})
{
    return d.AddClass(name, mask, value, prohibited, iset, cpuType, 4);
}

TEST(CpiStore, ClassChecks)
{
    runStoreCases({
        {"value outside the mask", nullptr, [](Definitions& d) { return addClass(d, "A", 0xF0, 0x01); }, false,
         "ERROR: The Value isn't masked by the Mask\n"},
        {"prohibited mask sharing bits with the mask", nullptr,
         [](Definitions& d) {
             return addClass(d, "A", 0xF0, 0x10, "A32", "*", {{0x10, 0x10}});
         },
         false, "ERROR: The Value Mask and Prohibited Mask have bits in common.\n"},
        {"prohibited value outside its mask", nullptr,
         [](Definitions& d) {
             return addClass(d, "A", 0xF0, 0x10, "A32", "*", {{0x0F, 0x01}, {0x0F, 0x10}});
         },
         false, "ERROR: The prohibited value isn't masked by the prohibited mask\n"},
        {"CPU type checked first", nullptr, [](Definitions& d) { return addClass(d, "A", 0xF0, 0x01, "A32", "X"); },
         false, "Unknown Cpu Type: 'X' (Any user defined CPU Types must be defined before use)\n"},
        {"unknown instruction set", nullptr, [](Definitions& d) { return addClass(d, "A", 0xF0, 0x10, "A16"); }, false,
         "Unknown Instruction Set : 'A16'\n"},
        {"built-in CPU type", nullptr,
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x10, "A32", "Vantel-H52x4"); }, true, ""},
        {"CPU type defined before", [](Definitions& d) { d.AddCpuType("X", {"A32"}); },
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x10, "A32", "X"); }, true, ""},
        {"one name for A32 and A64", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "A32"); },
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x20, "A64"); }, true, ""},
        {"one name for A32 and any set", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "A32"); },
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x20, "*"); }, false,
         "ERROR: The same name \"A\" is used within the same instruction set and CPU type.\n"},
        {"one name for two named CPU types", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "A32", "Vantel-M"); },
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x20, "A32", "Vantel-L11"); }, true, ""},
        {"one name for a named and any CPU type",
         [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "A32", "Vantel-M"); },
         [](Definitions& d) { return addClass(d, "A", 0xF0, 0x20, "A32", "*"); }, false,
         "ERROR: The same name \"A\" is used within the same instruction set and CPU type.\n"},
        {"same encoding, overlapping scopes", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "*"); },
         [](Definitions& d) { return addClass(d, "B", 0xF0, 0x10, "Thumb"); }, false,
         "Error: Instruction class \"B\" has the same encoding as \"A\" for the same instruction set and cpu "
         "type.\n"},
        {"same encoding, prohibited patterns in another order",
         [](Definitions& d) {
             addClass(d, "A", 0xF0, 0x10, "A32", "*", {{1, 1}, {2, 0}});
         },
         [](Definitions& d) {
             return addClass(d, "B", 0xF0, 0x10, "A32", "*", {{2, 0}, {1, 1}});
         },
         false,
         "Error: Instruction class \"B\" has the same encoding as \"A\" for the same instruction set and cpu "
         "type.\n"},
        {"same encoding, other prohibited patterns",
         [](Definitions& d) {
             addClass(d, "A", 0xF0, 0x10, "A32", "*", {{1, 1}});
         },
         [](Definitions& d) {
             return addClass(d, "B", 0xF0, 0x10, "A32", "*", {{1, 0}});
         },
         true, ""},
        {"same encoding, disjoint sets", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "A32"); },
         [](Definitions& d) { return addClass(d, "B", 0xF0, 0x10, "A64"); }, true, ""},
        {"class named like a mix-in", [](Definitions& d) { d.AddMixIn("M", 0xF, 1, "s"); },
         [](Definitions& d) { return addClass(d, "M", 0xF0, 0x10, "Thumb", "Vantel-M"); }, false,
         "ERROR: The same name \"M\" is used within the same instruction set and CPU type.\n"},
    });
}

TEST(CpiStore, GroupMixInCpuTypeAndMapChecks)
{
    runStoreCases({
        {"mix-in named like a class", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10, "T2EE", "Vantel-M"); },
         [](Definitions& d) { return d.AddMixIn("A", 0xF, 1, "s"); }, false,
         "ERROR: The same name \"A\" is used for a Mix-In as already exists.\n"},
        {"mix-in value outside its mask", nullptr, [](Definitions& d) { return d.AddMixIn("M", 0xF, 0x10, "s"); },
         false, "ERROR: The Value isn't masked by the Mask\n"},
        {"group named like a class", [](Definitions& d) { addClass(d, "A", 0xF0, 0x10); },
         [](Definitions& d) { return d.AddGroup("A", {"B"}, "*", "*", {}); }, false,
         "ERROR: The same name \"A\" is used within the same instruction set and CPU type.\n"},
        {"group members not looked up", nullptr,
         [](Definitions& d) { return d.AddGroup("G", {"nothing"}, "A32", "*", {"none"}); }, true, ""},
        {"group of an unknown CPU type", nullptr,
         [](Definitions& d) { return d.AddGroup("G", {"A"}, "A32", "Later", {}); }, false,
         "Unknown Cpu Type: 'Later' (Any user defined CPU Types must be defined before use)\n"},
        {"CPU type with an unknown set", nullptr,
         [](Definitions& d) {
             return d.AddCpuType("X", {"A32", "A16"});
         },
         false, "Unknown Instruction Set : 'A16'\n"},
        {"CPU type repeated, with any set", [](Definitions& d) { d.AddCpuType("X", {"A32"}); },
         [](Definitions& d) {
             return d.AddCpuType("X", {"*", "T32"});
         },
         true, ""},
        {"map to any CPU", nullptr, [](Definitions& d) { return d.AddCpuMap("core0", "*"); }, false,
         "ERROR: Nonsense to MapCPU to * (any) CPU\n"},
        {"map to an unknown CPU type", nullptr, [](Definitions& d) { return d.AddCpuMap("core0", "X"); }, false,
         "Unknown Cpu Type: 'X' (Any user defined CPU Types must be defined before use)\n"},
        {"map repeated", [](Definitions& d) { d.AddCpuMap("core0", "Vantel-M"); },
         [](Definitions& d) { return d.AddCpuMap("core0", "Vantel-L11"); }, true, ""},
        {"default for an unknown set", nullptr, [](Definitions& d) { return d.AddDefault("Zyxset", "*", 1); }, false,
         "Unknown Instruction Set : 'Zyxset'\n"},
        {"class CPI for an unknown CPU type", nullptr, [](Definitions& d) { return d.AddClassCpi("A", "*", "Y", 1); },
         false, "Unknown Cpu Type: 'Y' (Any user defined CPU Types must be defined before use)\n"},
    });

    Definitions d;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(d.AddCpuType("X", {"A32", "A16"}));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.cpuTypes.empty()) << "a refused CPU type must add nothing";
}

struct CpiEntry
{
    bool isDefault;
    char const* className;
    char const* iset;
    char const* cpuType;
    double cpi;
};

TEST(CpiStore, SortAndCheck)
{
    struct Case
    {
        char const* what;
        std::vector<CpiEntry> entries;
        bool result;
        char const* errors;
        char const* sorted;
    };
    Case const cases[] = {
        {"defaults ordered from general to specific",
         {{true, "", "A32", "X", 4}, {true, "", "*", "*", 1}, {true, "", "A32", "*", 3}, {true, "", "*", "X", 2}},
         true,
         "",
         "default * * 1\ndefault * X 2\ndefault A32 * 3\ndefault A32 X 4\n"},
        {"one tier keeps file order",
         {{true, "", "A64", "*", 2},
          {true, "", "A32", "*", 3},
          {false, "B", "A32", "X", 1},
          {false, "A", "A32", "X", 2},
          {false, "C", "*", "*", 5}},
         true,
         "",
         "default A64 * 2\ndefault A32 * 3\ncpi C * * 5\ncpi B A32 X 1\ncpi A A32 X 2\n"},
        {"two equal defaults for everything", {{true, "", "*", "*", 1}, {true, "", "*", "*", 1}}, true, "", nullptr},
        {"two different defaults for everything",
         {{true, "", "*", "*", 1}, {true, "", "A32", "X", 3}, {true, "", "*", "*", 2}},
         false,
         "Error: More than one default CPI matching any ISet with any CPU Typename.\n",
         nullptr},
        {"defaults for (any, X) and (A32, any)",
         {{true, "", "*", "X", 1}, {true, "", "A32", "*", 2}},
         false,
         "ERROR: Two defaults for CPI that could apply for CPU \"X\" with the instruction set as A32\n"
         "ERROR: Ambiguity found in the CPI Per Class file. Cases Listed above.\n",
         nullptr},
        {"a default for (A32, X) settles it",
         {{true, "", "*", "X", 1}, {true, "", "A32", "*", 2}, {true, "", "A32", "X", 3}},
         true,
         "",
         nullptr},
        {"every case reported",
         {{true, "", "*", "X", 1},
          {true, "", "*", "Vantel-M", 1},
          {true, "", "A32", "*", 2},
          {true, "", "Thumb", "*", 2},
          {true, "", "Thumb", "X", 2}},
         false,
         "ERROR: Two defaults for CPI that could apply for CPU \"X\" with the instruction set as A32\n"
         "ERROR: Two defaults for CPI that could apply for CPU \"Vantel-M\" with the instruction set as A32\n"
         "ERROR: Two defaults for CPI that could apply for CPU \"Vantel-M\" with the instruction set as Thumb\n"
         "ERROR: Ambiguity found in the CPI Per Class file. Cases Listed above.\n",
         nullptr},
        {"class values for (any, X) and (A32, any)",
         {{false, "C", "*", "X", 1}, {false, "C", "A32", "*", 2}, {false, "D", "A64", "*", 2}},
         false,
         "ERROR: Two CPI values for Class \"C\" that could apply for CPU \"X\" with the instruction set as "
         "\"A32\"\n"
         "ERROR: Ambiguity found in the CPI Per Class file. Cases Listed above.\n",
         nullptr},
        {"class values of different classes do not clash",
         {{false, "C", "*", "X", 1}, {false, "D", "A32", "*", 2}},
         true,
         "",
         nullptr},
        {"a class value for (A32, X) settles it",
         {{false, "C", "*", "X", 1}, {false, "C", "A32", "*", 2}, {false, "C", "A32", "X", 2}},
         true,
         "",
         nullptr},
        {"default and class ambiguities, one summary",
         {{false, "C", "*", "X", 1}, {false, "C", "T2EE", "*", 2}, {true, "", "*", "X", 1}, {true, "", "A64", "*", 2}},
         false,
         "ERROR: Two defaults for CPI that could apply for CPU \"X\" with the instruction set as A64\n"
         "ERROR: Two CPI values for Class \"C\" that could apply for CPU \"X\" with the instruction set as "
         "\"T2EE\"\n"
         "ERROR: Ambiguity found in the CPI Per Class file. Cases Listed above.\n",
         nullptr},
        {"one scope twice is not an ambiguity",
         {{true, "", "A32", "X", 1},
          {true, "", "A32", "X", 2},
          {false, "C", "A32", "*", 1},
          {false, "C", "A32", "*", 2}},
         true,
         "",
         "default A32 X 1\ndefault A32 X 2\ncpi C A32 * 1\ncpi C A32 * 2\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Definitions d;
        d.AddCpuType("X", {"A32"});
        for (CpiEntry const& e : c.entries) {
            bool const added = e.isDefault ? d.AddDefault(e.iset, e.cpuType, e.cpi)
                                           : d.AddClassCpi(e.className, e.iset, e.cpuType, e.cpi);
            ASSERT_TRUE(added);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, d.SortAndCheck());
        EXPECT_EQ(c.errors, testing::internal::GetCapturedStderr());
        if (c.sorted != nullptr) {
            d.cpuTypes.clear();
            EXPECT_EQ(c.sorted, describe(d));
        }
    }
}

TEST(CpiStore, MergeInsertsInOrderAndStopsAtTheFirstRefusal)
{
    Definitions inc;
    inc.AddCpuType("Inner", {"A64"});
    inc.AddDefault("A64", "Inner", 2);
    addClass(inc, "B", 0xF, 2, "A64");
    addClass(inc, "A", 0xF, 3, "A64");
    addClass(inc, "C", 0xF, 4, "A64");
    inc.AddGroup("G", {"B"}, "A64", "*", {});
    inc.AddClassCpi("B", "A64", "*", 2);
    inc.AddCpuMap("x", "Inner");

    Definitions d;
    addClass(d, "A", 0xF, 1, "A64");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(d.Merge(inc));
    EXPECT_EQ("ERROR: The same name \"A\" is used within the same instruction set and CPU type.\n",
              testing::internal::GetCapturedStderr());
    // CPU types and defaults come first; B went in before A was refused.
    EXPECT_EQ("cputype Inner A64\n"
              "default A64 Inner 2\n"
              "class A A64 * 0xf/0x1 size 4\n"
              "class B A64 * 0xf/0x2 size 4\n"
              "name A A64 *\n"
              "name B A64 *\n",
              describe(d));

    Definitions fresh;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fresh.Merge(inc));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(describe(inc), describe(fresh));
}

// Mix-ins are resolved by the reader after a file's last line; a failure
// ends the load without a line report.
class CpiMixIns : public testing::Test
{
protected:
    LoadResult load(std::string const& text)
    {
        ScratchDir::write("m.cpi", text);
        return loadFile("m.cpi");
    }

    ScratchDir dir_;
};

TEST_F(CpiMixIns, Resolution)
{
    LoadCase const cases[] = {
        {"group mixed once per member",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineClass B Mask=0xF Value=2 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A,B Mix=S\n"
         "DefineGroup H ISet=A32 Classes=A Mix=S\n",
         0, "",
         "class A A32 * 0xf/0x1 size 4\n"
         "class B A32 * 0xf/0x2 size 4\n"
         "class A_s A32 * 0xff/0x11 size 4\n"
         "class B_s A32 * 0xff/0x12 size 4\n"
         "group G A32 * [A,B] mix [S]\n"
         "group H A32 * [A] mix [S]\n"
         "group G_s A32 * [A_s,B_s] mix []\n"
         "group H_s A32 * [A_s] mix []\n"
         "mixin S s 0xf0/0x10\n"
         "name A A32 *\n"
         "name B A32 *\n"
         "name S * *\n"
         "name G A32 *\n"
         "name H A32 *\n"
         "name A_s A32 *\n"
         "name B_s A32 *\n"
         "name G_s A32 *\n"
         "name H_s A32 *\n"},
        {"nested groups and two mix-ins",
         "DefineClass A Mask=0xF Value=1 ISet=A32 ProhibitedMask=0xF0 ProhibitedValue=0x30\n"
         "DefineMixIn S Suffix=s Mask=0x30 Value=0x10\n"
         "DefineMixIn T Suffix=t Mask=0x100 Value=0\n"
         "DefineGroup Inner ISet=A32 Classes=A\n"
         "DefineGroup Outer ISet=A32 Classes=Inner Mix=S,T\n",
         0, "",
         "class A A32 * 0xf/0x1 !0xf0/0x30 size 4\n"
         "class A_s A32 * 0x3f/0x11 !0xc0/0x0 size 4\n"
         "class A_t A32 * 0x10f/0x1 !0xf0/0x30 size 4\n"
         "group Inner A32 * [A] mix []\n"
         "group Outer A32 * [Inner] mix [S,T]\n"
         "group Inner_s A32 * [A_s] mix []\n"
         "group Outer_s A32 * [Inner_s] mix []\n"
         "group Inner_t A32 * [A_t] mix []\n"
         "group Outer_t A32 * [Inner_t] mix []\n"
         "mixin S s 0x30/0x10\n"
         "mixin T t 0x100/0x0\n"
         "name A A32 *\n"
         "name S * *\n"
         "name T * *\n"
         "name Inner A32 *\n"
         "name Outer A32 *\n"
         "name A_s A32 *\n"
         "name Inner_s A32 *\n"
         "name Outer_s A32 *\n"
         "name A_t A32 *\n"
         "name Inner_t A32 *\n"
         "name Outer_t A32 *\n"},
        {"a mixed class defined already with its encoding",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineClass A_s Mask=0xFF Value=0x11 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         0, "", nullptr},
        {"mask conflict",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0x18 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         -1, "Unable to Mix \"S\" with the Class \"A\" as their Mask|Value conflicit.\n", nullptr},
        {"a mixed class defined already with another encoding",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineClass A_s Mask=0xFF Value=0x21 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         -1,
         "There already exists an Instruction Class \"A_s\" which conflicts with the Mixed Class formed from "
         "Instruction Class \"A\" and MixInType \"S\"\n",
         nullptr},
        {"a mixed class with the encoding of another class",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineClass B Mask=0xFF Value=0x11 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         -1,
         "Error: Instruction class \"A_s\" has the same encoding as \"B\" for the same instruction set and cpu "
         "type.\n"
         "Unable to Mix \"S\" with the Class \"A\" (See above in the error log)\n",
         nullptr},
        {"a mixed group name taken",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineClass G_s Mask=0xF Value=2 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         -1,
         "ERROR: The same name \"G_s\" is used within the same instruction set and CPU type.\n"
         "Unable to Mix \"S\" with the Group \"G\" (See above in the error log)\n",
         nullptr},
        {"unknown mix-in",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineGroup G ISet=A32 Classes=A Mix=T\n",
         -1, "ERROR: Unable to find a definition for the Mix type:T\n", nullptr},
        {"unknown member",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A,Z Mix=S\n",
         -1, "No definition for the group named:\"Z\"\n", nullptr},
        {"member outside the group's scope",
         "DefineClass A Mask=0xF Value=1 ISet=A64\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A Mix=S\n",
         -1, "No definition for the group named:\"A\"\n", nullptr},
        {"group containing itself",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=A,G Mix=S\n",
         -1, "ERROR: Circular dependency detected: G contains G\n", nullptr},
        {"groups containing each other",
         "DefineClass A Mask=0xF Value=1 ISet=A32\n"
         "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
         "DefineGroup G ISet=A32 Classes=H Mix=S\n"
         "DefineGroup H ISet=A32 Classes=A,K\n"
         "DefineGroup K ISet=A32 Classes=G\n",
         -1, "ERROR: Circular dependency detected: G contains H contains K contains G\n", nullptr},
    };
    for (LoadCase const& c : cases) {
        SCOPED_TRACE(c.what);
        expectLoaded(c, load(c.text));
    }
}

// Groups nested 65 deep mix; 66 deep are taken for endless.
TEST_F(CpiMixIns, NestingDepthLimit)
{
    for (int depth : {65, 66}) {
        SCOPED_TRACE(depth);
        std::string text = "DefineClass A Mask=0xF Value=1 ISet=A32\n"
                           "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n";
        std::string chain;
        for (int i = 1; i <= depth; ++i) {
            std::string const name = "G" + std::to_string(i);
            std::string const member = i == depth ? "A" : "G" + std::to_string(i + 1);
            text += "DefineGroup " + name + " ISet=A32 Classes=" + member + (i == 1 ? " Mix=S\n" : "\n");
            chain += (i == 1 ? "" : " contains ") + name;
        }
        LoadResult const r = load(text);
        if (depth == 65) {
            EXPECT_EQ(0, r.result);
            EXPECT_EQ("", r.errors);
            EXPECT_EQ(2u + 2u * 65u, r.definitions.classes.size() + r.definitions.groups.size());
        } else {
            EXPECT_EQ(-1, r.result);
            EXPECT_EQ("ERROR: Aparently endless group indirection detected: " + chain + "\n", r.errors);
        }
    }
}

// An included file mixes classes and groups of the including file; the mixed
// records join the included file's definitions and arrive by the merge.
TEST_F(CpiMixIns, MembersFromTheIncludingFile)
{
    ScratchDir::write("inc.cpi", "DefineMixIn S Suffix=s Mask=0xF0 Value=0x10\n"
                                 "DefineGroup G ISet=A32 Classes=A,Outer Mix=S\n");
    LoadResult const r = load("DefineClass A Mask=0xF Value=1 ISet=A32\n"
                              "DefineClass B Mask=0xF Value=2 ISet=A32\n"
                              "DefineGroup Outer ISet=A32 Classes=B\n"
                              "Include FilePath=inc.cpi\n");
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("", r.errors);
    EXPECT_EQ("class A A32 * 0xf/0x1 size 4\n"
              "class B A32 * 0xf/0x2 size 4\n"
              "class A_s A32 * 0xff/0x11 size 4\n"
              "class B_s A32 * 0xff/0x12 size 4\n"
              "group Outer A32 * [B] mix []\n"
              "group G A32 * [A,Outer] mix [S]\n"
              "group Outer_s A32 * [B_s] mix []\n"
              "group G_s A32 * [A_s,Outer_s] mix []\n"
              "mixin S s 0xf0/0x10\n"
              "name A A32 *\n"
              "name B A32 *\n"
              "name Outer A32 *\n"
              "name A_s A32 *\n"
              "name B_s A32 *\n"
              "name G A32 *\n"
              "name Outer_s A32 *\n"
              "name G_s A32 *\n"
              "name S * *\n",
              describe(r.definitions));
}

}  // namespace test_cpi_definitions
