#include "Framework/trace/plugins/TracePluginManagerImpl.h"

#include "Framework/trace/plugins/Messages.h"
#include "Framework/trace/plugins/PluginList.h"
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace trace_plugin_manager_impl {

namespace msg = zg::msg::plugins;

constexpr char const kInternal[] = "<<internal><";
constexpr size_t kInternalLength = sizeof kInternal - 1;
constexpr char const kQuiet[] = "<<quiet>>";
constexpr size_t kQuietLength = sizeof kQuiet - 1;
constexpr char const kExecPath[] = "<<exec_path>>";
constexpr size_t kExecPathLength = sizeof kExecPath - 1;
constexpr char const kAuxiliaryName[] = "tivvet";
constexpr char const kAuxiliarySpecification[] = "tivvet.dll";
constexpr char const kFactoryInterface[] = "PluginFactory0";
constexpr char const kInstanceInterface[] = "PluginInstance0";
constexpr unsigned kNumberedNames = 100;

bool startsWith(std::string const& text, char const* prefix, size_t length)
{
    return text.compare(0, length, prefix) == 0;
}

/// A text field of a plug-in's record, read no further than the field.
std::string fieldText(char const* field)
{
    return std::string(field, strnlen(field, vexal::VOKA_TEXT_SIZE - 1));
}

/// The user's text for a parameter, read as its data type says. False for a
/// type that takes no text.
bool applyUserText(vexal::VOKAParameterValue_t& value, std::string const& text)
{
    switch (value.dataType) {
    case vexal::VOKA_PARAM_STRING:
        vexal::copyVOKAText(value.stringValue, text.c_str());
        return true;
    case vexal::VOKA_PARAM_BOOL:
        if (text.empty() || text[0] == 'T' || text[0] == 't') {
            value.intValue = 1;
            return true;
        }
        if (text[0] == 'F' || text[0] == 'f') {
            value.intValue = 0;
            return true;
        }
        value.intValue = static_cast<int64_t>(std::strtoull(text.c_str(), nullptr, 0));
        return true;
    case vexal::VOKA_PARAM_INT:
        value.intValue = static_cast<int64_t>(std::strtoull(text.c_str(), nullptr, 0));
        return true;
    default:
        return false;
    }
}

/// The short name of a record: what follows instance name + "." in its full
/// name, else what follows its last "." (empty without one).
std::string shortName(std::string const& fullName, std::string const& instanceName)
{
    std::string const prefix = instanceName + ".";
    size_t const at = fullName.find(prefix);
    if (at != std::string::npos)
        return fullName.substr(at + prefix.size());
    size_t const dot = fullName.rfind('.');
    return dot == std::string::npos ? std::string() : fullName.substr(dot + 1);
}

}  // namespace trace_plugin_manager_impl

namespace tpm = trace_plugin_manager_impl;

TracePluginManagerImpl::LoadedPlugin::LoadedPlugin(std::string const& specification_,
                                                   zg::BuiltinPluginTable const& builtins)
    : specification(specification_)
{
    zg::PluginEntry entry = nullptr;
    if (specification.size() > tpm::kInternalLength + 1 &&
        tpm::startsWith(specification, tpm::kInternal, tpm::kInternalLength) &&
        specification.compare(specification.size() - 2, 2, ">>") == 0) {
        // Only the table: a name is never looked up among the program's symbols.
        entry =
            builtins.find(specification.substr(tpm::kInternalLength, specification.size() - tpm::kInternalLength - 2));
        if (entry == nullptr)
            throw std::runtime_error(tpm::msg::kNoEntryPoints);
    } else {
        std::string path = specification;
        bool const quiet = tpm::startsWith(path, tpm::kQuiet, tpm::kQuietLength);
        if (quiet)
            path.erase(0, tpm::kQuietLength);
        if (tpm::startsWith(path, tpm::kExecPath, tpm::kExecPathLength)) {
            std::string directory;
            os_get_executable_dir(&directory);
            path.replace(0, tpm::kExecPathLength, directory + "/");
        }
        library = os_load_library_by_name(path);
        if (library == nullptr)
            throw std::runtime_error(quiet ? std::string() : tpm::msg::kErrorLoadingPrefix + os_library_error_text());
        entry = reinterpret_cast<zg::PluginEntry>(os_get_proc_address(library, "GetPlexon"));
        if (entry == nullptr) {
            if (os_get_proc_address(library, "taviInitPlugin") != nullptr) {
                isTavi = true;
                return;
            }
            throw std::runtime_error(tpm::msg::kNoEntryPoints);
        }
    }
    plexon = entry();
    if (plexon == nullptr)
        throw std::runtime_error(tpm::msg::kNullPlexon);
    factory0 = static_cast<RUVO::v0::PluginFactory*>(plexon->ObtainInterface(tpm::kFactoryInterface, 0, nullptr));
    factory1 = static_cast<RUVO::v1::PluginFactory*>(plexon->ObtainInterface(tpm::kFactoryInterface, 1, nullptr));
    if (factory0 == nullptr)
        throw std::runtime_error(tpm::msg::kNoFactory);
}

