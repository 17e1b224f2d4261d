// One copy of the framework's singleton and environment code in a shared
// library of its own, as a plug-in that compiles in its own copy carries it.
// The test loads two such libraries and compares what each copy finds.

#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/ProcessInterrupt.h"
#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <atomic>
#include <cstdint>

#define COPY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Threads of both copies acquire the probe at once: the first caller that
// passes a counter sets it, the others only read it. The counter itself is
// written once, by whichever thread destroys the probe, and read by the test
// after that thread released its pointer.
struct Probe
{
    Probe() : destroyed(nullptr), magic(0x50524F42U) {}
    ~Probe()
    {
        if (int* counter = destroyed.load(std::memory_order_acquire))
            ++*counter;
        magic = 0;
    }
    std::atomic<int*> destroyed;
    std::uint32_t magic;
};

}  // namespace

COPY_EXPORT void* copy_globalData()
{
    return zg::GlobalData::instance();
}

COPY_EXPORT void* copy_parameterLog()
{
    return &zg::GlobalData::parameterLog();
}

COPY_EXPORT void* copy_envMutex()
{
    VLMEnvironmentVariables::is_env_present("PATH");
    return ProcessSingleton::findEntry(ProcessSingleton::keyOf<EnvMutex>(), false);
}

COPY_EXPORT void copy_requestInterrupt()
{
    zg::requestProcessInterrupt();
}

COPY_EXPORT bool copy_interruptRequested()
{
    return zg::processInterruptRequested();
}

COPY_EXPORT void* copy_singletonTable()
{
    return ProcessSingleton::getSingletonTable();
}

// A pointer to the process-wide probe under name; destroyed counts its destruction.
COPY_EXPORT void* copy_acquire(char const* name, int* destroyed)
{
    auto* pointer = new ProcessSingleton::Pointer<Probe>(name);
    if (destroyed != nullptr) {
        int* expected = nullptr;
        (*pointer)->destroyed.compare_exchange_strong(expected, destroyed, std::memory_order_acq_rel);
    }
    return pointer;
}

COPY_EXPORT void* copy_object(void* pointer)
{
    return static_cast<ProcessSingleton::Pointer<Probe>*>(pointer)->get();
}

COPY_EXPORT bool copy_usesExternal(void* pointer)
{
    return static_cast<ProcessSingleton::Pointer<Probe>*>(pointer)->usesExternalRegistry();
}

COPY_EXPORT std::uint32_t copy_magic(void* object)
{
    return static_cast<Probe*>(object)->magic;
}

COPY_EXPORT void copy_release(void* pointer)
{
    delete static_cast<ProcessSingleton::Pointer<Probe>*>(pointer);
}
