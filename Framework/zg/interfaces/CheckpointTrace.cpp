#include "Framework/zg/interfaces/CheckpointTrace.h"

#include <atomic>

namespace cp {

namespace {

std::atomic<CheckpointTraceFactory> g_factory{nullptr};

}  // namespace

CheckpointTrace::~CheckpointTrace() = default;

void setCheckpointTraceFactory(CheckpointTraceFactory factory)
{
    g_factory.store(factory);
}

CheckpointTraceFactory checkpointTraceFactory()
{
    return g_factory.load();
}

}  // namespace cp
