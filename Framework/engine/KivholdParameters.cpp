/*
 * Gathers component parameters from the factory under dotted full names, checks and stores the
 * values set for them, and passes run-time values on to the live target. collectParameters has to
 * come first, since it fills the maps of values, infos, run-time records and wildcard patterns
 * that the other methods look up. A value whose name fits just a pattern waits in m_wildcardParams
 * until applyDependentParameters has had the generators make the real parameters; then it is set
 * like an ordinary one. getStaticParameterInfos plays the same steps through on copies of the
 * value maps.
 */
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/DependentParameterGenerator.h"
#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/ParameterNames.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/GlobStyleMatch.h"

#include <cstring>
#include <ostream>
#include <sstream>

namespace qor {

namespace text = engine_msg;

namespace kivhold_parameters_detail {

/// The values of `params` whose names lie below `prefix` ("path." or, for
/// the top component, everything), with the prefix removed.
zg::Params below(zg::Params const& params, std::string const& prefix)
{
    zg::Params result;
    // Names are sorted, so those sharing the prefix stand together and the first other name ends
    // the walk. For "cpu0." the keys cpu0.a, cpu0.b and cpu1.a give a and b, stopping at cpu1.a.
    for (auto entry = params.lower_bound(prefix); entry != params.end(); ++entry) {
        if (entry->first.compare(0, prefix.size(), prefix) != 0)
            break;
        result.emplace(entry->first.substr(prefix.size()), entry->second);
    }
    return result;
}

// The closing dot belongs to the prefix: without it "cpu1" would also match cpu10.size. The top
// component has an empty path and gets no dot, so its names stay bare.
std::string pathPrefix(zg::TargetInfoEntry const& entry)
{
    return entry.instancePath.empty() ? std::string() : entry.instancePath + ".";
}

}  // namespace kivhold_parameters_detail

namespace kpd = kivhold_parameters_detail;

void Kivhold::collectParameters()
{
    GlobalSystemAttributes* attributes = GlobalSystemAttributes::getInstance();
    std::uint32_t const count = m_factory->getNumberOfTargetInfos();
    for (std::uint32_t index = 0; index < count; ++index) {
        zg::TargetInfoEntry const* entry = m_factory->getTargetInfo(index);
        if (entry == nullptr)
            continue;
        std::string const prefix = kpd::pathPrefix(*entry);
        for (std::uint32_t p = 0; p < entry->parameterCount; ++p) {
            vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[p];
            std::string const fullName = prefix + info.name;
            // This test stands before the wildcard branch, so a hidden pattern isn't stored
            // either. Without global attributes nothing is hidden.
            if (attributes != nullptr && !attributes->isParameterShown(fullName))
                continue;
            if (hasWildcardPlaceholder(info.name)) {
                if (entry->dependentParameterGenerator == nullptr)
                    get_report_handler()->fatal(text::kInternalError, text::kSourceKivhold, __LINE__, "%s",
                                                text::kWildcardWithoutGenerator);
                // Keeps the factory's own entry, not a copy, so the target infos have to outlive
                // m_dependentPatterns.
                m_dependentPatterns[fullName] = entry;
                continue;
            }
            std::string value;
            if (!parameterDefaultText(info, value))
                continue;
            m_params[fullName] = value;
            // Being in this map is what makes a parameter a run-time one for isRunTimeParameter
            // and setParameter.
            if (info.isRunTime != 0)
                m_runTimeParams[fullName] = vexal::VOKAParameterValue_t(
                    info.id, static_cast<vexal::VOKAParamType_t>(info.dataType), info.defaultValue, info.defaultString);
            m_parameterInfos[fullName] = info;
        }
    }
}

void Kivhold::generateDependentParameters(zg::Params const& params, zg::Params const& wildcardParams,
                                          std::ostream& errors, std::vector<vexal::VOKAParameterInfo_t>& taken)
{
    // A generator that serves several patterns is asked once per pattern.
    for (auto const& pattern : m_dependentPatterns) {
        zg::TargetInfoEntry const& entry = *pattern.second;
        if (entry.dependentParameterGenerator == nullptr)
            continue;
        std::string const prefix = kpd::pathPrefix(entry);
        // A stream of its own tells this generator's errors from those written earlier; with
        // errors, what it made is dropped and the next pattern is still asked.
        std::ostringstream own;
        std::vector<vexal::VOKAParameterInfo_t> made;
        // The generator works with names relative to its component, so the prefix is taken off its
        // input here and put back on each made name below.
        entry.dependentParameterGenerator->generate(made, own, kpd::below(params, prefix),
                                                    kpd::below(wildcardParams, prefix));
        std::string const ownErrors = own.str();
        if (!ownErrors.empty()) {
            errors << ownErrors;
            continue;
        }
        for (vexal::VOKAParameterInfo_t info : made) {
            vexal::copyVOKAText(info.name, (prefix + info.name).c_str());
            taken.push_back(info);
        }
    }
}

bool Kivhold::applyDependentParameters()
{
    std::ostringstream errors;
    std::vector<vexal::VOKAParameterInfo_t> taken;
    generateDependentParameters(m_params, m_wildcardParams, errors, taken);
    std::string const errorText = errors.str();
    // One error is enough to take over nothing, so the maps aren't left with part of the generated
    // parameters.
    if (!errorText.empty()) {
        get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, "%s", errorText.c_str());
        return false;
    }
    for (vexal::VOKAParameterInfo_t const& info : taken) {
        std::string const name = info.name;
        std::string value;
        if (parameterDefaultText(info, value, false))
            m_params[name] = value;
        m_parameterInfos[name] = info;
    }
    // Runs after the generated infos are in place, so setParameter finds them and can check the
    // values. With wildcardAllowed false, a name that no generator made is refused instead of
    // being put back among the wildcard values. Values set before a failure stay set.
    for (auto const& [name, value] : m_wildcardParams)
        if (!setParameter(name, value, false))
            return false;
    return true;
}

