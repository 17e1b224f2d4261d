/*
 * Feeds small CPI text files to the parser and compares its result code, its error text and the
 * definitions it read with fixed expectations. Most tests write input into the fixture's scratch
 * directory, load it by a relative name and compare the LoadResult, either through expectLoaded or
 * field by field, with describe turning the definitions into text. Two tests skip files altogether
 * and call CountAttributes and GetStringListAttribute on a parser directly, capturing stderr
 * around each call. The tables run row by row within one test, so their rows share a directory and
 * files written by earlier rows stay there. The last tests cover includes, include cycles and a
 * file generated by a Python script.
 */
#include "Framework/trace/cpi/CPIPerClassParser.h"

#include "CpiTestFiles.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_cpi_per_class_parser {

using cpitest::describe;
using cpitest::expectLoaded;
using cpitest::LoadCase;
using cpitest::loadFile;
using cpitest::LoadResult;
using cpitest::ScopedEnv;
using cpitest::ScratchDir;

// Joined with "/" and a file name below, so the macro has to expand to a string holding the
// directory. The fixtures are read from there and not from the scratch directory.
std::string const kFixtures = CPI_FIXTURE_DIR;

// Every case writes t.cpi into a scratch working directory, so reports name
// it "t.cpi".
class CpiReader : public testing::Test
{
protected:
    // Each call replaces t.cpi, so a test can load many texts in turn but can't go back to an
    // earlier one. An Include in the text can name any file the test has written beforehand.
    LoadResult load(std::string const& text)
    {
        ScratchDir::write("t.cpi", text);
        return loadFile("t.cpi");
    }

    // Declared before noRoot_, so it is constructed first and destroyed last. GoogleTest builds a
    // new fixture object for each test, so no test sees the files of another.
    ScratchDir dir_;
    // The Include reports depend on PVLIB_HOME, so a value inherited from the developer's shell
    // would change the expected text. A test that needs a value puts its own ScopedEnv on top of
    // this one.
    ScopedEnv noRoot_{"PVLIB_HOME", nullptr};
};

