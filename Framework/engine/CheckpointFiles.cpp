/*
 * Saves or restores one owner's state as files in a checkpoint folder. Both directions check the
 * folder first and then go through runOwner, which creates a QORStreamInterface for the folder and
 * prefix, lets the checkpoint object do its work and turns stream failures, exceptions and a plain
 * false into one CheckpointOutcome. A restore also picks the prefix from the names found in the
 * folder. checkpointFailureLines turns an outcome into printable lines.
 */
#include "Framework/engine/CheckpointFiles.h"

#include "Framework/engine/Messages.h"
#include "Framework/engine/QORStreamInterface.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace text = engine_msg;

namespace checkpoint_files_detail {

/// A reason as one line: the line ends some texts carry are dropped.
std::string oneLine(std::string reason)
{
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

CheckpointOutcome runOwner(cp::CheckpointInterface& checkpoint, bool restoring, std::string const& folder,
                           std::string const& prefix)
{
    QORStreamInterface streams(folder, prefix);
    bool done = false;
    std::string thrown;
    // A checkpoint object of another kind than cp::BaseCheckpoint may throw:
    // the walk over the owners goes on after it.
    try {
        done = restoring ? checkpoint.restoreState(&streams) : checkpoint.saveState(&streams);
    } catch (std::exception const& error) {
        thrown = error.what();
    } catch (...) {
        thrown = text::kCheckpointUnknownException;
    }
    // The streams are closed before their failures are read, so that one noted at closing would
    // count too.
    streams.closeAll();
    CheckpointOutcome outcome;
    for (QORStreamInterface::Failure const& failure : streams.failures())
        outcome.failures.push_back({failure.file, failure.reason});
    // The owner's own reason, where no file said why.
    if (!done && outcome.failures.empty()) {
        // An exception's text comes first, then the last failure a cp::BaseCheckpoint kept, then a
        // general text, so a failed owner leaves at least one entry.
        std::string message = thrown;
        std::string stream;
        if (auto const* base = dynamic_cast<cp::BaseCheckpoint const*>(&checkpoint);
            base != nullptr && message.empty()) {
            message = base->lastFailure().message;
            stream = base->lastFailure().stream;
        }
        if (message.empty())
            message = text::kCheckpointNoReason;
        outcome.failures.push_back(
            {stream.empty() ? std::string() : streams.path(stream),
             tq::formatString(restoring ? text::kOwnerNotRestored : text::kOwnerNotSaved, oneLine(message).c_str())});
    }
    // A failure on any file overrules an owner that reported success.
    outcome.done = done && outcome.failures.empty();
    return outcome;
}

}  // namespace checkpoint_files_detail

namespace cfd = checkpoint_files_detail;

CheckpointOutcome saveCheckpointFiles(cp::CheckpointInterface& checkpoint, std::string const& folder,
                                      std::string const& prefix)
{
    std::string const problem = checkpointFolderUnwritable(folder);
    if (!problem.empty()) {
        CheckpointOutcome outcome;
        outcome.failures.push_back(
            {std::string(), tq::formatString(text::kSaveFolderRefused, folder.c_str(), problem.c_str())});
        return outcome;
    }
    return cfd::runOwner(checkpoint, false, folder, prefix);
}

CheckpointOutcome restoreCheckpointFiles(cp::CheckpointInterface& checkpoint, std::string const& folder,
                                         std::vector<std::string> const& prefixes)
{
    std::vector<std::string> names;
    std::string const problem = checkpointFolderNames(folder, &names);
    if (!problem.empty()) {
        CheckpointOutcome outcome;
        outcome.failures.push_back(
            {std::string(), tq::formatString(text::kRestoreFolderRefused, folder.c_str(), problem.c_str())});
        return outcome;
    }
    // The order of prefixes is their priority: the first with a file is used, and if its restore
    // fails no later one is tried.
    for (std::string const& prefix : prefixes) {
        if (!prefix.empty() && holdsCheckpointOf(names, prefix))
            return cfd::runOwner(checkpoint, true, folder, prefix);
    }
    CheckpointOutcome outcome;
    outcome.absent = true;
    return outcome;
}

std::string checkpointFolderUnwritable(std::string const& folder)
{
    struct stat status
    {};
    // stat follows symbolic links, so a link to a folder is accepted.
    if (::stat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    // Making a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

std::string checkpointFolderNames(std::string const& folder, std::vector<std::string>* names)
{
    names->clear();
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return std::strerror(errno);
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        dirent const* const entry = ::readdir(listing);
        if (entry == nullptr)
            break;
        std::string const name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    // Taken before closedir, which may change errno. Names read before an error stay in *names.
    int const error = errno;
    ::closedir(listing);
    return error != 0 ? std::strerror(error) : std::string();
}

// The dash must follow the prefix directly and something must follow the dash. For prefix "top"
// the name "top-regs" passes "regs" on to isStreamName, while "top.cpu-regs" fails at its fourth
// character.
bool holdsCheckpointOf(std::vector<std::string> const& names, std::string const& prefix)
{
    for (std::string const& name : names) {
        if (name.size() > prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
            name[prefix.size()] == '-' && QORStreamInterface::isStreamName(name.c_str() + prefix.size() + 1))
            return true;
    }
    return false;
}

// A successful or absent outcome gives no lines, since neither carries failures.
std::vector<std::string> checkpointFailureLines(std::string const& owner, CheckpointOutcome const& outcome)
{
    std::vector<std::string> lines;
    for (CheckpointFailure const& failure : outcome.failures) {
        lines.push_back(failure.file.empty()
                            ? tq::formatString(text::kCheckpointOwnerFailure, owner.c_str(), failure.reason.c_str())
                            : tq::formatString(text::kCheckpointFileFailure, owner.c_str(), failure.file.c_str(),
                                               failure.reason.c_str()));
    }
    return lines;
}

}  // namespace qor
