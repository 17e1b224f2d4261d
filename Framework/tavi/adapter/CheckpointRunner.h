#ifndef FRAMEWORK_TAVI_ADAPTER_CHECKPOINTRUNNER_H
#define FRAMEWORK_TAVI_ADAPTER_CHECKPOINTRUNNER_H

#include <string>

namespace cp {
class CheckpointInterface;
}

namespace tavi {
namespace adapter {

/// What one component's checkpoint save or restore came to: done whole, or
/// why not (naming the component, each file concerned and the system's
/// reason).
struct CheckpointRun
{
    bool done = false;
    std::string reason;
};

/// Saves (restoring false) or restores a component's checkpoint through the
/// files of `directory`, named as the engine's own save at the end names
/// them (the instance name of the target whose checkpoint it is); a restore
/// that finds none of those reads the files of `registeredName` (the
/// component's debug-protocol instance, under whose name they were saved
/// before). Never throws; runs on the simulation thread.
using CheckpointRunner = CheckpointRun (*)(cp::CheckpointInterface& checkpoint, bool restoring,
                                           std::string const& directory, std::string const& registeredName);

/// Installs the runner that the component adapters' checkpoint_save and
/// checkpoint_restore use; the simulation engine, which owns the checkpoint
/// files, sets it while it starts. Null (the default) makes both answer
/// their checkpoint error codes. Any thread may call.
void setCheckpointRunner(CheckpointRunner runner);
CheckpointRunner checkpointRunner();

}  // namespace adapter
}  // namespace tavi

#endif
