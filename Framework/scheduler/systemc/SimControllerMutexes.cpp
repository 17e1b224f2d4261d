#include "Framework/scheduler/systemc/SimControllerMutexes.h"

#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"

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
// The record after this copy gave its reference back: it stays for the copies
// that still use it, reachable from here until the process ends.
simulation_controller_mutexes* retained = nullptr;

// The record is found or made at load, so that every copy of the framework
// shares it before any controller exists; at unload this copy gives its
// reference back (the record itself stays).
constexpr std::uint32_t kSchedulerSystemcBand = zg::startupBand(7, 0);
constexpr std::uint32_t kRankControllerMutexes = kSchedulerSystemcBand + 10;

void makeControllerMutexes()
{
    controller_mutexes();
}

void releaseControllerMutexes()
{
    simulation_controller_mutexes* record = cached.exchange(nullptr, std::memory_order_acq_rel);
    if (record != nullptr) {
        retained = record;
        ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<simulation_controller_mutexes>());
    }
}

zg::StartupStep const steps[] = {
    {kRankControllerMutexes, "simulation-controller mutexes", &makeControllerMutexes, &releaseControllerMutexes},
};

zg::StartupSteps startupSteps{steps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addControllerMutexesSteps()
{
    zg::StartupSequence::add(startupSteps);
}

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