// Covers line splitting, each directive's required and surplus attributes, and the text reported
// for them. A failing line gives its specific messages first and closes with "Line Contains
// Errors", which quotes the line without its line end. Reading stops there: of "Bad" and "Also
// bad" only the first is reported. Line numbers count blank and comment lines too, so "# first"
// followed by a bare DefineClass reports Line:2.
TEST_F(CpiReader, LinesAndTheirReports)
{
    // A row holds its title, the text, the result, the reports and the described definitions; rows
    // that expect -1 pass nullptr for the last. Keywords match as prefixes, so "DefineClassADD"
    // defines ADD and "DefaultsISet=*" reads as Defaults. A syntax error in the attributes doesn't
    // end the handling of the line: for "DefineClass A Mask Value=1 ISet=A32" the unexpected token
    // is reported, then the missing Mask, then the line. Prohibited masks and values are matched
    // by position within their own kind, so masks 0x1, 0x2 and values 0x1, 0 give !0x1/0x1 and
    // !0x2/0x0.
    LoadCase const cases[] = {
        {"empty file", "", 0, "", ""},
        {"comments and blanks only", "# a comment\n\n \t \n\t# indented comment\n   #\n", 0, "", ""},
        {"last line without line feed", "DefineClass A Mask=0xF Value=0x1 ISet=A32", 0, "",
         "class A A32 * 0xf/0x1 size 4\nname A A32 *\n"},
        {"keyword glued to the name after leading blanks", "  DefineClassADD Mask=0xF Value=0x1 ISet=A32\n", 0, "",
         "class ADD A32 * 0xf/0x1 size 4\nname ADD A32 *\n"},
        {"class name missing", "DefineClass\n", -1,
         "ERROR [t.cpi, Line:1] Missing Instruction Class Name property\n"
         "ERROR [t.cpi, Line:1] \"DefineClass\" Line Contains Errors\n",
         nullptr},
        {"class name missing, blanks after the keyword", "# first\nDefineClass  \t\n", -1,
         "ERROR [t.cpi, Line:2] Missing Instruction Class Name property\n"
         "ERROR [t.cpi, Line:2] \"DefineClass  \t\" Line Contains Errors\n",
         nullptr},
        {"CPU type name running to the end of the line", "DefineCpuType X\n", -1,
         "ERROR [t.cpi, Line:1] Missing CPU Type Name property\n"
         "ERROR [t.cpi, Line:1] \"DefineCpuType X\" Line Contains Errors\n",
         nullptr},
        {"a line ended by CR LF reports without the CR", "\r\nDefineClass\r\n", -1,
         "ERROR [t.cpi, Line:2] Missing Instruction Class Name property\n"
         "ERROR [t.cpi, Line:2] \"DefineClass\" Line Contains Errors\n",
         nullptr},
        {"no directive", "Define Foo\n", -1, "ERROR [t.cpi, Line:1] \"Define Foo\" Line Contains Errors\n", nullptr},
        {"only the first failing line is reported", "Bad\nAlso bad\n", -1,
         "ERROR [t.cpi, Line:1] \"Bad\" Line Contains Errors\n", nullptr},
        {"'#' after a directive is an attribute name", "DefineClass A Mask=1 Value=1 ISet=A32 # note\n", -1,
         "ERROR [t.cpi, Line:1] Syntax Error: Unexpected token\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1 ISet=A32 # note\" Unknown attribute present. "
         "Accepts Mask, Value, ISet and optionally CpuType, ProhibitedMask and ProhibitedValue\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1 ISet=A32 # note\" Line Contains Errors\n",
         nullptr},
        {"name without '='", "DefineClass A Mask Value=1 ISet=A32\n", -1,
         "ERROR [t.cpi, Line:1] Syntax Error: Unexpected token\n"
         "ERROR [t.cpi, Line:1] Missing Mask attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask Value=1 ISet=A32\" Line Contains Errors\n",
         nullptr},
        {"'=' without a name", "Defaults = ISet=A32 Cpi=1\n", -1,
         "ERROR [t.cpi, Line:1] Syntax Error: '=' missing Left Hand Side\n"
         "ERROR [t.cpi, Line:1] \"Defaults = ISet=A32 Cpi=1\" Should have attributes ISet and Cpi with optional "
         "attribute CpuType.\n"
         "ERROR [t.cpi, Line:1] \"Defaults = ISet=A32 Cpi=1\" Line Contains Errors\n",
         nullptr},
        {"open quote in a name", "Defaults \"ISet=A32 Cpi=1\n", -1,
         "ERROR [t.cpi, Line:1] Contains un-matched '\"'\n"
         "ERROR [t.cpi, Line:1] \"Defaults \"ISet=A32 Cpi=1\" Should have attributes ISet and Cpi with optional "
         "attribute CpuType.\n"
         "ERROR [t.cpi, Line:1] \"Defaults \"ISet=A32 Cpi=1\" Line Contains Errors\n",
         nullptr},
        {"open quote in a value", "Defaults Cpi=1 ISet=\"A32\n", -1,
         "ERROR [t.cpi, Line:1] Contians un-matched '\"'\n"
         "ERROR [t.cpi, Line:1] \"Defaults Cpi=1 ISet=\"A32\" Should have attributes ISet and Cpi with optional "
         "attribute CpuType.\n"
         "ERROR [t.cpi, Line:1] \"Defaults Cpi=1 ISet=\"A32\" Line Contains Errors\n",
         nullptr},
        {"quoted instruction set keeps its quotes", "DefineClass A Mask=1 Value=1 ISet=\"A32\"\n", -1,
         "Unknown Instruction Set : '\"A32\"'\n"
         "CPIPerClass::Utils::GetInstructionSize() called with unknown Instruction Set:\"A32\"\n"
         "Unknown Instruction Set : '\"A32\"'\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1 ISet=\"A32\"\" Line Contains Errors\n",
         nullptr},
        {"class name outside the name rule", "DefineClass A.B Mask=1 Value=1 ISet=A32\n", -1,
         "ERROR [t.cpi, Line:1] Invalid Instruction class name. Alphanumerical values only with '_ 'and '-' "
         "characters.\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A.B Mask=1 Value=1 ISet=A32\" Line Contains Errors\n",
         nullptr},
        {"name rule tested before the missing name", "DefineGroup G+\n", -1,
         "ERROR [t.cpi, Line:1] Invalid Instruction group name. Alphanumerical values only with '_ 'and '-' "
         "characters.\n"
         "ERROR [t.cpi, Line:1] \"DefineGroup G+\" Line Contains Errors\n",
         nullptr},
        {"class without Value", "DefineClass A Mask=1 ISet=A32\n", -1,
         "ERROR [t.cpi, Line:1] Missing Value attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 ISet=A32\" Line Contains Errors\n",
         nullptr},
        {"class without ISet", "DefineClass A Mask=1 Value=1\n", -1,
         "ERROR [t.cpi, Line:1] Missing ISet attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1\" Line Contains Errors\n",
         nullptr},
        {"prohibited patterns pair in order",
         "DefineClass A Mask=0xF0 Value=0x10 ISet=A32 ProhibitedMask=0x1 ProhibitedMask=0x2 ProhibitedValue=0x1 "
         "ProhibitedValue=0\n",
         0, "", "class A A32 * 0xf0/0x10 !0x1/0x1 !0x2/0x0 size 4\nname A A32 *\n"},
        {"two ProhibitedMask and one ProhibitedValue",
         "DefineClass A Mask=0xF0 Value=0x10 ISet=A32 ProhibitedMask=0x1 ProhibitedValue=0x1 ProhibitedMask=0x2\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=0xF0 Value=0x10 ISet=A32 ProhibitedMask=0x1 "
         "ProhibitedValue=0x1 ProhibitedMask=0x2\" ProhibitedMask and ProhibitedValue attributes must be present "
         "as matched pairs if either are present.\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=0xF0 Value=0x10 ISet=A32 ProhibitedMask=0x1 "
         "ProhibitedValue=0x1 ProhibitedMask=0x2\" Line Contains Errors\n",
         nullptr},
        {"class with a surplus attribute", "DefineClass A Mask=1 Value=1 ISet=A32 Size=4\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1 ISet=A32 Size=4\" Unknown attribute present. "
         "Accepts Mask, Value, ISet and optionally CpuType, ProhibitedMask and ProhibitedValue\n"
         "ERROR [t.cpi, Line:1] \"DefineClass A Mask=1 Value=1 ISet=A32 Size=4\" Line Contains Errors\n",
         nullptr},
        {"list with blanks around commas", "DefineGroup G ISet=A32 Classes=A, B ,C\n", 0, "",
         "group G A32 * [A,B,C] mix []\nname G A32 *\n"},
        {"quoted list item keeps blanks and commas", "DefineGroup G ISet=A32 Classes=\"A, B\",C\n", 0, "",
         "group G A32 * [\"A, B\",C] mix []\nname G A32 *\n"},
        {"list ending after a comma", "DefineGroup G ISet=A32 Classes=A,\n", -1,
         "ERROR [t.cpi] Ill Formed Comma-separated list\n"
         "ERROR [t.cpi, Line:1] Missing Classes attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineGroup G ISet=A32 Classes=A,\" Line Contains Errors\n",
         nullptr},
        {"group with too few attributes", "DefineGroup G ISet=A32\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineGroup G ISet=A32\" Should have attributes ISet and Classes with optional "
         "attributes CpuType and Mix\n"
         "ERROR [t.cpi, Line:1] \"DefineGroup G ISet=A32\" Line Contains Errors\n",
         nullptr},
        {"group with an unknown attribute", "DefineGroup G ISet=A32 Classes=A Foo=1\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineGroup G ISet=A32 Classes=A Foo=1\" Unknown attribute present. Accepts ISet "
         "and Classes and optionally CpuType and Mix.\n"
         "ERROR [t.cpi, Line:1] \"DefineGroup G ISet=A32 Classes=A Foo=1\" Line Contains Errors\n",
         nullptr},
        {"mix-in with two attributes", "DefineMixIn M Suffix=s Mask=1\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineMixIn M Suffix=s Mask=1\" Should have attributes Mask, Value and Suffix\n"
         "ERROR [t.cpi, Line:1] \"DefineMixIn M Suffix=s Mask=1\" Line Contains Errors\n",
         nullptr},
        {"mix-in name missing", "DefineMixIn\n", -1,
         "ERROR [t.cpi, Line:1] Missing Mix In Class Name property\n"
         "ERROR [t.cpi, Line:1] \"DefineMixIn\" Line Contains Errors\n",
         nullptr},
        {"mix-in suffix outside the name rule", "DefineMixIn M Suffix=a.b Mask=1 Value=1\n", -1,
         "ERROR [t.cpi, Line:1] Invalid Mix-In Suffix. Alphanumerical values only with '_ 'and '-' characters.\n"
         "ERROR [t.cpi, Line:1] \"DefineMixIn M Suffix=a.b Mask=1 Value=1\" Line Contains Errors\n",
         nullptr},
        {"mix-in name outside the name rule", "DefineMixIn M! Suffix=s Mask=1 Value=1\n", -1,
         "ERROR [t.cpi, Line:1] Invalid Mix-In name. Alphanumerical values only with '_ 'and '-' characters.\n"
         "ERROR [t.cpi, Line:1] \"DefineMixIn M! Suffix=s Mask=1 Value=1\" Line Contains Errors\n",
         nullptr},
        {"Cpi of 0", "Defaults ISet=A32 Cpi=0\n", -1,
         "ERROR [t.cpi, Line:1] \"Defaults ISet=A32 Cpi=0\" Cpi needs to be a positive non-zero number\n"
         "ERROR [t.cpi, Line:1] \"Defaults ISet=A32 Cpi=0\" Line Contains Errors\n",
         nullptr},
        {"Cpi of -1", "DefineCpi A ISet=A32 Cpi=-1\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineCpi A ISet=A32 Cpi=-1\" Cpi needs to be a positive non-zero number\n"
         "ERROR [t.cpi, Line:1] \"DefineCpi A ISet=A32 Cpi=-1\" Line Contains Errors\n",
         nullptr},
        {"Cpi of abc", "DefineCpi A ISet=A32 Cpi=abc\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineCpi A ISet=A32 Cpi=abc\" Cpi needs to be a positive non-zero number\n"
         "ERROR [t.cpi, Line:1] \"DefineCpi A ISet=A32 Cpi=abc\" Line Contains Errors\n",
         nullptr},
        {"Cpi read by its leading number", "DefineCpi A ISet=A32 Cpi=2.5x\nDefaultsISet=* Cpi=1\n", 0, "",
         "default * * 1\ncpi A A32 * 2.5\n"},
        {"Cpi missing", "DefineCpi A ISet=A32 Cpu=1\n", -1,
         "ERROR [t.cpi, Line:1] Missing Cpi attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineCpi A ISet=A32 Cpu=1\" Line Contains Errors\n",
         nullptr},
        {"three CPI attributes without CpuType", "Defaults ISet=A32 Cpi=1 Cpu=X\n", -1,
         "ERROR [t.cpi, Line:1] \"Defaults ISet=A32 Cpi=1 Cpu=X\" Unknown attribute present. Accepts ISet, Cpi "
         "and CpuType\n"
         "ERROR [t.cpi, Line:1] \"Defaults ISet=A32 Cpi=1 Cpu=X\" Line Contains Errors\n",
         nullptr},
        {"CPI name missing", "DefineCpi ISet=A32\n", -1,
         "ERROR [t.cpi, Line:1] Missing Instruction Class Name property\n"
         "ERROR [t.cpi, Line:1] \"DefineCpi ISet=A32\" Line Contains Errors\n",
         nullptr},
        {"CPU type without ISets", "DefineCpuType X IS=A32\n", -1,
         "ERROR [t.cpi, Line:1] Missing ISets attribute\n"
         "ERROR [t.cpi, Line:1] \"DefineCpuType X IS=A32\" Line Contains Errors\n",
         nullptr},
        {"CPU type with two attributes", "DefineCpuType X ISets=A32 Y=1\n", -1,
         "ERROR [t.cpi, Line:1] \"DefineCpuType X ISets=A32 Y=1\" Should have attribute ISets\n"
         "ERROR [t.cpi, Line:1] \"DefineCpuType X ISets=A32 Y=1\" Line Contains Errors\n",
         nullptr},
        {"MapCpu instance missing", "MapCpu\n", -1,
         "ERROR [t.cpi, Line:1] Missing CPU Instance Name property\n"
         "ERROR [t.cpi, Line:1] \"MapCpu\" Line Contains Errors\n",
         nullptr},
        {"MapCpu without ToCpuType", "MapCpu core0 CpuType=Vantel-M\n", -1,
         "ERROR [t.cpi, Line:1] Missing ToCpuType attribute\n"
         "ERROR [t.cpi, Line:1] \"MapCpu core0 CpuType=Vantel-M\" Line Contains Errors\n",
         nullptr},
        {"MapCpu with two attributes", "MapCpu core0 ToCpuType=Vantel-M X=1\n", -1,
         "ERROR [t.cpi, Line:1] \"MapCpu core0 ToCpuType=Vantel-M X=1\" Should have attribute ToCpuType\n"
         "ERROR [t.cpi, Line:1] \"MapCpu core0 ToCpuType=Vantel-M X=1\" Line Contains Errors\n",
         nullptr},
        {"MapCpu to any CPU", "MapCpu core0 ToCpuType=*\n", -1,
         "ERROR: Nonsense to MapCPU to * (any) CPU\n"
         "ERROR [t.cpi, Line:1] \"MapCpu core0 ToCpuType=*\" Line Contains Errors\n",
         nullptr},
        {"Include without FilePath", "Include Path=x.cpi\n", -1,
         "ERROR [t.cpi, Line:1] Missing FilePath attribute\n"
         "ERROR [t.cpi, Line:1] \"Include Path=x.cpi\" Line Contains Errors\n",
         nullptr},
        {"Include with two attributes", "Include FilePath=x.cpi Also=y\n", -1,
         "ERROR [t.cpi, Line:1] \"Include FilePath=x.cpi Also=y\" Should have a single attribute FilePath\n"
         "ERROR [t.cpi, Line:1] \"Include FilePath=x.cpi Also=y\" Line Contains Errors\n",
         nullptr},
        {"missing include, PVLIB_HOME unset, bare including name", "Include FilePath=missing.cpi\n", -1,
         "ERROR [t.cpi, Line:1] The File \"missing.cpi\" included in \"t.cpi\" could not be read.\n"
         "\tINFO: Tried to read \"missing.cpi\"\n"
         "\tINFO: Tried to read \"missing.cpi\"\n"
         "ERROR [t.cpi, Line:1] PVLIB_HOME enviroment variable not defined. Is the Include file path relative to "
         "it?\n"
         "ERROR [t.cpi, Line:1] \"Include FilePath=missing.cpi\" Line Contains Errors\n",
         nullptr},
        {"a directory is not a readable include", "Include FilePath=.\n", -1,
         "ERROR [t.cpi, Line:1] The File \".\" included in \"t.cpi\" could not be read.\n"
         "\tINFO: Tried to read \".\"\n"
         "\tINFO: Tried to read \".\"\n"
         "ERROR [t.cpi, Line:1] PVLIB_HOME enviroment variable not defined. Is the Include file path relative to "
         "it?\n"
         "ERROR [t.cpi, Line:1] \"Include FilePath=.\" Line Contains Errors\n",
         nullptr},
    };
    for (LoadCase const& c : cases) {
        // Nearly all rows report from the same t.cpi, so the row's title is what tells a reader
        // which one failed.
        SCOPED_TRACE(c.what);
        expectLoaded(c, load(c.text));
    }
}

