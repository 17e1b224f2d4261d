#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/tavi/adapter/VOKATaviAdapterManager.h"
#include "debug/tavi/instance/TaviInstanceSimulation.h"

#include <cstdio>
#include <sstream>

namespace qor {

namespace text = engine_msg;

namespace simulation_engine_plugins_detail {

bool startsWith(std::string const& textValue, char const* prefix)
{
    return textValue.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool pluginsVerbose()
{
    return VLMEnvironmentVariables::is_env_present("VLM_PLUGINS_VERBOSE") ||
           VLMEnvironmentVariables::is_env_present("VLM_TRACE_PLUGINS_VERBOSE");
}

}  // namespace simulation_engine_plugins_detail

namespace sepd = simulation_engine_plugins_detail;

// ---- The plug-in list ----

void SimulationEngine::loadPlugin(std::string const& entry)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceLoadPlugin, entry.c_str());
    if (m_pluginManager) {
        get_report_handler()->warning(entry.c_str(), text::kSourceEngine, __LINE__, "%s", text::kPluginNotLoaded);
        return;
    }
    std::string list;
    if (!VLMEnvironmentVariables::get_env_if_present(text::kPluginsVariable, list, true)) {
        list = entry;
    } else if (list.empty()) {
        std::fputs(text::kEmptyPluginList, stderr);
        list = entry;
    } else {
        list += ';';
        list += entry;
    }
    VLMEnvironmentVariables::set_env_nonempty(text::kPluginsVariable, list.c_str());
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceLoadPluginResult, entry.c_str(),
                      list.c_str());
}

void SimulationEngine::loadPlugins()
{
    if (m_pluginManager)
        return;
    loadPlugin(text::kVOKAServerEntry);
    loadPlugin(text::kUnpredRavlenEntry);
    std::string plugins;
    std::string tracePlugins;
    bool const hasPlugins = VLMEnvironmentVariables::get_env_if_present(text::kPluginsVariable, plugins, true);
    bool const hasTracePlugins =
        VLMEnvironmentVariables::get_env_if_present(text::kTracePluginsVariable, tracePlugins, true);
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceLoadPlugins,
                      hasPlugins ? plugins.c_str() : text::kNullText,
                      hasTracePlugins ? tracePlugins.c_str() : text::kNullText);
    m_pluginManager = std::make_unique<TracePluginManagerImpl>();
    m_pluginManager->setTaviInstance(m_taviInstance.get());
    m_pluginManager->loadPlugins();
    std::vector<vexal::VOKAParameterInfo_t> infos;
    m_pluginManager->getParameterInfos(infos);
    GlobalSystemAttributes* attributes = GlobalSystemAttributes::getInstance();
    for (vexal::VOKAParameterInfo_t const& info : infos) {
        std::string const name = info.name;
        if (attributes != nullptr && !attributes->isParameterShown(name))
            continue;
        m_pluginParamInfos[name] = info;
        switch (info.dataType) {
        case vexal::VOKA_PARAM_STRING:
            m_pluginParams[name] = info.defaultString;
            break;
        case vexal::VOKA_PARAM_BOOL:
            m_pluginParams[name] = std::to_string(info.defaultValue);
            break;
        case vexal::VOKA_PARAM_INT:
            m_pluginParams[name] = info.maxValue < info.minValue
                                       ? std::to_string(static_cast<std::uint64_t>(info.defaultValue))
                                       : std::to_string(info.defaultValue);
            break;
        default:
            break;
        }
    }
}

