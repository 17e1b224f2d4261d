/*
 * Makes the framework's load-time objects and hands them out through small accessors. A load-time
 * function registers a table of ranked steps with StartupSequence, pairing make functions with the
 * release functions that undo them. The pattern and the handshake are built in static raw storage
 * and belong to this copy, while the null port and the controller mutexes are entries of the
 * process-wide singleton table, on which this copy takes and gives back references. The null port
 * can also be made on demand, ahead of its step.
 */
#include "Framework/zg/objects/StartupObjects.h"

#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <atomic>
#include <cassert>
#include <new>

namespace {

// Storage of the objects this copy makes and destroys itself. Zero-initialised,
// so nothing here waits for a C++ static constructor.
alignas(std::regex) unsigned char patternStorage[sizeof(std::regex)];
bool patternMade;

// Raw bytes have no static destructor, so releaseHandshake alone decides whether the thread object
// is destroyed.
alignas(StartHandshake) unsigned char handshakeStorage[sizeof(StartHandshake)];
bool handshakeMade;

// The null port: the singleton's pointer, whether this copy holds a reference
// on it, and the cached pointer that port lookup hands out.
std::mutex nullPortLock;
zg::Port* nullPortSingleton;
// Guarded by nullPortLock. It limits this copy to one table reference at a time, however often the
// port is looked up.
bool nullPortReferenced;
std::atomic<zg::Port*> cachedNullPort{nullptr};

simulation_controller_mutexes* controllerMutexes;

void makeEnvMutex()
{
    VLMEnvironmentVariables::acquire_env_mutex();
}

void releaseEnvMutex()
{
    ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<EnvMutex>());
}

void makePattern()
{
    // The pattern needs at least one character between the brackets: "$<cpu*>" matches with "cpu*"
    // as group 1, while "$<>" does not match.
    new (patternStorage) std::regex("\\$<([^>]+)>", std::regex::ECMAScript);
    patternMade = true;
}

void releasePattern()
{
    // Cleared before the destructor runs, so that the assert in the accessor catches later
    // callers.
    patternMade = false;
    std::launder(reinterpret_cast<std::regex*>(patternStorage))->~basic_regex();
}

void makeTableReference()
{
    ProcessSingleton::getSingletonTable();
}

void releaseTableReference()
{
    ProcessSingleton::releaseSingletonTable();
}

void* createNullPort()
{
    // The table carries a void pointer that findOrMakeNullPort casts back to zg::Port*, so the
    // conversion must start from exactly that type; the address of a NullPort need not equal that
    // of its Port base.
    return static_cast<zg::Port*>(new zg::NullPort);
}

zg::Port* findOrMakeNullPort()
{
    std::lock_guard<std::mutex> guard(nullPortLock);
    if (!nullPortReferenced) {
        void* found = ProcessSingleton::findOrInsertEntry(ProcessSingleton::keyOf<zg::NullPort>(), &createNullPort);
        nullPortSingleton = static_cast<zg::Port*>(found);
        nullPortReferenced = true;
    }
    return nullPortSingleton;
}

void makeNullPortSingleton()
{
    findOrMakeNullPort();
}

void releaseNullPortSingleton()
{
    std::lock_guard<std::mutex> guard(nullPortLock);
    if (!nullPortReferenced)
        return;
    // The port stays: ports of every copy may still point at it.
    ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<zg::NullPort>());
    nullPortReferenced = false;
}

void makeNullPortCache()
{
    // The release store pairs with the acquire load in loadedNullPort, so a thread that sees the
    // pointer also sees a fully built port.
    cachedNullPort.store(findOrMakeNullPort(), std::memory_order_release);
}

void makeHandshake()
{
    new (handshakeStorage) StartHandshake;
    handshakeMade = true;
}

void releaseHandshake()
{
    auto* handshake = std::launder(reinterpret_cast<StartHandshake*>(handshakeStorage));
    // Destroying a joinable std::thread calls std::terminate, so the destructor below may run only
    // after a join.
    if (handshake->systemCThread.joinable()) {
        // Unloaded while the SystemC thread still runs: let it go and leave the
        // mutex and condition it may still use in place.
        handshake->systemCThread.detach();
        // handshakeMade stays true on this path, in keeping with the object left alive in the
        // storage.
        return;
    }
    handshakeMade = false;
    handshake->~StartHandshake();
}

void* createControllerMutexes()
{
    auto* mutexes = new simulation_controller_mutexes;
    // Both mutexes are created before the pointer is returned, so the table never receives an
    // object that is half set up.
    os_mutex_create(&mutexes->callbacks);
    os_mutex_create(&mutexes->status);
    return mutexes;
}

void makeControllerMutexes()
{
    controllerMutexes = static_cast<simulation_controller_mutexes*>(ProcessSingleton::findOrInsertEntry(
        ProcessSingleton::keyOf<simulation_controller_mutexes>(), &createControllerMutexes));
}

void releaseControllerMutexes()
{
    ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<simulation_controller_mutexes>());
}

// The cache step has nothing to release: it takes no reference beyond the one
// releaseNullPortSingleton gives back.
zg::StartupStep const frameworkSteps[] = {
    {zg::kRankEnvMutex, "environment mutex", &makeEnvMutex, &releaseEnvMutex},
    {zg::kRankWildcardParameterPattern, "wildcard parameter pattern", &makePattern, &releasePattern},
    {zg::kRankSingletonTable, "singleton table reference", &makeTableReference, &releaseTableReference},
    {zg::kRankNullPortSingleton, "null port", &makeNullPortSingleton, &releaseNullPortSingleton},
    {zg::kRankNullPortCache, "null port for absent ports", &makeNullPortCache, nullptr},
    {zg::kRankStartHandshake, "start handshake", &makeHandshake, &releaseHandshake},
    {zg::kRankSimulationControllerMutexes, "simulation-controller mutexes", &makeControllerMutexes,
     &releaseControllerMutexes},
};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addFrameworkSteps()
{
    zg::StartupSequence::add(frameworkSteps, sizeof frameworkSteps / sizeof frameworkSteps[0]);
}

}  // namespace

namespace zg {

Port* loadedNullPort()
{
    if (Port* port = cachedNullPort.load(std::memory_order_acquire))
        return port;
    // Several threads may find the cache empty at once. The lock in findOrMakeNullPort gives them
    // all the same port, so storing it repeatedly does no harm.
    Port* port = findOrMakeNullPort();
    cachedNullPort.store(port, std::memory_order_release);
    return port;
}

StartHandshake& startHandshake()
{
    assert(handshakeMade && "the start handshake exists from load to unload");
    return *std::launder(reinterpret_cast<StartHandshake*>(handshakeStorage));
}

simulation_controller_mutexes* loadedSimulationControllerMutexes()
{
    // Null until the load step has run; unlike loadedNullPort, this accessor makes nothing on
    // demand.
    return controllerMutexes;
}

}  // namespace zg

namespace qor {

std::regex const& wildcardParameterPattern()
{
    assert(patternMade && "the wildcard parameter pattern exists from load to unload");
    return *std::launder(reinterpret_cast<std::regex*>(patternStorage));
}

}  // namespace qor
