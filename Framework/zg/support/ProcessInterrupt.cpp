#include "Framework/zg/support/ProcessInterrupt.h"

#include "Framework/zg/support/SingletonTable.h"

#include <atomic>
#include <string>

namespace zg {

/// The shared flag; its type names its singleton-table entry.
struct ProcessInterruptFlag
{
    std::atomic<bool> requested{false};
};

}  // namespace zg

namespace {

// This copy's handle of the shared flag, and the request made before it was
// resolved. A request stores `requestedHere` and then reads the handle;
// resolving stores the handle and then reads `requestedHere`: with both in
// sequentially consistent order one of the two always reaches the flag.
std::atomic<zg::ProcessInterruptFlag*> sharedFlag{nullptr};
std::atomic<bool> requestedHere{false};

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
    if (requestedHere.load())
        flag->requested.store(true);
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
    requestedHere.store(true);
    if (ProcessInterruptFlag* const flag = sharedFlag.load())
        flag->requested.store(true);
}

bool processInterruptRequested()
{
    return requestedHere.load() || resolvedFlag()->requested.load();
}

}  // namespace zg
