/*
 * Drives the CPI model from hand-made definitions to looked-up values. Small builders fill
 * Definitions, build() merges them into per-CPU-type profiles that hold one class tree per
 * instruction set, and the tests compare its result, its exact stderr text, the shape of the trees
 * and the CPI found for single words. A model keeps its state from one build to the next, and some
 * tests build several times on purpose to show what survives. The last tests check the search for
 * a word that stands for a class, also against a plain enumeration.
 */
#include "Framework/trace/cpi/CpiModel.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace test_cpi_model {

using namespace CPIPerClass;
using namespace CPIPerClass::Utils;

// The instruction size is taken as given, not worked out from the mask, so a 16-bit Thumb class
// must pass 2 itself.
InstructionClass cls(std::string name, uint32_t mask, uint32_t value, std::vector<MaskValue> prohibited = {},
                     EnumInstructSet iset = A32, std::string cpuType = "*", int size = 4)
{
    InstructionClass c;
    c.name = std::move(name);
    c.mask = mask;
    c.value = value;
    c.prohibited = std::move(prohibited);
    c.iset = iset;
    c.cpuType = std::move(cpuType);
    c.instructionSize = size;
    return c;
}

ClassCpi cpi(std::string name, double value, EnumInstructSet iset = A32, std::string cpuType = "*")
{
    return ClassCpi{std::move(name), iset, std::move(cpuType), value};
}

InstructionGroup group(std::string name, std::vector<std::string> members, std::string cpuType = "*")
{
    InstructionGroup g;
    g.name = std::move(name);
    g.members = std::move(members);
    g.iset = A32;
    g.cpuType = std::move(cpuType);
    return g;
}

/// Names of a sibling list in order, each followed by its children in
/// parentheses.
std::string render(std::vector<ClassNode> const& list)
{
    std::string text;
    for (ClassNode const& n : list) {
        // The blank goes only between siblings. An empty list gives an empty text, which is how a
        // case states that a table holds no class.
        if (!text.empty())
            text += ' ';
        text += n.name;
        if (!n.children.empty())
            text += '(' + render(n.children) + ')';
    }
    return text;
}

/// Groups G0 ... G(n-1), each containing the next; the last contains class C.
Definitions nestedGroups(int n)
{
    Definitions d;
    d.classes = {cls("C", 0xFF, 0x12)};
    // With n = 3 this gives G0 {G1}, G1 {G2}, G2 {C}. Only G0 has a CPI, so the value reaches C
    // through all n groups.
    for (int i = 0; i < n; ++i)
        d.groups.push_back(group("G" + std::to_string(i), {i + 1 < n ? "G" + std::to_string(i + 1) : "C"}));
    d.classCpis = {cpi("G0", 4.0)};
    return d;
}

std::string nestedChain(int n)
{
    std::string chain = "G0";
    for (int i = 1; i < n; ++i)
        chain += " contains G" + std::to_string(i);
    return chain;
}

struct Lookup
{
    char const* profile;
    EnumInstructSet set;
    uint32_t word;
    double cpi;
};

struct Tree
{
    char const* profile;
    EnumInstructSet set;
    char const* nodes;
};

// Lookups and trees are checked after a failed build too, because the model keeps what was added
// before the error.
struct BuildCase
{
    char const* label;
    Definitions definitions;
    bool ok;
    std::string err;
    std::vector<Lookup> lookups;
    std::vector<Tree> trees;
};

Definitions defs(std::vector<DefaultCpi> defaults, std::vector<InstructionClass> classes,
                 std::vector<ClassCpi> classCpis, std::vector<InstructionGroup> groups = {})
{
    Definitions d;
    d.defaults = std::move(defaults);
    d.classes = std::move(classes);
    d.classCpis = std::move(classCpis);
    d.groups = std::move(groups);
    return d;
}

// Name the default profile goes by, both in its cpuType and in the error texts.
char const kDefault[] = "Default Orvan Core";

