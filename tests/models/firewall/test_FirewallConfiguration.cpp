// The firewall's configuration: list elements, the per-component record and
// its derivations, and the JSON region file (written by the fixture's
// independent writer).

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/parameters/Params.h"
#include "models/firewall/FirewallComponentConfig.h"
#include "models/firewall/FirewallParameters.h"

#include "FirewallRig.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_firewall_configuration_detail {

using firewall_test::regionFile;
using FirewallComponent_ns::FirewallComponentConfig;
using FirewallComponent_ns::listElement;
using FirewallComponent_ns::readFirewallComponentConfig;

// One call of listElement: the element at `index` of a comma-separated `text`. An element that is
// absent, empty or outside `minimum` to `maximum` gives `fallback`; it is not clamped to the
// nearer bound.
struct ElementCase
{
    char const* text;
    std::uint32_t index;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t fallback;
    std::uint32_t expected;
};

TEST(FirewallConfiguration, ListElements)
{
    // "0x3" with the range 5 to 64 gives 12, the fallback, and not 5. A leading or trailing comma
    // makes an empty element that still counts, so ",0x20" has 32 at index 1. Parsing is lenient:
    // "10x" is 16, as an x after the digits makes them hexadecimal too, "0X1" stops after its 0,
    // and "abc" reads as 0, which is in range and therefore beats the fallback of 1.
    ElementCase const cases[] = {
        {"0x1,0x2", 1, 0, 2, 0, 2},        {"0x1,0x2", 5, 0, 2, 0, 0},
        {"0x3", 0, 5, 64, 12, 12},         {"", 0, 5, 64, 12, 12},
        {",0x20", 0, 5, 64, 12, 12},       {",0x20", 1, 5, 64, 12, 32},
        {"0x20,0x40,", 2, 5, 64, 12, 12},  {"0X1", 0, 0, 1, 1, 0},
        {" 0x1F", 0, 0, 31, 31, 31},       {"10x", 0, 0, 64, 32, 16},
        {"12", 0, 0, 64, 32, 12},          {"255,256", 1, 0, 255, 255, 255},
        {"99999999999", 0, 0, 64, 32, 32}, {"abc", 0, 0, 2, 1, 0},
    };
    for (ElementCase const& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " element " + std::to_string(c.index));
        EXPECT_EQ(c.expected, listElement(c.text, c.index, c.minimum, c.maximum, c.fallback));
    }
}

/// FC `fc`'s record, with the messages it printed.
FirewallComponentConfig configure(zg::Params const& params, std::uint32_t fc, std::string* output = nullptr)
{
    // The owner lives only for this call, while callers go on using the returned record.
    zg::Component owner("top:fw", nullptr);
    // Messages go to stdout, so the capture surrounds the read alone. googletest allows one stdout
    // capture at a time, so a caller must not hold one of its own.
    testing::internal::CaptureStdout();
    FirewallComponentConfig config = readFirewallComponentConfig(fc, params, owner);
    // Ending the capture first lets a failure reported below reach the real stdout. Without
    // `output` any message fails the test, so each call that omits it also checks that the read
    // was silent.
    std::string const printed = testing::internal::GetCapturedStdout();
    if (output != nullptr)
        *output = printed;
    else
        EXPECT_EQ("", printed);
    return config;
}

struct ProtectionCase
{
    std::uint32_t peLevel;
    char const* protSize;
    std::uint32_t expected;
};

TEST(FirewallConfiguration, EffectiveProtectionSize)
{
    // With MNRS 3 and MXRS 12, level 2 yields 8 (2^8 = 256 bytes, the smallest region) for 0 and
    // 6, keeps 9, and yields 12 for 40. A value of 3 stays 3 although it is below 8. Level 1 gives
    // MXRS whatever PROT_SIZE says, and level 0 gives 0.
    ProtectionCase const cases[] = {
        {2, "0", 8}, {2, "6", 8}, {2, "9", 9}, {2, "40", 12}, {2, "3", 3}, {1, "9", 12}, {1, "3", 12}, {0, "9", 0},
    };
    for (ProtectionCase const& c : cases) {
        SCOPED_TRACE(std::string("PE_LVL ") + std::to_string(c.peLevel) + " PROT_SIZE " + c.protSize);
        zg::Params params{
            {"PE_LVL", std::to_string(c.peLevel)}, {"MNRS", "3"}, {"MXRS", "12"}, {"PROT_SIZE", c.protSize}};
        if (c.peLevel == 1)
            params["CONFIG_FILE"] = regionFile("short_list");
        EXPECT_EQ(c.expected, configure(params, 0).PROT_SIZE);
    }
}

