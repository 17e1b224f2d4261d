#include "Framework/zg/support/StartupSequence.h"

#include "Framework/zg/support/Messages.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace zg {

namespace {

// Zero-initialised, so usable from the first registration constructor on.
// Touched only on the loading thread at load and at unload.
StartupStep const* registered[StartupSequence::kCapacity];
std::size_t registeredCount;
StartupStep const* made[StartupSequence::kCapacity];
std::size_t madeCount;
bool sequenceMade;

}  // namespace

void StartupSequence::add(StartupStep const* steps, std::size_t count)
{
    assert(!sequenceMade && "load-time steps are added before the sequence runs");
    for (std::size_t i = 0; i < count; ++i) {
        if (registeredCount == kCapacity) {
            // A build fault, found on the first load of a new library.
            std::fputs(msg::kStartupCapacityExceeded, stderr);
            std::abort();
        }
        registered[registeredCount++] = &steps[i];
    }
}

void StartupSequence::makeAll()
{
    if (sequenceMade)
        return;
    // Insertion sort: stable, so steps of one rank keep the order they were added.
    StartupStep const* order[kCapacity];
    for (std::size_t i = 0; i < registeredCount; ++i) {
        std::size_t j = i;
        while (j > 0 && order[j - 1]->rank > registered[i]->rank) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = registered[i];
    }
    sequenceMade = true;
    for (std::size_t i = 0; i < registeredCount; ++i) {
        order[i]->make();
        made[madeCount++] = order[i];
    }
}

void StartupSequence::releaseAll()
{
    while (madeCount > 0) {
        StartupStep const* step = made[--madeCount];
        if (step->release != nullptr)
            step->release();
    }
    sequenceMade = false;
}

bool StartupSequence::isMade()
{
    return sequenceMade;
}

namespace {

__attribute__((constructor(ZG_STARTUP_RUN_PRIORITY))) void makeLoadTimeObjects()
{
    StartupSequence::makeAll();
}

__attribute__((destructor(ZG_STARTUP_RUN_PRIORITY))) void releaseLoadTimeObjects()
{
    StartupSequence::releaseAll();
}

}  // namespace

}  // namespace zg