// Each case gets a model of its own. In the first, A32 takes 5.0 from the line for any set, then
// 2.0 from its own line. The T2EE line for X then creates X as a copy, so X has 2.0 for A32, and
// only its T2EE value becomes 4.0, leaving the default profile at 5.0.
TEST(CpiModel, BuildAndLookup)
{
    // P has mask 0x3 and value 0x1, so its representative word is 0x1. Masked with Q's 0x6 that
    // gives 0, Q's value, so both classes claim it; Q's own word 0x0 does not fit P, hence one
    // error per set. In the case of Other and Wide, 0x1F has bit 3 set, which Wide prohibits and
    // Other requires, so it gets 4.0; 0x11 has it clear and goes through Wide to Narrow. Where
    // sibling masks differ in these trees, the smaller one stands first after the build.
    BuildCase const cases[] = {
        {"defaults only; a named CPU type gets a copy of the default profile first",
         defs({{AnyInstructSet, "*", 5.0}, {A32, "*", 2.0}, {T2EE, "X", 4.0}}, {}, {}),
         true,
         "",
         {{kDefault, A32, 0x12345678, 2.0},
          {kDefault, A64, 0, 5.0},
          {kDefault, Thumb, 0x1234, 5.0},
          {kDefault, T2EE, 0xF0000000, 5.0},
          {"X", A32, 0, 2.0},
          {"X", A64, 0, 5.0},
          {"X", T2EE, 0xF0000000, 4.0},
          {"X", T2EE, 0x1234, 4.0}},
         {}},
        {"no defaults: 1.0 everywhere", defs({}, {}, {}), true, "", {{kDefault, A64, 7, 1.0}}, {}},
        {"a general class given after a specific one becomes its parent",
         defs({{A32, "*", 7.0}}, {cls("A", 0xF0000000, 0xE0000000), cls("B", 0xFF000000, 0xE1000000)},
              {cpi("B", 3.0), cpi("A", 2.0)}),
         true,
         "",
         {{kDefault, A32, 0xE1234567, 3.0}, {kDefault, A32, 0xE2345678, 2.0}, {kDefault, A32, 0x12345678, 7.0}},
         {{kDefault, A32, "A(B)"}}},
        {"overlapping classes without subsumption: the first in sibling order wins",
         defs({}, {cls("C2", 0xF0, 0x10), cls("C1", 0xF, 0x1)}, {cpi("C2", 5.0), cpi("C1", 4.0)}),
         true,
         "",
         {{kDefault, A32, 0x11, 4.0}, {kDefault, A32, 0x10, 5.0}, {kDefault, A32, 0x1, 4.0}},
         {{kDefault, A32, "C1 C2"}}},
        {"a representative word reaching two classes",
         defs({}, {cls("P", 0x3, 0x1), cls("Q", 0x6, 0x0)}, {cpi("Q", 3.0), cpi("P", 2.0)}),
         false,
         "ERROR: Instruction with opcode:0x1 maps to multiple instruction classes in instruction set \"A32\" "
         "(\"P\",\"Q\")\n",
         {},
         {{kDefault, A32, "P Q"}}},
        {"classes for any set are checked in every set of their size",
         defs({}, {cls("P", 0x3, 0x1, {}, AnyInstructSet), cls("Q", 0x6, 0x0, {}, AnyInstructSet)},
              {cpi("P", 2.0, AnyInstructSet), cpi("Q", 3.0, AnyInstructSet)}),
         false,
         "ERROR: Instruction with opcode:0x1 maps to multiple instruction classes in instruction set \"A32\" "
         "(\"P\",\"Q\")\n"
         "ERROR: Instruction with opcode:0x1 maps to multiple instruction classes in instruction set \"A64\" "
         "(\"P\",\"Q\")\n",
         {},
         {{kDefault, Thumb, "P Q"}}},
        {"mask 0 holds every class of its size",
         defs({{A32, "*", 8.0}}, {cls("X1", 0xF0000000, 0x10000000), cls("X2", 0x0F000000, 0x02000000), cls("Z", 0, 0)},
              {cpi("X1", 2.0), cpi("X2", 3.0), cpi("Z", 9.0)}),
         true,
         "",
         {{kDefault, A32, 0x12000000, 3.0}, {kDefault, A32, 0x10000000, 2.0}, {kDefault, A32, 0x33000000, 9.0}},
         {{kDefault, A32, "Z(X2 X1)"}}},
        {"a CPU type's line changes its copy only",
         defs({}, {cls("C", 0xFF000000, 0x11000000)}, {cpi("C", 2.0), cpi("C", 3.0, A32, "X")}),
         true,
         "",
         {{kDefault, A32, 0x11000000, 2.0}, {"X", A32, 0x11000000, 3.0}},
         {{kDefault, A32, "C"}, {"X", A32, "C"}}},
        {"a CPI by name beats a group given before it",
         defs({}, {cls("C", 0xFF, 0x1), cls("D", 0xFF, 0x2)}, {cpi("G", 7.0), cpi("C", 5.0)}, {group("G", {"C", "D"})}),
         true,
         "",
         {{kDefault, A32, 0x1, 5.0}, {kDefault, A32, 0x2, 7.0}},
         {}},
        {"a CPI by name beats a group given after it",
         defs({}, {cls("C", 0xFF, 0x1), cls("D", 0xFF, 0x2)}, {cpi("C", 5.0), cpi("G", 7.0)}, {group("G", {"C", "D"})}),
         true,
         "",
         {{kDefault, A32, 0x1, 5.0}, {kDefault, A32, 0x2, 7.0}},
         {}},
        {"the first group to reach a class sets its CPI, in every profile it reaches",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("G1", 2.0), cpi("G2", 3.0, A32, "X")},
              {group("G1", {"C"}), group("G2", {"C"})}),
         true,
         "",
         {{kDefault, A32, 0x1, 2.0}, {"X", A32, 0x1, 2.0}},
         {{"X", A32, "C"}}},
        {"a CPI by name for a CPU type beats a group for any",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("G1", 2.0), cpi("C", 4.0, A32, "X")}, {group("G1", {"C"})}),
         true,
         "",
         {{kDefault, A32, 0x1, 2.0}, {"X", A32, 0x1, 4.0}},
         {}},
        {"a group inside itself",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("G", 2.0)}, {group("G", {"C", "H"}), group("H", {"G"})}),
         false,
         "ERROR: Circular dependency detected: G contains H contains G\n"
         "ERROR: Instruction Group 'G' could not be expanded, Instruction Set is 'A32' and the CPU Type is "
         "'Default Orvan Core'.\n",
         {},
         {}},
        {"65 nested groups", nestedGroups(65), true, "", {{kDefault, A32, 0x12, 4.0}}, {}},
        {"66 nested groups",
         nestedGroups(66),
         false,
         "ERROR: Aparently endless group indirection detected: " + nestedChain(66) +
             "\n"
             "ERROR: Instruction Group 'G0' could not be expanded, Instruction Set is 'A32' and the CPU Type is "
             "'Default Orvan Core'.\n",
         {},
         {}},
        {"a CPI line without a class or group",
         defs({}, {}, {cpi("Nope", 2.0)}),
         false,
         "ERROR: Instruction Class or Group 'Nope' has no definition, when Instruction Set is 'A32' and the CPU "
         "Type is 'Default Orvan Core'.\n",
         {},
         {}},
        {"a group member without a class",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("G", 2.0)}, {group("G", {"C", "Nope"})}),
         false,
         "ERROR: Instruction Class 'Nope' has no definition, when Instruction Set is 'A32' and the CPU Type is "
         "'Default Orvan Core'.\n",
         {},
         {{kDefault, A32, "C"}}},
        {"a group defined for another CPU type only",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("G", 2.0)}, {group("G", {"C"}, "X")}),
         false,
         "ERROR: Couldn't find definition for group named:G\n"
         "ERROR: Instruction Group 'G' could not be expanded, Instruction Set is 'A32' and the CPU Type is "
         "'Default Orvan Core'.\n",
         {},
         {}},
        {"a line for every set stops at the first set without the class; what it added stays",
         defs({}, {cls("C", 0xFF, 0x1)}, {cpi("C", 2.0, AnyInstructSet)}),
         false,
         "ERROR: Instruction Class or Group 'C' has no definition, when Instruction Set is 'A64' and the CPU Type "
         "is 'Default Orvan Core'.\n",
         {{kDefault, A32, 0x1, 2.0}},
         {{kDefault, A32, "C"}, {kDefault, A64, ""}}},
        {"prohibited patterns that leave no word",
         defs({}, {cls("C", 0xF0, 0x10, {{0x1, 0x0}, {0x1, 0x1}})}, {cpi("C", 2.0)}),
         false,
         "ERROR: Couldn't find an opcode which could match this instruction.\n",
         {},
         {}},
        {"prohibited patterns are part of a class's identity and nesting",
         defs({{A32, "*", 6.0}},
              {cls("Wide", 0xF0, 0x10, {{0x08, 0x08}}), cls("Narrow", 0xFF, 0x11),
               cls("Other", 0xF0, 0x10, {{0x08, 0x00}})},
              {cpi("Narrow", 3.0), cpi("Wide", 2.0), cpi("Other", 4.0)}),
         true,
         "",
         {{kDefault, A32, 0x11, 3.0},
          {kDefault, A32, 0x1F, 4.0},
          {kDefault, A32, 0x12, 2.0},
          {kDefault, A32, 0x20, 6.0}},
         {{kDefault, A32, "Other Wide(Narrow)"}}},
        {"Thumb classes of both sizes keep apart",
         defs({{Thumb, "*", 6.0}},
              {cls("Any16", 0, 0, {}, Thumb, "*", 2), cls("Wide32", 0xF8000000, 0xF0000000, {}, Thumb, "*", 4)},
              {cpi("Any16", 2.0, Thumb), cpi("Wide32", 3.0, Thumb)}),
         true,
         "",
         {{kDefault, Thumb, 0x4770, 2.0}, {kDefault, Thumb, 0xF0008000, 3.0}, {kDefault, Thumb, 0xE8000000, 6.0}},
         {{kDefault, Thumb, "Any16 Wide32"}}},
    };
    for (BuildCase const& c : cases) {
        SCOPED_TRACE(c.label);
        CpiModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.ok, model.build(c.definitions));
        EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
        for (Lookup const& l : c.lookups) {
            SCOPED_TRACE(testing::Message() << l.profile << " set " << l.set << " word 0x" << std::hex << l.word);
            EXPECT_EQ(l.cpi, model.findProfile(l.profile).tables[l.set].lookup(l.word, l.set));
        }
        for (Tree const& t : c.trees) {
            SCOPED_TRACE(testing::Message() << t.profile << " set " << t.set);
            CoreProfile const& profile = model.findProfile(t.profile);
            // findProfile() falls back to the default profile, so a CPU type that was never
            // created could go unnoticed without this.
            EXPECT_EQ(t.profile, profile.cpuType);
            EXPECT_EQ(t.nodes, render(profile.tables[t.set].roots));
        }
    }
}