TEST(FirewallConfiguration, DerivedFieldsAndAbsentParameters)
{
    // Component 4 of an empty parameter set: every list lacks its element, and the number passed
    // in must come back as fcNumber.
    FirewallComponentConfig const blank = configure(zg::Params(), 4);
    EXPECT_EQ(0u, blank.SE_LVL);
    EXPECT_EQ(0u, blank.NUM_FC);
    EXPECT_EQ(0u, blank.BYPASS_VLD);
    EXPECT_TRUE(blank.BYPASS_IF_ST);
    // Lists take their declared defaults; what PE.0 and TE.0 leave out is 0.
    EXPECT_EQ(255u, blank.NUM_RGN);
    EXPECT_EQ(3u, blank.MNRS);
    EXPECT_EQ(1u, blank.INST_SPT);
    EXPECT_EQ(31u, blank.MST_ID_WIDTH);
    EXPECT_EQ(32u, blank.ADDR_WIDTH);
    EXPECT_EQ(0u, blank.MXRS);
    EXPECT_EQ(0u, blank.NUM_MPE);
    EXPECT_EQ(0u, blank.MA_SPT);
    EXPECT_EQ(4u, blank.fcNumber);
    EXPECT_EQ(0x0015143Bu, blank.iidr());
    EXPECT_EQ(0u, blank.aidr());

    // Integers are taken without a range check.
    FirewallComponentConfig const high = configure(zg::Params{{"SE_LVL", "3"}, {"BYPASS_IF_ST", "false"}}, 0);
    EXPECT_EQ(3u, high.SE_LVL);
    // securitySupported does not follow from SE_LVL being nonzero: level 3 gives 0 here, while
    // level 2 gives 1 below.
    EXPECT_EQ(0u, high.securitySupported);
    EXPECT_FALSE(high.BYPASS_IF_ST);

    // PE_LVL and NUM_MPE have an element for FC 0 only, whereas MA_SPT asks for 1 in both
    // components.
    zg::Params const single{{"PE_LVL", "2"},   {"NUM_MPE", "3"}, {"SINGLE_MST", "0x0,0x1"},
                            {"TE_LVL", "2,0"}, {"SE_LVL", "2"},  {"MA_SPT", "0x1,0x1"}};
    FirewallComponentConfig const fc0 = configure(single, 0);
    EXPECT_EQ(3u, fc0.NUM_MPE);
    EXPECT_EQ(1u, fc0.MA_SPT);
    EXPECT_EQ(1u, fc0.securitySupported);
    FirewallComponentConfig const fc1 = configure(single, 1);
    EXPECT_EQ(0u, fc1.NUM_MPE);
    // The list holds 1 for FC 1, yet the record says 0: a derived field can override what its
    // parameter asks for.
    EXPECT_EQ(0u, fc1.MA_SPT);
}

TEST(FirewallConfiguration, ProtectionLevel1ComponentsNeedTheRegionFile)
{
    // Both components are at level 1 and no CONFIG_FILE is given, so only the component number
    // decides whether the file is needed.
    zg::Params const params{{"PE_LVL", "1,1"}};
    // FC 0 never reads the file.
    EXPECT_TRUE(configure(params, 0).regions.empty());
    std::string output;
    // The error is printed, not thrown: the caller still gets a record, with an empty region list.
    EXPECT_TRUE(configure(params, 1, &output).regions.empty());
    EXPECT_EQ("ERROR: Default region configurations must be set at design-time for PE_1 FC\n", output);
}

// One region as the record should hold it. `size` is an exponent, so 12 stands for 4 KiB, and it
// can exceed any real address width, as 200 does below.
struct Expected
{
    std::uint64_t base;
    std::uint32_t size;
    bool mulnpo2;
};

struct FileCase
{
    char const* what;
    char const* file;
    std::uint32_t fc;
    // The NUM_RGN list, indexed by component; each element is the region count minus one. "255,3"
    // gives FC 1 four regions, and the 255 only fills FC 0's place.
    char const* numRgn;
    std::vector<Expected> regions;
    // The exact text printed, newline included; empty means the read must be silent.
    char const* output;
};

