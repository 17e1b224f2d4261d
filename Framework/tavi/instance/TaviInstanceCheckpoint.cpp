#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"

namespace tavi {
namespace q0lyn {

namespace {
namespace checkpoint_addon {

constexpr TaviU64JsonKey kCheckpointDir("checkpointDir");

}  // namespace checkpoint_addon
}  // namespace

TaviInstanceCheckpoint::TaviInstanceCheckpoint(TaviInstance* instance)
{
    if (instance != nullptr)
        attachTo(instance);
}

TaviInstanceCheckpoint::~TaviInstanceCheckpoint()
{
    // Requests that arrive later find no function instead of a freed add-on.
    if (instance_ != nullptr)
        instance_->functionDecoder.unregisterFunctionsOf(this);
}

void TaviInstanceCheckpoint::attachTo(TaviInstance* instance)
{
    if (instance_ != nullptr)
        throw TaviInternalError(msg::kCheckpointAlreadyAttached);
    instance_ = instance;
    // The whole platform's state, saved or restored on the simulation
    // thread: never in the middle of another operation of that thread.
    instance->registerFunction("checkpoint_save", this, &TaviInstanceCheckpoint::handleCheckpointSave,
                               msg::kInfoCheckpointSave, msg::kTypeTextCheckpoint, TaviFunctionDecoder::Waits::MayWait);
    instance->registerFunction("checkpoint_restore", this, &TaviInstanceCheckpoint::handleCheckpointRestore,
                               msg::kInfoCheckpointRestore, msg::kTypeTextCheckpoint,
                               TaviFunctionDecoder::Waits::MayWait);
}

void TaviInstanceCheckpoint::handleCheckpointSave(TaviIncomingRequest& request)
{
    handle(request, saveDelegate_, msg::kFailedToSaveCheckpoint);
}

void TaviInstanceCheckpoint::handleCheckpointRestore(TaviIncomingRequest& request)
{
    handle(request, restoreDelegate_, msg::kFailedToRestoreCheckpoint);
}

void TaviInstanceCheckpoint::handle(TaviIncomingRequest& request, SaveDelegate const& delegate,
                                    char const* failureMessage)
{
    std::string directory;
    request.readArgString(checkpoint_addon::kCheckpointDir, directory);
    // The directory is a path on this host: only this process and peers on
    // this host may name one.
    TaviRequestOrigin const* origin = currentRequestOrigin();
    if (origin != nullptr && !origin->loopback) {
        const std::string function(request.getMethodName());
        instance_->getLogger().logError(msg::kCheckpointRefusedRemoteLine, function.c_str(),
                                        origin->peerAddress.c_str());
        request.setErrorResponse(E_function_not_supported_by_instance, function + msg::kNotForRemotePeers,
                                 std::string());
        instance_->sendResponse(request);
        return;
    }
    std::string reason;
    const TaviErrorCode code = delegate(directory, reason);
    if (code == E_ok)
        request.setVoidResponse();
    else if (reason.empty())
        request.setErrorResponse(code, failureMessage, std::string());
    else
        request.setErrorResponse(code, failureMessage + std::string(msg::kCheckpointReasonSeparator) + reason,
                                 std::string());
    instance_->sendResponse(request);
}

}  // namespace q0lyn
}  // namespace tavi
