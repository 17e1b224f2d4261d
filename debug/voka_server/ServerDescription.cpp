#include "debug/voka_server/ServerDescription.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vexal {

namespace ServerDescription_cpp {

constexpr size_t kHostNameMax = 99;
constexpr size_t kDirectoryMax = 256;

std::string startTimeText()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // The standard library's time-to-text form, without its line end.
    size_t const n = std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return std::string(text, n);
}

}  // namespace ServerDescription_cpp

ServerDescription::ServerDescription(std::string fileName)
    : processId_(std::to_string(::getpid())), userName_("Unknown"), startTime_(ServerDescription_cpp::startTimeText()),
      programName_("plovan"), fileName_(std::move(fileName))
{
    using namespace ServerDescription_cpp;
    char host[kHostNameMax + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        hostName_ = host;
    char directory[kDirectoryMax + 1] = {};
    if (::getcwd(directory, sizeof directory) != nullptr)
        workingDirectory_ = directory;
}

void ServerDescription::addTarget(TargetEntry const& entry)
{
    for (auto it = targets_.begin(); it != targets_.end(); ++it) {
        if (it->instanceName == entry.instanceName) {
            targets_.erase(it);
            break;
        }
    }
    targets_.push_back(entry);
}

void ServerDescription::removeFile() const
{
    std::string directory;
    std::string const path = VLMEnvironmentVariables::get_env_if_present("PLOVANPATH", directory, true)
                                 ? directory + "/" + fileName_
                                 : fileName_;
    struct stat info
    {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(path.c_str());
}

}  // namespace vexal
