#ifndef FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGERIMPL_H
#define FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGERIMPL_H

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
    /// One plug-in, loaded once per distinct specification text.
    struct LoadedPlugin
    {
        /// Loads the plug-in the specification names: a built-in from the
        /// table, or a library. Throws std::runtime_error with the message to
        /// report (empty for a quiet library that is missing); a library
        /// already loaded then stays loaded.
        LoadedPlugin(std::string const& specification, zg::BuiltinPluginTable const& builtins);

        /// "TRACE" without factory revision 1, else its GetType().
        std::string type() const;

        std::string specification;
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
    void instantiatePlugins(std::vector<RUVO::v1::PluginInstance*>& instances,
                            std::vector<vexal::VOKAParameterValue_t> const& values) override;
    void setTaviInstance(tavi::q0lyn::TaviInstance* instance) override;

    /// Loads a Tavi plug-in through the engine's Tavi instance and reads its
    /// factories' instantiation parameters. This manager loads none: false.
    virtual bool loadTaviPlugin(std::string const& specification);
    /// Instantiates a Tavi plug-in through the engine's Tavi instance. This
    /// manager instantiates none: false.
    virtual bool instantiateTaviPlugin(std::string const& specification, std::string const& instanceName);
    /// Appends the values of the instance's parameters among values (position
    /// ids), the user's texts from the plug-in list applied, ids turned into the
    /// plug-in's own; consumes the user parameters it applied.
    virtual void collectInstanceParameterValues(LoadedPlugin const& plugin, std::string const& instanceName,
                                                std::vector<vexal::VOKAParameterValue_t> const& values,
                                                std::vector<vexal::VOKAParameterValue_t>& out);

    /// Loads the specification (once per text) for the instance name and
    /// appends the instance's parameter records. False, after a report on
    /// standard error when report is set, when it cannot be loaded.
    bool loadPlugin(std::string const& specification, std::string const& name, bool report);

protected:
    tavi::q0lyn::TaviInstance* taviInstance() const { return taviInstance_; }

private:
    /// First record and count in parameters_.
    using Range = std::pair<size_t, size_t>;

    void loadList(char const* variable);
    void loadEntry(std::string instanceName, std::string const& specification,
                   std::vector<std::pair<std::string, std::string>> const& parameters);
    /// The first free of name, name0 ... name99; empty when all are taken.
    std::string freeInstanceName(std::string const& name) const;

    zg::BuiltinPluginTable const& builtins_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::vector<vexal::VOKAParameterInfo_t> parameters_;
    std::map<std::string, Range> ranges_;
    std::map<std::string, std::map<std::string, std::string>> userParameters_;
    std::vector<std::unique_ptr<RUVO::v1::PluginWrapper1>> wrappers_;
    tavi::q0lyn::TaviInstance* taviInstance_ = nullptr;
    bool listsLoaded_ = false;
    bool auxiliaryHandled_ = false;
};

#endif
