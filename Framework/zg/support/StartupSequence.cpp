#include "Framework/zg/support/StartupSequence.h"

#include <cassert>

namespace zg {

namespace {

// Zero-initialised, so usable from the first registration constructor on.
// Touched only on the loading thread at load and at unload.
StartupSteps* firstSteps;
StartupSteps* lastSteps;
std::size_t madeCount;
bool sequenceMade;

// A step's place in the load order: its rank, then its place among all
// registered steps (ordinal), which keeps steps of one rank in the order in
// which they were added.
struct Position
{
    std::uint32_t rank;
    std::size_t ordinal;
};

bool before(Position a, Position b)
{
    return a.rank < b.rank || (a.rank == b.rank && a.ordinal < b.ordinal);
}

struct Found
{
    StartupStep const* step;
    Position position;
};

// The nearest step after `after` in the load order (the first one when `after`
// is null), or, when `backwards`, the nearest one before it (the last one when
// null). A library has a few dozen steps: a walk over all of them per step
// costs nothing at load and needs no memory of its own.
Found nearest(Position const* from, bool backwards)
{
    Found found{nullptr, {0, 0}};
    std::size_t ordinal = 0;
    for (StartupSteps const* node = firstSteps; node != nullptr; node = node->next) {
        for (std::size_t i = 0; i < node->count; ++i, ++ordinal) {
            Position const here{node->steps[i].rank, ordinal};
            bool const beyond = from == nullptr || (backwards ? before(here, *from) : before(*from, here));
            bool const nearer =
                found.step == nullptr || (backwards ? before(found.position, here) : before(here, found.position));
            if (beyond && nearer)
                found = Found{&node->steps[i], here};
        }
    }
    return found;
}

}  // namespace

void StartupSequence::add(StartupSteps& steps)
{
    assert(!sequenceMade && "load-time steps are added before the sequence runs");
    assert(steps.next == nullptr && &steps != lastSteps && "a node is added once");
    if (lastSteps == nullptr)
        firstSteps = &steps;
    else
        lastSteps->next = &steps;
    lastSteps = &steps;
}

void StartupSequence::makeAll()
{
    if (sequenceMade)
        return;
    sequenceMade = true;
    Position last{0, 0};
    for (Found next = nearest(nullptr, false); next.step != nullptr; next = nearest(&last, false)) {
        next.step->make();
        ++madeCount;
        last = next.position;
    }
}

void StartupSequence::releaseAll()
{
    // Everything registered was made, so the made steps are the whole order.
    Position last{0, 0};
    for (Found next = nearest(nullptr, true); madeCount > 0 && next.step != nullptr; next = nearest(&last, true)) {
        if (next.step->release != nullptr)
            next.step->release();
        --madeCount;
        last = next.position;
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
