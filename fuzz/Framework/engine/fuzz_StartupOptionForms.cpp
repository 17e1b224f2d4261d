// The start-up settings' value forms on arbitrary text: the first byte picks
// the form, the rest is the value.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartupOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Feeds the text to one parser, which fills a fresh request or number. Where a success, reported
// as an empty string, promises something about the result, a broken promise aborts; the other
// forms only have to return.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        qor::BreakpointRequest request;
        qor::parseBreakSpec(text, &request);
        break;
    }
    case 1: {
        qor::StartPCRequest request;
        qor::parseStartSpec(text, &request);
        break;
    }
    case 2: {
        qor::MemoryDumpRequest request;
        // A refused text may leave the request half filled; only an accepted one must name a file
        // and a size.
        if (qor::parseDumpSpec(text, &request).empty() && (request.file.empty() || request.size == 0))
            std::abort();
        break;
    }
    case 3: {
        std::uint64_t value = 0;
        qor::parseNumber(text, &value);
        break;
    }
    default: {
        double seconds = 0;
        // Negated so that NaN, which fails every comparison, aborts as a negative number does.
        if (qor::parseSeconds(text, &seconds).empty() && !(seconds >= 0))
            std::abort();
        break;
    }
    }
    return 0;
}