TEST(CpiModel, InsertionNestsUnderTheFirstSubsumingSibling)
{
    // Before any sort the newest node of a list stands first; a general node
    // takes in every sibling it subsumes, and a node identical to one in the
    // tree only replaces its CPI.
    InstructionSetTable table;
    auto node = [](char const* name, uint32_t mask, uint32_t value, double cpi) {
        ClassNode n;
        n.name = name;
        n.mask = mask;
        n.value = value;
        n.cpi = cpi;
        return n;
    };
    table.insert(node("B", 0xFF00, 0x1200, 2.0));
    table.insert(node("C", 0xFF00, 0x1300, 3.0));
    table.insert(node("D", 0xF000, 0x2000, 4.0));
    EXPECT_EQ("D C B", render(table.roots));
    // 0x1200 and 0x1300 masked with 0xF000 both give 0x1000, so B and C move below A, while D, at
    // 0x2000, stays a root.
    table.insert(node("A", 0xF000, 0x1000, 1.5));
    EXPECT_EQ("A(B C) D", render(table.roots));
    // Goes down two levels: 0x1230 fits A under mask 0xF000 and B under 0xFF00.
    table.insert(node("B2", 0xFFF0, 0x1230, 5.0));
    EXPECT_EQ("A(B(B2) C) D", render(table.roots));
    // Same mask and value as B, so B keeps its name and its child, and only its CPI goes from 2.0
    // to 6.0.
    table.insert(node("Renamed", 0xFF00, 0x1200, 6.0));
    EXPECT_EQ("A(B(B2) C) D", render(table.roots));
    EXPECT_EQ(6.0, table.lookup(0x1201, A32));
    EXPECT_EQ(5.0, table.lookup(0x1234, A32));

    EXPECT_TRUE(table.containsClass(cls("x", 0xFF00, 0x1300)));
    EXPECT_TRUE(table.containsClass(cls("x", 0xFFF0, 0x1230)));
    // Identity is asked for, not coverage: 0x1330 would fit under C, yet no node has that mask and
    // value. A different prohibited list or size also makes a different class; the name plays no
    // part.
    EXPECT_FALSE(table.containsClass(cls("x", 0xFFF0, 0x1330)));
    EXPECT_FALSE(table.containsClass(cls("x", 0xFF00, 0x1200, {{0xF, 0x1}})));
    EXPECT_FALSE(table.containsClass(cls("x", 0xFF00, 0x1300, {}, A32, "*", 2)));
}