std::string TracePluginManagerImpl::LoadedPlugin::type() const
{
    char const* const type = factory1 != nullptr ? factory1->GetType() : nullptr;
    return type != nullptr ? std::string(type) : std::string("TRACE");
}

TracePluginManagerImpl::TracePluginManagerImpl(zg::BuiltinPluginTable const& builtins) : builtins_(builtins) {}

TracePluginManagerImpl::~TracePluginManagerImpl()
{
    wrappers_.clear();
    for (auto const& plugin : plugins_)
        os_free_library(plugin->library);
}

bool TracePluginManagerImpl::loadPlugins()
{
    if (listsLoaded_)
        return true;
    listsLoaded_ = true;
    loadList("VLM_TRACE_PLUGINS");
    loadList("VLM_PLUGINS");
    // The auxiliary plug-in is tried only when the user asked for it: by an
    // entry here (handled above) or elsewhere in the process (the flag). Never
    // from the search path unasked.
    zg::GlobalData* const global = zg::GlobalData::instance();
    if (!auxiliaryHandled_ && global->vizeRequested != 0) {
        size_t const first = parameters_.size();
        loadPlugin(tpm::kAuxiliarySpecification, tpm::kAuxiliaryName, true);
        ranges_[tpm::kAuxiliaryName] = Range(first, parameters_.size() - first);
    }
    auxiliaryHandled_ = true;
    return true;
}

void TracePluginManagerImpl::loadList(char const* variable)
{
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present(variable, value, true) || value.empty())
        return;
    // Entry by entry, so that what reading one says comes before what loading
    // it says.
    size_t start = 0;
    while (start < value.size()) {
        size_t const end = value.find(';', start);
        size_t const stop = end == std::string::npos ? value.size() : end;
        std::ostringstream errors;
        zg::PluginListEntry const entry = zg::parsePluginEntry(value.substr(start, stop - start), errors);
        std::fputs(errors.str().c_str(), stderr);
        loadEntry(entry.instanceName, entry.specification, entry.parameters);
        start = stop + 1;
    }
}

void TracePluginManagerImpl::loadEntry(std::string instanceName, std::string const& specification,
                                       std::vector<std::pair<std::string, std::string>> const& parameters)
{
    bool const auxiliary = instanceName == tpm::kAuxiliaryName;
    if (auxiliary) {
        if (auxiliaryHandled_)
            return;
        zg::GlobalData::instance()->vizeRequested = 1;
    }
    if (ranges_.count(instanceName) != 0) {
        std::string const numbered = freeInstanceName(instanceName);
        if (numbered.empty()) {
            std::fprintf(stderr, tpm::msg::kNoFreeInstanceName, instanceName.c_str(), instanceName.c_str(),
                         instanceName.c_str(), specification.c_str());
            return;
        }
        instanceName = numbered;
    }
    auto& user = userParameters_[instanceName];
    for (auto const& parameter : parameters)
        user[parameter.first] = parameter.second;
    size_t const first = parameters_.size();
    loadPlugin(specification, instanceName, true);
    ranges_[instanceName] = Range(first, parameters_.size() - first);
    if (auxiliary)
        auxiliaryHandled_ = true;
}

std::string TracePluginManagerImpl::freeInstanceName(std::string const& name) const
{
    for (unsigned number = 0; number < tpm::kNumberedNames; ++number) {
        std::string candidate = name + std::to_string(number);
        if (ranges_.count(candidate) == 0)
            return candidate;
    }
    return std::string();
}

bool TracePluginManagerImpl::loadPlugin(std::string const& specification, std::string const& name, bool report)
{
    LoadedPlugin* plugin = nullptr;
    for (auto const& loaded : plugins_) {
        if (loaded->specification == specification) {
            plugin = loaded.get();
            break;
        }
    }
    if (plugin == nullptr) {
        try {
            plugins_.push_back(std::make_unique<LoadedPlugin>(specification, builtins_));
        } catch (std::runtime_error const& error) {
            if (report && error.what()[0] != '\0')
                std::fprintf(stderr, tpm::msg::kWhenLoading, specification.c_str(), error.what());
            return false;
        }
        plugin = plugins_.back().get();
    }
    plugin->instanceNames.push_back(name);

    if (plugin->isTavi) {
        if (taviInstance_ == nullptr) {
            if (report)
                std::fprintf(stderr, tpm::msg::kNoTaviInstance, specification.c_str());
            return false;
        }
        if (!loadTaviPlugin(specification)) {
            if (report)
                std::fprintf(stderr, tpm::msg::kTaviLoadFailed, specification.c_str());
            return false;
        }
        return true;
    }

    uint32_t const count = plugin->factory0->GetNumberOfParameters();
    if (count == 0)
        return true;
    std::vector<vexal::VOKAParameterInfo_t> infos(count);
    plugin->factory0->GetParameterInfos(infos.data());
    std::string const prefix = plugin->type() + "." + (name == tpm::kAuxiliaryName ? std::string() : name + ".");
    for (auto& info : infos) {
        vexal::copyVOKAText(info.name, (prefix + tpm::fieldText(info.name)).c_str());
        parameters_.push_back(info);
    }
    return true;
}

