#ifndef FRAMEWORK_ENGINE_CHECKPOINTFILES_H
#define FRAMEWORK_ENGINE_CHECKPOINTFILES_H

// One owner's checkpoint (a component's, or the engine's own) saved into or
// restored from the files of a checkpoint folder, "<folder>/<prefix>-<stream>":
// what the engine's save at the end and restore at the start do for each
// owner, and what the debug protocol's checkpoint functions do for one. Each
// failure names the file it concerns and the system's reason, so that the
// caller can say which part of a checkpoint is missing and why.
//
// Simulation thread (the owners' checkpoints run there); never throws.

#include <string>
#include <vector>

namespace cp {
class CheckpointInterface;
}

namespace qor {

/// One failure of an owner's save or restore: the file it concerns (empty
/// for none) and why, a phrase that follows the file's name ("cannot be
/// written: No space left on device").
struct CheckpointFailure
{
    std::string file;
    std::string reason;
};

/// What one owner's save or restore came to.
struct CheckpointOutcome
{
    /// Saved or restored whole.
    bool done = false;
    /// A restore that found no file of the owner in the folder: nothing was
    /// read, the owner is as it was (not done, no failure).
    bool absent = false;
    std::vector<CheckpointFailure> failures;
};

/// Saves `checkpoint` into `folder` under `prefix`. A folder that is not a
/// writable folder fails it before any file is made.
CheckpointOutcome saveCheckpointFiles(cp::CheckpointInterface& checkpoint, std::string const& folder,
                                      std::string const& prefix);
/// Restores `checkpoint` from the files of the first of `prefixes` that has
/// any in `folder` (empty prefixes are passed over); absent when none has.
CheckpointOutcome restoreCheckpointFiles(cp::CheckpointInterface& checkpoint, std::string const& folder,
                                         std::vector<std::string> const& prefixes);

/// "" when a save can write into `folder` (an existing folder this process
/// may write), else the system's reason.
std::string checkpointFolderUnwritable(std::string const& folder);
/// The names in `folder` into *names: "", or the system's reason when the
/// folder cannot be read.
std::string checkpointFolderNames(std::string const& folder, std::vector<std::string>* names);
/// Whether `names` holds a file of `prefix`: "<prefix>-<stream name>".
bool holdsCheckpointOf(std::vector<std::string> const& names, std::string const& prefix);

/// The failures of `owner` as lines, each "<owner>: '<file>' <reason>" or
/// "<owner>: <reason>", without line ends.
std::vector<std::string> checkpointFailureLines(std::string const& owner, CheckpointOutcome const& outcome);

}  // namespace qor

#endif
