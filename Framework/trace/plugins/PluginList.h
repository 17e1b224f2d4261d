#ifndef FRAMEWORK_TRACE_PLUGINS_PLUGINLIST_H
#define FRAMEWORK_TRACE_PLUGINS_PLUGINLIST_H

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// Plug-in lists: the text of VLM_TRACE_PLUGINS, VLM_PLUGINS and the "plugin"
// option. Entries are separated by ";"; an entry is zero or more parameter
// groups ("|name=value|" or "|name|"), then optionally an instance name and
// "=", then the plug-in text ("<<internal><name>>", or a library path
// that may start with "<<quiet>>" and then "<<exec_path>>"). There is no
// quoting: ";" and "|" never occur inside names, values or paths.
//
// The text comes from the user: these functions accept any input, touch no
// state and cost time linear in its length.

namespace zg {

struct PluginListEntry
{
    /// The parameter groups in first-seen order; a repeated name keeps its
    /// first place and takes the later value.
    std::vector<std::pair<std::string, std::string>> parameters;
    std::string instanceName;
    /// Exactly as written in the entry, prefixes included.
    std::string pluginText;
};

/// One entry (text without ";"); errors as for parsePluginList.
PluginListEntry parsePluginEntry(std::string const& text, std::ostream& errors);

/// The entries of a list, in order. A trailing ";" adds no entry; an empty
/// entry between two separators is kept (its empty path fails to load). A
/// group without its closing "|" writes "Error: Mismatched '|' in env_vars[i]
/// at '<rest>'" to errors and the rest becomes the entry.
std::vector<PluginListEntry> parsePluginList(std::string const& value, std::ostream& errors);

/// The instance name of a plug-in text written without one: the name of
/// "<<internal><name>>"; otherwise the last component of the library path (after
/// the last "/", "\" or ":", the "<<quiet>>" and "<<exec_path>>" markers left
/// out) without its extension (from its last "." on).
std::string pluginInstanceName(std::string const& pluginText);

}  // namespace zg

#endif