bool TracePluginManagerImpl::isAuxiliaryPluginHandled()
{
    return auxiliaryHandled_;
}

void TracePluginManagerImpl::getParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos)
{
    infos = parameters_;
    for (size_t position = 0; position < infos.size(); ++position)
        infos[position].id = static_cast<uint32_t>(position);
}

void TracePluginManagerImpl::instantiatePlugins(std::vector<RUVO::v1::PluginInstance*>& instances,
                                                std::vector<vexal::VOKAParameterValue_t> const& values)
{
    for (auto const& plugin : plugins_) {
        for (std::string const& name : plugin->instanceNames) {
            std::vector<vexal::VOKAParameterValue_t> own;
            collectInstanceParameterValues(*plugin, name, values, own);
            std::string const key = plugin->type() + "." + name;
            for (auto const& unused : userParameters_[name])
                std::fprintf(stderr, tpm::msg::kUnknownParameter, unused.first.c_str(), unused.second.c_str(),
                             key.c_str());

            if (plugin->isTavi) {
                if (!instantiateTaviPlugin(plugin->specification, name))
                    std::fprintf(stderr, tpm::msg::kInstantiateFailed, plugin->specification.c_str(), name.c_str());
                continue;
            }
            vexal::Plexon* const made = plugin->factory0->Instantiate(key.c_str(), static_cast<uint32_t>(own.size()),
                                                                      own.empty() ? nullptr : own.data());
            if (made == nullptr) {
                std::fprintf(stderr, tpm::msg::kInstantiateFailed, plugin->specification.c_str(), name.c_str());
                continue;
            }
            if (auto* const current = static_cast<RUVO::v1::PluginInstance*>(
                    made->ObtainInterface(tpm::kInstanceInterface, 1, nullptr))) {
                instances.push_back(current);
            } else if (auto* const old = static_cast<RUVO::v0::PluginInstance*>(
                           made->ObtainInterface(tpm::kInstanceInterface, 0, nullptr))) {
                wrappers_.push_back(std::make_unique<RUVO::v1::PluginWrapper1>(old));
                instances.push_back(wrappers_.back().get());
            } else {
                std::fprintf(stderr, tpm::msg::kInstanceRevision, plugin->specification.c_str(), 1u);
            }
        }
    }
}

void TracePluginManagerImpl::collectInstanceParameterValues(LoadedPlugin const&, std::string const& instanceName,
                                                            std::vector<vexal::VOKAParameterValue_t> const& values,
                                                            std::vector<vexal::VOKAParameterValue_t>& out)
{
    auto const range = ranges_.find(instanceName);
    if (range == ranges_.end()) {
        std::fprintf(stderr, tpm::msg::kNoParameterInfo, instanceName.c_str());
        return;
    }
    size_t const first = range->second.first;
    size_t const end = first + range->second.second;
    auto& user = userParameters_[instanceName];
    for (auto const& value : values) {
        if (value.parameterID < first || value.parameterID >= end)
            continue;
        vexal::VOKAParameterInfo_t const& info = parameters_[value.parameterID];
        vexal::VOKAParameterValue_t copy = value;
        auto const given = user.find(tpm::shortName(tpm::fieldText(info.name), instanceName));
        if (given != user.end()) {
            if (!tpm::applyUserText(copy, given->second))
                std::fprintf(stderr, tpm::msg::kUnknownParamType, static_cast<unsigned>(copy.dataType));
            user.erase(given);
        }
        copy.parameterID = info.id;
        out.push_back(copy);
    }
}

bool TracePluginManagerImpl::loadTaviPlugin(std::string const&)
{
    return false;
}

bool TracePluginManagerImpl::instantiateTaviPlugin(std::string const&, std::string const&)
{
    return false;
}

void TracePluginManagerImpl::setTaviInstance(tavi::q0lyn::TaviInstance* instance)
{
    taviInstance_ = instance;
}