// The report carries no line number because no line was ever read. The test calls loadFile
// directly, since load would create the file it needs to be absent.
TEST_F(CpiReader, UnopenableFile)
{
    LoadResult const r = loadFile("absent.cpi");
    EXPECT_EQ(-1, r.result);
    EXPECT_EQ("ERROR [absent.cpi] File could not be opened\n", r.errors);
}

// Number attributes convert as a 32-bit strtoul; a result of 0 needs a token
// that spells zero.
TEST_F(CpiReader, NumberAttributes)
{
    // One row is one spelling of a number, tried as the Mask of an otherwise valid class.
    struct Case
    {
        char const* token;
        // False means the token is treated as if the attribute weren't there, which makes the line
        // fail with "Missing Mask attribute".
        bool present;
        // Compared only when present is true; rows with present false carry 0 as filler.
        uint32_t value;
    };
    // Conversion follows the prefix: "010" is octal 8, and "0778" stops at the 8 and keeps octal
    // 77, which is 63. "-2" becomes 2^32 - 2 = 0xFFFFFFFE, while 4294967296 is 2^32, one past the
    // largest value, and saturates to 0xFFFFFFFF. "09" stops after its 0 and so converts to 0, but
    // the token doesn't spell zero and counts as absent. That check applies to zero results only,
    // which is why "0X10" is accepted and "0X0" is not.
    Case const cases[] = {
        {"010", true, 8},
        {"0x1F", true, 0x1F},
        {"0X10", true, 0x10},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        // Beyond 32 bits: saturated, whatever the sign.
        {"4294967296", true, 0xFFFFFFFFu},
        {"0x100000000", true, 0xFFFFFFFFu},
        {"-0x100000000", true, 0xFFFFFFFFu},
        {"99999999999999999999999", true, 0xFFFFFFFFu},
        // "-" negates modulo 2^32.
        {"-1", true, 0xFFFFFFFFu},
        {"-2", true, 0xFFFFFFFEu},
        {"-0x80000000", true, 0x80000000u},
        {"+7", true, 7},
        // Conversion stops at the first character not of the number.
        {"12abc", true, 12},
        {"0x1g", true, 1},
        {"0778", true, 077},
        // Zero: only tokens that spell it.
        {"0", true, 0},
        {"00", true, 0},
        {"0x0", true, 0},
        {"0x", true, 0},
        {"0x000", true, 0},
        {"-0", true, 0},
        {"+", true, 0},
        {"0X0", false, 0},
        {"abc", false, 0},
        {"09", false, 0},
        {"0xg", false, 0},
        {"\"1\"", false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.token);
        // Built without the line feed because the failing report quotes the line without it; the
        // line feed is added when the text is loaded. Value stays 0, which has no bit outside any
        // mask, so the Mask token is all that differs between rows.
        std::string const line = std::string("DefineClass A Mask=") + c.token + " Value=0 ISet=A32";
        LoadResult const r = load(line + "\n");
        if (c.present) {
            EXPECT_EQ(0, r.result);
            EXPECT_EQ("", r.errors);
            // Guards the index on the next line. An ASSERT leaves the whole test function, so the
            // rows after a failing one are not run.
            ASSERT_EQ(1u, r.definitions.classes.size());
            EXPECT_EQ(c.value, r.definitions.classes[0].mask);
        } else {
            // An unusable number gives no message of its own: the report is the same as for a
            // class written without Mask.
            EXPECT_EQ(-1, r.result);
            EXPECT_EQ("ERROR [t.cpi, Line:1] Missing Mask attribute\nERROR [t.cpi, Line:1] \"" + line +
                          "\" Line Contains Errors\n",
                      r.errors);
        }
    }
}

