#include "Framework/trace/plugins/PluginList.h"

#include "Framework/trace/plugins/Messages.h"

#include <cstring>
#include <ostream>
#include <unordered_map>

namespace zg {

namespace plugin_list {

constexpr char const kInternal[] = "<<internal><";
constexpr size_t kInternalLength = sizeof kInternal - 1;
constexpr char const kQuiet[] = "<<quiet>>";
constexpr char const kExecPath[] = "<<exec_path>>";

bool startsWith(std::string const& text, char const* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void writeMismatched(std::ostream& errors, std::string const& rest)
{
    // The format's two parts around its one argument.
    std::string const format = msg::plugins::kMismatchedBar;
    size_t const at = format.find("%s");
    errors << format.substr(0, at) << rest << format.substr(at + 2);
}

// Positions of the entry's parameters by name, so that many groups cost no
// more than their text.
using ParameterIndex = std::unordered_map<std::string, size_t>;

void storeParameter(PluginListEntry& entry, ParameterIndex& index, std::string name, std::string value)
{
    auto const found = index.find(name);
    if (found != index.end()) {
        entry.parameters[found->second].second = std::move(value);
        return;
    }
    index.emplace(name, entry.parameters.size());
    entry.parameters.emplace_back(std::move(name), std::move(value));
}

}  // namespace plugin_list

PluginListEntry parsePluginEntry(std::string const& text, std::ostream& errors)
{
    using namespace plugin_list;
    PluginListEntry entry;
    ParameterIndex index;
    // The entry is text[at...]; every round moves past at least the leading
    // "|", so the loop ends and each character is looked at a bounded number
    // of times.
    size_t at = 0;
    while (at < text.size() && text[at] == '|') {
        size_t const open = at + 1;
        size_t const close = text.find('|', open);
        if (close == std::string::npos) {
            writeMismatched(errors, text.substr(open));
            at = open;
            continue;
        }
        // The group's "=", looked for only inside the group.
        void const* const found = std::memchr(text.data() + open, '=', close - open);
        size_t const equals =
            found != nullptr ? static_cast<size_t>(static_cast<char const*>(found) - text.data()) : close;
        if (equals < close)
            storeParameter(entry, index, text.substr(open, equals - open), text.substr(equals + 1, close - equals - 1));
        else
            storeParameter(entry, index, text.substr(open, close - open), std::string());
        at = close + 1;
    }
    size_t const equals = text.find('=', at);
    if (equals != std::string::npos) {
        entry.instanceName = text.substr(at, equals - at);
        entry.pluginText = text.substr(equals + 1);
    } else {
        entry.pluginText = text.substr(at);
        entry.instanceName = pluginInstanceName(entry.pluginText);
    }
    return entry;
}

std::vector<PluginListEntry> parsePluginList(std::string const& value, std::ostream& errors)
{
    std::vector<PluginListEntry> entries;
    size_t start = 0;
    while (start < value.size()) {
        size_t const end = value.find(';', start);
        size_t const stop = end == std::string::npos ? value.size() : end;
        entries.push_back(parsePluginEntry(value.substr(start, stop - start), errors));
        start = end == std::string::npos ? value.size() : end + 1;
    }
    return entries;
}

std::string pluginInstanceName(std::string const& pluginText)
{
    using namespace plugin_list;
    size_t const internal = pluginText.find(kInternal);
    if (internal != std::string::npos) {
        std::string name = pluginText.substr(internal + kInternalLength);
        if (name.size() >= 2)
            name.resize(name.size() - 2);
        return name;
    }
    std::string path = pluginText;
    if (startsWith(path, kQuiet))
        path.erase(0, sizeof kQuiet - 1);
    if (startsWith(path, kExecPath))
        path.erase(0, sizeof kExecPath - 1);
    size_t const separator = path.find_last_of("/\\:");
    std::string component = separator == std::string::npos ? path : path.substr(separator + 1);
    size_t const dot = component.rfind('.');
    if (dot != std::string::npos)
        component.resize(dot);
    return component;
}

}  // namespace zg
