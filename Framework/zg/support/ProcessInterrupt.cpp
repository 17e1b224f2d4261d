#include "Framework/zg/support/ProcessInterrupt.h"

#include "Framework/zg/support/SingletonTable.h"

#include <atomic>
#include <string>

namespace zg {

/// The shared flag; its type names its singleton-table entry.
struct ProcessInterruptFlag
{
    std::atomic<bool> requested{false};
    std::atomic<unsigned> requests{0};
};

}  // namespace zg

namespace {

// This copy's handle of the shared flag, and the request made before it was
// resolved. A request stores `requestedHere` and then reads the handle;
// resolving stores the handle and then reads `requestedHere`: with both in
// sequentially consistent order one of the two always reaches the flag.
std::atomic<zg::ProcessInterruptFlag*> sharedFlag{nullptr};
std::atomic<bool> requestedHere{false};
std::atomic<unsigned> requestsHere{0};

// Raises the shared count to at least `count`; lock-free, for the signal
// handler too.
void raiseSharedCount(zg::ProcessInterruptFlag& flag, unsigned count)
{
    unsigned seen = flag.requests.load();
    while (seen < count && !flag.requests.compare_exchange_weak(seen, count)) {
    }
}

void* createFlag()
{
    // Never freed: a copy that outlives the one that made it still reads it.
    return new zg::ProcessInterruptFlag;
}

zg::ProcessInterruptFlag* resolvedFlag()
{
    zg::ProcessInterruptFlag* flag = sharedFlag.load();
    if (flag != nullptr)
        return flag;
    std::string const key = ProcessSingleton::keyOf<zg::ProcessInterruptFlag>();
    flag = static_cast<zg::ProcessInterruptFlag*>(ProcessSingleton::findOrInsertEntry(key, &createFlag));
    zg::ProcessInterruptFlag* expected = nullptr;
    // One reference per copy: a thread that lost the race gives its own back.
    if (!sharedFlag.compare_exchange_strong(expected, flag))
        ProcessSingleton::releaseEntry(key);
    flag = sharedFlag.load();
    if (requestedHere.load()) {
        flag->requested.store(true);
        raiseSharedCount(*flag, requestsHere.load());
    }
    return flag;
}

}  // namespace

namespace zg {

void prepareProcessInterrupt()
{
    (void)resolvedFlag();
}

void releaseProcessInterrupt()
{
    if (sharedFlag.load() != nullptr)
        ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<ProcessInterruptFlag>());
}

void requestProcessInterrupt()
{
    unsigned const count = requestsHere.fetch_add(1) + 1;
    requestedHere.store(true);
    if (ProcessInterruptFlag* const flag = sharedFlag.load()) {
        flag->requested.store(true);
        raiseSharedCount(*flag, count);
    }
}

bool processInterruptRequested()
{
    return requestedHere.load() || resolvedFlag()->requested.load();
}

unsigned processInterruptCount()
{
    unsigned const here = requestsHere.load();
    unsigned const shared = resolvedFlag()->requests.load();
    return here > shared ? here : shared;
}

}  // namespace zg
