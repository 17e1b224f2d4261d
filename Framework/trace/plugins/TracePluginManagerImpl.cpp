#include "Framework/trace/plugins/TracePluginManagerImpl.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/server/TaviInstantiationParameter.h"
#include "Framework/trace/plugins/Messages.h"
#include "Framework/trace/plugins/PluginList.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <cstring>
#include <memory>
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
constexpr char const kAuxiliaryPluginText[] = "tivvet.dll";
constexpr char const kFactoryInterface[] = "PluginFactory0";
constexpr char const kInstanceInterface[] = "PluginInstance0";
constexpr unsigned kNumberedNames = 100;
constexpr char const kInstantiateFunction[] = "plugin_instantiate";
constexpr char const kCheckFunctionSupport[] = "instance_checkFunctionSupport";
constexpr char const kGetInstantiationParameterInfo[] = "plugin_getInstantiationParameterInfo";
constexpr tavi::q0lyn::TaviU64JsonKey kFunctions("functions");

bool startsWith(std::string const& text, char const* prefix, size_t length)
{
    return text.compare(0, length, prefix) == 0;
}

/// A text field of a plug-in's record, read no further than the field.
std::string fieldText(char const* field)
{
    return std::string(field, strnlen(field, vexal::VOKA_TEXT_SIZE - 1));
}

/// Whether a user's text can give a value of the data type.
bool isUserTextType(uint32_t dataType)
{
    return dataType == vexal::VOKA_PARAM_STRING || dataType == vexal::VOKA_PARAM_BOOL ||
           dataType == vexal::VOKA_PARAM_INT;
}

/// Applies the user's text for a parameter to its value, checked as a -C
/// value is: a text of at most 1,023 characters, a truth word (1/0, t/f,
/// y/n, yes/no, on/off, true/false in any case; the empty text of a group
/// "|name|" is true), an unsigned integer within the parameter's range.
/// False, with the check's reason, for a text the type does not take.
bool applyUserText(vexal::VOKAParameterInfo_t const& info, vexal::VOKAParameterValue_t& value, std::string const& text,
                   std::string& reason)
{
    if (value.dataType == vexal::VOKA_PARAM_BOOL && text.empty()) {
        value.intValue = 1;
        return true;
    }
    // The record holds a 16 KiB message: not on the caller's stack.
    auto const error = std::make_unique<vexal::VOKAFactoryErrorMessage_t>();
    if (!zg::checkParameterValue(info, text, *error)) {
        reason.assign(error->errorMessage, strnlen(error->errorMessage, sizeof error->errorMessage));
        return false;
    }
    return zg::parseParameterValue(value, text) == vexal::VOKA_STATUS_OK;
}

/// The data type of a Tavi plug-in's parameter description.
vexal::VOKAParamType_t taviDataType(tavi::q0lyn::TaviResourceInfo const& description)
{
    if (description.type == "string")
        return vexal::VOKA_PARAM_STRING;
    if (description.type == "numeric" || description.type.empty())
        return description.bitWidth == 1 ? vexal::VOKA_PARAM_BOOL : vexal::VOKA_PARAM_INT;
    return vexal::VOKA_PARAM_INVALID;
}

int64_t firstWord(std::vector<uint64_t> const& words)
{
    return words.empty() ? 0 : static_cast<int64_t>(words.front());
}

