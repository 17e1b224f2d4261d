#ifndef DEBUG_VOKA_SERVER_SERVERDESCRIPTION_H
#define DEBUG_VOKA_SERVER_SERVERDESCRIPTION_H

#include <string>
#include <vector>

namespace vexal {

/// One target as the connection server lists it.
class TargetEntry
{
public:
    std::string targetName;
    std::string instanceName;
    /// The port as text ("6666" for every target of this system).
    std::string port;
};

/// Who the server is (process, host, directory, start time) and which
/// targets it offers; also names the description file that the registry
/// removes at stop. Filled when made; the list changes only before
/// connections are accepted.
class ServerDescription
{
public:
    explicit ServerDescription(std::string fileName);

    /// Replaces an entry of the same instance name (exact comparison); the
    /// new entry goes to the end.
    void addTarget(TargetEntry const& entry);
    std::vector<TargetEntry> const& targets() const { return targets_; }

    /// Deletes the description file that another program may have left: in
    /// the directory PLOVANPATH names, else the working directory. Only a
    /// regular file is deleted (a link, a FIFO or a directory of that name
    /// stays) and nothing is opened, so no special file can hold the stop up.
    void removeFile() const;

    std::string const& processId() const { return processId_; }
    std::string const& hostName() const { return hostName_; }
    std::string const& userName() const { return userName_; }
    std::string const& startTime() const { return startTime_; }
    std::string const& workingDirectory() const { return workingDirectory_; }
    std::string const& programName() const { return programName_; }
    std::string const& fileName() const { return fileName_; }

private:
    std::vector<TargetEntry> targets_;
    std::string processId_;
    std::string hostName_;
    std::string userName_;
    std::string startTime_;
    std::string workingDirectory_;
    std::string programName_;
    std::string fileName_;
};

}  // namespace vexal

#endif
