/*
 * Checks how libraries are found, named and loaded, using probe libraries placed in several
 * folders. The copies of the probe export a function that names their place, so its answer shows
 * which file the search picked. Searches that an already loaded library could falsify run in child
 * processes, whose printed output and status are compared here. The remaining tests cover failure
 * diagnostics, file names, symbols and folders.
 */
#include "Framework/zg/support/OSLibrary.h"

#include "tests/support/ChildProcess.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Both folders are set by the build and must come without a closing slash, since the tests append
// it themselves.
std::string const kModuleDir = PROBE_MODULE_DIR;
std::string const kSystemDir = PROBE_SYSTEM_DIR;

// An address inside a module that lives in the module folder, beside its own
// libzg_probe.so and libzg_modonly.so.
void* moduleAnchor()
{
    // The handle is never closed, so the library stays loaded and the address stays valid. If the
    // load fails the result is null, which the search takes as no address.
    void* anchor = dlopen((kModuleDir + "/libzg_modonly.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return anchor ? dlsym(anchor, "probe_where") : nullptr;
}

char const* whereOf(os_library_t library)
{
    // A library without the symbol gives a text of its own, so the mistake shows up in the
    // compared output and not as a crash.
    auto where = reinterpret_cast<char const* (*)()>(os_get_proc_address(library, "probe_where"));
    return where ? where() : "no probe_where";
}

std::vector<std::string> linesOf(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A closing line break adds no extra line, but a leading one gives an empty first line:
    // "\na\nb\n" becomes three lines, the first empty.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One search: whether the caller's address is passed, whether its folder is skipped, and the word
// the probe that was found has to answer.
struct SearchCase
{
    char const* label;
    bool withAddress;
    bool skipModuleFolder;
    std::string name;
    char const* expected;
};

TEST(OSLibrary, SearchesModuleFolderThenExecutableFolderThenSystem)
{
    SearchCase const cases[] = {
        {"module folder first", true, false, "libzg_probe.so", "module"},
        {"Windows name maps to the Linux name", true, false, "zg_probe.dll", "module"},
        {"skip flag goes to the executable folder", true, true, "libzg_probe.so", "exe"},
        {"no address goes to the executable folder", false, false, "libzg_probe.so", "exe"},
        {"a path found in neither folder loads as given", true, false, kSystemDir + "/libzg_probe.so", "system"},
    };
    for (SearchCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh process each time: a loaded library would answer later loads.
        ChildResult const result = runInChild([&] {
            std::ostringstream diagnostics;
            // The anchor loads the other library of the module folder and not the probe, so asking
            // for an address does not settle the search beforehand.
            os_library_t library =
                os_load_library(c.withAddress ? moduleAnchor() : nullptr, c.name, diagnostics, c.skipModuleFolder);
            if (library == nullptr) {
                std::printf("not loaded:\n%s", diagnostics.str().c_str());
                return 1;
            }
            std::printf("loaded from %s", whereOf(library));
            return 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ(std::string("loaded from ") + c.expected, result.output);
    }
}

// The library lies only in the folder that is skipped, so the search has to fail. The diagnostics
// keep a line for each place: the skipped one is empty and the two attempts name the file.
TEST(OSLibrary, SkipFlagFailsForLibraryOnlyBesideModuleWithEmptyFirstLine)
{
    ChildResult const result = runInChild([] {
        std::ostringstream diagnostics;
        os_library_t library = os_load_library(moduleAnchor(), "libzg_modonly.so", diagnostics, true);
        std::printf("%s", diagnostics.str().c_str());
        return library == nullptr ? 0 : 1;
    });
    ASSERT_EQ(0, result.status) << result.output;
    std::vector<std::string> const lines = linesOf(result.output);
    ASSERT_EQ(3U, lines.size()) << result.output;
    EXPECT_EQ("", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("libzg_modonly.so")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find("libzg_modonly.so")) << lines[2];
}

TEST(OSLibrary, FailureWithoutSkipNamesEveryAttempt)
{
    std::ostringstream diagnostics;
    EXPECT_EQ(nullptr, os_load_library(moduleAnchor(), "Nowhere.dll", diagnostics, false));
    std::vector<std::string> const lines = linesOf(diagnostics.str());
    ASSERT_EQ(3U, lines.size()) << diagnostics.str();
    // The name is already mapped here, from "Nowhere.dll" to "libNowhere.so", and the first
    // attempt shows the full path in the module's folder.
    EXPECT_NE(std::string::npos, lines[0].find(kModuleDir + "/libNowhere.so")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find("libNowhere.so")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find("libNowhere.so")) << lines[2];
}

// Only a closing .dll in the last part of the path counts, in either case, and something must
// stand before it. "/opt/models/Brisel.dll" keeps its folder and gains the prefix, while a folder
// called "x.dll" changes nothing.
TEST(OSLibrary, LibraryFileNames)
{
    struct Case
    {
        char const* name;
        char const* expected;
    } const cases[] = {
        {"Brisel.dll", "libBrisel.so"},
        {"Zentra.DLL", "libZentra.so"},
        {"/opt/models/Brisel.dll", "/opt/models/libBrisel.so"},
        {"libBrisel.so", "libBrisel.so"},
        {".dll", ".dll"},
        {"a.dll.bak", "a.dll.bak"},
        {"/opt/x.dll/Zentra", "/opt/x.dll/Zentra"},
        {"", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, os_library_file_name(c.name));
    }
}

TEST(OSLibrary, ByNameAndSymbols)
{
    // An empty name and a null handle are refused through the return value.
    EXPECT_EQ(nullptr, os_load_library_by_name(""));
    EXPECT_FALSE(os_free_library(nullptr));
    os_library_t library = os_load_library_by_name("libm.so.6");
    ASSERT_NE(nullptr, library);
    EXPECT_NE(nullptr, os_get_proc_address(library, "cos"));
    EXPECT_EQ(nullptr, os_get_proc_address(library, "no_such_symbol_here"));
    EXPECT_TRUE(os_free_library(library));
    // Looked up without a handle, among the symbols the process has already loaded.
    EXPECT_NE(nullptr, os_get_proc_address_in_process("malloc"));
    EXPECT_EQ(nullptr, os_get_proc_address_in_process("no_such_symbol_here"));
}

TEST(OSLibrary, ModuleAndExecutableFolders)
{
    char real[PATH_MAX];
    // The kernel's link to the running program gives the expected path independently of the
    // functions under test.
    ASSERT_NE(nullptr, realpath("/proc/self/exe", real));
    std::string executable;
    EXPECT_EQ(0, os_get_module_file_name(nullptr, &executable));
    EXPECT_EQ(real, executable);
    std::string directory;
    EXPECT_EQ(0, os_get_executable_dir(&directory));
    EXPECT_EQ(os_split_directory(real), directory);
    // Folders come back with their closing slash, so a file name can be appended directly.
    EXPECT_EQ('/', directory.back());

    // A null module means the executable when asking for a file name, but there is no such
    // fallback when asking for a module's folder.
    EXPECT_EQ(EINVAL, os_get_module_dir(nullptr, &directory));
    ASSERT_EQ(0, os_get_module_dir(moduleAnchor(), &directory));
    EXPECT_EQ(kModuleDir + "/", directory);

    std::ostringstream diagnostics;
    os_library_t library = os_load_library(moduleAnchor(), "libzg_modonly.so", diagnostics, false);
    ASSERT_NE(nullptr, library);
    std::string name;
    EXPECT_EQ(0, os_get_module_file_name(library, &name));
    EXPECT_EQ(kModuleDir + "/libzg_modonly.so", name);
    os_free_library(library);
}

// The folder is everything up to and including the last slash: nothing if there is no slash, the
// whole path if it ends in one.
TEST(OSLibrary, SplitDirectory)
{
    struct Case
    {
        char const* path;
        char const* expected;
    } const cases[] = {
        {"/usr/lib/libm.so.6", "/usr/lib/"},
        {"/libm.so", "/"},
        {"libm.so", ""},
        {"dir/sub/", "dir/sub/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, os_split_directory(c.path));
    }
}

}  // namespace