TEST(FirewallConfiguration, RegionFiles)
{
    // Too few regions, or no entry for the component, leaves the list empty without a message.
    // Text that is not JSON is "unable to read file", while JSON of the wrong shape is
    // "Ill-formatted input file". The latter keeps the entries completed before the error, which
    // is why wrong_type still yields two regions.
    FileCase const cases[] = {
        {"hexadecimal numbers of both prefixes, sizes cut to 8 bits",
         "fc1_four_regions",
         1,
         "255,3",
         {{0x20000000, 12, false}, {0x30000000, 16, true}, {0x40000000, 44, false}, {0xFFFFF000, 200, false}},
         ""},
        {"no entry for the component", "fc1_four_regions", 2, "255,255,3", {}, ""},
        {"a second entry of the component appends; the first NUM_RGN + 1 count",
         "duplicate_component",
         2,
         "3,3,3",
         {{0x1000, 12, false}, {0x2000, 13, false}, {0x3000, 14, false}, {0x4000, 15, false}},
         ""},
        {"one region too few", "short_list", 1, "3,3", {}, ""},
        {"an entry cut short adds nothing; the whole one before stays",
         "wrong_type",
         1,
         "1,1",
         {{0x7000, 12, false}, {0x8000, 12, false}},
         "ERROR: regions/wrong_type.json: Ill-formatted input file\n"},
        {"a negative component number",
         "negative_component",
         1,
         "0,0",
         {},
         "ERROR: regions/negative_component.json: Ill-formatted input file\n"},
        {"a root that is not an object",
         "root_array",
         1,
         "0,0",
         {},
         "ERROR: regions/root_array.json: Ill-formatted input file\n"},
        {"not JSON", "bad_syntax", 1, "0,0", {}, "ERROR: regions/bad_syntax.json: unable to read file\n"},
    };
    for (FileCase const& c : cases) {
        SCOPED_TRACE(c.what);
        zg::Params const params{{"PE_LVL", "0x1,0x1,0x1"}, {"NUM_RGN", c.numRgn}, {"CONFIG_FILE", regionFile(c.file)}};
        std::string output;
        FirewallComponentConfig const config = configure(params, c.fc, &output);
        EXPECT_EQ(c.output, output);
        // The loop below indexes both lists by the expected count, so a length mismatch has to end
        // the test here.
        ASSERT_EQ(c.regions.size(), config.regions.size());
        for (std::size_t i = 0; i < c.regions.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.regions[i].base, config.regions[i].base_address);
            EXPECT_EQ(c.regions[i].size, config.regions[i].size);
            EXPECT_EQ(c.regions[i].mulnpo2, config.regions[i].MULnPO2);
        }
    }
}

// A file that is not where the text says is looked for beside the running
// program; one that is in neither place says so once.
TEST(FirewallConfiguration, RegionFileBesideTheProgram)
{
    // The working directory belongs to the whole process and region files are named by relative
    // paths, so it is saved here and restored before the test ends.
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    zg_test::TempDir elsewhere("firewall");
    ASSERT_EQ(0, chdir(elsewhere.path().c_str()));
    zg::Params params{{"PE_LVL", "1,1"}, {"NUM_RGN", "3,3"}, {"CONFIG_FILE", regionFile("fc1_four_regions")}};
    std::string output;
    // Results are only collected until the directory is restored. An ASSERT in between would
    // return early and leave later tests running in the temporary directory.
    std::size_t const found = configure(params, 1, &output).regions.size();
    params["CONFIG_FILE"] = "regions/none.json";
    std::string missing;
    std::size_t const none = configure(params, 1, &missing).regions.size();
    ASSERT_EQ(0, chdir(here));
    EXPECT_EQ(4u, found);
    EXPECT_EQ("", output);
    EXPECT_EQ(0u, none);
    // After both lookups fail, the message names an absolute path instead of the relative text
    // given in CONFIG_FILE.
    EXPECT_THAT(missing, testing::StartsWith("ERROR: /"));
    EXPECT_THAT(missing, testing::EndsWith("/regions/none.json: unable to read file\n"));
    // One newline means one message, although two places were tried.
    EXPECT_EQ(1, std::count(missing.begin(), missing.end(), '\n'));
}

// A CONFIG_FILE that cannot be read is reported, never the end of the
// program: a directory (run in a subprocess, as it used to end the process),
// and an absolute path, which is named as given.
TEST(FirewallConfiguration, UnreadableRegionFilesAreReported)
{
    zg_test::TempDir dir("firewall");
    // CONFIG_FILE names the directory itself: a path that exists but cannot be read as a file.
    zg::Params params{{"PE_LVL", "1,1"}, {"NUM_RGN", "3,3"}, {"CONFIG_FILE", dir.path()}};
    // The death test matches only the child's stderr, while configure captures stdout, so the
    // child prints the region count and the message to stderr itself. _Exit(0) then ends it
    // without exit handlers; a crash or another exit code on the way fails the test.
    EXPECT_EXIT(
        {
            std::string output;
            std::size_t const regions = configure(params, 1, &output).regions.size();
            std::fprintf(stderr, "[%zu regions] %s", regions, output.c_str());
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^\\[0 regions\\] ERROR: " + dir.path() + ": unable to read file\n$");

    // An absolute path to a file that does not exist fails in the same way, and this case can run
    // in the test process itself.
    params["CONFIG_FILE"] = dir.file("none.json");
    std::string output;
    EXPECT_EQ(0u, configure(params, 1, &output).regions.size());
    EXPECT_EQ("ERROR: " + dir.file("none.json") + ": unable to read file\n", output);
}

}  // namespace test_firewall_configuration_detail
