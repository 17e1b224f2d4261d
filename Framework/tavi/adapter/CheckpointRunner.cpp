/*
 * Keeps the process-wide checkpoint runner in one atomic function pointer, so setting and fetching
 * it need no lock.
 */
#include "Framework/tavi/adapter/CheckpointRunner.h"

#include <atomic>

namespace tavi {
namespace adapter {

namespace {

std::atomic<CheckpointRunner> g_runner{nullptr};

}  // namespace

void setCheckpointRunner(CheckpointRunner runner)
{
    g_runner.store(runner);
}

CheckpointRunner checkpointRunner()
{
    return g_runner.load();
}

}  // namespace adapter
}  // namespace tavi
