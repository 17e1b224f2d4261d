#ifndef TESTS_PLUGINS_TEXT_TRACE_DORVIKTESTSUPPORT_H
#define TESTS_PLUGINS_TEXT_TRACE_DORVIKTESTSUPPORT_H

#include "plugins/text_trace/Dorvik.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dorvik_test {

/// One parameter value record: an int or bool value, or a text.
inline vexal::VOKAParameterValue_t value(uint32_t id, int64_t number)
{
    return {id, vexal::VOKA_PARAM_INT, number, ""};
}

inline vexal::VOKAParameterValue_t text(uint32_t id, std::string const& string)
{
    return {id, vexal::VOKA_PARAM_STRING, 0, string.c_str()};
}

/// Deletes an instance through its own Release, as the plug-in manager does.
struct Release
{
    void operator()(Dorvik* instance) const { instance->Release(); }
};
using Instance = std::unique_ptr<Dorvik, Release>;

inline Instance instantiate(std::vector<vexal::VOKAParameterValue_t> const& values)
{
    return Instance(new Dorvik("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
}

/// The whole content of the file at `path` (empty when it cannot be read).
inline std::string readFile(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

/// The lines of `trace` that begin with `keyword` after the line prefix
/// "<n> clk ", without that prefix.
inline std::vector<std::string> linesWith(std::string const& trace, std::string const& keyword)
{
    std::vector<std::string> found;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::size_t const after = line.find(" clk ");
        if (after != std::string::npos && line.compare(after + 5, keyword.size(), keyword) == 0)
            found.push_back(line.substr(after + 5));
    }
    return found;
}

}  // namespace dorvik_test

#endif