// Calls the counter directly with what would follow the directive and its name on a line, and a
// made-up line number 7 that has to turn up in the reports.
TEST_F(CpiReader, CountAttributes)
{
    struct Case
    {
        char const* text;
        // The number of attributes, or -1 when the text breaks the syntax. Each row with -1 also
        // expects exactly one message.
        int count;
        char const* errors;
    };
    // Blanks separate attributes except around "=" and commas: in " l=A, B ,C d=1" the list runs
    // on to C, so the count is 2. Inside quotes blanks, commas and "=" are plain characters, so
    // q="x y=z, w" counts once. A lone name is accepted only at the end of the text; in " a b=1"
    // the b stands where "=" was expected and the result is -1. In " a==1" the first "=" belongs
    // to a, and the second has no name to its left.
    Case const cases[] = {
        {"", 0, ""},
        {"  \t ", 0, ""},
        {" a=1 b=2", 2, ""},
        {"a = 1\tb\t=\t2", 2, ""},
        {" l=A, B ,C d=1", 2, ""},
        {" l=A,B, C", 1, ""},
        {" q=\"x y=z, w\" b=1", 2, ""},
        {" \"quoted name\"=1", 1, ""},
        // A name or value missing at the end still counts.
        {" a", 1, ""},
        {" a=1 b=", 2, ""},
        {" =1", -1, "ERROR [f.cpi, Line:7] Syntax Error: '=' missing Left Hand Side\n"},
        {" a==1", -1, "ERROR [f.cpi, Line:7] Syntax Error: '=' missing Left Hand Side\n"},
        {" a b=1", -1, "ERROR [f.cpi, Line:7] Syntax Error: Unexpected token\n"},
        {" \"a=1", -1, "ERROR [f.cpi, Line:7] Contains un-matched '\"'\n"},
        {" a=\"1", -1, "ERROR [f.cpi, Line:7] Contians un-matched '\"'\n"},
    };
    // No file is loaded here, so fileName is set by hand to give the reports a name. The same
    // parser serves all rows, so a result must not depend on the text counted before it.
    CPIPerClassParser parser;
    parser.fileName = "f.cpi";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // GoogleTest allows one stderr capture at a time, so every CaptureStderr has to be closed
        // by GetCapturedStderr before the next row opens another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.count, parser.CountAttributes(c.text, 7));
        EXPECT_EQ(c.errors, testing::internal::GetCapturedStderr());
    }
}

