/*
 * Fetches a breakpoint action from an incoming request's params: the named member must exist and
 * be an object.
 */
#include "debug/tavi/instance/TaviEventArguments.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviIncomingRequest.h"
#include "debug/tavi/instance/TaviFunctionInfo.h"

namespace tavi {
namespace q0lyn {

void getArgBreakpointAction(TaviIncomingRequest& request, TaviU64JsonKey const& key, TaviBreakpointAction& out)
{
    static constexpr TaviU64JsonKey kAction("action");
    static constexpr TaviU64JsonKey kEsId("esId");
    TaviU64JsonObjectReader& params = request.getParams();
    if (!params.findMember(key))
        throw TaviErrorUnknownMember(key);
    TaviU64JsonObjectReader object;
    try {
        // The reader's type error does not yet carry this member's name, so it is added to the
        // same exception object before rethrowing.
        object = params.reader().readObject();
    } catch (TaviErrorTypeMismatch& e) {
        e.setMemberNameData(key);
        throw;
    }
    bool present = false;
    object.readString(kAction, out.action);
    // An absent esId yields 0.
    object.readU64OrDefault(kEsId, out.esId, present, 0);
}

}  // namespace q0lyn
}  // namespace tavi
