#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"

#include <cstring>
#include <ostream>

namespace qor {

namespace text = engine_msg;

namespace kivhold_parameters_detail {

/// A parameter's default as the parameter set keeps it: the text of a text
/// parameter, a boolean's number in signed decimal, an integer's in signed
/// decimal unless its range is unsigned (maximum below minimum as signed
/// numbers). False for any other type.
bool defaultText(vexal::VOKAParameterInfo_t const& info, std::string& value)
{
    switch (info.dataType) {
    case vexal::VOKA_PARAM_STRING:
        value = info.defaultString;
        return true;
    case vexal::VOKA_PARAM_BOOL:
        value = std::to_string(info.defaultValue);
        return true;
    case vexal::VOKA_PARAM_INT:
        value = info.maxValue < info.minValue ? std::to_string(static_cast<std::uint64_t>(info.defaultValue))
                                              : std::to_string(info.defaultValue);
        return true;
    default:
        return false;
    }
}

}  // namespace kivhold_parameters_detail

void Kivhold::collectParameters()
{
    GlobalSystemAttributes* attributes = GlobalSystemAttributes::getInstance();
    std::uint32_t const count = m_factory->getNumberOfTargetInfos();
    for (std::uint32_t index = 0; index < count; ++index) {
        zg::TargetInfoEntry const* entry = m_factory->getTargetInfo(index);
        if (entry == nullptr)
            continue;
        std::string const prefix = entry->instancePath.empty() ? std::string() : entry->instancePath + ".";
        for (std::uint32_t p = 0; p < entry->parameterCount; ++p) {
            vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[p];
            std::string const fullName = prefix + info.name;
            if (attributes != nullptr && !attributes->isParameterShown(fullName))
                continue;
            std::string value;
            if (!kivhold_parameters_detail::defaultText(info, value))
                continue;
            m_params[fullName] = value;
            if (info.isRunTime != 0)
                m_runTimeParams[fullName] = vexal::VOKAParameterValue_t(
                    info.id, static_cast<vexal::VOKAParamType_t>(info.dataType), info.defaultValue, info.defaultString);
            m_parameterInfos[fullName] = info;
        }
    }
}

bool Kivhold::setParameter(std::string const& name, std::string const& value, bool /*wildcardAllowed*/)
{
    if (m_params.count(name) == 0) {
        get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, text::kParameterNotFound,
                                      name.c_str());
        return false;
    }
    if (m_runTimeParams.count(name) != 0)
        return setRunTimeParam(name, value);
    vexal::VOKAFactoryErrorMessage_t error{};
    if (!zg::checkParameterValue(m_parameterInfos[name], value, error)) {
        get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, text::kParameterInvalid,
                                      name.c_str(), error.errorMessage, value.c_str());
        return false;
    }
    m_params[name] = value;
    return true;
}

bool Kivhold::setRunTimeParam(std::string const& name, std::string const& value)
{
    kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceKivholdRunTimeParam,
                      name.c_str(), value.c_str());
    std::string const fullName = instancePrefix() + name;
    vexal::VOKAParameterInfo_t const& info = m_parameterInfos[name];
    vexal::VOKAFactoryErrorMessage_t error{};
    if (!zg::checkParameterValue(info, value, error)) {
        get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, text::kParameterInvalid,
                                      fullName.c_str(), error.errorMessage, value.c_str());
        return false;
    }
    vexal::VOKAParameterValue_t& record = m_runTimeParams[name];
    if (!m_ready) {
        zg::parseParameterValue(record, value);
        m_params[name] = value;
        return true;
    }
    vexal::VOKA* voka = findVokaForParameter(name);
    if (voka == nullptr) {
        get_report_handler()->warning(text::kTargetInstanceNotFound, text::kSourceKivhold, __LINE__, text::kQuotedName,
                                      fullName.c_str());
        return false;
    }
    zg::parseParameterValue(record, value);
    record.parameterID = info.id;
    vexal::VOKAFactoryErrorMessage_t targetError{};
    if (voka->VOKASetParameters(1, &record, &targetError) != vexal::VOKA_STATUS_OK) {
        get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, text::kParameterInvalid,
                                      fullName.c_str(), targetError.errorMessage, value.c_str());
        return false;
    }
    return true;
}

vexal::VOKA* Kivhold::findVokaForParameter(std::string const& name)
{
    std::string::size_type const dot = name.rfind('.');
    std::string const key = dot == std::string::npos ? getName() : instancePrefix() + name.substr(0, dot);
    auto const found = m_vokaMap.find(key);
    if (found == m_vokaMap.end() || found->second == nullptr)
        return nullptr;
    return static_cast<vexal::VOKA*>(found->second->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
}

std::vector<vexal::VOKAParameterInfo_t>&
Kivhold::getStaticParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& output, std::ostream& errors,
                                 std::map<std::string, std::string> const& overrides)
{
    output.clear();
    for (auto const& [name, info] : m_parameterInfos) {
        if (std::strcmp(info.description, text::kNullDescription) == 0)
            continue;
        vexal::VOKAParameterInfo_t copy = info;
        vexal::copyVOKAText(copy.name, name.c_str());
        output.push_back(copy);
    }
    for (auto const& [name, value] : overrides) {
        auto const info = m_parameterInfos.find(name);
        if (m_params.count(name) == 0 || info == m_parameterInfos.end()) {
            errors << text::kStaticParameterNotFound << name << '\n';
            continue;
        }
        vexal::VOKAFactoryErrorMessage_t error{};
        if (!zg::checkParameterValue(info->second, value, error))
            errors << text::kStaticParameter << name << ": " << error.errorMessage << "'" << value << "'\n";
    }
    return output;
}

}  // namespace qor