TEST(CpiModel, LookupCommitsToTheFirstMatchingChild)
{
    // Under A, child B matches the word 0x10 but none of B's children do;
    // the later sibling C, which also matches it, is never tried. (The build
    // reports that ambiguity; the tree is sorted before the checks.)
    Definitions d = defs({}, {cls("A", 0xF0, 0x10), cls("B", 0xF2, 0x10), cls("B1", 0xFF, 0x11), cls("C", 0xF4, 0x10)},
                         {cpi("A", 1.5), cpi("B", 2.5), cpi("B1", 3.5), cpi("C", 4.5)});
    CpiModel model;
    testing::internal::CaptureStderr();
    model.build(d);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ("A(B(B1) C)", render(model.defaultProfile().tables[A32].roots));
    InstructionSetTable const& table = model.defaultProfile().tables[A32];
    // 0x10 fits A and B, and B1 wants 0x11, so B answers. 0x12 masked with B's 0xF2 stays 0x12 and
    // misses, but C's 0xF4 turns it into 0x10. 0x16 misses both, giving 0x12 and 0x14, and is left
    // to A.
    EXPECT_EQ(2.5, table.lookup(0x10, A32));
    EXPECT_EQ(3.5, table.lookup(0x11, A32));
    EXPECT_EQ(4.5, table.lookup(0x12, A32));
    EXPECT_EQ(1.5, table.lookup(0x16, A32));
}

