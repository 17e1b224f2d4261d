/*
 * Keeps the process-wide stream maker in an atomic function pointer, so a reader gets null or a
 * complete pointer, without locking.
 */
#include "Framework/tavi/adapter/CheckpointStreamMaker.h"

#include <atomic>

namespace tavi {
namespace adapter {

namespace {

std::atomic<CheckpointStreamMaker> g_maker{nullptr};

}  // namespace

void setCheckpointStreamMaker(CheckpointStreamMaker maker)
{
    g_maker.store(maker);
}

CheckpointStreamMaker checkpointStreamMaker()
{
    return g_maker.load();
}

}  // namespace adapter
}  // namespace tavi
