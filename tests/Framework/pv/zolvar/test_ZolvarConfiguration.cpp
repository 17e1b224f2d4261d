/*
 * Feeds configuration text to BusMaster and compares exit status, standard output and standard
 * error with expected text. A faulty configuration can end the process that reads it, so the loads
 * run in child processes whose two streams are captured apart. One table hands written files
 * straight to readConfiguration() and then prints a probe of slabs and admission; a second goes
 * through TOVARO_ZOLVAR and a CacheHandle. Expected texts are put together from shared banner,
 * dump and exit strings, with a placeholder for a path known only at run time.
 */
#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/CacheHandle.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include "ZolvarTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Zolvar::BusMaster;
using zolvartest::TempDir;

// The first line follows sizeof(BusMaster), in whole kilobytes, so a change of the class's layout
// does not break the text. This part stands apart from kBanner because switching trace off and on
// again prints it without the CONSTRUCTED block.
std::string const kDump = "Zolvar: Singleton size     = " + std::to_string(sizeof(BusMaster) / 1024) +
                          " kb\n"
                          "Zolvar: Default GlobalMonitor configuration...\n"
                          "Zolvar:   GlobalMonitor.number_of_monitors                             = 16\n"
                          "Zolvar:   GlobalMonitor.log2_granule_size                              = 6\n"
                          "Zolvar:   GlobalMonitor.match_secure_state                             = true\n"
                          "Zolvar:   GlobalMonitor.match_access_width                             = false\n"
                          "Zolvar:   GlobalMonitor.apply_access_width_criteria_to_non_excl_stores = true\n"
                          "Zolvar:   GlobalMonitor.clear_on_stex_success                          = true\n"
                          "Zolvar:   GlobalMonitor.clear_on_stex_address_mismatch                 = true\n"
                          "Zolvar:   GlobalMonitor.clear_on_store_from_same_master                = false\n"
                          "Zolvar:   GlobalMonitor.clear_on_atomic_from_same_master               = true\n";

// Has to stay below kDump: strings at namespace scope in one file are initialised from top to
// bottom, and this one appends the other. The sizes imply 2^40 / 2^26 = 16384 slabs, numbered 0 to
// 16383.
std::string const kBanner = "Zolvar: CONSTRUCTED\n"
                            "Zolvar: Address space size = 40 bits\n"
                            "Zolvar: Slab size          = 64 Mb\n"
                            "Zolvar: Page size          = 4 kb\n" +
                            kDump;

std::string const kExit = "Zolvar: ERROR - exit because of configuration failure in '<path>'\n";

std::string withPath(std::string text, std::string const& path)
{
    // The next search starts behind the inserted path, so a path that itself contains the
    // placeholder is not expanded again and the loop ends. The 6 is the placeholder's length:
    // found at 1 and replaced by 10 characters, it makes the search resume at 11.
    for (std::size_t at = text.find("<path>"); at != std::string::npos; at = text.find("<path>", at + path.size()))
        text.replace(at, 6, path);
    return text;
}

/// What a configured cache shows: its enabled slabs and whether it admits a
/// master named "top.dma".
void printProbe(BusMaster const& cache)
{
    std::printf("enabled:");
    // A slab's number is its address / 0x4000000, so FF04000000 shows as 16321. Scanning every
    // slab also catches one that was enabled by mistake, not just the expected ones.
    for (std::uint64_t index = 0; index < Zolvar::kSlabCount; ++index) {
        if (cache.slabEnabled(index))
            std::printf(" %llu", static_cast<unsigned long long>(index));
    }
    std::printf("\n");
    // With trace on, this call prints a "Disable master" line for a refused master. The list above
    // must therefore have ended its line already, and the call is made once, ahead of the result,
    // as the expected texts have it.
    bool const admitted = cache.admits("top.dma");
    std::printf("admits top.dma: %d\n", admitted ? 1 : 0);
}

struct FileCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    char const* name;
    std::string file;
    std::string out;  // "<path>" stands for the file's path
    std::string err;
    int status;
};

