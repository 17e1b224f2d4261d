#include "Framework/engine/EngineTaviGate.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qor {

namespace text = engine_msg;
using tavi::q0lyn::TaviErrorCode;

namespace simulation_engine_tavi_detail {

/// A parameter's numeric default, minimum and maximum as one-word values.
void setNumericRange(tavi::q0lyn::TaviResourceInfo& resource, vexal::VOKAParameterInfo_t const& parameter)
{
    resource.parameterInfo.defaultData.assign(1, static_cast<std::uint64_t>(parameter.defaultValue));
    resource.parameterInfo.min.assign(1, static_cast<std::uint64_t>(parameter.minValue));
    resource.parameterInfo.max.assign(1, static_cast<std::uint64_t>(parameter.maxValue));
}

/// Whether TAVI_PRINT_PORT_NUMBER asks for the port: set to a number other
/// than 0 in C notation.
bool printPortRequested()
{
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present("TAVI_PRINT_PORT_NUMBER", value, true))
        return false;
    return zg::parseInteger(value.c_str()) != 0;
}

}  // namespace simulation_engine_tavi_detail

namespace setd = simulation_engine_tavi_detail;

void SimulationEngine::initTaviServices()
{
    using tavi::q0lyn::TaviInstanceSimulation;
    m_vokaLogEnabled = VLMEnvironmentVariables::is_env_present("ZG_ENABLE_VOKA_LOG");

    EngineTaviGate* const gate = m_taviGate.get();
    m_taviSimulation->setGetInstantiationParameterInfoDelegate(
        EngineTaviGate::bind<&SimulationEngine::taviGetInstantiationParameterInfo>(gate));
    m_taviSimulation->setSetInstantiationParameterValueDelegate(
        TaviInstanceSimulation::SetInstantiationParameterValueDelegate(
            gate, [](void* context, TaviInstanceSimulation::InstantiationParameterValue const& entry) {
                return static_cast<EngineTaviGate*>(context)->enter([&](SimulationEngine& engine) {
                    engine.refuseWhenEnding(false);
                    return engine.setInstantiationParameterValue(entry.name, entry.value);
                });
            }));

    tavi::q0lyn::TaviInstanceAddOns& addOns = *m_taviInstance->getAddOns();
    addOns.defaultRead = EngineTaviGate::bind<&SimulationEngine::taviReadResource>(gate);
    addOns.defaultWrite = EngineTaviGate::bind<&SimulationEngine::taviWriteResource>(gate);
    addOns.beginResourceGroup(text::kResourceGroupSimulation, text::kResourceGroupSimulationDescription);
    addOns.addStringParameter(text::kResourceThreadIdSimulation, text::kResourceThreadIdSimulationDescription).rwMode =
        "r";
    addOns.addStringParameter(text::kResourceThreadIdResourceRd, text::kResourceThreadIdResourceRdDescription).rwMode =
        "r";

    if (m_checkpoint) {
        tavi::q0lyn::TaviInstanceCheckpoint* checkpoint = addOns.getCheckpointAddOn();
        checkpoint->setSaveDelegate(tavi::q0lyn::TaviInstanceCheckpoint::SaveDelegate(
            gate, [](void* context, std::string const& directory, std::string& reason) {
                return static_cast<EngineTaviGate*>(context)->enter([&](SimulationEngine& engine) {
                    engine.refuseWhenEnding(false);
                    return engine.saveEngineCheckpoint(directory, &reason);
                });
            }));
        checkpoint->setRestoreDelegate(tavi::q0lyn::TaviInstanceCheckpoint::RestoreDelegate(
            gate, [](void* context, std::string const& directory, std::string& reason) {
                return static_cast<EngineTaviGate*>(context)->enter([&](SimulationEngine& engine) {
                    engine.refuseWhenEnding(false);
                    return engine.restoreEngineCheckpoint(directory, &reason);
                });
            }));
    }
}

void SimulationEngine::startRequestedTaviServer()
{
    std::string start;
    bool const set = VLMEnvironmentVariables::get_env_if_present("TAVI_START_SERVER", start, true) ||
                     VLMEnvironmentVariables::get_env_if_present("TAVI_ALLOW_REMOTE_CONNECTION", start, true);
    if (!set || !zg::parseBool(start))
        return;
    // Set until the start is done: its failure's report may throw.
    m_requestedTaviServerFailed = true;
    // An engine left without its debug protocol (no scheduler, reported) has
    // no server to start.
    if (!m_taviInstance)
        return;
    startTaviServer(std::string());
    m_requestedTaviServerFailed = !taviServerRunning();
}

