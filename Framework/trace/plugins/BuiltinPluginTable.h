#ifndef FRAMEWORK_TRACE_PLUGINS_BUILTINPLUGINTABLE_H
#define FRAMEWORK_TRACE_PLUGINS_BUILTINPLUGINTABLE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <map>
#include <string>

namespace zg {

/// The entry function of a plug-in built into this library: returns the
/// plug-in's Plexon as an exported GetPlexon would.
using PluginEntry = vexal::Plexon* (*)();

/// Plug-ins named "<<internal><name>>" in plug-in lists, by name. Only names in
/// the table can be loaded that way; a listed name whose entry is still null
/// cannot be loaded either.
///
/// The process's table lists the system's built-in names from the start; the
/// libraries that hold those plug-ins set their entries from load-time steps.
/// Filled during load and read by the plug-in manager on the set-up thread; no
/// locking.
class BuiltinPluginTable
{
public:
    /// An empty table (tests build their own).
    BuiltinPluginTable() = default;

    /// The process's table: "VOKAIPCRemoteConnection", "CPIPerClass",
    /// "InstPrefetch", "DataPrefetch" and "UnpredRavlen", entries null until set.
    static BuiltinPluginTable& process();

    /// Adds the name or replaces its entry.
    void set(std::string const& name, PluginEntry entry);
    /// The entry of the name; null for a name not listed or listed without entry.
    PluginEntry find(std::string const& name) const;

private:
    std::map<std::string, PluginEntry> entries_;
};

}  // namespace zg

#endif
