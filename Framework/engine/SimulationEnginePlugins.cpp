#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/ParameterNames.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/trace/format/ValuePrinters.h"
#include "Framework/trace/plugins/TracePluginInstancesManager.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/Runnable.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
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
    try {
        m_pluginManager = std::make_unique<TracePluginManagerImpl>();
    } catch (std::bad_alloc const&) {
        get_report_handler()->warning(text::kLoadPluginsFailed, text::kSourceEngine, __LINE__, "%s", getName().c_str());
        return;
    }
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
        std::string value;
        if (parameterDefaultText(info, value))
            m_pluginParams[name] = value;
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
    bool const valuesAccepted = m_pluginManager->instantiatePlugins(made, values);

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
    // A plug-in list value was refused (reported): the run does not start
    // without what the user asked of the plug-in. The instances made are
    // released with the others at the end.
    if (!valuesAccepted)
        return false;

    if (m_debugEnabled) {
        // A debugger's thread must not change a plug-in's state mid-step (a
        // trace file switched while a step is written): its parameter calls
        // run on the simulation thread, as register requests do.
        auto carrier = [this](zg::Runnable& runnable) {
            if (!getProxyingOK()) {
                runnable.run();
                return vexal::VOKA_STATUS_OK;
            }
            return vokaExecPortRunRunnable(runnable);
        };
        for (auto const& [name, voka] : m_pluginInstances->getVOKAInterfaces(carrier)) {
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
    // A target's call log carries its instance name here, whichever path
    // (the engine, the host, a debug server plug-in) reaches it first.
    if (m_vokaLogEnabled && m_vokaLoggers) {
        for (auto const& [name, voka] : m_vokaByName)
            m_vokaLoggers->name(voka, name);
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
    registerExitCodeTrace();
    m_vokaTaviAdapterManager = std::make_unique<VOKATaviAdapterManager>(m_context);
}

// ---- Exit codes ----

void SimulationEngine::registerExitCodeTrace()
{
    if (!m_traceManager)
        return;
    qor_report_handler_if* reports = get_report_handler();
    std::uint32_t const components = m_traceManager->GetNumOfTraceComponents();
    for (std::uint32_t index = 0; index < components; ++index) {
        char const* const path = m_traceManager->GetComponentTracePath(index);
        RUVO::v1::ComponentTraceInterface* component = m_traceManager->GetComponentTrace(index);
        auto* trace = component == nullptr
                          ? nullptr
                          : static_cast<RUVO::v1::ComponentTraceInterface*>(component->ObtainInterface(
                                zg::ComponentTrace::IFNAME(), zg::ComponentTrace::IFREVISION(), nullptr));
        if (trace == nullptr) {
            reports->error(text::kClassEngine, text::kSourceEngine, __LINE__, text::kNoComponentTrace, path);
            return;
        }
        std::uint32_t const sources = trace->GetNumOfTraceSources();
        for (std::uint32_t at = 0; at < sources; ++at) {
            RUVO::v1::TraceSource* source = trace->GetTraceSourceByIndex(at);
            if (source == nullptr || std::strcmp(source->GetName(), text::kExitCodeSource) != 0)
                continue;
            char const* const name = source->GetName();
            RUVO::v1::EventClass* eventClass = source->CreateEventClass(0xFFFFFFFFu);
            if (eventClass == nullptr) {
                reports->error(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeClassFailed, name,
                               path);
                return;
            }
            int32_t const exitCode = eventClass->GetValueIndex(text::kExitCodeField);
            if (exitCode < 0) {
                kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeNoExitCode, name,
                                  path);
                continue;
            }
            if (eventClass->GetFieldType(static_cast<std::uint32_t>(exitCode))->GetType() != RUVO::v1::kFieldSigned) {
                kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeNotInteger, name,
                                  path);
                continue;
            }
            int32_t const kind = eventClass->GetValueIndex(text::kKindField);
            if (kind < 0) {
                kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeNoKind, name, path);
                continue;
            }
            if (eventClass->GetFieldType(static_cast<std::uint32_t>(kind))->GetType() != RUVO::v1::kFieldString) {
                kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeKindNotString, name,
                                  path);
                continue;
            }
            auto record = std::make_unique<ExitCodeSource>(ExitCodeSource{this, index});
            if (eventClass->RegisterCallback(&SimulationEngine::exitCodeCallback, record.get()) !=
                vexal::VOKA_STATUS_OK) {
                reports->error(text::kClassEngine, text::kSourceEngine, __LINE__, text::kExitCodeCallbackFailed, name,
                               path);
                return;
            }
            kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExitCodeRegistered, path);
            m_exitCodeCallbacks.emplace_back(eventClass, std::move(record));
        }
    }
}

