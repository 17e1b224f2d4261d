#include "debug/tavi/instance/TaviFunctionInfo.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/instance/Messages.h"

namespace tavi {
namespace q0lyn {

void writeArgumentInfo(TaviU64JsonWriter&, TaviArgumentInfo const&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}
void writeFunctionInfo(TaviU64JsonWriter&, TaviFunctionInfo const&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}
void writeBreakpointAction(TaviU64JsonWriter&, TaviBreakpointAction const&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}
void readFunctionInfoMap(TaviU64JsonReader&, TaviFunctionInfoMap&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}
void readFunctionInfo(TaviU64JsonReader&, TaviFunctionInfo&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}

}  // namespace q0lyn
}  // namespace tavi