TEST(CpiModel, LaterBuildsMergeIntoTheModel)
{
    CpiModel model;
    Definitions first = defs({}, {cls("C", 0xF0, 0x10), cls("D", 0xFF, 0x12)}, {cpi("C", 2.0), cpi("D", 3.0)});
    first.cpuMaps = {{"cluster0.*", "X"}};
    ASSERT_TRUE(model.build(first));

    // The new CPI replaces the old one in place; D stays below C.
    Definitions second = defs({}, {cls("C", 0xF0, 0x10)}, {cpi("C", 6.0)});
    second.cpuMaps = {{"*", "Y"}};
    ASSERT_TRUE(model.build(second));
    EXPECT_EQ("C(D)", render(model.defaultProfile().tables[A32].roots));
    EXPECT_EQ(6.0, model.defaultProfile().tables[A32].lookup(0x11, A32));

    // A failed build keeps the node it added before failing (unsorted: the
    // newest first), and adds no CPU map.
    Definitions third = defs({}, {cls("E", 0xF0, 0x20)}, {cpi("E", 4.0), cpi("Missing", 1.0)});
    third.cpuMaps = {{"cpu*", "Z"}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.build(third));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("E C(D)", render(model.defaultProfile().tables[A32].roots));
    // The count is needed: cpu0 also matches cpu*, but * stands before it and would answer even if
    // the third map had been added.
    ASSERT_EQ(2u, model.cpuMaps().size());
    CpuMap const* map = model.mapInstance("cpu0");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ("Y", map->cpuType);
    // Both maps match this name; the one from the earlier build comes first and wins.
    map = model.mapInstance("cluster0.core1");
    ASSERT_NE(nullptr, map);
    EXPECT_EQ("X", map->cpuType);
}