void SimulationEngine::unregisterExitCodeTrace()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceUnregisterExitCodeTrace);
    while (!m_exitCodeCallbacks.empty()) {
        auto& last = m_exitCodeCallbacks.back();
        last.first->UnregisterCallback(&SimulationEngine::exitCodeCallback, last.second.get());
        m_exitCodeCallbacks.pop_back();
    }
    m_traceManager.reset();
}

namespace simulation_engine_plugins_detail {

/// The text of a text field of the record: stored with its length in front
/// when the field has no fixed size, else in the field's bytes up to a zero.
std::string textField(RUVO::v1::EventClass& eventClass, std::uint32_t index, void const* record)
{
    auto const offset = static_cast<std::uint64_t>(eventClass.GetValueOffset(index));
    std::uint16_t const size = eventClass.GetFieldType(index)->GetSize();
    std::size_t length = 0;
    char const* at = size == 0 ? zg::printers::variableText(&length, offset, record, zg::PrinterExtra{})
                               : zg::printers::sizedBytes(&length, offset, record, zg::PrinterExtra{size, nullptr});
    return std::string(at, strnlen(at, length));
}

}  // namespace simulation_engine_plugins_detail

void SimulationEngine::exitCodeCallback(void* source, RUVO::v1::EventClass* eventClass, void const* record)
{
    auto const* from = static_cast<ExitCodeSource const*>(source);
    SimulationEngine* engine = from->engine;
    ExitCodeRecord entry{0, {}, {}, {}};
    auto const exitCode = static_cast<std::uint32_t>(eventClass->GetValueIndex(text::kExitCodeField));
    std::memcpy(&entry.exitCode, static_cast<unsigned char const*>(record) + eventClass->GetValueOffset(exitCode),
                sizeof entry.exitCode);
    entry.kind =
        sepd::textField(*eventClass, static_cast<std::uint32_t>(eventClass->GetValueIndex(text::kKindField)), record);
    int32_t const reason = eventClass->GetValueIndex(text::kReasonField);
    if (reason >= 0 &&
        eventClass->GetFieldType(static_cast<std::uint32_t>(reason))->GetType() == RUVO::v1::kFieldString)
        entry.reason = sepd::textField(*eventClass, static_cast<std::uint32_t>(reason), record);
    if (engine->m_traceManager) {
        char const* const path = engine->m_traceManager->GetComponentTracePath(from->component);
        entry.path = path != nullptr ? path : "";
    }
    engine->m_exitCodeRecords.push_back(std::move(entry));
}

void SimulationEngine::registerPlugins()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRegisterPlugins);
    // A run that already ended (reported) gives its plug-ins nothing to trace.
    if (stopRequested())
        return;
    if (m_pluginInstances && m_pluginInstances->RegisterInstances(m_context.getGlobalInterface())) {
        initDebug();
        emitPhase(tavi::q0lyn::TaviInstanceSimulation::TAVI_SIM_PHASE_END_OF_ELABORATION);
        // A run with listings ends after them, as failed when one could not
        // be written. A dump that names what the platform does not have
        // fails the run now rather than after it.
        ListingOutcome const listed = printListings();
        bool const dumpsFound = checkMemoryDumpRequests();
        if (listed == ListingOutcome::Failed || !dumpsFound)
            endRunAsFailed();
        else if (listed == ListingOutcome::Printed)
            requestShutdown();
        return;
    }
    get_report_handler()->error(text::kRegisterPluginsFailed, text::kSourceEngine, __LINE__,
                                text::kDuringRegisterInstances, getName().c_str());
    endRunAsFailed();
}

}  // namespace qor
