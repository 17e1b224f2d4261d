#ifndef TESTS_FRAMEWORK_TRACE_CPI_CPITESTFILES_H
#define TESTS_FRAMEWORK_TRACE_CPI_CPITESTFILES_H

// Definition files for the CPI tests: a scratch directory that is also the
// working directory (so reports name files as the tests wrote them), the
// environment variable that include paths fall back on, loading with the
// standard error stream captured, and a text form of a definition store to
// compare against.

#include "Framework/trace/cpi/CPIPerClassParser.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace cpitest {

/// A fresh directory, made the working directory for the object's lifetime
/// and removed with what it holds afterwards.
class ScratchDir
{
public:
    ScratchDir() : previous_(std::filesystem::current_path())
    {
        if (!dir_.path().empty())
            std::filesystem::current_path(dir_.path());
    }
    ~ScratchDir() { std::filesystem::current_path(previous_); }
    ScratchDir(ScratchDir const&) = delete;
    ScratchDir& operator=(ScratchDir const&) = delete;

    std::string const& path() const { return dir_.path(); }

    /// Writes the bytes to name (relative to the directory, which must exist).
    static void write(std::string const& name, std::string const& text)
    {
        if (std::FILE* out = std::fopen(name.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        } else {
            ADD_FAILURE() << "cannot write " << name;
        }
    }

private:
    zg_test::TempDir dir_{"cpi"};
    std::filesystem::path previous_;
};

using zg_test::ScopedEnv;

struct LoadResult
{
    int result = 0;
    std::string errors;
    CPIPerClass::Definitions definitions;
};

inline LoadResult loadFile(std::string const& path)
{
    CPIPerClassParser parser;
    testing::internal::CaptureStderr();
    LoadResult r;
    r.result = parser.LoadFile(path, nullptr);
    r.errors = testing::internal::GetCapturedStderr();
    r.definitions = parser.definitions;
    return r;
}

inline char const* setName(CPIPerClass::Utils::EnumInstructSet set)
{
    return CPIPerClass::Utils::InstructSetName(set);
}

inline std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(v));
    return text;
}

/// A definition text to load and what loading it gives.
struct LoadCase
{
    char const* what;
    char const* text;
    int result;
    char const* errors;
    /// The loaded definitions (describe()), checked when not null.
    char const* definitions;
};

/// One line per record, lists in store order: "cputype", "map", "default",
/// "cpi", "class", "group", "mixin" and "name".
inline std::string describe(CPIPerClass::Definitions const& d)
{
    std::ostringstream out;
    for (auto const& t : d.cpuTypes) {
        out << "cputype " << t.name;
        for (auto s : t.isets)
            out << ' ' << setName(s);
        out << '\n';
    }
    for (auto const& m : d.cpuMaps)
        out << "map " << m.instanceName << ' ' << m.cpuType << '\n';
    for (auto const& e : d.defaults)
        out << "default " << setName(e.iset) << ' ' << e.cpuType << ' ' << e.cpi << '\n';
    for (auto const& e : d.classCpis)
        out << "cpi " << e.className << ' ' << setName(e.iset) << ' ' << e.cpuType << ' ' << e.cpi << '\n';
    for (auto const& c : d.classes) {
        out << "class " << c.name << ' ' << setName(c.iset) << ' ' << c.cpuType << ' ' << hex(c.mask) << '/'
            << hex(c.value);
        for (auto const& p : c.prohibited)
            out << " !" << hex(p.mask) << '/' << hex(p.value);
        out << " size " << c.instructionSize << '\n';
    }
    for (auto const& g : d.groups) {
        out << "group " << g.name << ' ' << setName(g.iset) << ' ' << g.cpuType << " [";
        for (std::size_t i = 0; i < g.members.size(); ++i)
            out << (i ? "," : "") << g.members[i];
        out << "] mix [";
        for (std::size_t i = 0; i < g.mixIns.size(); ++i)
            out << (i ? "," : "") << g.mixIns[i];
        out << "]\n";
    }
    for (auto const& m : d.mixIns)
        out << "mixin " << m.name << ' ' << m.suffix << ' ' << hex(m.mask) << '/' << hex(m.value) << '\n';
    for (auto const& n : d.names)
        out << "name " << n.name << ' ' << setName(n.iset) << ' ' << n.cpuType << '\n';
    return out.str();
}

/// Checks what loading the case's text gave.
inline void expectLoaded(LoadCase const& c, LoadResult const& r)
{
    EXPECT_EQ(c.result, r.result);
    EXPECT_EQ(c.errors, r.errors);
    if (c.definitions != nullptr) {
        EXPECT_EQ(c.definitions, describe(r.definitions));
    }
}

}  // namespace cpitest

#endif