TEST(CpiModel, ProfilesStayWhereTheyWereMade)
{
    // Handlers keep references to profiles across later loads.
    CpiModel model;
    ASSERT_TRUE(model.build(defs({{A32, "X", 3.0}}, {}, {})));
    CoreProfile const* x = &model.findProfile("X");
    ASSERT_EQ("X", x->cpuType);
    // Each round adds one profile, enough growth to move the elements of a container that stores
    // them side by side. With X that makes 101, so profiles() does not count the default.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(model.build(defs({{A64, "P" + std::to_string(i), 1.0}, {A32, "*", 5.0}}, {}, {})));
    EXPECT_EQ(x, &model.findProfile("X"));
    // A later line for * also reaches profiles that exist already, replacing X's 3.0.
    EXPECT_EQ(5.0, x->tables[A32].lookup(0, A32));
    EXPECT_EQ(101u, model.profiles().size());
    // An unknown name gives the default profile, and names are compared with case, so x is not X.
    EXPECT_EQ(&model.defaultProfile(), &model.findProfile("Default"));
    EXPECT_EQ(&model.defaultProfile(), &model.findProfile("x"));
}

TEST(CpiModel, NodesOfAnotherSizeBelowARootAreReported)
{
    // Insertion never nests across sizes; a tree that does is reported once
    // per offending node, without visiting below it.
    CpiModel model;
    ClassNode root;
    root.name = "Root";
    root.instructionSize = 4;
    ClassNode odd;
    odd.name = "Odd";
    odd.instructionSize = 2;
    odd.children.push_back(odd);
    // This node has the wrong size as well, so its absence from the expected text shows that the
    // walk stops at Odd.
    odd.children.back().name = "OddChild";
    root.children.push_back(odd);
    model.defaultProfile().tables[Thumb].roots.push_back(root);
    testing::internal::CaptureStderr();
    // Empty definitions add nothing, yet the checks still run over the trees already in the model.
    EXPECT_FALSE(model.build(Definitions()));
    EXPECT_EQ("ERROR: Inst \"Odd\" has size 2 but its root is Inst \"Root\" of size 4.\n",
              testing::internal::GetCapturedStderr());
}

TEST(CpiModel, MatchInstancePattern)
{
    struct Case
    {
        char const* pattern;
        char const* name;
        bool matches;
    };
    // The pieces between the stars are found from left to right. For a*c and abcbc, a fits at the
    // start, c is found at index 2 and bc is left over, so there is no match; a star at the end of
    // a*c* absorbs the rest. Pieces may not overlap: after ab, only a is left of aba, too short
    // for ba.
    Case const cases[] = {
        {"cpu0", "cpu0", true},
        {"cpu0", "cpu01", false},
        {"cpu0", "Cpu0", false},
        {"", "", true},
        {"*", "", true},
        {"*", "anything at all", true},
        {"cpu*", "cpu0", true},
        {"cpu*", "cpu", true},
        {"cpu*", "cp", false},
        {"*.core*", "cluster0.core1", true},
        {"*.core*", "cluster0core1", false},
        {"a*c", "abc", true},
        {"a*c", "ac", true},
        // The last segment is taken at its first occurrence only.
        {"a*c", "abcbc", false},
        {"a*c*", "abcbc", true},
        {"*c", "cc", false},
        {"*1", "core1", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"ab*ba", "aba", false},
        {"**", "x", true},
        {"x**y", "xy", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.pattern << "' vs '" << c.name << "'");
        EXPECT_EQ(c.matches, matchInstancePattern(c.pattern, c.name));
    }
}

TEST(CpiModel, FirstMatchingCpuMapWins)
{
    CpiModel model;
    Definitions d;
    // cluster0.core0 matches all three patterns, so the order of the list alone decides; with *
    // first, the others would never be used.
    d.cpuMaps = {{"cluster0.core0", "Exact"}, {"cluster0.*", "Cluster"}, {"*", "Any"}};
    ASSERT_TRUE(model.build(d));
    struct Case
    {
        char const* instance;
        char const* cpuType;
    };
    Case const cases[] = {
        {"cluster0.core0", "Exact"}, {"cluster0.core1", "Cluster"}, {"cluster1.core0", "Any"}, {"", "Any"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.instance);
        CpuMap const* map = model.mapInstance(c.instance);
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(c.cpuType, map->cpuType);
    }
    // Without a matching map the result is null, so a caller has to test it before use.
    EXPECT_EQ(nullptr, CpiModel().mapInstance("cpu0"));
}