// Checks how a comma-separated value is split and what the caller's vector holds afterwards,
// including when the read fails.
TEST_F(CpiReader, StringListAttribute)
{
    struct Case
    {
        char const* text;
        bool present;
        // The expected items with quotes kept as written, so "A, B" in quotes is one item of six
        // characters. Rows with present false expect an empty vector: for " L=A, " the A is read
        // before the list turns out to be unfinished, yet it is not handed over.
        std::vector<std::string> items;
        char const* errors;
    };
    // An empty value, " L=", is simply absent and silent, while a list that breaks off after a
    // comma is reported. That report has a file name but no line number, as the call isn't given
    // one. " LL=A" shows that the name has to match as a whole and not as the tail of a longer
    // one.
    Case const cases[] = {
        {" L=A", true, {"A"}, ""},
        {" L = A , B,C  X=1", true, {"A", "B", "C"}, ""},
        {" L=\"A, B\" , \"C\"", true, {"\"A, B\"", "\"C\""}, ""},
        {" X=1 L=A,B", true, {"A", "B"}, ""},
        // An item runs to a blank or ",", "=" included.
        {" L=A=B", true, {"A=B"}, ""},
        // The lookup starts at the second character: a name at the very start
        // is not seen.
        {"L=A", false, {}, ""},
        {" L=", false, {}, ""},
        {" L=A, ", false, {}, "ERROR [f.cpi] Ill Formed Comma-separated list\n"},
        {" L=A,\"B", false, {}, "ERROR [f.cpi] Ill Formed Comma-separated list\n"},
        {" LL=A", false, {}, ""},
    };
    CPIPerClassParser parser;
    parser.fileName = "f.cpi";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that each row starts with an empty vector. A vector that
        // still held items would add the internal error message tested after the loop.
        std::vector<std::string> items;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.present, parser.GetStringListAttribute(c.text, "L", items));
        EXPECT_EQ(c.errors, testing::internal::GetCapturedStderr());
        EXPECT_EQ(c.items, items);
    }

    // The parser expects an empty vector. With one that already holds "old" it prints an internal
    // error, but still returns true and appends, leaving "old" and "new" in that order.
    std::vector<std::string> items{"old"};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parser.GetStringListAttribute(" L=new", "L", items));
    EXPECT_EQ("ERROR [f.cpi] Internal Error: CPIPerClassParser::GetStringListAttribute\n",
              testing::internal::GetCapturedStderr());
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"old", "new"}), items);
}

