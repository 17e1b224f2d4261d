// The support layer's load-time objects: the process-wide environment mutex,
// this copy's reference on the process-wide singleton table and its handle of
// the process's interrupt request. All are shared with every other framework
// copy of the process and outlive this one.

#include "Framework/zg/support/ProcessInterrupt.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

namespace {

constexpr std::uint32_t kSupportBand = zg::startupBand(1, 0);
constexpr std::uint32_t kRankEnvMutex = kSupportBand + 10;
constexpr std::uint32_t kRankSingletonTable = kSupportBand + 20;
// Resolved before any host can install a signal handler that requests it.
constexpr std::uint32_t kRankProcessInterrupt = kSupportBand + 30;

void makeEnvMutex()
{
    VLMEnvironmentVariables::acquire_env_mutex();
}

void releaseEnvMutex()
{
    // Only this copy's reference goes: other copies may still use the mutex.
    ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<EnvMutex>());
}

void makeTableReference()
{
    ProcessSingleton::getSingletonTable();
}

void releaseTableReference()
{
    ProcessSingleton::releaseSingletonTable();
}

zg::StartupStep const supportSteps[] = {
    {kRankEnvMutex, "environment mutex", &makeEnvMutex, &releaseEnvMutex},
    {kRankSingletonTable, "singleton table reference", &makeTableReference, &releaseTableReference},
    {kRankProcessInterrupt, "process interrupt request", &zg::prepareProcessInterrupt, &zg::releaseProcessInterrupt},
};
zg::StartupSteps supportStepsNode{supportSteps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addSupportSteps()
{
    zg::StartupSequence::add(supportStepsNode);
}

}  // namespace
