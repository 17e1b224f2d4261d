#ifndef FRAMEWORK_ZG_PARAMETERS_PARAMSLOGGER_H
#define FRAMEWORK_ZG_PARAMETERS_PARAMSLOGGER_H

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobalData.h"

#include <ostream>
#include <string>

/// The parameter log: the values every component instance was created with,
/// recorded while TOVARO_LOGPARAMS asks for it and written as a text report
/// once the platform is connected. The log itself is the process-wide one of
/// zg::GlobalData::parameterLog(); it has no lock and is used on the simulation
/// thread during construction and connection.
class ParamsLogger
{
public:
    /// TOVARO_LOGPARAMS is set to a text other than "" and "0"; read afresh on
    /// every call.
    static bool isEnabled();
    /// Adds value to the instance's parameter. A parameter set again keeps its
    /// history: "1 -> 2 -> 3"; an empty text on either side just gives the other.
    static void record(zg::ParameterLog& log, std::string const& instancePath, std::string const& name,
                       std::string const& value);
    /// Records every entry of params in key order.
    static void recordAll(zg::ParameterLog& log, std::string const& instancePath, zg::Params const& params);
    /// Writes the report to the file named by TOVARO_LOGPARAMS_FILE, or to the
    /// standard output when that is unset, empty or cannot be opened.
    static void writeLog(zg::ParameterLog const& log);
    /// Writes the report to out.
    static void writeParameters(zg::ParameterLog const& log, std::ostream& out);
    /// Writes the report to the file, replacing its contents; reports on the
    /// standard error stream when it cannot be opened.
    static void openFile(zg::ParameterLog const& log, std::string const& fileName);
};

#endif
