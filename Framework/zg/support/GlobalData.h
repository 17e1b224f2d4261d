#ifndef FRAMEWORK_ZG_SUPPORT_GLOBALDATA_H
#define FRAMEWORK_ZG_SUPPORT_GLOBALDATA_H

#include <cstdint>
#include <map>
#include <string>

namespace zg {

/// Parameter values by instance path, then by parameter name.
typedef std::map<std::string, std::map<std::string, std::string>> ParameterLog;

/// Framework data that exists once per process, shared by every framework copy
/// in it (registry name "GlobalData"). Users on several threads bring their own
/// locking.
class GlobalData
{
public:
    GlobalData();

    /// The process's object; made by the first copy that asks.
    static GlobalData* instance();
    /// The parameter log of the process's object.
    static ParameterLog& parameterLog();

    // The auxiliary trace plug-in ("tivvet") was asked for by a plug-in list
    // entry somewhere in the process: set to 1 by the trace plug-in manager,
    // read by every manager (each framework copy has one).
    std::uint8_t vizeRequested;
    std::uint32_t marker;  // 7 once the object was made
    ParameterLog log;
};

}  // namespace zg

#endif