TEST(CpiModel, RepresentativeWords)
{
    struct Case
    {
        char const* label;
        uint32_t value;
        std::vector<MaskValue> prohibited;
        bool found;
        uint32_t word;
        char const* err;
    };
    char const noWord[] = "ERROR: Couldn't find an opcode which could match this instruction.\n";
    // Bit 0 clear is prohibited whatever bit 31 is; with bit 0 set, bits 1 to
    // 30 must be neither all clear nor hold any set bit. Every pattern is
    // decided only by bit 0, the last bit the search sets.
    std::vector<MaskValue> unsatisfiable = {{0x80000001u, 0x0u}, {0x80000001u, 0x80000000u}, {0x7FFFFFFFu, 0x1u}};
    // These 30 patterns forbid bit 0 together with any of bits 1 to 30. With the three above, each
    // of the 32 bits is named by at least two patterns, so none can be fixed without searching.
    for (unsigned j = 1; j <= 30; ++j)
        unsatisfiable.push_back({1u | (1u << j), 1u | (1u << j)});
    // Patterns that share no bits need no search: for value 0x10, {0x3, 0x1} is broken by setting
    // bit 1 and {0xC, 0xC} by leaving its bits clear, giving 0x12. With {0x7, 0x3} and {0x3, 0x0},
    // bit 2 belongs to one pattern and is set against it; of the shared bits, 00 hits the second
    // pattern and 01 does not, giving 0x5. The word 0x80000001 has over two thousand million
    // smaller candidates, so the step limit allows it only if whole ranges are skipped.
    Case const cases[] = {
        {"no prohibited patterns", 0x5, {}, true, 0x5, ""},
        {"patterns without shared bits", 0x10, {{0x3, 0x1}, {0xC, 0xC}}, true, 0x12, ""},
        {"a pattern with mask 0 alone is not searched", 0x10, {{0x0, 0x0}}, true, 0x10, ""},
        {"shared bits tried in order", 0x100, {{0x3, 0x0}, {0x3, 0x2}}, true, 0x101, ""},
        {"unique bits set against their pattern", 0x0, {{0x7, 0x3}, {0x3, 0x0}}, true, 0x5, ""},
        {"groups searched apart", 0x0, {{0x3, 0x0}, {0x30, 0x0}, {0x3, 0x1}, {0x30, 0x10}}, true, 0x22, ""},
        {"a pattern joining two groups", 0x0, {{0x1, 0x1}, {0x4, 0x4}, {0x5, 0x0}}, false, 0, noWord},
        {"a value outside its mask never hits", 0x0, {{0x3, 0x0}, {0x3, 0x4}}, true, 0x1, ""},
        {"32 shared bits, found at once", 0x0, {{0xFFFFFFFF, 0x0}, {0xFFFFFFFF, 0x1}}, true, 0x2, ""},
        {"32 shared bits, first word far along the order",
         0x0,
         {{0x80000000u, 0x0}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x7FFFFFFFu, 0x0}},
         true,
         0x80000001u,
         ""},
        {"32 shared bits, no word: the search gives up", 0x0, unsatisfiable, false, 0,
         "ERROR: Couldn't find an opcode which could match this instruction within 1048576 search steps.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        uint32_t word = 0xDEADBEEF;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.found, findRepresentativeWord(cls("C", 0, c.value, c.prohibited), word));
        EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
        if (c.found) {
            EXPECT_EQ(c.word, word) << std::hex << word;
        }
    }
}

