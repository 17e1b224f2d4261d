// Fuzz target of the CPI definition reader: the input is a definition file.
// Whatever it holds, the load ends with 0 or -1 and throws nothing; a file
// that loads leaves a store that keeps the store's invariants (every value
// within its mask, prohibited patterns apart from the encoding, no name
// defined twice in overlapping scopes, CPI values positive and ordered from
// the most general scope to the most specific).
#include "Framework/trace/cpi/CPIPerClassParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace CPIPerClass;

// The file the input is written to, in a directory of its own for the
// process (removed with it at exit).
std::string const& inputPath()
{
    static std::string const path = [] {
        char const* base = std::getenv("TMPDIR");
        std::string dir = std::string(base != nullptr ? base : "/tmp") + "/cpifuzz.XXXXXX";
        if (mkdtemp(&dir[0]) == nullptr)
            std::abort();
        std::string const file = dir + "/input.cpi";
        static std::string const removeDir = dir;
        std::atexit([] {
            std::remove((removeDir + "/input.cpi").c_str());
            rmdir(removeDir.c_str());
        });
        return file;
    }();
    return path;
}

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <class Entry>
int tier(Entry const& e)
{
    return (e.iset == Utils::AnyInstructSet ? 0 : 2) + (e.cpuType == "*" ? 1 : 2);
}

template <class Entry>
void checkCpis(std::vector<Entry> const& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        require(entries[i].cpi > 0);
        require(i == 0 || tier(entries[i - 1]) <= tier(entries[i]));
    }
}

bool overlap(NameEntry const& a, NameEntry const& b)
{
    bool const sets = a.iset == b.iset || a.iset == Utils::AnyInstructSet || b.iset == Utils::AnyInstructSet;
    return sets && CpuTypeMatches(a.cpuType, b.cpuType);
}

void checkStore(Definitions const& d)
{
    for (InstructionClass const& c : d.classes) {
        require((c.mask & c.value) == c.value);
        require(c.instructionSize == 2 || c.instructionSize == 4);
        for (MaskValue const& p : c.prohibited)
            require((p.mask & p.value) == p.value && (p.mask & c.mask) == 0);
    }
    for (std::size_t i = 0; i < d.names.size(); ++i)
        for (std::size_t j = i + 1; j < d.names.size(); ++j)
            require(d.names[i].name != d.names[j].name || !overlap(d.names[i], d.names[j]));
    checkCpis(d.defaults);
    checkCpis(d.classCpis);
    for (CpuMap const& m : d.cpuMaps)
        require(m.cpuType != "*");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const& path = inputPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    CPIPerClassParser parser;
    int const result = parser.LoadFile(path, nullptr);
    require(result == 0 || result == -1);
    if (result == 0)
        checkStore(parser.definitions);
    return 0;
}
