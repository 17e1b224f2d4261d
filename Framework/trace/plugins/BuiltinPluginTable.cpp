#include "Framework/trace/plugins/BuiltinPluginTable.h"

namespace zg {

BuiltinPluginTable& BuiltinPluginTable::process()
{
    // Never destroyed: unload steps, which run after the C++ runtime's static
    // destructors, still reset their entries.
    static BuiltinPluginTable* const table = [] {
        auto* made = new BuiltinPluginTable;
        for (char const* name :
             {"VOKAIPCRemoteConnection", "CPIPerClass", "InstPrefetch", "DataPrefetch", "UnpredRavlen"})
            made->set(name, nullptr);
        return made;
    }();
    return *table;
}

void BuiltinPluginTable::set(std::string const& name, PluginEntry entry)
{
    entries_[name] = entry;
}

PluginEntry BuiltinPluginTable::find(std::string const& name) const
{
    auto const found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second;
}

}  // namespace zg
