#include "Framework/tavi/instance/TaviEventArguments.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"

namespace tavi {
namespace q0lyn {

void getArgBreakpointAction(TaviIncomingRequest& request, TaviU64JsonKey const& key, TaviBreakpointAction& out)
{
    TaviU64JsonObjectReader& params = request.getParams();
    if (!params.findMember(key))
        throw TaviErrorUnknownMember(key);
    TaviU64JsonObjectReader object;
    try {
        object = params.reader().readObject();
    } catch (TaviErrorTypeMismatch& e) {
        e.setMemberNameData(key);
        throw;
    }
    bool present = false;
    object.readString(eventkey::kAction, out.action);
    object.readU64OrDefault(eventkey::kEsId, out.esId, present, 0);
}

}  // namespace q0lyn
}  // namespace tavi
