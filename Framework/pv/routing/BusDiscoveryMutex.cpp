#include "Framework/pv/routing/BusDiscoveryMutex.h"

#include "Framework/zg/support/SingletonTable.h"

#include <atomic>

namespace BusDiscoveryMutex_cpp {

// The object's name in the singleton table, the same in every framework copy.
constexpr char const kKey[] = "BusDiscoveryMutex";

// Runs under the singleton table's lock.
void* create()
{
    auto* object = new BusDiscoveryMutex;
    os_mutex_create(&object->mutex);
    return object;
}

std::atomic<BusDiscoveryMutex*> cached{nullptr};
// This copy holds one reference from its first use until its unload step.
bool referenceHeld = false;

}  // namespace BusDiscoveryMutex_cpp

BusDiscoveryMutex& BusDiscoveryMutex::instance()
{
    namespace here = BusDiscoveryMutex_cpp;
    if (BusDiscoveryMutex* object = here::cached.load(std::memory_order_acquire))
        return *object;
    auto* object = static_cast<BusDiscoveryMutex*>(ProcessSingleton::findOrInsertEntry(here::kKey, &here::create));
    BusDiscoveryMutex* expected = nullptr;
    // One reference per copy: a thread that lost the race gives its own back.
    if (here::cached.compare_exchange_strong(expected, object))
        here::referenceHeld = true;
    else
        ProcessSingleton::releaseEntry(here::kKey);
    return *here::cached.load(std::memory_order_acquire);
}

void BusDiscoveryMutex::detach()
{
    namespace here = BusDiscoveryMutex_cpp;
    // The pointer stays cached for late users; the object is never freed.
    if (here::cached.load(std::memory_order_acquire) != nullptr && here::referenceHeld) {
        here::referenceHeld = false;
        ProcessSingleton::releaseEntry(here::kKey);
    }
}
