#include "Framework/scheduler/systemc/SimControllerMutexes.h"

#include "Framework/zg/support/SingletonTable.h"

#include <atomic>

namespace qor {

namespace sim_controller_mutexes_detail {

// Runs under the singleton table's lock.
void* createRecord()
{
    auto* record = new simulation_controller_mutexes;
    os_mutex_create(&record->callbacks);
    os_mutex_create(&record->status);
    return record;
}

std::atomic<simulation_controller_mutexes*> cached{nullptr};

}  // namespace sim_controller_mutexes_detail

simulation_controller_mutexes* controller_mutexes()
{
    using namespace sim_controller_mutexes_detail;
    simulation_controller_mutexes* record = cached.load(std::memory_order_acquire);
    if (record != nullptr)
        return record;
    std::string const key = ProcessSingleton::keyOf<simulation_controller_mutexes>();
    record = static_cast<simulation_controller_mutexes*>(ProcessSingleton::findOrInsertEntry(key, &createRecord));
    simulation_controller_mutexes* expected = nullptr;
    // One reference per copy: a thread that lost the race gives its own back.
    if (!cached.compare_exchange_strong(expected, record))
        ProcessSingleton::releaseEntry(key);
    return cached.load(std::memory_order_acquire);
}

}  // namespace qor