// Reads one file that uses the directives together and compares the complete set of definitions,
// so a change in one directive's handling that disturbs another's records shows up here.
TEST_F(CpiReader, FixtureWithEveryDirective)
{
    LoadResult const r = loadFile(kFixtures + "/every_directive.cpi");
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("", r.errors);
    // Records are listed by kind, not in file order, and the derived ones stand last within their
    // kind. Group Arith carries the mix-in Cond with suffix al, so each member gets a copy with
    // the patterns combined: ADD 0x0fe00000/0x00800000 with Cond 0xf0000000/0xe0000000 gives
    // ADD_al 0xffe00000/0xe0800000. The copies keep their own CPU type, so SUB_al stays with Wide,
    // and they form the group Arith_al. In Thumb, MOVS has a mask within 16 bits and size 2, while
    // the mask of BLX reaches higher and its size is 4.
    EXPECT_EQ("cputype Wide A32 Thumb\n"
              "map cluster0.core* Wide\n"
              "default * * 1\n"
              "default A64 * 1.25\n"
              "default Thumb Wide 0.5\n"
              "cpi BL A32 * 3\n"
              "cpi ADD A32 * 1.5\n"
              "cpi Arith A32 Wide 2\n"
              "class BL A32 * 0xf000000/0xb000000 size 4\n"
              "class ADD A32 * 0xfe00000/0x800000 size 4\n"
              "class SUB A32 Wide 0xfe00000/0x400000 size 4\n"
              "class LDR A32 * 0xc100000/0x4100000 !0xf0000000/0xf0000000 size 4\n"
              "class MOVS Thumb * 0xf800/0x2000 size 2\n"
              "class BLX Thumb * 0xf800d000/0xf000c000 !0x1/0x0 !0x2/0x2 size 4\n"
              "class ADD_al A32 * 0xffe00000/0xe0800000 size 4\n"
              "class SUB_al A32 Wide 0xffe00000/0xe0400000 size 4\n"
              "group Arith A32 * [ADD,SUB] mix [Cond]\n"
              "group All A32 Wide [Arith,LDR] mix []\n"
              "group Arith_al A32 * [ADD_al,SUB_al] mix []\n"
              "mixin Cond al 0xf0000000/0xe0000000\n"
              "name BL A32 *\n"
              "name ADD A32 *\n"
              "name SUB A32 Wide\n"
              "name LDR A32 *\n"
              "name MOVS Thumb *\n"
              "name BLX Thumb *\n"
              "name Cond * *\n"
              "name Arith A32 *\n"
              "name All A32 Wide\n"
              "name ADD_al A32 *\n"
              "name SUB_al A32 Wide\n"
              "name Arith_al A32 *\n",
              describe(r.definitions));
}

