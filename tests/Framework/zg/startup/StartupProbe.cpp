// A library with its own framework copy, as Kelvane or a plug-in carries one.
// Observer steps placed between the framework's load-time objects report what
// the process's singleton table holds at that point, and whether this copy's
// allocation mutex exists, at load and at unload, to the recorder whose address
// the loading test puts in STARTUP_PROBE_RECORDER.

#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    std::snprintf(line, sizeof line, "%s %u: env %ld, null port %ld, allocation mutex %d", when, rank,
                  countOf(ProcessSingleton::keyOf<EnvMutex>()), countOf(ProcessSingleton::keyOf<zg::NullPort>()),
                  zg::allocationMutexExists() ? 1 : 0);
    record(line);
}

template <unsigned Rank>
void makeObserver()
{
    report("make", Rank);
}

template <unsigned Rank>
void releaseObserver()
{
    report("release", Rank);
}

template <unsigned Rank>
constexpr zg::StartupStep observer()
{
    return {Rank, "observer", &makeObserver<Rank>, &releaseObserver<Rank>};
}

zg::StartupStep const observers[] = {
    observer<2000>(), observer<1005>(), observer<1015>(), observer<1505>(), observer<1515>(), observer<1555>(),
};
zg::StartupSteps observersNode{observers};

// Seventy steps of one rank, added in one array: each checks that the steps
// before it in the array were made before it, and released after it. The last
// one made and the last one released report the result.
constexpr unsigned kManySteps = 70;
unsigned manyMade;
bool manyInOrder = true;

template <std::size_t I>
void makeOneOfMany()
{
    manyInOrder = manyInOrder && manyMade == I;
    ++manyMade;
    if (Recorder record = recorder(); record != nullptr && I + 1 == kManySteps)
        record(manyInOrder ? "made 70 steps of rank 2500 in the order they were added"
                           : "made 70 steps of rank 2500 out of order");
}

template <std::size_t I>
void releaseOneOfMany()
{
    manyInOrder = manyInOrder && manyMade == I + 1;
    --manyMade;
    if (Recorder record = recorder(); record != nullptr && I == 0)
        record(manyInOrder ? "released 70 steps of rank 2500 in reverse"
                           : "released 70 steps of rank 2500 out of order");
}

struct ManySteps
{
    zg::StartupStep steps[kManySteps];
};

template <std::size_t... I>
constexpr ManySteps manySteps(std::index_sequence<I...>)
{
    return {{{2500, "one of many", &makeOneOfMany<I>, &releaseOneOfMany<I>}...}};
}

constexpr ManySteps many = manySteps(std::make_index_sequence<kManySteps>());
zg::StartupSteps manyNode{many.steps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addObservers()
{
    zg::StartupSequence::add(observersNode);
    zg::StartupSequence::add(manyNode);
}

}  // namespace

PROBE_EXPORT void* probe_nullPort()
{
    if (Recorder record = recorder())
        record("export called");
    return zg::Port::nullPort();
}

// Uses the null port through this copy: asks it to connect and to compare, and
// connects a port with a behaviour to it. Writes what it saw to text.
PROBE_EXPORT void probe_callNullPort(char* text, std::size_t size)
{
    zg::Port* null = zg::Port::nullPort();
    zg::PeerConnector<void(unsigned)> level;
    zg::Port port;
    port.addBehaviour("level", &level);
    bool const connected = zg::Port::connectToWithResult(&port, null);
    std::snprintf(text, size,
                  "%s (%s): connect %d, connectWithResult %d, isCompatibleWith %d; "
                  "a port connects to it %d with %zu links",
                  null->getHierarchicalName().c_str(), null->getTypeName().c_str(), null->connect(&port),
                  null->connectWithResult(&port, zg::ConnectionContext()), null->isCompatibleWith(&port), connected,
                  level.getPeers().size());
}

// The first use of allocateObject and freeObject in this copy, from several
// threads at once. Returns how many objects were allocated and freed.
PROBE_EXPORT unsigned probe_allocateFromThreads(unsigned threadCount)
{
    std::atomic<bool> go{false};
    std::atomic<unsigned> done{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threadCount; ++i) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 100; ++round) {
                void* object = zg::allocateObject(64);
                if (object == nullptr)
                    continue;
                static_cast<unsigned char*>(object)[63] = 1;
                zg::freeObject(object);
                done.fetch_add(1);
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    return done.load();
}
