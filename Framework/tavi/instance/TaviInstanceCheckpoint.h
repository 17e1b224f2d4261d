#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCECHECKPOINT_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCECHECKPOINT_H

#include "Framework/tavi/instance/TaviDelegate.h"

#include <string>

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;
class TaviInstance;

/// Publishes checkpoint_save and checkpoint_restore on one instance and
/// forwards them to the owner's delegates. Attached once, never detached.
/// No lock: attach and set the delegates while the instance is set up; the
/// handlers run on the thread that delivers requests to the instance, and the
/// delegates must be callable from it.
class TaviInstanceCheckpoint
{
public:
    /// (context, checkpoint directory on the machine that runs the instance,
    /// reason): a delegate that fails may say why in the reason (the files
    /// and the system's texts), which the error response's message carries
    /// after the add-on's own.
    using SaveDelegate = TaviDelegate<std::string const&, std::string&>;
    using RestoreDelegate = TaviDelegate<std::string const&, std::string&>;

    /// Attaches at once when `instance` is not null.
    explicit TaviInstanceCheckpoint(TaviInstance* instance = nullptr);
    TaviInstanceCheckpoint(TaviInstanceCheckpoint const&) = delete;
    TaviInstanceCheckpoint& operator=(TaviInstanceCheckpoint const&) = delete;
    /// Unregisters the functions this add-on answers.
    ~TaviInstanceCheckpoint();

    /// Registers both functions on `instance`. A second attach throws
    /// TaviInternalError; so does a name the instance already has (another
    /// checkpoint add-on), in which case this add-on stays attached with what
    /// was registered before the failing name.
    void attachTo(TaviInstance* instance);
    TaviInstance* getInstance() const { return instance_; }

    /// A call uses the delegate current when it arrives.
    void setSaveDelegate(SaveDelegate const& delegate) { saveDelegate_ = delegate; }
    void setRestoreDelegate(RestoreDelegate const& delegate) { restoreDelegate_ = delegate; }

    void handleCheckpointSave(TaviIncomingRequest& request);
    void handleCheckpointRestore(TaviIncomingRequest& request);

private:
    void handle(TaviIncomingRequest& request, SaveDelegate const& delegate, char const* failureMessage);

    TaviInstance* instance_ = nullptr;
    SaveDelegate saveDelegate_;
    RestoreDelegate restoreDelegate_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
