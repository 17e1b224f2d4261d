#ifndef FRAMEWORK_VOKA_LOGGER_VOKALOGGERSET_H
#define FRAMEWORK_VOKA_LOGGER_VOKALOGGERSET_H

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexal {
class VOKA;
}

namespace VOKA2Logger {

class VOKALogger;

/// The call loggers of one simulation, one per debug target. Every path that
/// reaches a target while call logging is on (the host's, the Tavi adapter's,
/// a remote debug-interface server's) asks here for the target's interface,
/// so that all of a target's calls land in one log and no log file is opened
/// twice (a second open would cut the first log off).
///
/// A target's logger is made on its first lookup, writing
/// "VOKAlog-<name>-<pid>.xml" in the current directory, and lives as long as
/// the set: whoever was handed it may call it until then. The owner of the
/// target list names its targets first (`name`): the log then carries that
/// name whichever path looks the target up first, under whatever name. Lookups may come
/// from any thread. The targets must outlive the set.
class VOKALoggerSet
{
public:
    VOKALoggerSet();
    /// Deletes the loggers, last made first; no call may be in progress on
    /// any of them.
    ~VOKALoggerSet();
    VOKALoggerSet(VOKALoggerSet const&) = delete;
    VOKALoggerSet& operator=(VOKALoggerSet const&) = delete;

    /// The logger of `target`, made with the log file name "VOKAlog-" and
    /// the target's given name (`name` below), else `name` here, on the
    /// first lookup of the target; a later lookup answers the
    /// same logger whatever name it gives. Null for a null target. Names
    /// belong to one target each: a name that another target's logger
    /// writes gets the target itself, unlogged, rather than a second writer
    /// of that file.
    vexal::VOKA* logged(vexal::VOKA* target, std::string const& name);
    /// The name the log of `target` takes when it is made, in place of the
    /// name its first lookup gives; a target logged already keeps its log.
    /// Null targets are ignored.
    void name(vexal::VOKA* target, std::string const& name);
    /// The set that every path of the process asks: the simulation's, once
    /// it made one (null before). A remote debug-interface server that finds
    /// none uses a set of its own. Any thread.
    static VOKALoggerSet* shared();
    /// Makes set the shared one (null clears it); the set stays valid as long
    /// as it is shared.
    static void share(VOKALoggerSet* set);

    /// The number of loggers made.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    struct Entry;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::map<vexal::VOKA const*, std::string> names_;
};

}  // namespace VOKA2Logger

#endif
