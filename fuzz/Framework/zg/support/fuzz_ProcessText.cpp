// Fuzz target for the texts that the process layer reads from outside: the
// singleton-table variable's pointer text, a process's stat line (whose command
// name the process chooses) and library names from the environment. The first
// input byte picks the decoder; the rest is its text. Checks the contracts the
// callers rely on.

#include "Framework/zg/support/OSLibrary.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/SingletonTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void fuzzTableAddress(std::string const& text)
{
    void* address = reinterpret_cast<void*>(0x1);
    bool const parsed = ProcessSingleton::parseTableAddress(text.c_str(), &address);
    // A refused text leaves the address alone; an accepted one is never null.
    require(parsed ? address != nullptr : address == reinterpret_cast<void*>(0x1));
}

void fuzzStatLine(std::string const& line)
{
    std::uint64_t ticks = 7;
    char state = '?';
    if (!os_parse_process_stat(line, &ticks, &state))
        require(ticks == 7 && state == '?');
}

void fuzzLibraryName(std::string const& name)
{
    std::string const mapped = os_library_file_name(name);
    // The directory part never changes; only the file name is mapped.
    std::string const directory = os_split_directory(name);
    require(mapped.compare(0, directory.size(), directory) == 0);
    require(mapped == name || mapped.size() == name.size() + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        // The environment holds C strings: the text ends at its first zero.
        fuzzTableAddress(text.substr(0, text.find('\0')));
        break;
    case 1:
        fuzzStatLine(text);
        break;
    default:
        fuzzLibraryName(text);
        break;
    }
    return 0;
}
