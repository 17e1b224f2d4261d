// Fuzz target of plug-in lists: the input is the text of a list as the user
// sets it. Parsing any text succeeds; every entry is the parse of its own
// piece between ";"; parameter groups and names keep the separators out of
// what they hold; a name derived from a library path is a plain file name
// (no directory or drive left in it); every error is one whole
// mismatch line.
#include "Framework/trace/plugins/PluginList.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz_plugin_list {

constexpr char const kInternal[] = "<<internal><";
constexpr char const kMismatchStart[] = "Error: Mismatched '|' in env_vars[i] at '";
constexpr char const kMismatchEnd[] = "'\n";

bool same(zg::PluginListEntry const& a, zg::PluginListEntry const& b)
{
    return a.parameters == b.parameters && a.instanceName == b.instanceName && a.pluginText == b.pluginText;
}

// Every line of errors is one mismatch line whose quoted rest is a suffix of
// the entry. A rest may hold line feeds itself: then only the whole text's
// start and end are checked.
void checkErrors(std::string const& errors, std::string const& entry)
{
    size_t const startLength = sizeof kMismatchStart - 1;
    size_t const endLength = sizeof kMismatchEnd - 1;
    if (entry.find('\n') != std::string::npos) {
        if (!errors.empty() &&
            (errors.size() < startLength + endLength || errors.compare(0, startLength, kMismatchStart) != 0 ||
             errors.compare(errors.size() - endLength, endLength, kMismatchEnd) != 0))
            __builtin_trap();
        return;
    }
    size_t at = 0;
    while (at < errors.size()) {
        size_t const end = errors.find('\n', at);
        if (end == std::string::npos)
            __builtin_trap();
        std::string const line = errors.substr(at, end + 1 - at);
        if (line.size() < startLength + endLength || line.compare(0, startLength, kMismatchStart) != 0 ||
            line.compare(line.size() - endLength, endLength, kMismatchEnd) != 0)
            __builtin_trap();
        std::string const rest = line.substr(startLength, line.size() - startLength - endLength);
        if (rest.size() > entry.size() || entry.compare(entry.size() - rest.size(), rest.size(), rest) != 0)
            __builtin_trap();
        at = end + 1;
    }
}

void checkDerivedName(std::string const& pluginText, std::string const& name)
{
    if (pluginText.find(name) == std::string::npos)
        __builtin_trap();
    if (pluginText.find(kInternal) != std::string::npos)
        return;
    if (name.find_first_of("/\\:") != std::string::npos)
        __builtin_trap();
}

void checkEntry(zg::PluginListEntry const& entry, std::string const& piece)
{
    if (entry.pluginText.find(';') != std::string::npos || entry.instanceName.find(';') != std::string::npos)
        __builtin_trap();
    for (auto const& parameter : entry.parameters) {
        // A key/value pair: the name ends at the group's first "=", neither
        // holds a group's bar.
        if (parameter.first.find_first_of("|=") != std::string::npos || parameter.second.find('|') != std::string::npos)
            __builtin_trap();
    }
    for (size_t i = 0; i < entry.parameters.size(); ++i) {
        for (size_t j = i + 1; j < entry.parameters.size(); ++j) {
            if (entry.parameters[i].first == entry.parameters[j].first)
                __builtin_trap();
        }
    }
    // The plug-in text is the end of the entry's text.
    if (entry.pluginText.size() > piece.size() ||
        piece.compare(piece.size() - entry.pluginText.size(), entry.pluginText.size(), entry.pluginText) != 0)
        __builtin_trap();
    if (entry.instanceName.find('=') != std::string::npos)
        __builtin_trap();
    // Without an explicit name the entry's name is the plug-in text's.
    size_t const nameEnd = piece.size() - entry.pluginText.size();
    bool const named =
        nameEnd > 0 && piece[nameEnd - 1] == '=' && entry.instanceName.size() < nameEnd &&
        piece.compare(nameEnd - 1 - entry.instanceName.size(), entry.instanceName.size(), entry.instanceName) == 0;
    if (!named) {
        if (entry.instanceName != zg::pluginInstanceName(entry.pluginText))
            __builtin_trap();
    }
    checkDerivedName(entry.pluginText, zg::pluginInstanceName(entry.pluginText));
}

}  // namespace fuzz_plugin_list

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace fuzz_plugin_list;
    std::string const input(reinterpret_cast<char const*>(data), size);
    std::ostringstream errors;
    std::vector<zg::PluginListEntry> const entries = zg::parsePluginList(input, errors);

    // One entry per piece between ";", a trailing ";" adding none; each the
    // parse of its piece alone, saying the same.
    std::string allErrors;
    size_t start = 0;
    size_t index = 0;
    while (start < input.size()) {
        size_t const end = input.find(';', start);
        size_t const stop = end == std::string::npos ? input.size() : end;
        std::string const piece = input.substr(start, stop - start);
        if (index >= entries.size())
            __builtin_trap();
        std::ostringstream pieceErrors;
        zg::PluginListEntry const alone = zg::parsePluginEntry(piece, pieceErrors);
        if (!same(alone, entries[index]))
            __builtin_trap();
        checkErrors(pieceErrors.str(), piece);
        checkEntry(entries[index], piece);
        allErrors += pieceErrors.str();
        ++index;
        start = stop + 1;
    }
    if (index != entries.size() || allErrors != errors.str())
        __builtin_trap();

    checkDerivedName(input, zg::pluginInstanceName(input));
    return 0;
}
