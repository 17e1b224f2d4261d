// Fuzz target of the call logger's parameter-file reader: any text is read to
// its end; switches only go from on to off, and every line it refuses is
// reported on a line of its own that ends with the refusal.
#include "Framework/voka_logger/LoggingSwitches.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    std::ostringstream refusals;
    VOKA2Logger::LoggingSwitches switches;
    switches.readParameterLines(in, refusals);
    if (!in.eof())
        __builtin_trap();
    for (std::uint8_t const on : switches.methodEnabled)
        if (on > 1)
            __builtin_trap();
    for (std::uint8_t const on : switches.callbackEnabled)
        if (on > 1)
            __builtin_trap();
    for (std::uint8_t const on : switches.disassemblerEnabled)
        if (on > 1)
            __builtin_trap();
    static std::string const kEnd = " does not represent a valid method identifier, unable to process the line.";
    std::istringstream reported(refusals.str());
    for (std::string line; std::getline(reported, line);) {
        // A refused line holds no line feed, so each report is one line.
        if (line.size() < kEnd.size() || line.compare(line.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
            __builtin_trap();
    }
    return 0;
}
