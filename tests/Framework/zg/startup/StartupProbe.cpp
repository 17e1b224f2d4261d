// A library with its own framework copy, as Kelvane or a plug-in carries one.
// Observer steps placed between the framework's load-time objects report what
// the process's singleton table holds at that point, at load and at unload, to
// the recorder whose address the loading test puts in STARTUP_PROBE_RECORDER.

#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/objects/StartupObjects.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef void (*Recorder)(char const* line);

Recorder recorder()
{
    char const* text = std::getenv("STARTUP_PROBE_RECORDER");
    void* address = nullptr;
    if (text == nullptr || std::sscanf(text, "%p", &address) != 1)
        return nullptr;
    return reinterpret_cast<Recorder>(address);
}

long countOf(std::string const& key)
{
    ProcessSingleton::SingletonTable* table = ProcessSingleton::getSingletonTable();
    os_lock_guard guard(table->lock, "startup probe");
    ProcessSingleton::TableEntry* entry = table->map.find(key);
    return entry != nullptr ? static_cast<long>(entry->count) : 0;
}

void report(char const* when, unsigned rank)
{
    Recorder record = recorder();
    if (record == nullptr)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "%s %u: env %ld, null port %ld, controller %ld", when, rank,
                  countOf(ProcessSingleton::keyOf<EnvMutex>()), countOf(ProcessSingleton::keyOf<zg::NullPort>()),
                  countOf(ProcessSingleton::keyOf<simulation_controller_mutexes>()));
    record(line);
}

template<unsigned Rank>
void makeObserver()
{
    report("make", Rank);
}

template<unsigned Rank>
void releaseObserver()
{
    report("release", Rank);
}

template<unsigned Rank>
constexpr zg::StartupStep observer()
{
    return {Rank, "observer", &makeObserver<Rank>, &releaseObserver<Rank>};
}

zg::StartupStep const observers[] = {
    observer<2100>(), observer<150>(), observer<250>(), observer<750>(), observer<1950>(),
};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addObservers()
{
    zg::StartupSequence::add(observers, sizeof observers / sizeof observers[0]);
}

}  // namespace

PROBE_EXPORT void* probe_nullPort()
{
    if (Recorder record = recorder())
        record("export called");
    return zg::Port::nullPort();
}
