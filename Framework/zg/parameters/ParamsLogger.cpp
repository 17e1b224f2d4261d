#include "Framework/zg/parameters/ParamsLogger.h"

#include "Framework/zg/parameters/Messages.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <fstream>
#include <iostream>

namespace {

void reportUnopenable(std::string const& fileName)
{
    std::cerr << zg::msg::kParamsLogUnableToOpen << fileName << "'";
}

}  // namespace

bool ParamsLogger::isEnabled()
{
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present("TOVARO_LOGPARAMS", value, true))
        return false;
    return !value.empty() && value != "0";
}

void ParamsLogger::record(zg::ParameterLog& log, std::string const& instancePath, std::string const& name,
                          std::string const& value)
{
    if (!isEnabled())
        return;
    std::map<std::string, std::string>& parameters = log[instancePath];
    auto const inserted = parameters.emplace(name, value);
    if (inserted.second)
        return;
    std::string& stored = inserted.first->second;
    if (!stored.empty() && !value.empty())
        stored += " -> ";
    stored += value;
}

void ParamsLogger::recordAll(zg::ParameterLog& log, std::string const& instancePath, zg::Params const& params)
{
    if (!isEnabled())
        return;
    // An instance without parameters still gets its section in the report.
    log[instancePath];
    for (auto const& entry : params)
        record(log, instancePath, entry.first, entry.second);
}

void ParamsLogger::writeLog(zg::ParameterLog const& log)
{
    if (!isEnabled())
        return;
    std::string fileName;
    VLMEnvironmentVariables::get_env_if_present("TOVARO_LOGPARAMS_FILE", fileName, true);
    if (!fileName.empty()) {
        std::ofstream probe(fileName, std::ios::out | std::ios::trunc);
        if (!probe.is_open()) {
            reportUnopenable(fileName);
            fileName.clear();
        }
    }
    if (!fileName.empty())
        openFile(log, fileName);
    else
        writeParameters(log, std::cout);
}

void ParamsLogger::writeParameters(zg::ParameterLog const& log, std::ostream& out)
{
    if (!isEnabled())
        return;
    for (auto const& instance : log) {
        out << zg::msg::kParamsLogRule << std::endl;
        out << "# " << instance.first << std::endl;
        out << zg::msg::kParamsLogRule << std::endl;
        for (auto const& parameter : instance.second)
            out << parameter.first << ": " << parameter.second << std::endl;
    }
}

void ParamsLogger::openFile(zg::ParameterLog const& log, std::string const& fileName)
{
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        reportUnopenable(fileName);
        return;
    }
    writeParameters(log, file);
}
