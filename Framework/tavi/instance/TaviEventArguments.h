#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTARGUMENTS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTARGUMENTS_H

#include "Framework/tavi/TaviU64JsonKey.h"

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;
struct TaviBreakpointAction;

/// The mandatory BreakpointAction argument `key`: "action" (mandatory) and
/// "esId" (0 when absent). Like the other structured arguments of the event
/// functions it keeps the reader's codes: an absent argument or member
/// raises TaviErrorUnknownMember (E_unknown_member), a wrong type
/// TaviErrorTypeMismatch naming the member.
void getArgBreakpointAction(TaviIncomingRequest& request, TaviU64JsonKey const& key, TaviBreakpointAction& out);

}  // namespace q0lyn
}  // namespace tavi

#endif