// Loads the fixture as it stands, then a copy without carriage returns, and expects equal
// definitions from both.
TEST_F(CpiReader, CarriageReturnLineFeedReadsAsLineFeed)
{
    std::string const crlfPath = kFixtures + "/crlf.cpi";
    LoadResult const crlf = loadFile(crlfPath);
    EXPECT_EQ(0, crlf.result);
    EXPECT_EQ("", crlf.errors);

    std::string text;
    // Binary mode keeps the carriage returns on platforms whose text mode would drop them. If the
    // file can't be opened, text stays empty and the assertion below fails.
    if (std::FILE* in = std::fopen(crlfPath.c_str(), "rb")) {
        // c is an int so that EOF stays distinct from the byte 0xFF.
        for (int c; (c = std::fgetc(in)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(in);
    }
    // Without this check the test would still pass, proving nothing, if a checkout or an editor
    // had converted the fixture to plain line feeds.
    ASSERT_NE(std::string::npos, text.find("\r\n")) << "the fixture lost its CR LF line ends";
    std::string lf;
    // Drops each carriage return wherever it stands, not only those before a line feed.
    for (char c : text)
        if (c != '\r')
            lf += c;
    // This copy is loaded as t.cpi and the fixture under its own path, so the definitions are
    // compared and not any text that names the file.
    LoadResult const plain = load(lf);
    EXPECT_EQ(0, plain.result);
    EXPECT_EQ(describe(plain.definitions), describe(crlf.definitions));
    // The comparison above would also hold if both files were read wrongly in the same way, so the
    // expected content is spelled out as well.
    EXPECT_EQ("map core0 Vantel-M\n"
              "default * * 1\n"
              "cpi Hints Thumb * 0.5\n"
              "class NOP Thumb * 0xffff/0xbf00 size 2\n"
              "group Hints Thumb * [NOP] mix []\n"
              "name NOP Thumb *\n"
              "name Hints Thumb *\n",
              describe(crlf.definitions));
}

TEST_F(CpiReader, IncludedRecordsArriveAtTheIncludeLine)
{
    // Inner is defined only in this file, and its own later lines use it, so the file loads
    // without help from the one that includes it.
    ScratchDir::write("inc.cpi", "DefineCpuType Inner ISets=A64\n"
                                 "Defaults ISet=A64 CpuType=Inner Cpi=2\n"
                                 "DefineClass B Mask=0xF Value=2 ISet=A64 CpuType=Inner\n"
                                 "MapCpu inner* ToCpuType=Inner\n");
    // The Include stands between other directives so that the order of the merged records can be
    // seen. C and the last MapCpu use Inner, which works only if the included CPU types are known
    // as soon as the Include line is done.
    LoadResult const r = load("DefineClass A Mask=0xF Value=1 ISet=A64\n"
                              "MapCpu outer ToCpuType=Vantel-L11\n"
                              "Include FilePath=inc.cpi\n"
                              "DefineClass C Mask=0xF Value=3 ISet=A64 CpuType=Inner\n"
                              "MapCpu last ToCpuType=Inner\n");
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("", r.errors);
    // Included records land between those before and after the Include line: the maps come out as
    // outer, inner*, last, and the classes as A, B, C. Merging at the end of the file would put
    // inner* and B last.
    EXPECT_EQ("cputype Inner A64\n"
              "map outer Vantel-L11\n"
              "map inner* Inner\n"
              "map last Inner\n"
              "default A64 Inner 2\n"
              "class A A64 * 0xf/0x1 size 4\n"
              "class B A64 Inner 0xf/0x2 size 4\n"
              "class C A64 Inner 0xf/0x3 size 4\n"
              "name A A64 *\n"
              "name B A64 Inner\n"
              "name C A64 Inner\n",
              describe(r.definitions));
}

// Follows an Include through the places where its file is looked for, and shows which lines report
// when something fails further down.
TEST_F(CpiReader, IncludeReports)
{
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("root");
    ScratchDir::write("sub/bad.cpi", "# fine\nDefineClass\n");
    // Names bad.cpi without "sub/", so it can be found only by looking beside the including file;
    // no bad.cpi exists in the working directory.
    ScratchDir::write("sub/outer.cpi", "Include FilePath=bad.cpi\n");
    ScratchDir::write("root/lib.cpi", "DefineCpuType FromRoot ISets=A32\n");
    ScratchDir::write("clash.cpi", "DefineClass A Mask=0xF Value=2 ISet=A32\n");

    struct Case
    {
        char const* what;
        // nullptr stands for an unset variable and "" for one that is set but empty; the reports
        // tell the two apart.
        char const* pvlibHome;
        char const* text;
        int result;
        char const* errors;
    };
    // Errors come out from the innermost file outwards, each Include line on the way adding its
    // own "Line Contains Errors". The two equal "Tried to read" lines are two separate attempts
    // whose paths coincide because t.cpi has no directory part. A PVLIB_HOME of "root" adds a
    // third attempt and no further message. An empty one adds the attempt and the "not defined"
    // message, whereas an unset one gives the message after two attempts. The last row shows that
    // definitions pass from the included file to the including one, but not the other way.
    Case const cases[] = {
        {"a failing line of an included file names that file", nullptr, "\nInclude FilePath=sub/outer.cpi\n", -1,
         "ERROR [sub/bad.cpi, Line:2] Missing Instruction Class Name property\n"
         "ERROR [sub/bad.cpi, Line:2] \"DefineClass\" Line Contains Errors\n"
         "ERROR [sub/outer.cpi, Line:1] \"Include FilePath=bad.cpi\" Line Contains Errors\n"
         "ERROR [t.cpi, Line:2] \"Include FilePath=sub/outer.cpi\" Line Contains Errors\n"},
        {"found below PVLIB_HOME", "root", "Include FilePath=lib.cpi\n", 0, ""},
        {"PVLIB_HOME tried last, no PVLIB_HOME message", "root", "Include FilePath=none.cpi\n", -1,
         "ERROR [t.cpi, Line:1] The File \"none.cpi\" included in \"t.cpi\" could not be read.\n"
         "\tINFO: Tried to read \"none.cpi\"\n"
         "\tINFO: Tried to read \"none.cpi\"\n"
         "\tINFO: Tried to read \"root/none.cpi\"\n"
         "ERROR [t.cpi, Line:1] \"Include FilePath=none.cpi\" Line Contains Errors\n"},
        {"empty PVLIB_HOME counts as not defined", "", "Include FilePath=none.cpi\n", -1,
         "ERROR [t.cpi, Line:1] The File \"none.cpi\" included in \"t.cpi\" could not be read.\n"
         "\tINFO: Tried to read \"none.cpi\"\n"
         "\tINFO: Tried to read \"none.cpi\"\n"
         "\tINFO: Tried to read \"none.cpi\"\n"
         "ERROR [t.cpi, Line:1] PVLIB_HOME enviroment variable not defined. Is the Include file path relative to "
         "it?\n"
         "ERROR [t.cpi, Line:1] \"Include FilePath=none.cpi\" Line Contains Errors\n"},
        {"a merged class that clashes fails the Include line", nullptr,
         "DefineClass A Mask=0xF Value=1 ISet=A32\nInclude FilePath=clash.cpi\n", -1,
         "ERROR: The same name \"A\" is used within the same instruction set and CPU type.\n"
         "ERROR [t.cpi, Line:2] \"Include FilePath=clash.cpi\" Line Contains Errors\n"},
        {"CPU types of the including file are unknown inside the included one", nullptr,
         "DefineCpuType Outer ISets=A32\nInclude FilePath=uses_outer.cpi\n", -1,
         "Unknown Cpu Type: 'Outer' (Any user defined CPU Types must be defined before use)\n"
         "ERROR [uses_outer.cpi, Line:1] \"Defaults ISet=A32 CpuType=Outer Cpi=1\" Line Contains Errors\n"
         "ERROR [t.cpi, Line:2] \"Include FilePath=uses_outer.cpi\" Line Contains Errors\n"},
    };
    // The table above only names this file, so it is enough to create it before the loop loads
    // anything.
    ScratchDir::write("uses_outer.cpi", "Defaults ISet=A32 CpuType=Outer Cpi=1\n");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be in place before load, because PVLIB_HOME matters while the Include line is
        // handled. It lives for one pass of the loop, so each row brings its own setting.
        ScopedEnv root("PVLIB_HOME", c.pvlibHome);
        LoadResult const r = load(c.text);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.errors, r.errors);
    }
}