/// The text form of a value for the protocol's conversion; false for a data
/// type without one.
bool valueText(vexal::VOKAParameterValue_t const& value, std::string& text)
{
    switch (value.dataType) {
    case vexal::VOKA_PARAM_STRING:
        text = fieldText(value.stringValue);
        return true;
    case vexal::VOKA_PARAM_BOOL:
        text = value.intValue != 0 ? "1" : "0";
        return true;
    case vexal::VOKA_PARAM_INT:
        text = std::to_string(static_cast<uint64_t>(value.intValue));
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

TracePluginManagerImpl::LoadedPlugin::LoadedPlugin(std::string const& pluginText_,
                                                   zg::BuiltinPluginTable const& builtins)
    : pluginText(pluginText_)
{
    zg::PluginEntry entry = nullptr;
    if (pluginText.size() > tpm::kInternalLength + 1 &&
        tpm::startsWith(pluginText, tpm::kInternal, tpm::kInternalLength) &&
        pluginText.compare(pluginText.size() - 2, 2, ">>") == 0) {
        // Only the table: a name is never looked up among the program's symbols.
        entry = builtins.find(pluginText.substr(tpm::kInternalLength, pluginText.size() - tpm::kInternalLength - 2));
        if (entry == nullptr)
            throw std::runtime_error(tpm::msg::kNoEntryPoints);
    } else {
        std::string path = pluginText;
        bool const quiet = tpm::startsWith(path, tpm::kQuiet, tpm::kQuietLength);
        if (quiet)
            path.erase(0, tpm::kQuietLength);
        if (tpm::startsWith(path, tpm::kExecPath, tpm::kExecPathLength)) {
            std::string directory;
            os_get_executable_dir(&directory);
            path.replace(0, tpm::kExecPathLength, directory + "/");
        }
        this->path = path;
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

std::string TracePluginManagerImpl::LoadedPlugin::key(std::string const& instanceName) const
{
    return type() + "." + instanceName;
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
        loadPlugin(tpm::kAuxiliaryPluginText, tpm::kAuxiliaryName, true);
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
        loadEntry(entry.instanceName, entry.pluginText, entry.parameters);
        start = stop + 1;
    }
}

void TracePluginManagerImpl::loadEntry(std::string instanceName, std::string const& pluginText,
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
                         instanceName.c_str(), pluginText.c_str());
            return;
        }
        instanceName = numbered;
    }
    auto& user = userParameters_[instanceName];
    for (auto const& parameter : parameters)
        user[parameter.first] = parameter.second;
    size_t const first = parameters_.size();
    loadPlugin(pluginText, instanceName, true);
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

bool TracePluginManagerImpl::loadPlugin(std::string const& pluginText, std::string const& name, bool report)
{
    LoadedPlugin* plugin = nullptr;
    for (auto const& loaded : plugins_) {
        if (loaded->pluginText == pluginText) {
            plugin = loaded.get();
            break;
        }
    }
    if (plugin == nullptr) {
        try {
            plugins_.push_back(std::make_unique<LoadedPlugin>(pluginText, builtins_));
        } catch (std::runtime_error const& error) {
            if (report && error.what()[0] != '\0')
                std::fprintf(stderr, tpm::msg::kWhenLoading, pluginText.c_str(), error.what());
            return false;
        }
        plugin = plugins_.back().get();
    }
    plugin->instanceNames.push_back(name);

    if (plugin->isTavi) {
        if (taviInstance_ == nullptr) {
            if (report)
                std::fprintf(stderr, tpm::msg::kNoTaviInstance, pluginText.c_str());
            return false;
        }
        // Loaded once per plug-in text, whatever it describes; later
        // instances reuse what the first load found.
        auto state = taviPlugins_.find(pluginText);
        if (state == taviPlugins_.end()) {
            if (!loadTaviPlugin(pluginText)) {
                if (report)
                    std::fprintf(stderr, tpm::msg::kTaviLoadFailed, pluginText.c_str());
                return false;
            }
            state = taviPlugins_.find(pluginText);
        }
        if (state != taviPlugins_.end())
            appendTaviParameterInfos(state->second, name);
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

void TracePluginManagerImpl::appendTaviParameterInfos(TaviPluginState const& state, std::string const& name)
{
    std::string const prefix = name + ".";
    for (tavi::q0lyn::TaviResourceInfo const& description : state.parameters) {
        tavi::q0lyn::TaviParameterInfo const& part = description.parameterInfo;
        parameters_.emplace_back(static_cast<uint32_t>(description.rscId), (prefix + description.name).c_str(),
                                 tpm::taviDataType(description), (prefix + description.description).c_str(),
                                 part.initOnly ? 0u : 1u, tpm::firstWord(part.min), tpm::firstWord(part.max),
                                 tpm::firstWord(part.defaultData), part.defaultString.c_str());
    }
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

bool TracePluginManagerImpl::instantiatePlugins(std::vector<RUVO::v1::PluginInstance*>& instances,
                                                std::vector<vexal::VOKAParameterValue_t> const& values)
{
    bool allAccepted = true;
    for (auto const& plugin : plugins_) {
        for (std::string const& name : plugin->instanceNames) {
            std::vector<vexal::VOKAParameterValue_t> own;
            bool const accepted = collectInstanceParameterValues(*plugin, name, values, own);
            std::string const key = plugin->key(name);
            for (auto const& unused : userParameters_[name])
                std::fprintf(stderr, tpm::msg::kUnknownParameter, unused.first.c_str(), unused.second.c_str(),
                             key.c_str());
            if (!accepted) {
                allAccepted = false;
                continue;
            }

            if (plugin->isTavi) {
                if (!instantiateTaviPlugin(plugin->pluginText, name))
                    std::fprintf(stderr, tpm::msg::kInstantiateFailed, plugin->pluginText.c_str(), name.c_str());
                continue;
            }
            vexal::Plexon* const made = plugin->factory0->Instantiate(key.c_str(), static_cast<uint32_t>(own.size()),
                                                                      own.empty() ? nullptr : own.data());
            if (made == nullptr) {
                std::fprintf(stderr, tpm::msg::kInstantiateFailed, plugin->pluginText.c_str(), name.c_str());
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
                std::fprintf(stderr, tpm::msg::kInstanceRevision, plugin->pluginText.c_str(), 1u);
            }
        }
    }
    return allAccepted;
}

bool TracePluginManagerImpl::collectInstanceParameterValues(LoadedPlugin const& plugin, std::string const& instanceName,
                                                            std::vector<vexal::VOKAParameterValue_t> const& values,
                                                            std::vector<vexal::VOKAParameterValue_t>& out)
{
    TaviPluginState* tavi = nullptr;
    if (plugin.isTavi) {
        auto const state = taviPlugins_.find(plugin.pluginText);
        if (state != taviPlugins_.end()) {
            tavi = &state->second;
            // Each instance is made with its own values only.
            tavi->values.clear();
        }
    }
    auto const range = ranges_.find(instanceName);
    if (range == ranges_.end()) {
        std::fprintf(stderr, tpm::msg::kNoParameterInfo, instanceName.c_str());
        return true;
    }
    size_t const first = range->second.first;
    size_t const end = first + range->second.second;
    auto& user = userParameters_[instanceName];
    bool accepted = true;
    for (auto const& value : values) {
        if (value.parameterID < first || value.parameterID >= end)
            continue;
        vexal::VOKAParameterInfo_t const& info = parameters_[value.parameterID];
        vexal::VOKAParameterValue_t copy = value;
        std::string const name = tpm::shortName(tpm::fieldText(info.name), instanceName);
        auto const given = user.find(name);
        if (given != user.end()) {
            if (!tpm::isUserTextType(copy.dataType)) {
                std::fprintf(stderr, tpm::msg::kUnknownParamType, static_cast<unsigned>(copy.dataType));
            } else if (std::string reason; !tpm::applyUserText(info, copy, given->second, reason)) {
                std::fprintf(stderr, tpm::msg::kRefusedUserValue, name.c_str(), given->second.c_str(),
                             plugin.key(instanceName).c_str(), reason.c_str());
                accepted = false;
            }
            user.erase(given);
        }
        copy.parameterID = info.id;
        out.push_back(copy);
        if (tavi != nullptr)
            addTaviValue(*tavi, name, copy);
    }
    return accepted;
}

void TracePluginManagerImpl::addTaviValue(TaviPluginState& state, std::string const& shortName,
                                          vexal::VOKAParameterValue_t const& value)
{
    for (tavi::q0lyn::TaviResourceInfo const& description : state.parameters) {
        if (description.name != shortName)
            continue;
        std::string text;
        tavi::q0lyn::TaviInstantiationParameterValue converted;
        if (!tpm::valueText(value, text) ||
            tavi::q0lyn::convertInstantiationParameter(converted, text, description) != tavi::q0lyn::E_ok) {
            std::fprintf(stderr, tpm::msg::kTaviInvalidValue, shortName.c_str());
            return;
        }
        state.values.emplace_back(std::move(converted.name), std::move(converted.value));
        return;
    }
    std::fprintf(stderr, tpm::msg::kTaviParameterNotFound, shortName.c_str());
}

bool TracePluginManagerImpl::loadTaviPlugin(std::string const& pluginText)
{
    if (taviInstance_ == nullptr)
        return false;
    LoadedPlugin const* plugin = nullptr;
    for (auto const& loaded : plugins_) {
        if (loaded->pluginText == pluginText)
            plugin = loaded.get();
    }
    if (plugin == nullptr)
        return false;
    TaviPluginState state;
    tavi::q0lyn::TaviCallStub stub(*taviInstance_, false);
    try {
        // The path as this manager loaded it: the global instance knows no
        // list markers.
        std::vector<tavi::q0lyn::TaviInstanceInfo> made;
        if (stub.plugin_load(made, plugin->path) != tavi::q0lyn::E_ok)
            return false;
        for (tavi::q0lyn::TaviInstanceInfo const& instance : made) {
            // An instance that answers wrongly is no factory and describes
            // nothing; the others still count.
            try {
                tavi::q0lyn::TaviOutgoingRequest check;
                check.beginRequest(tpm::kCheckFunctionSupport, instance.instId);
                check.params().member(tpm::kFunctions).writeNameArgsList({{tpm::kInstantiateFunction, {}}});
                if (stub.call(check) != tavi::q0lyn::E_ok || !check.getResultReader().readBool())
                    continue;
                state.factories.push_back(instance.instId);
                if (!state.parameters.empty())
                    continue;
                tavi::q0lyn::TaviOutgoingRequest describe;
                describe.beginRequest(tpm::kGetInstantiationParameterInfo, instance.instId);
                std::vector<tavi::q0lyn::TaviResourceInfo> parameters;
                if (stub.call(describe) != tavi::q0lyn::E_ok)
                    continue;
                describe.getResultReader().readResourceInfoList(parameters);
                if (parameters.size() > kMaxTaviParameters) {
                    std::fprintf(stderr, tpm::msg::kTaviTooManyParameters, pluginText.c_str(), parameters.size(),
                                 kMaxTaviParameters);
                    parameters.resize(kMaxTaviParameters);
                }
                state.parameters = std::move(parameters);
            } catch (tavi::q0lyn::TaviErrorException const&) {
                continue;
            }
        }
    } catch (tavi::q0lyn::TaviErrorException const&) {
        return false;
    }
    taviPlugins_[pluginText] = std::move(state);
    return true;
}

bool TracePluginManagerImpl::instantiateTaviPlugin(std::string const& pluginText, std::string const& instanceName)
{
    auto const state = taviPlugins_.find(pluginText);
    if (taviInstance_ == nullptr || state == taviPlugins_.end())
        return false;
    tavi::q0lyn::TaviCallStub stub(*taviInstance_, false);
    for (uint64_t const factory : state->second.factories) {
        try {
            tavi::q0lyn::TaviInstantiationResult result;
            if (stub.plugin_instantiate(factory, result, state->second.values, instanceName) != tavi::q0lyn::E_ok ||
                !result.success)
                return false;
        } catch (tavi::q0lyn::TaviErrorException const&) {
            return false;
        }
    }
    return true;
}

void TracePluginManagerImpl::setTaviInstance(tavi::q0lyn::TaviInstance* instance)
{
    taviInstance_ = instance;
}