void SimulationEngine::startTaviServer(std::string const& connectionSpec)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceStartTaviServer,
                      connectionSpec.c_str());
    bool print = setd::printPortRequested();
    qor_report_handler_if* reports = get_report_handler();
    try {
        std::uint64_t port = 0;
        if (connectionSpec.empty()) {
            m_taviInstance->taviCall->tcpServer_start(m_taviPortRange[0], m_taviPortRange[1], port);
            m_taviPort = static_cast<std::uint16_t>(port);
        } else {
            m_taviInstance->taviCall->tcpServer_start(connectionSpec, port);
            m_taviPort = port == ~0ull ? 0 : static_cast<std::uint16_t>(port);
        }
        m_taviServerStarted.store(true, std::memory_order_release);
    } catch (tavi::q0lyn::TaviErrorException const& e) {
        switch (e.getErrorCode()) {
        case tavi::q0lyn::E_server_already_running:
            m_taviServerStarted.store(true, std::memory_order_release);
            if (print) {
                std::uint64_t port = 0;
                TaviErrorCode const code = m_taviInstance->taviCallNoThrow.tcpServer_getPort(port);
                if (code == tavi::q0lyn::E_ok) {
                    m_taviPort = static_cast<std::uint16_t>(port);
                } else {
                    reports->error(text::kTaviGetPortFailed, text::kSourceEngine, __LINE__, "%s",
                                   tavi::q0lyn::errorCodeToString(code).c_str());
                    print = false;
                }
            }
            break;
        case tavi::q0lyn::E_help_message:
            reports->error(text::kTaviServerHelp, text::kSourceEngine, __LINE__, "\n\n%s", e.getMessage().c_str());
            std::exit(1);
        default:
            reports->error(text::kTaviServerStartFailed, text::kSourceEngine, __LINE__, "%s", e.getMessage().c_str());
            return;
        }
    }
    if (print) {
        std::cout.flush();
        std::fflush(stdout);
        std::printf(text::kTaviServerListening, static_cast<int>(m_taviPort));
        std::fflush(stdout);
    }
    m_debugEnabled = !m_initDone;
}

TaviErrorCode SimulationEngine::taviGetInstantiationParameterInfo(std::vector<tavi::q0lyn::TaviResourceInfo>& list)
{
    // The plug-ins and subsystems it asks go with the end.
    refuseWhenEnding(false);
    std::vector<vexal::VOKAParameterInfo_t> parameters;
    std::ostringstream errors;
    std::map<std::string, std::string> overrides;
    collectParameterInfos(parameters, errors, overrides);
    for (vexal::VOKAParameterInfo_t const& parameter : parameters) {
        tavi::q0lyn::TaviResourceInfo resource;
        resource.rscId = 0;
        resource.name = parameter.name;
        resource.description = parameter.description;
        resource.isParameter = true;
        switch (static_cast<std::uint32_t>(parameter.dataType)) {
        case vexal::VOKA_PARAM_STRING:
            resource.type = "string";
            resource.bitWidth = 0;
            resource.parameterInfo.defaultString = parameter.defaultString;
            break;
        case vexal::VOKA_PARAM_BOOL:
            resource.type = "numeric";
            resource.bitWidth = 1;
            resource.enums.push_back({tavi::q0lyn::TaviValue::makeU64(0), "false", std::string()});
            resource.enums.push_back({tavi::q0lyn::TaviValue::makeU64(1), "true", std::string()});
            setd::setNumericRange(resource, parameter);
            break;
        case vexal::VOKA_PARAM_INT:
            resource.type = "numeric";
            resource.bitWidth = 64;
            setd::setNumericRange(resource, parameter);
            break;
        case vexal::VOKA_PARAM_INVALID:
        case 0xFFFFFFFFu:
            get_report_handler()->warning(text::kParameterError, text::kSourceEngine, __LINE__,
                                          text::kInvalidParameterType, parameter.name);
            break;
        default:
            break;
        }
        list.push_back(std::move(resource));
    }
    return tavi::q0lyn::E_ok;
}

TaviErrorCode SimulationEngine::taviReadResource(tavi::q0lyn::TaviResourceEntry const& resource,
                                                 tavi::q0lyn::TaviResourceReadResult& result)
{
    if (resource.name == text::kResourceThreadIdSimulation) {
        result.strings.push_back(std::to_string(m_simThreadId));
        return tavi::q0lyn::E_ok;
    }
    if (resource.name == text::kResourceThreadIdResourceRd) {
        result.strings.push_back(std::to_string(os_current_thread_id()));
        return tavi::q0lyn::E_ok;
    }
    return tavi::q0lyn::E_unknown_resource_id;
}

TaviErrorCode SimulationEngine::taviWriteResource(tavi::q0lyn::TaviResourceEntry const& resource,
                                                  tavi::q0lyn::TaviResourceWriteValue const& /*value*/)
{
    if (resource.name == text::kResourceThreadIdSimulation || resource.name == text::kResourceThreadIdResourceRd)
        return tavi::q0lyn::E_error_writing_read_only_resource;
    return tavi::q0lyn::E_unknown_resource_id;
}

vexal::VOKA* SimulationEngine::loggedTarget(vexal::VOKA* target, std::string const& instanceName)
{
    if (!m_vokaLogEnabled || !m_vokaLoggers)
        return target;
    return m_vokaLoggers->logged(target, instanceName);
}

}  // namespace qor