// A file that includes itself, directly, through others or under another
// spelling of its path, ends with the chain instead of recursing.
TEST_F(CpiReader, IncludeCycles)
{
    // Has to exist even for dot.cpi, whose path "./d/../dot.cpi" passes through it.
    std::filesystem::create_directory("d");
    ScratchDir::write("a.cpi", "# a\nInclude FilePath=b.cpi\n");
    ScratchDir::write("b.cpi", "Include FilePath=c.cpi\n");
    ScratchDir::write("c.cpi", "\n\nInclude FilePath=a.cpi\n");
    ScratchDir::write("self.cpi", "Include FilePath=self.cpi\n");
    ScratchDir::write("dot.cpi", "Include FilePath=./d/../dot.cpi\n");
    ScratchDir::write("d/inner.cpi", "Include FilePath=../viaLink.cpi\n");
    ScratchDir::write("viaLink.cpi", "Include FilePath=d/inner.cpi\n");
    // The first argument is the target and the second the new link, so link.cpi leads to
    // viaLink.cpi. Opening link.cpi and later reaching viaLink.cpi gives the same file under two
    // names, which a comparison of path spellings would miss.
    std::filesystem::create_symlink("viaLink.cpi", "link.cpi");
    ScratchDir::write("twice.cpi", "Include FilePath=leaf.cpi\nInclude FilePath=leaf.cpi\n");
    // Included twice, this defines L twice, and the expected empty report means that the repeated
    // definition is accepted as well.
    ScratchDir::write("leaf.cpi", "DefineCpuType L ISets=A32\n");

    struct Case
    {
        char const* file;
        int result;
        char const* errors;
    };
    // The cycle is reported by the line that would open a file already in the chain, and the
    // Include lines above it then fail in turn. The chain shows paths as they were reached, so
    // "../viaLink.cpi" included from d/inner.cpi appears as "d/../viaLink.cpi".
    Case const cases[] = {
        {"a.cpi", -1,
         "ERROR [c.cpi, Line:3] Include cycle: a.cpi includes b.cpi includes c.cpi includes a.cpi\n"
         "ERROR [c.cpi, Line:3] \"Include FilePath=a.cpi\" Line Contains Errors\n"
         "ERROR [b.cpi, Line:1] \"Include FilePath=c.cpi\" Line Contains Errors\n"
         "ERROR [a.cpi, Line:2] \"Include FilePath=b.cpi\" Line Contains Errors\n"},
        {"self.cpi", -1,
         "ERROR [self.cpi, Line:1] Include cycle: self.cpi includes self.cpi\n"
         "ERROR [self.cpi, Line:1] \"Include FilePath=self.cpi\" Line Contains Errors\n"},
        {"dot.cpi", -1,
         "ERROR [dot.cpi, Line:1] Include cycle: dot.cpi includes ./d/../dot.cpi\n"
         "ERROR [dot.cpi, Line:1] \"Include FilePath=./d/../dot.cpi\" Line Contains Errors\n"},
        // Opened through a link, found again under its own name.
        {"link.cpi", -1,
         "ERROR [d/inner.cpi, Line:1] Include cycle: link.cpi includes d/inner.cpi includes d/../viaLink.cpi\n"
         "ERROR [d/inner.cpi, Line:1] \"Include FilePath=../viaLink.cpi\" Line Contains Errors\n"
         "ERROR [link.cpi, Line:1] \"Include FilePath=d/inner.cpi\" Line Contains Errors\n"},
        // The same file twice, one after the other, is no cycle.
        {"twice.cpi", 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        // Loaded by its own name and not through load, since the starting file is part of the
        // cycle and of the expected chain.
        LoadResult const r = loadFile(c.file);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.errors, r.errors);
    }
}

// A file written by a client sharing none of our code: Python writes a file
// of classes with CR LF line ends and prints what each class must read as.
TEST_F(CpiReader, FileWrittenByAnIndependentClient)
{
    // The fixed seed makes runs repeatable. "| 1" keeps the mask from being 0, and "& mask" keeps
    // the value's bits inside it. Octal needs rewriting because Python writes 8 as "0o10":
    // dropping two characters and adding "0" gives "010", which the parser reads as 8. Opening
    // with newline='' stops Python from translating the line ends, so the file really has CR LF,
    // while the expected text uses plain line feeds as describe does.
    static char const kWriter[] = R"PY(
import random, sys
random.seed(7)
lines, expected = ['# generated\r\n'], []
for i in range(200):
    mask = random.getrandbits(32) | 1
    value = random.getrandbits(32) & mask
    spelled = random.choice([hex(mask), str(mask), '0' + oct(mask)[2:]])
    iset = random.choice(['A32', 'A64'])
    lines.append('DefineClass C%d Mask=%s Value=%s ISet=%s\r\n' % (i, spelled, hex(value), iset))
    expected.append('class C%d %s * 0x%x/0x%x size 4\n' % (i, iset, mask, value))
open(sys.argv[1], 'w', newline='').write(''.join(lines))
sys.stdout.write(''.join(expected))
)PY";
    ScratchDir::write("writer.py", kWriter);
    std::string expected;
    // The child process inherits the working directory, so generated.cpi appears where loadFile
    // looks for it below.
    if (std::FILE* pipe = popen("python3 writer.py generated.cpi", "r")) {
        char buffer[4096];
        std::size_t count;
        // Reads until the script closes its output. The expected text arrives in pieces of up to
        // 4096 bytes without a terminating zero, so the count has to go along with the buffer.
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            expected.append(buffer, count);
        // popen succeeds as soon as the shell starts, so a missing python3 or a failing script
        // shows only in the exit status.
        ASSERT_EQ(0, pclose(pipe));
    }
    // Catches a popen that returned null, in which case the block above is skipped and nothing was
    // generated.
    ASSERT_FALSE(expected.empty());
    LoadResult const r = loadFile("generated.cpi");
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("", r.errors);
    std::string classes = describe(r.definitions);
    // describe lists the names after the classes, and the script prints only classes, so
    // everything from the first "name " on is cut. At least one name has to be there: erase throws
    // when find returns npos.
    classes.erase(classes.find("name "));
    EXPECT_EQ(expected, classes);
}

}  // namespace test_cpi_per_class_parser
