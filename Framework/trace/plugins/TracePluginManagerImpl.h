#ifndef FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGERIMPL_H
#define FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGERIMPL_H

#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/PluginWrapper1.h"
#include "Framework/trace/plugins/TracePluginManager.h"
#include "Framework/zg/support/OSLibrary.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// The plug-in manager of the system: RUVO plug-ins from libraries exporting
/// GetPlexon or from the built-in table, Tavi plug-ins (exporting
/// taviInitPlugin) through the engine's Tavi instance.
///
/// Owns the loaded libraries and the wrappers it puts around revision-0
/// instances; both live until it is destroyed. Single-threaded (the engine's
/// set-up thread).
class TracePluginManagerImpl : public zg::TracePluginManager
{
public:
    /// One plug-in, loaded once per distinct plug-in text text.
    struct LoadedPlugin
    {
        /// Loads the plug-in the plug-in text names: a built-in from the
        /// table, or a library. Throws std::runtime_error with the message to
        /// report (empty for a quiet library that is missing); a library
        /// already loaded then stays loaded.
        LoadedPlugin(std::string const& pluginText, zg::BuiltinPluginTable const& builtins);

        /// "TRACE" without factory revision 1, else its GetType().
        std::string type() const;
        /// type() + "." + the instance name: the name the instance is made
        /// under and reported by.
        std::string key(std::string const& instanceName) const;

        std::string pluginText;
        /// The library's path after the markers are resolved; empty for built-ins.
        std::string path;
        std::vector<std::string> instanceNames;
        os_library_t library = nullptr;  // null for built-ins
        bool isTavi = false;
        vexal::Plexon* plexon = nullptr;
        RUVO::v0::PluginFactory* factory0 = nullptr;
        RUVO::v1::PluginFactory* factory1 = nullptr;  // optional
    };

    /// builtins must outlive the manager.
    explicit TracePluginManagerImpl(zg::BuiltinPluginTable const& builtins = zg::BuiltinPluginTable::process());
    ~TracePluginManagerImpl() override;

    /// Loads the lists once; later calls change nothing.
    bool loadPlugins() override;
    bool isAuxiliaryPluginHandled() override;
    void getParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos) override;
    bool instantiatePlugins(std::vector<RUVO::v1::PluginInstance*>& instances,
                            std::vector<vexal::VOKAParameterValue_t> const& values) override;
    void setTaviInstance(tavi::q0lyn::TaviInstance* instance) override;

    /// Loads the Tavi plug-in of a loaded record through the engine's Tavi
    /// instance (plugin_load of the resolved library path), records the
    /// instances it made that support plugin_instantiate (its factories) and
    /// reads the instantiation parameters of the first factory that describes
    /// them (at most kMaxTaviParameters). False when there is no engine
    /// instance or the load fails; true also when no instance is a factory.
    virtual bool loadTaviPlugin(std::string const& pluginText);
    /// Calls plugin_instantiate on each factory of the plug-in text with the
    /// instance name and the values collected last for it. False at the first
    /// call that fails or answers no success, and when the plug-in was never
    /// loaded through the engine's instance; true when it has no factory.
    virtual bool instantiateTaviPlugin(std::string const& pluginText, std::string const& instanceName);
    /// Appends the values of the instance's parameters among values (position
    /// ids), the user's texts from the plug-in list applied, ids turned into the
    /// plug-in's own; consumes the user parameters it applied. For a Tavi
    /// plug-in the values also become, converted by the descriptions of their
    /// names, the only values its next plugin_instantiate sends. False when a
    /// user's text was refused (reported on standard error, value left as
    /// given): the instance must not be made.
    virtual bool collectInstanceParameterValues(LoadedPlugin const& plugin, std::string const& instanceName,
                                                std::vector<vexal::VOKAParameterValue_t> const& values,
                                                std::vector<vexal::VOKAParameterValue_t>& out);

    /// Loads the plug-in text (once per text) for the instance name and
    /// appends the instance's parameter records. False, after a report on
    /// standard error when report is set, when it cannot be loaded.
    bool loadPlugin(std::string const& pluginText, std::string const& name, bool report);

    /// The most instantiation parameters taken from one Tavi plug-in; the
    /// descriptions are the plug-in's words, read over the protocol.
    static constexpr size_t kMaxTaviParameters = 1024;

protected:
    tavi::q0lyn::TaviInstance* taviInstance() const { return taviInstance_; }

private:
    /// What the protocol said of one Tavi plug-in text.
    struct TaviPluginState
    {
        std::vector<uint64_t> factories;  // instance ids, in the order plugin_load listed them
        std::vector<tavi::q0lyn::TaviResourceInfo> parameters;
        /// The converted values of the instance being made.
        tavi::q0lyn::TaviNameValueList values;
    };

    /// First record and count in parameters_.
    using Range = std::pair<size_t, size_t>;

    void loadList(char const* variable);
    void loadEntry(std::string instanceName, std::string const& pluginText,
                   std::vector<std::pair<std::string, std::string>> const& parameters);
    /// The first free of name, name0 ... name99; empty when all are taken.
    std::string freeInstanceName(std::string const& name) const;
    void appendTaviParameterInfos(TaviPluginState const& state, std::string const& name);
    void addTaviValue(TaviPluginState& state, std::string const& shortName, vexal::VOKAParameterValue_t const& value);

    zg::BuiltinPluginTable const& builtins_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::vector<vexal::VOKAParameterInfo_t> parameters_;
    std::map<std::string, Range> ranges_;
    std::map<std::string, std::map<std::string, std::string>> userParameters_;
    std::vector<std::unique_ptr<RUVO::v1::PluginWrapper1>> wrappers_;
    std::map<std::string, TaviPluginState> taviPlugins_;
    tavi::q0lyn::TaviInstance* taviInstance_ = nullptr;
    bool listsLoaded_ = false;
    bool auxiliaryHandled_ = false;
};

#endif