// Pairs each even slab with the odd one above it, from 0 with 4000000 up to 40000000 with
// 44000000. No range repeats or overlaps, so only the table's capacity can fail. The row expects
// one error line, which means that eight aliases fit and the ninth does not.
std::string nineAliases()
{
    std::string text;
    for (int pair = 0; pair < 9; ++pair) {
        char line[64];
        std::snprintf(line, sizeof line, "= %x %x 4000000\n", pair * 0x8000000, pair * 0x8000000 + 0x4000000);
        text += line;
    }
    return text;
}

// Yields master0 to master16. Since reading goes on after an error, the single message expected by
// SeventeenthMasterId shows that sixteen ids are taken and only the last is refused.
std::string seventeenMasters()
{
    std::string text;
    for (int index = 0; index < 17; ++index)
        text += "M master" + std::to_string(index) + "\n";
    return text;
}

// Built on the first call and kept until the process ends, so the returned reference stays valid.
// Reading goes on after a faulty line, so a failing row lists in out what its good lines traced,
// even those behind the fault, but never the probe, which comes after the load.
std::vector<FileCase> const& fileCases()
{
    // Operands are hexadecimal and the address space ends at 10000000000. FFFC000000 + 8000000 =
    // 10004000000 runs past it, while 4000000 + FFFFFFFFFC000000 wraps to 0 in 64 bits, so a check
    // on the plain sum would let it through. Aliasing 0 and 8000000 with size 8000000 is accepted,
    // as the first range ends at 7ffffff; with the second base at 4000000 the two overlap. The
    // long-line rows put valid codes far behind a line's start, where reading in pieces could run
    // them as lines of their own.
    static std::vector<FileCase> const cases = {
        {"SlabZeroForAll", "+ 0 4000000\nM ALL\n", "enabled: 0\nadmits top.dma: 1\n", "", 0},
        {"HexPrefixAndComments", "# memory\nD ignored\n+ 0x4000000 0X4000000\nM dma\n",
         "enabled: 1\nadmits top.dma: 1\n", "", 0},
        {"NoPatternAdmitsNone", "+ 0 4000000\n", "enabled: 0\nadmits top.dma: 0\n", "", 0},
        {"PatternNotContained", "+ 0 4000000\nM ALLX\nM cpu\n", "enabled: 0\nadmits top.dma: 0\n", "", 0},
        {"LastLineWithoutLineEnd", "M ALL\n+ 0 4000000", "enabled: 0\nadmits top.dma: 1\n", "", 0},
        {"SizeNotAlignedEndsAfterWholeFile", "+ 4000000 1\nT\n+ 8000000 4000000\n",
         kBanner + "Zolvar: Add range 0x00_08000000...00_0bffffff\n",
         "Zolvar: ERROR in Storage - range size must be aligned to slab size\n" + kExit, 1},
        {"BaseNotAligned", "+ 1000 4000000\n", "",
         "Zolvar: ERROR in Storage - range base must be aligned to slab size\n" + kExit, 1},
        {"EmptyRange", "+ 0 0\n", "", "Zolvar: ERROR in Storage - range cannot be empty\n" + kExit, 1},
        {"SizeOutsideAddressSpace", "+ FFFC000000 8000000\n", "",
         "Zolvar: ERROR in Storage - range size outside of address space size\n" + kExit, 1},
        {"SizeThatWrapsIsOutside", "+ 4000000 FFFFFFFFFC000000\n", "",
         "Zolvar: ERROR in Storage - range size outside of address space size\n" + kExit, 1},
        {"BaseOutsideAddressSpace", "+ 10000000000 4000000\n", "",
         "Zolvar: ERROR in Storage - range base outside of address space size\n" + kExit, 1},
        {"AdjacentAliasAccepted", "= 0 8000000 8000000\n", "enabled: 0 1 2 3\nadmits top.dma: 0\n", "", 0},
        {"OverlappingAlias", "= 0 4000000 8000000\n", "",
         "Zolvar: ERROR in Storage - aliased ranges cannot be empty, equal or overlapping\n" + kExit, 1},
        {"EqualAlias", "= 4000000 4000000 4000000\n", "",
         "Zolvar: ERROR in Storage - aliased ranges cannot be empty, equal or overlapping\n" + kExit, 1},
        {"EmptyAlias", "= 0 8000000 0\n", "",
         "Zolvar: ERROR in Storage - aliased ranges cannot be empty, equal or overlapping\n" + kExit, 1},
        {"AliasBasesNotAligned", "= 0 8001000 4000000\n", "",
         "Zolvar: ERROR in Storage - aliased range bases must be aligned to slab size\n" + kExit, 1},
        {"AliasOverflows", "= 0 FFFC000000 8000000\n", "",
         "Zolvar: ERROR in Storage - aliased range overflows address space size\n" + kExit, 1},
        {"AliasTableFull", nineAliases(), "", "Zolvar: ERROR in Storage - alias range table full\n" + kExit, 1},
        {"RepeatedAliasTracedOnce", "T\n= 0 8000000 4000000\n= 0 8000000 4000000\n",
         kBanner + "Zolvar: Add range 0x00_00000000...00_03ffffff\n"
                   "Zolvar: Add range 0x00_08000000...00_0bffffff\n"
                   "Zolvar: Alias range 0x00_00000000...00_03ffffff <=> 0x00_08000000...00_0bffffff\n"
                   "enabled: 0 2\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"AliasTracedInLineOrder", "T\n= 8000000 0 4000000\n",
         kBanner + "Zolvar: Add range 0x00_08000000...00_0bffffff\n"
                   "Zolvar: Add range 0x00_00000000...00_03ffffff\n"
                   "Zolvar: Alias range 0x00_08000000...00_0bffffff <=> 0x00_00000000...00_03ffffff\n"
                   "enabled: 0 2\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"AddThenRemoveHighRange", "T\n+ FF00000000 8000000\n- FF00000000 4000000\n",
         kBanner + "Zolvar: Add range 0xff_00000000...ff_07ffffff\n"
                   "Zolvar: Remove range 0xff_00000000...ff_03ffffff\n"
                   "enabled: 16321\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"RemovingDisabledRangeIsSilent", "T\n- 0 4000000\n",
         kBanner + "enabled:\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n", "", 0},
        {"EmptyLine", "M ALL\n\nD\n", "", "Zolvar: ERROR - Line 2, Unrecognised code '\n'\n" + kExit, 1},
        {"LineStartingWithBlank", " + 0 4000000\n", "", "Zolvar: ERROR - Line 1, Unrecognised code ' '\n" + kExit, 1},
        {"UnknownCodeDoesNotStopReading", "X\nm ALL\nM ALL\nT\n", kBanner,
         "Zolvar: ERROR - Line 1, Unrecognised code 'X'\nZolvar: ERROR - Line 2, Unrecognised code 'm'\n" + kExit, 1},
        {"TraceTwicePrintsBannerOnce", "T\nT\n",
         kBanner + "enabled:\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n", "", 0},
        {"TraceOffAndOnDumpsAgain", "T\nQ\nT\n",
         kBanner + "Zolvar: Trace disabled\n" + kDump +
             "enabled:\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"QuietWithoutTraceIsSilent", "Q\n", "enabled:\nadmits top.dma: 0\n", "", 0},
        {"MasterPatternsTraced", "T\nM ALL\nM cpu\n",
         kBanner + "Zolvar: Enable ALL masters\nZolvar: Enable masters with an id containing 'cpu'\n"
                   "enabled:\nadmits top.dma: 1\n",
         "", 0},
        {"NotAdmittedMasterTraced", "T\nM cpu\n",
         kBanner + "Zolvar: Enable masters with an id containing 'cpu'\n"
                   "enabled:\nZolvar: Disable master 'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"SeventeenthMasterId", seventeenMasters(), "", "Zolvar: ERROR - too many master ids\n" + kExit, 1},
        {"WithdrawnCodeA", "A\n", "",
         "Zolvar: option 'A' was deprecated, please update your configuration file.\n" + kExit, 1},
        {"GlobalMonitorWarning", "g\n",
         "Zolvar: WARNING: Global monitor configuration may not match IP being modelled.\n"
         "enabled:\nadmits top.dma: 0\n",
         "", 0},
        {"SingleThreadedTraced", "T\nS\n",
         kBanner + "Zolvar: Configured for single-threaded use only\nenabled:\nZolvar: Disable master "
                   "'top.dma'\nadmits top.dma: 0\n",
         "", 0},
        {"MissingOperand", "+ 0\n", "", "Zolvar: ERROR - Line 1, Bad operand for code '+'\n" + kExit, 1},
        {"OperandWiderThan64Bits", "- 0 10000000000000000\n", "",
         "Zolvar: ERROR - Line 1, Bad operand for code '-'\n" + kExit, 1},
        {"AliasOperandNotHex", "= 0 8000000 zz\n", "", "Zolvar: ERROR - Line 1, Bad operand for code '='\n" + kExit, 1},
        {"MasterWithoutPattern", "M   \n", "", "Zolvar: ERROR - Line 1, Bad operand for code 'M'\n" + kExit, 1},
        // Lines of more than 255 characters are single lines.
        {"CommentTailNeverRuns", "#" + std::string(254, 'x') + "+ 8000000 4000000\n#" + std::string(254, 'y') + "A\n",
         "enabled:\nadmits top.dma: 0\n", "", 0},
        {"OperandsAfterLongBlankRun", "+ 0" + std::string(300, ' ') + "4000000\n", "enabled: 0\nadmits top.dma: 0\n",
         "", 0},
        {"VeryLongLineKeepsItsStart", "M ALL" + std::string(9000, ' ') + "+ 8000000 4000000\n+ 0 4000000\n",
         "enabled: 0\nadmits top.dma: 1\n", "", 0},
        {"LineNumbersCountWholeLines", "#" + std::string(600, 'x') + "\nX\n", "",
         "Zolvar: ERROR - Line 2, Unrecognised code 'X'\n" + kExit, 1},
        // CRLF files read like LF files.
        {"CrLfLines", "M ALL\r\n+ 0 4000000\r\nT\r\n", kBanner + "enabled: 0\nadmits top.dma: 1\n", "", 0},
        {"CrLfEmptyLine", "M ALL\r\n\r\n", "", "Zolvar: ERROR - Line 2, Unrecognised code '\n'\n" + kExit, 1},
    };
    return cases;
}

class ZolvarConfigurationFile : public testing::TestWithParam<FileCase>
{};

// Runs one row from end to end. When the load fails, readConfiguration() does not return, so the
// probe is missing from out and the status is 1; when it succeeds, the probe and status 0 follow.
TEST_P(ZolvarConfigurationFile, ReadsEveryLineAndEndsOnFailure)
{
    FileCase const& c = GetParam();
    TempDir dir;
    std::string const path = dir.write("Zolvar.cfg", c.file);
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = std::make_unique<BusMaster>(BusMaster::Unconfigured());
        cache->readConfiguration(path.c_str());
        printProbe(*cache);
        cache.release();  // the process ends here: no destruction trace
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(c.status, result.status);
    // The path is known only once the temporary directory exists, so the placeholder is filled in
    // here and not in the table. The order between the two streams is not checked, only the order
    // within each.
    EXPECT_EQ(withPath(c.out, path), result.out);
    EXPECT_EQ(withPath(c.err, path), result.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZolvarConfigurationFile, testing::ValuesIn(fileCases()),
                         [](testing::TestParamInfo<FileCase> const& info) { return info.param.name; });

// A missing file, a directory (which opens but cannot be read) and a named
// pipe (whose opening would wait for a writer) are files that cannot be read,
// never an empty configuration, and none holds start-up.
TEST(ZolvarConfiguration, UnreadableFileEndsTheProcess)
{
    TempDir dir;
    std::string const pipe = dir.path() + "/pipe.cfg";
    // An assertion, not an expectation: without the pipe the third path would be just another
    // missing file, and the loop would pass without having tried a pipe.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    for (std::string const& path : {dir.path() + "/missing.cfg", dir.path(), pipe}) {
        SCOPED_TRACE(path);
        ChildSplitResult const result = runInChildSplit([&] {
            // A child that blocks ends by the alarm, not by the test's time-out.
            alarm(20);
            BusMaster(BusMaster::Unconfigured()).readConfiguration(path.c_str());
            return 0;
        });
        EXPECT_EQ(1, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ("Zolvar: ERROR - Could not open '" + path + "'\n", result.err);
    }
}

TEST(ZolvarConfiguration, LoadReportsFailureWithoutEndingTheProcess)
{
    TempDir dir;
    std::string const good = dir.write("good.cfg", "+ 0 4000000\n");
    // The middle line fails because base 1 is no multiple of 0x4000000. The line after it removes
    // slab 0, which makes it visible whether reading went on past the fault.
    std::string const bad = dir.write("bad.cfg", "+ 0 4000000\n+ 1 4000000\n- 0 4000000\n");
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = std::make_unique<BusMaster>(BusMaster::Unconfigured());
        // The three loads act on the same cache in this order: the first enables slab 0, the
        // second removes it through its last line although it reports failure, and the third fails
        // without printing anything. A failed load thus keeps the changes of its good lines.
        bool const first = cache->loadConfiguration(good.c_str());
        bool const second = cache->loadConfiguration(bad.c_str());
        bool const missing = cache->loadConfiguration((dir.path() + "/none").c_str());
        std::printf("%d %d %d slab0=%d\n", first, second, missing, cache->slabEnabled(0));
        return 0;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("1 0 0 slab0=0\n", result.out);
    EXPECT_EQ("Zolvar: ERROR in Storage - range base must be aligned to slab size\n", result.err);
}

/// The cache made while the settings name no file (Zolvar off) cannot read one.
TEST(ZolvarConfiguration, EmptyFileNameEndsTheProcess)
{
    ChildSplitResult const result = runInChildSplit([&] {
        // The variable may be inherited from the test run's environment, so it is removed. Both
        // changes come before the settings are asked for, and in the child, so that other tests do
        // not see them.
        unsetenv("TOVARO_ZOLVAR");
        setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
        Zolvar::ZolvarConfig::instance();
        auto cache = std::make_unique<BusMaster>();
        cache.release();
        return 0;
    });
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("Zolvar: ERROR - Configuration file name should not be empty.\n", result.err);
}

/// A file that Python's own text writer makes: CRLF line ends, a hex prefix,
/// a comment longer than any line buffer; no code of ours writes it.
TEST(ZolvarConfiguration, ReadsFileWrittenByPython)
{
    TempDir dir;
    std::string const path = dir.path() + "/python.cfg";
    // Python turns each newline into CR LF on writing. 3 << 26 is 0xc000000, slab 3, and 5 << 26
    // is 0x14000000, slab 5, which is aliased with slab 0; hence the probe's 0, 3 and 5. The T
    // comes ahead of the ranges so that they are traced.
    std::string const script = "import sys\n"
                               "with open(sys.argv[1], 'w', newline='\\r\\n') as f:\n"
                               "    f.write('# ' + 'c' * 400 + 'X\\n')\n"
                               "    f.write('T\\n')\n"
                               "    f.write('+ 0x{:x} 0x{:x}\\n'.format(3 << 26, 1 << 26))\n"
                               "    f.write('= {:x} {:x} {:x}\\n'.format(0, 5 << 26, 1 << 26))\n"
                               "    f.write('M ALL\\n')\n";
    std::string const scriptPath = dir.write("write.py", script);
    // Stops here if python3 cannot be run or the script fails, since there would be no complete
    // file to read. The single quotes keep a path with blanks as one argument.
    ASSERT_EQ(0, std::system(("python3 '" + scriptPath + "' '" + path + "'").c_str()));
    ChildSplitResult const result = runInChildSplit([&] {
        auto cache = std::make_unique<BusMaster>(BusMaster::Unconfigured());
        cache->readConfiguration(path.c_str());
        printProbe(*cache);
        cache.release();  // the process ends here: no destruction trace
        return 0;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(kBanner + "Zolvar: Add range 0x00_0c000000...00_0fffffff\n"
                        "Zolvar: Add range 0x00_00000000...00_03ffffff\n"
                        "Zolvar: Add range 0x00_14000000...00_17ffffff\n"
                        "Zolvar: Alias range 0x00_00000000...00_03ffffff <=> 0x00_14000000...00_17ffffff\n"
                        "Zolvar: Enable ALL masters\n"
                        "enabled: 0 3 5\nadmits top.dma: 1\n",
              result.out);
}

struct EnvironmentCase
{
    char const* name;
    char const* value;  // "<dir>" stands for the test directory
    bool cache;
    std::string out;
    std::string err;
    int status;
};

class ZolvarEnvironment : public testing::TestWithParam<EnvironmentCase>
{};

/// The process-wide path: TOVARO_ZOLVAR decides whether the first channel's
/// handle makes the cache, and which file the cache reads.
TEST_P(ZolvarEnvironment, SelectsTheFile)
{
    EnvironmentCase const& c = GetParam();
    TempDir dir;
    // The files differ in their trace, so the output tells which one was read: only Zolvar.cfg
    // adds the ALL masters line, other.cfg gives the bare banner, and broken.cfg fails on a size
    // of 1.
    dir.write("Zolvar.cfg", "T\nM ALL\n");
    dir.write("other.cfg", "T\n");
    dir.write("broken.cfg", "+ 4000000 1\n");
    std::string value = c.value;
    // compare() clips its range to the string's length, so short values such as "off" or an empty
    // one just differ and do not throw.
    if (value.compare(0, 5, "<dir>") == 0)
        value.replace(0, 5, dir.path());
    ChildSplitResult const result = runInChildSplit([&] {
        // Lets the YES and other.cfg rows find their files by relative name. The change stays in
        // the child, and 99 is a status that no row expects.
        if (chdir(dir.path().c_str()) != 0)
            return 99;
        setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
        setenv("TOVARO_ZOLVAR", value.c_str(), 1);
        // Made after the variables are set, because they decide whether it gets a cache. It is
        // destroyed when the lambda returns, which puts DESTRUCT after the cache line in the
        // expected output.
        Zolvar::CacheHandle handle;
        std::printf("cache: %s\n", handle.get() != nullptr ? "yes" : "no");
        return 0;
    });
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(withPath(c.out, value), result.out);
    EXPECT_EQ(withPath(c.err, value), result.err);
}

// YES reads Zolvar.cfg in the working directory, off and an empty value make no cache, and the
// other values are taken as file names. The failing rows expect no cache line, since the process
// ends while the handle is being made.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZolvarEnvironment,
    testing::Values(
        EnvironmentCase{"Yes", "YES", true, kBanner + "Zolvar: Enable ALL masters\ncache: yes\nZolvar: DESTRUCT\n", "",
                        0},
        EnvironmentCase{"Off", "off", false, "cache: no\n", "", 0},
        EnvironmentCase{"Empty", "", false, "cache: no\n", "", 0},
        EnvironmentCase{"FileName", "<dir>/other.cfg", true, kBanner + "cache: yes\nZolvar: DESTRUCT\n", "", 0},
        EnvironmentCase{"RelativeFileName", "other.cfg", true, kBanner + "cache: yes\nZolvar: DESTRUCT\n", "", 0},
        EnvironmentCase{"MissingFile", "<dir>/absent.cfg", true, "", "Zolvar: ERROR - Could not open '<path>'\n", 1},
        EnvironmentCase{"Directory", "<dir>", true, "", "Zolvar: ERROR - Could not open '<path>'\n", 1},
        EnvironmentCase{"FailingFile", "<dir>/broken.cfg", true, "",
                        "Zolvar: ERROR in Storage - range size must be aligned to slab size\n" + kExit, 1}),
    [](testing::TestParamInfo<EnvironmentCase> const& info) { return info.param.name; });

/// A path of more than 260 characters is opened whole, never a cut-off name.
TEST(ZolvarEnvironmentPath, LongPathIsNeverCut)
{
    TempDir dir;
    std::string path = dir.path();
    // Each pass adds 61 characters, with a name of 60 that stays below the usual limit of 255.
    // From a base of 20 the lengths are 81, 142, 203, 264 and 325, so five directories are made,
    // each before the next is appended.
    while (path.size() < 300) {
        path += "/" + std::string(60, 'd');
        ASSERT_EQ(0, mkdir(path.c_str(), 0700));
    }
    std::string const file = path + "/Zolvar.cfg";
    ASSERT_GT(file.size(), 300U);
    dir.write(file.substr(dir.path().size() + 1), "T\n");
    ChildSplitResult const result = runInChildSplit([&] {
        setenv("TOVARO_USE_SINGLETON_REGISTRY", "0", 1);
        setenv("TOVARO_ZOLVAR", file.c_str(), 1);
        Zolvar::CacheHandle handle;
        // 2 marks a missing cache, apart from the 1 with which a failed configuration ends the
        // process.
        return handle.get() != nullptr ? 0 : 2;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(kBanner + "Zolvar: DESTRUCT\n", result.out);
}

}  // namespace
