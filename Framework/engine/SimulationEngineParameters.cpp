#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/ParameterNames.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"

#include <sstream>

namespace qor {

namespace text = engine_msg;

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
    collectTargetParameters();
    if (m_targetParams.count(name) != 0)
        return setExternalParameter(name, value);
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

bool SimulationEngine::setExternalParameter(std::string const& name, std::string const& value)
{
    qor_report_handler_if* reports = get_report_handler();
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSetExternalParameter, name.c_str(),
                      value.c_str());
    std::string::size_type const dot = name.rfind('.');
    auto const target =
        dot == std::string::npos ? m_externalTargets.end() : m_externalTargets.find(name.substr(0, dot));
    if (target == m_externalTargets.end() || target->second == nullptr) {
        reports->warning(text::kTargetInstanceNotFound, text::kSourceEngine, __LINE__, text::kQuotedName, name.c_str());
        return false;
    }
    vexal::VOKA* voka = target->second;
    vexal::VOKAParameterInfo_t info;
    if (voka->VOKAGetParameterInfo(name.c_str() + dot + 1, &info) != vexal::VOKA_STATUS_OK) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kCannotRetrieveParameterInfo,
                         name.c_str());
        return false;
    }
    if (m_resetBegun && info.isRunTime == 0) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kCannotSetInitTimeParameter,
                         name.c_str());
        return false;
    }
    vexal::VOKAFactoryErrorMessage_t error;
    if (!zg::checkParameterValue(info, value, error)) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kParameterInvalid, name.c_str(),
                         error.errorMessage, value.c_str());
        return false;
    }
    vexal::VOKAParameterValue_t record(info.id, info.dataType, 0, "");
    zg::parseParameterValue(record, value);
    if (voka->VOKASetParameters(1, &record, &error) != vexal::VOKA_STATUS_OK) {
        reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kParameterInvalid, name.c_str(),
                         error.errorMessage, value.c_str());
        return false;
    }
    m_targetParams[name] = value;
    return true;
}

tavi::q0lyn::TaviErrorCode SimulationEngine::setInstantiationParameterValue(std::string const& name,
                                                                            tavi::q0lyn::TaviValue const& value)
{
    std::string textValue;
    if (value.getType() == tavi::q0lyn::TaviValue::String) {
        textValue = value.getAsString();
    } else {
        std::vector<std::uint64_t> words;
        std::int32_t const converted = tavi::q0lyn::convertEntryToU64Array({name, value}, words);
        if (converted != tavi::q0lyn::E_ok)
            return static_cast<tavi::q0lyn::TaviErrorCode>(converted);
        // No word carries no value either.
        if (words.size() != 1)
            return tavi::q0lyn::E_data_size_error;
        textValue = std::to_string(words.front());
    }
    // A refused value is the caller's to know: the debugger would otherwise
    // take the unchanged parameter for set.
    return setParameter(name, textValue) ? tavi::q0lyn::E_ok : tavi::q0lyn::E_unsupported_argument_value;
}

void SimulationEngine::collectTargetParameters()
{
    qor_report_handler_if* reports = get_report_handler();
    for (auto const& [instance, target] : m_externalTargets) {
        auto* voka = target == nullptr
                         ? nullptr
                         : static_cast<vexal::VOKA*>(target->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
        if (voka == nullptr) {
            reports->warning(text::kTargetInstanceNotFound, text::kSourceEngine, __LINE__, text::kQuotedName,
                             instance.c_str());
            continue;
        }
        vexal::VOKATargetInfo_t info;
        if (voka->VOKAGetTargetInfo(&info) != vexal::VOKA_STATUS_OK) {
            reports->warning(text::kParameterError, text::kSourceEngine, __LINE__, text::kCannotRetrieveTargetInfo,
                             instance.c_str());
            continue;
        }
        std::string const prefix = info.instanceName[0] == '\0' ? std::string() : std::string(info.instanceName) + ".";
        for (std::uint32_t index = 0; index < info.numberOfParameters; ++index) {
            vexal::VOKAParameterInfo_t parameter;
            std::uint32_t delivered = 0;
            if (voka->VOKAGetParameters(index, 1, &delivered, &parameter) != vexal::VOKA_STATUS_OK || delivered != 1) {
                reports->warning(text::kParameterError, text::kSourceEngine, __LINE__,
                                 text::kCannotRetrieveParameterInfo, instance.c_str());
                continue;
            }
            std::string const fullName = prefix + parameter.name;
            m_targetParamInfos.emplace(fullName, parameter);
            std::string defaultValue;
            if (m_targetParams.count(fullName) == 0 && parameterDefaultText(parameter, defaultValue, false))
                m_targetParams[fullName] = defaultValue;
        }
    }
}

std::vector<vexal::VOKAParameterInfo_t>&
SimulationEngine::collectParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& list, std::ostream& errors,
                                        std::map<std::string, std::string>& overrides)
{
    list.clear();
    loadPlugins();
    collectTargetParameters();
    std::vector<vexal::VOKAParameterInfo_t> own;
    for (auto const& [kivName, kiv] : m_kivs) {
        kiv->getStaticParameterInfos(own, errors, overrides);
        for (vexal::VOKAParameterInfo_t info : own) {
            if (!m_singleKiv)
                vexal::copyVOKAText(info.name, (kivName + "." + info.name).c_str());
            list.push_back(info);
        }
    }
    for (auto const* table : {&m_pluginParamInfos, &m_targetParamInfos}) {
        for (auto const& [name, info] : *table) {
            vexal::VOKAParameterInfo_t copy = info;
            vexal::copyVOKAText(copy.name, name.c_str());
            list.push_back(copy);
        }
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