bool Kivhold::isRunTimeParameter(std::string const& name) const
{
    return m_runTimeParams.count(name) != 0;
}

bool Kivhold::matchesWildcardParameter(std::string const& name) const
{
    for (auto const& pattern : m_dependentPatterns)
        if (WildcardMatch(wildcardPatternOf(pattern.first), name))
            return true;
    return false;
}

bool Kivhold::setParameter(std::string const& name, std::string const& value, bool wildcardAllowed)
{
    if (m_params.count(name) != 0) {
        if (isRunTimeParameter(name))
            return setRunTimeParam(name, value);
        if (m_configured) {
            // The top component has read its parameters: the value would be
            // kept without taking effect.
            get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__,
                                          text::kCannotSetInitTimeParameter, name.c_str());
            return false;
        }
        vexal::VOKAFactoryErrorMessage_t error{};
        if (!zg::checkParameterValue(m_parameterInfos[name], value, error)) {
            get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__,
                                          text::kParameterInvalid, name.c_str(), error.errorMessage, value.c_str());
            return false;
        }
        m_params[name] = value;
        return true;
    }
    // No info exists yet for such a name, so the value is stored unchecked until
    // applyDependentParameters sets it.
    if (wildcardAllowed && matchesWildcardParameter(name)) {
        m_wildcardParams[name] = value;
        return true;
    }
    get_report_handler()->warning(text::kParameterError, text::kSourceKivhold, __LINE__, text::kParameterNotFound,
                                  name.c_str());
    return false;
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
    // Before m_ready the value is just kept in both maps; afterwards the target must be found
    // first, so an unknown target leaves the record as it was.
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
    // cpu0.l1.size belongs to cpu0.l1; a name without a dot belongs to the top component, whose
    // path is empty.
    std::string::size_type const dot = name.rfind('.');
    return findVoka(dot == std::string::npos ? std::string() : name.substr(0, dot));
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
    // Overrides go into copies, so asking for the list changes no stored value. A bad override
    // adds a line to errors and the rest are still tried.
    zg::Params params = m_params;
    zg::Params wildcards = m_wildcardParams;
    for (auto const& [name, value] : overrides) {
        if (params.count(name) != 0) {
            vexal::VOKAFactoryErrorMessage_t error{};
            if (zg::checkParameterValue(m_parameterInfos[name], value, error))
                params[name] = value;
            else
                errors << text::kStaticParameter << name << ": " << error.errorMessage << "'" << value << "'\n";
        } else if (matchesWildcardParameter(name)) {
            wildcards[name] = value;
        } else {
            errors << text::kStaticParameterNotFound << name << '\n';
        }
    }
    // Adds the generated parameters behind the listed ones, which is why output is cleared at the
    // start and not here.
    generateDependentParameters(params, wildcards, errors, output);
    return output;
}

}  // namespace qor
