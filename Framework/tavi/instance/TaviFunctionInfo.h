#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIFUNCTIONINFO_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIFUNCTIONINFO_H

#include "Framework/tavi/TaviEventSourceInfo.h"

#include <cstdint>
#include <map>
#include <string>

namespace tavi {
namespace q0lyn {

class TaviU64JsonReader;
class TaviU64JsonWriter;

/// One argument, return value, transaction attribute or event-source option:
/// type, description, enums, optional (false by default), defval (Null for none).
using TaviArgumentInfo = TaviEventOptionInfo;

/// The description of one protocol function as instance_getFunctionInfo reports it.
struct TaviFunctionInfo
{
    std::string description;
    std::map<std::string, TaviArgumentInfo> args;
    TaviArgumentInfo retval;
};

/// Function name to its description: the result of instance_getFunctionInfo.
using TaviFunctionInfoMap = std::map<std::string, TaviFunctionInfo>;

/// The action object of eventStream_action.
struct TaviBreakpointAction
{
    std::string action;
    uint64_t esId = ~0ull;  ///< all ones: not written
};

/// {"type", "description" when not empty, "enums" when not empty, "optional"
/// only when set, "defval" when not Null}.
void writeArgumentInfo(TaviU64JsonWriter& writer, TaviArgumentInfo const& info);
/// {"description" (always), "args" (always, members in name order), "retval"}.
void writeFunctionInfo(TaviU64JsonWriter& writer, TaviFunctionInfo const& info);
/// {"action", "esId" only when not all ones}.
void writeBreakpointAction(TaviU64JsonWriter& writer, TaviBreakpointAction const& action);

/// Reads an instance_getFunctionInfo result into `out`, cleared first (a name
/// seen twice keeps the later value). Each member needs "description", "args"
/// and "retval" (TaviErrorUnknownMember otherwise); a type mismatch inside a
/// member is raised again with the function's name as data. Reader errors of
/// malformed words pass unchanged.
void readFunctionInfoMap(TaviU64JsonReader& reader, TaviFunctionInfoMap& out);
void readFunctionInfo(TaviU64JsonReader& reader, TaviFunctionInfo& out);

}  // namespace q0lyn
}  // namespace tavi

#endif
