// The shim against Zentra variants, each run in a fresh process (the library
// handle lives as long as the process): the probe program is copied into a
// scratch folder, beside the variant under test as libZentra.so.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zg_test::TempDir;

struct ProbeRun
{
    std::string dir;
    ChildSplitResult result;
};

std::string variantLibrary(std::string const& variant)
{
    return std::string(ZENTRA_VARIANT_DIR) + "/" + variant + "/libZentra.so";
}

// Runs the probe with args in a new folder holding it and, unless variant is
// empty, the variant's library; disableCheck, when given, is the value of
// TOVARO_DISABLE_VERSIONCHECK.
ChildSplitResult runProbe(TempDir const& dir, std::string const& variant, std::vector<std::string> const& args,
                          char const* disableCheck = nullptr)
{
    std::string const probe = dir.file("shim_probe");
    std::filesystem::copy_file(SHIM_PROBE, probe);
    if (!variant.empty())
        std::filesystem::create_symlink(variantLibrary(variant), dir.file("libZentra.so"));
    return runInChildSplit([&] {
        if (disableCheck != nullptr)
            setenv("TOVARO_DISABLE_VERSIONCHECK", disableCheck, 1);
        else
            unsetenv("TOVARO_DISABLE_VERSIONCHECK");
        std::vector<char*> argv{const_cast<char*>(probe.c_str())};
        for (std::string const& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(probe.c_str(), argv.data());
        return 127;
    });
}

struct ShimCase
{
    char const* name;
    char const* variant;
    std::vector<std::string> args;
    char const* disableCheck;
    char const* expected;
};

std::string const kMadeEnclave = "zentra loaded\n"
                                 "factory 1 made for ORVAN_Vantel-L11\n"
                                 "entries 2\n"
                                 "entry cpu0\n"
                                 "entry cpu1\n"
                                 "factory 1 deleted\n"
                                 "released\n";

std::string const kMismatch = "zentra loaded\n"
                              "caught [Version mismatch between model and core. Expected: 11.23.25 found: 11.23.24\n]\n"
                              "released\n";

std::string const kOneEntryPair = "entries 2\n"
                                  "entry cpu0\n"
                                  "entry cpu1\n";

ShimCase const kShimCases[] = {
    {"Made", "good", {"create", "ORVAN_Vantel-L11"}, nullptr, kMadeEnclave.c_str()},
    {"OlderVersion", "old", {"create", "ORVAN_Vantel-L11"}, nullptr, kMismatch.c_str()},
    {"OlderVersionCheckOff", "old", {"create", "ORVAN_Vantel-L11"}, "1", kMadeEnclave.c_str()},
    {"OlderVersionCheckOn", "old", {"create", "ORVAN_Vantel-L11"}, "0", kMismatch.c_str()},
    {"OlderVersionCheckUnknownWord", "old", {"create", "ORVAN_Vantel-L11"}, "perhaps", kMismatch.c_str()},
    {"NoVersionFunction",
     "noversion",
     {"create", "QD74"},
     nullptr,
     "zentra loaded\ncaught [Couldn't find Zentra version function in DLL.\n]\nreleased\n"},
    {"NoFactoryFunction",
     "nofactoryfunction",
     {"create", "QD74"},
     nullptr,
     "zentra loaded\ncaught [Couldn't find Zentra core factory function in DLL.\n]\nreleased\n"},
    {"FactoryRefused",
     "fails",
     {"create", "QD74"},
     nullptr,
     "zentra loaded\ncaught [the variant knows no model QD74\n]\nreleased\n"},
    {"NullFactory",
     "nullfactory",
     {"create", "QD74"},
     nullptr,
     "zentra loaded\ncaught [Couldn't instantiate factory from DLL.\n]\nreleased\n"},
    {"TwoFactoriesOneLoad",
     "good",
     {"twice", "ORVAN_Vantel-H52x4"},
     nullptr,
     "zentra loaded\n"
     "factory 1 made for ORVAN_Vantel-H52x4\nentries 2\nentry cpu0\nentry cpu1\n"
     "factory 2 made for ORVAN_Vantel-H52x4\nentries 2\nentry cpu0\nentry cpu1\n"
     "distinct 1\n"
     "factory 1 deleted\nreleased\n"
     "factory 2 deleted\nreleased\n"},
    {"Instantiated",
     "good",
     {"instantiate", "core"},
     nullptr,
     "zentra loaded\nfactory 1 made for QD74\nentries 2\nentry cpu0\nentry cpu1\ncomponent made\n"
     "factory 1 deleted\nreleased\n"},
    {"InstantiateRefused",
     "good",
     {"instantiate", "refused"},
     nullptr,
     "zentra loaded\nfactory 1 made for QD74\nentries 2\nentry cpu0\nentry cpu1\n"
     "caught [the variant makes no component named refused\n]\nfactory 1 deleted\nreleased\n"},
    {"InstantiateGaveNothing",
     "good",
     {"instantiate", "none"},
     nullptr,
     "zentra loaded\nfactory 1 made for QD74\nentries 2\nentry cpu0\nentry cpu1\n"
     "caught [Couldn't instantiate Zentra core from DLL.\n]\nfactory 1 deleted\nreleased\n"},
};

void PrintTo(ShimCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ShimFactoryCases : public testing::TestWithParam<ShimCase>
{};

TEST_P(ShimFactoryCases, PrintsWhatTheShimDid)
{
    ShimCase const& c = GetParam();
    TempDir dir("shim");
    ChildSplitResult const run = runProbe(dir, c.variant, c.args, c.disableCheck);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Variants, ShimFactoryCases, testing::ValuesIn(kShimCases),
                         [](testing::TestParamInfo<ShimCase> const& info) { return std::string(info.param.name); });

// Without the library the error names the places tried (beside the shim's
// own image first: the program here, a shared object of the libraries in the
// sanitizer builds; then beside the program; then the loader's own search);
// the next call, with the library now beside the program, loads it.
TEST(ShimFactoryLoad, AFailedLoadIsTriedAgain)
{
    TempDir dir("shim");
    ChildSplitResult const run = runProbe(dir, "", {"retry", "QD74", variantLibrary("good")});
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string const failure = "libZentra.so: cannot open shared object file: No such file or directory\n";
    std::string const besideProgram = dir.path() + "/" + failure;
    EXPECT_EQ(run.out.rfind("caught [", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(besideProgram), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n" + failure + "]"), std::string::npos) << run.out;
    std::string const after =
        "]\nreleased\nzentra loaded\nfactory 1 made for QD74\n" + kOneEntryPair + "factory 1 deleted\nreleased\n";
    ASSERT_GE(run.out.size(), after.size());
    EXPECT_EQ(run.out.substr(run.out.size() - after.size()), after) << run.out;
}

}  // namespace