/// The plain search: every candidate of each group in turn.
bool enumerateWord(uint32_t value, std::vector<MaskValue> const& prohibited, uint32_t& word)
{
    // Candidates are later tested without the class's value, so the patterns must not touch its
    // bits; the random test below keeps the two apart.
    word = value;
    uint32_t seen = 0;
    bool overlap = false;
    for (MaskValue const& p : prohibited) {
        overlap = overlap || (seen & p.mask) != 0;
        seen |= p.mask;
    }
    if (!overlap) {
        // Setting the bits a pattern wants clear breaks it; one that wants only set bits is
        // already broken, as those start clear.
        for (MaskValue const& p : prohibited)
            word |= p.mask & ~p.value;
        return true;
    }
    std::vector<std::vector<MaskValue>> groups;
    for (MaskValue const& p : prohibited) {
        std::vector<MaskValue> merged;
        std::size_t first = groups.size();
        // No step in the loop header: erasing a group moves the next one to the same index.
        for (std::size_t g = 0; g < groups.size();) {
            bool touches = false;
            for (MaskValue const& q : groups[g])
                touches = touches || (q.mask & p.mask) != 0;
            if (!touches) {
                ++g;
                continue;
            }
            // While first equals the size, no group has touched p yet. Later ones that do are
            // joined to the first, since p links them: masks 0x1 and 0x4 followed by 0x5 end up as
            // one group. first stays below g, so erasing never shifts it.
            if (first == groups.size()) {
                first = g;
                ++g;
            } else {
                groups[first].insert(groups[first].end(), groups[g].begin(), groups[g].end());
                groups.erase(groups.begin() + static_cast<long>(g));
            }
        }
        // A pattern with mask 0 touches nothing and forms its own group; if its value is 0 as
        // well, the single candidate 0 hits it and the search fails.
        if (first == groups.size())
            groups.push_back({p});
        else
            groups[first].push_back(p);
    }
    for (auto const& g : groups) {
        uint32_t once = 0, twice = 0;
        for (MaskValue const& p : g) {
            // Order matters: with once updated first, every bit of the group would count as
            // shared. Masks 0x7 and 0x3 give twice = 0x3 and once = 0x7.
            twice |= once & p.mask;
            once |= p.mask;
        }
        uint32_t b = 0;
        // Bits that occur in one pattern only cannot affect another, so they are set against their
        // own pattern at once and need no trial.
        for (MaskValue const& p : g)
            b |= p.mask & ~p.value & once & ~twice;
        // k must stay below 32, as the shift in the loop is undefined for 32. Twelve shared bits
        // mean at most 4096 candidates.
        unsigned const k = static_cast<unsigned>(__builtin_popcount(twice));
        bool found = false;
        for (uint32_t i = 0; i < (1u << k) && !found; ++i) {
            uint32_t candidate = b;
            unsigned j = 0;
            // Bit j of i goes to the j-th lowest shared bit, counted from 0, so candidates rise in
            // value. For twice = 0x30, i = 1 gives 0x10 and i = 2 gives 0x20.
            for (unsigned bit = 0; bit < 32; ++bit)
                if (twice & (1u << bit))
                    candidate |= ((i >> j++) & 1u) << bit;
            bool hit = false;
            for (MaskValue const& p : g)
                hit = hit || (candidate & p.mask) == p.value;
            if (!hit) {
                word |= candidate;
                found = true;
            }
        }
        // One group without a candidate rules out the whole class; word is then left partly filled
        // and must not be used.
        if (!found)
            return false;
    }
    return true;
}

TEST(CpiModel, RepresentativeWordIsTheFirstCandidateInOrder)
{
    // Random classes whose prohibited patterns share at most 12 bits, against
    // trying every candidate in turn.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Masks are drawn inside this field, which caps the shared bits and so the cost of the
        // enumeration.
        uint32_t const field = random() & 0x0FFF;
        std::vector<MaskValue> prohibited(2 + random() % 5);
        for (MaskValue& p : prohibited) {
            p.mask = random() & field;
            // In about one of eight draws the value may have bits outside its mask; such a pattern
            // can never hit, and both searches must agree on that.
            p.value = random() & (random() % 8 == 0 ? 0xFFFF : p.mask);
        }
        uint32_t const value = random() & 0xF000;
        SCOPED_TRACE(testing::Message() << "round " << round);
        uint32_t expected = 0;
        bool const expectFound = enumerateWord(value, prohibited, expected);
        uint32_t word = 0;
        testing::internal::CaptureStderr();
        bool const found = findRepresentativeWord(cls("C", 0xF000, value, prohibited), word);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(expectFound, found);
        if (found) {
            ASSERT_EQ(expected, word);
        }
    }
}

}  // namespace test_cpi_model