bool SimulationEngine::instantiatePlugins()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInstantiatePlugins);
    if (!m_pluginManager)
        return false;
    if (m_pluginInstances)
        return true;
    std::vector<vexal::VOKAParameterInfo_t> infos;
    m_pluginManager->getParameterInfos(infos);
    std::vector<vexal::VOKAParameterValue_t> values;
    values.reserve(infos.size());
    for (vexal::VOKAParameterInfo_t const& info : infos) {
        vexal::VOKAParameterValue_t value(info.id, static_cast<vexal::VOKAParamType_t>(info.dataType),
                                          info.defaultValue, info.defaultString);
        auto const given = m_pluginParams.find(info.name);
        if (given != m_pluginParams.end()) {
            vexal::VOKAParameterValue_t converted = value;
            if (zg::parseParameterValue(converted, given->second) == vexal::VOKA_STATUS_OK)
                value = converted;
            else
                get_report_handler()->warning(text::kParameterError, text::kSourceEngine, __LINE__,
                                              text::kInvalidPluginValue, info.name, given->second.c_str());
        }
        values.push_back(value);
    }
    std::vector<RUVO::v1::PluginInstance*> made;
    m_pluginManager->instantiatePlugins(made, values);

    std::vector<RUVO::v1::PluginInstance*> kept;
    bool const verbose = sepd::pluginsVerbose();
    for (RUVO::v1::PluginInstance* instance : made) {
        std::string const name = instance->GetName() != nullptr ? instance->GetName() : "";
        bool const dropped = (!m_vokaServer && sepd::startsWith(name, text::kRemoteConnectionPrefix)) ||
                             (m_kivs.empty() && sepd::startsWith(name, text::kInstPrefetchPrefix));
        if (dropped) {
            // Nothing else holds it: it goes now.
            instance->Release();
            continue;
        }
        if (verbose) {
            std::fprintf(stdout, text::kRegisteringPlugin, name.c_str());
            std::fflush(stdout);
        }
        kept.push_back(instance);
    }
    m_pluginInstances = std::make_unique<TracePluginInstancesManager>(kept);

    if (m_debugEnabled) {
        for (auto const& [name, voka] : m_pluginInstances->getVOKAInterfaces()) {
            auto* record = new vexal::VOKATargetInfo_t();
            vexal::copyVOKAText(record->targetName, name.c_str());
            vexal::copyVOKAText(record->instanceName, name.c_str());
            vexal::copyVOKAText(record->componentType, text::kPluginComponentType);
            vexal::copyVOKAText(record->systemName, systemName().c_str());
            if (verbose) {
                std::fprintf(stdout, text::kAddingPluginTarget, name.c_str());
                std::fflush(stdout);
            }
            registerTarget(record, voka, false);
        }
    }
    vexal::PlexonRegistry* global = m_context.getGlobalInterface();
    if (!m_pluginInstances->AddInterface(global, TracePluginInstancesManager::kInitialPluginLoadingComplete)) {
        get_report_handler()->error(text::kRegisterPluginsFailed, text::kSourceEngine, __LINE__,
                                    text::kDuringInitialLoading, getName().c_str());
        return false;
    }
    if (!m_pluginInstances->AddInterface(global, TracePluginInstancesManager::kPluginsConnectToPlugins)) {
        get_report_handler()->error(text::kRegisterPluginsFailed, text::kSourceEngine, __LINE__, text::kDuringConnect,
                                    getName().c_str());
        return false;
    }
    return true;
}

void SimulationEngine::releasePlugins()
{
    if (m_pluginInstances)
        m_pluginInstances->releaseInstances();
}

void SimulationEngine::deletePlugins()
{
    m_pluginInstances.reset();
    m_pluginManager.reset();
    m_traceManager.reset();
}

// ---- End of elaboration ----

void SimulationEngine::init()
{
    if (m_initDone)
        return;
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInit);
    m_initDone = true;

    for (auto const& entry : m_kivs) {
        for (auto const& [name, plexon] : entry.second->vokaMap()) {
            auto* voka = plexon != nullptr
                             ? static_cast<vexal::VOKA*>(plexon->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr))
                             : nullptr;
            if (voka != nullptr)
                m_vokaByName.emplace(name, voka);
        }
    }
    for (auto const& [name, voka] : m_vokaByName)
        m_nameByVoka[voka] = name;

    std::uint32_t id = 0;
    for (auto record = m_targets.begin(); record != m_targets.end();) {
        std::string const name = (*record)->instanceName;
        if (m_vokaByName.count(name) == 0) {
            kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInitSkipping,
                              name.c_str());
            m_targetInfoByName.erase(name);
            if (m_externalTargets.count(name) == 0)
                delete *record;
            record = m_targets.erase(record);
            continue;
        }
        (*record)->id = id;
        m_targetNameById[id] = name;
        ++id;
        ++record;
    }
    // Ids of removed targets no longer name anything.
    for (auto entry = m_targetNameById.begin(); entry != m_targetNameById.end();) {
        if (entry->first >= id)
            entry = m_targetNameById.erase(entry);
        else
            ++entry;
    }

    initTrace();
    registerPlugins();
}

