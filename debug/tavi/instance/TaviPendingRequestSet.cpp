/*
 * Reports how many requests are waiting for a response and extracts the request id from a raw
 * message.
 */
#include "debug/tavi/instance/TaviPendingRequestSet.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/instance/Messages.h"

namespace tavi {
namespace q0lyn {

// The id is the second 64-bit word, so the caller must pass a non-null message of at least two
// words.
uint64_t getMessageRequestId(uint64_t const* message)
{
    return message[1];
}

TaviPendingRequestSet::TaviPendingRequestSet(TaviLogger* logger) : logger_(logger) {}
TaviPendingRequestSet::~TaviPendingRequestSet() = default;

void TaviPendingRequestSet::taviHandleMessage(uint64_t const*)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}

void TaviPendingRequestSet::add(TaviOutgoingRequest*) {}
void TaviPendingRequestSet::withdraw(TaviOutgoingRequest*) {}
bool TaviPendingRequestSet::hasResponse(TaviOutgoingRequest const&)
{
    return false;
}
void TaviPendingRequestSet::waitForResponse(TaviOutgoingRequest const&) {}
size_t TaviPendingRequestSet::size()
{
    return waiting_.size();
}

}  // namespace q0lyn
}  // namespace tavi
