#include "Framework/zg/support/OSSpawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// posix_spawn file actions, attributes and the argument array, made before
// the intermediate process exists so that it only makes system calls.
class SpawnPlan
{
public:
    explicit SpawnPlan(std::vector<std::string> const& arguments)
    {
        argv_.reserve(arguments.size() + 1);
        for (std::string const& argument : arguments)
            argv_.push_back(const_cast<char*>(argument.c_str()));
        argv_.push_back(nullptr);
        ready_ = posix_spawn_file_actions_init(&actions_) == 0;
        if (!ready_)
            return;
        if (posix_spawnattr_init(&attributes_) != 0) {
            posix_spawn_file_actions_destroy(&actions_);
            ready_ = false;
            return;
        }
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ready_ = posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0 &&
                 posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
                 posix_spawnattr_setflags(&attributes_,
                                          POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnPlan()
    {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnPlan(SpawnPlan const&) = delete;
    SpawnPlan& operator=(SpawnPlan const&) = delete;

    bool ready() const { return ready_; }
    int spawn() const
    {
        pid_t child = 0;
        return posix_spawnp(&child, argv_[0], &actions_, &attributes_, argv_.data(), environ);
    }

private:
    std::vector<char*> argv_;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool ready_ = false;
};

}  // namespace

bool os_spawn_detached(std::vector<std::string> const& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    SpawnPlan const plan(arguments);
    if (!plan.ready())
        return false;
    // An intermediate process starts the program and ends at once, so the
    // program is adopted by the system and reaped there; its exit status
    // tells whether the start succeeded (posix_spawnp reports a failed exec).
    pid_t const intermediate = fork();
    if (intermediate < 0)
        return false;
    if (intermediate == 0)
        _exit(plan.spawn() == 0 ? 0 : 1);
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(intermediate, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited == intermediate && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