void SimulationEngine::initTrace()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInitTrace);
    if (!m_traceManager) {
        std::map<std::string, vexal::Plexon*> components;
        for (auto const& [name, voka] : m_vokaByName)
            components.emplace(name, voka);
        m_traceManager = std::make_unique<ZGTraceManager>(components);
        m_ruvoInterfaceRegistry.RegisterInterface(text::kSystemTraceInterface, 0, m_traceManager.get());
    }
    m_vokaTaviAdapterManager = std::make_unique<VOKATaviAdapterManager>(m_context);
}

void SimulationEngine::registerPlugins()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRegisterPlugins);
    if (m_pluginInstances && m_pluginInstances->RegisterInstances(m_context.getGlobalInterface())) {
        initDebug();
        emitPhase(tavi::q0lyn::TaviInstanceSimulation::TAVI_SIM_PHASE_END_OF_ELABORATION);
        return;
    }
    get_report_handler()->error(text::kRegisterPluginsFailed, text::kSourceEngine, __LINE__,
                                text::kDuringRegisterInstances, getName().c_str());
    requestShutdown();
}

// ---- Parameters ----

Kivhold* SimulationEngine::subsystemOfParameter(std::string const& name, std::string& rest)
{
    if (m_singleKiv && m_kivs.size() == 1 && name.compare(0, m_kivs.front().first.size(), m_kivs.front().first) != 0) {
        rest = name;
        return m_kivs.front().second;
    }
    for (auto const& [kivName, kiv] : m_kivs) {
        if (name == kivName) {
            rest.clear();
            return kiv;
        }
        if (name.size() > kivName.size() && name.compare(0, kivName.size(), kivName) == 0 &&
            name[kivName.size()] == '.') {
            rest = name.substr(kivName.size() + 1);
            return kiv;
        }
    }
    return nullptr;
}

bool SimulationEngine::setParameter(std::string const& name, std::string const& value)
{
    loadPlugins();
    auto const plugin = m_pluginParams.find(name);
    if (plugin != m_pluginParams.end()) {
        plugin->second = value;
        return true;
    }
    if (name.compare(0, 2, "*.") == 0) {
        std::string const rest = name.substr(2);
        for (auto const& entry : m_kivs)
            if (!entry.second->setParameter(rest, value, true))
                return false;
        return true;
    }
    std::string rest;
    if (Kivhold* kiv = subsystemOfParameter(name, rest))
        return kiv->setParameter(rest, value, true);
    get_report_handler()->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kParameterNotFound,
                                  name.c_str());
    return false;
}

std::vector<vexal::VOKAParameterInfo_t>&
SimulationEngine::collectParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& list, std::ostream& errors,
                                        std::map<std::string, std::string>& overrides)
{
    list.clear();
    loadPlugins();
    std::vector<vexal::VOKAParameterInfo_t> own;
    for (auto const& [kivName, kiv] : m_kivs) {
        kiv->getStaticParameterInfos(own, errors, overrides);
        for (vexal::VOKAParameterInfo_t info : own) {
            if (!m_singleKiv)
                vexal::copyVOKAText(info.name, (kivName + "." + info.name).c_str());
            list.push_back(info);
        }
    }
    for (auto const& [name, info] : m_pluginParamInfos) {
        vexal::VOKAParameterInfo_t copy = info;
        vexal::copyVOKAText(copy.name, name.c_str());
        list.push_back(copy);
    }
    return list;
}

std::vector<vexal::VOKAParameterInfo_t> SimulationEngine::getParameterInfos()
{
    std::vector<vexal::VOKAParameterInfo_t> list;
    std::ostringstream errors;
    std::map<std::string, std::string> overrides;
    collectParameterInfos(list, errors, overrides);
    return list;
}

}  // namespace qor
