#include "Framework/zg/objects/NullPort.h"

#include "Framework/zg/objects/StartupRanks.h"
#include "Framework/zg/support/SingletonTable.h"
#include "Framework/zg/support/StartupSequence.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>

namespace zg {

bool NullPort::connect(Connectable*)
{
    return false;
}

bool NullPort::connectWithResult(Connectable*, ConnectionContext const&)
{
    return false;
}

bool NullPort::isCompatibleWith(Connectable const*) const
{
    return false;
}

namespace {

// The null port is one object for every framework copy of the process, kept in
// the singleton table under the type name of NullPort. Its virtual table lies
// in the code of the copy that constructed it (the builder), so it stays
// callable only while the builder is loaded. Each holding copy therefore lists
// itself in the shared record, and a builder that unloads while others still
// hold the port hands it over: another holder constructs the port again in
// place with its own code. The port's address never changes.
//
// Threads: holding and releasing happen at load and unload on the loading
// thread (or in the first call of Port::nullPort on any thread, before the
// load-time objects exist); the record's lock orders copies that load and
// unload at the same time. The hand-over runs in the builder's unload step,
// while the builder's code is still mapped. It destroys and re-constructs the
// port, so nothing may use the null port on another thread while a framework
// copy unloads: a call before the hand-over runs in the old builder's code, a
// call after it in the new builder's, and one during it is not supported.

struct NullPortRecord;

// A framework copy that holds the null port: a node in that copy's own static
// memory, and the function that constructs the port again with its code.
struct NullPortHolder
{
    NullPortHolder* next;
    void (*rebuild)(NullPortRecord& record);
};

// What the singleton table's entry points to. The port comes first, so the
// entry's pointer is the port's address. Made in the process heap by the first
// copy that asks and never freed: ports of every copy keep pointers to the null
// port. Every copy of one build agrees on its layout.
struct NullPortRecord
{
    alignas(NullPort) unsigned char port[sizeof(NullPort)];
    std::mutex lock;          // guards holders, builder and the port's re-construction
    NullPortHolder* holders;  // the copies holding a reference
    NullPortHolder* builder;  // null when the builder left with nobody to take over
};
static_assert(std::is_standard_layout<NullPortRecord>::value && offsetof(NullPortRecord, port) == 0,
              "the singleton entry's pointer is the port's address");

NullPort* portOf(NullPortRecord& record)
{
    return std::launder(reinterpret_cast<NullPort*>(record.port));
}

void rebuildHere(NullPortRecord& record);

NullPortHolder thisCopy{nullptr, &rebuildHere};

// Caller holds record.lock. The old builder's code may be gone already, so the
// port is destroyed with this copy's code, not through its virtual table. The
// port holds only what Port's constructor gives it, so nothing is lost.
void rebuildHere(NullPortRecord& record)
{
    portOf(record)->NullPort::~NullPort();
    new (record.port) NullPort;
    record.builder = &thisCopy;
}

// Runs under the singleton table's lock.
void* createRecord()
{
    auto* record = new NullPortRecord{};
    new (record->port) NullPort;
    record->builder = &thisCopy;
    return record;
}

// This copy's reference on the record, taken once and dropped at unload, and the
// pointer that Port::nullPort hands out.
std::mutex copyLock;
NullPortRecord* heldRecord;
std::atomic<Port*> cachedNullPort{nullptr};

Port* holdNullPort()
{
    std::lock_guard<std::mutex> guard(copyLock);
    if (heldRecord == nullptr) {
        auto* record = static_cast<NullPortRecord*>(
            ProcessSingleton::findOrInsertEntry(ProcessSingleton::keyOf<NullPort>(), &createRecord));
        std::lock_guard<std::mutex> recordGuard(record->lock);
        thisCopy.next = record->holders;
        record->holders = &thisCopy;
        // Its builder unloaded after this copy found the record but before it joined.
        if (record->builder == nullptr)
            rebuildHere(*record);
        heldRecord = record;
    }
    return portOf(*heldRecord);
}

void releaseNullPort()
{
    std::lock_guard<std::mutex> guard(copyLock);
    NullPortRecord* record = heldRecord;
    if (record == nullptr)
        return;
    {
        std::lock_guard<std::mutex> recordGuard(record->lock);
        for (NullPortHolder** link = &record->holders; *link != nullptr; link = &(*link)->next) {
            if (*link == &thisCopy) {
                *link = thisCopy.next;
                break;
            }
        }
        thisCopy.next = nullptr;
        if (record->builder == &thisCopy) {
            record->builder = nullptr;
            if (NullPortHolder* heir = record->holders)
                heir->rebuild(*record);
        }
    }
    // The port stays: ports of every copy may still point at it.
    ProcessSingleton::releaseEntry(ProcessSingleton::keyOf<NullPort>());
    heldRecord = nullptr;
}

void makeNullPortSingleton()
{
    holdNullPort();
}

void makeNullPortCache()
{
    cachedNullPort.store(holdNullPort(), std::memory_order_release);
}

StartupStep const nullPortSteps[] = {
    {kRankNullPortSingleton, "null port", &makeNullPortSingleton, &releaseNullPort},
    {kRankNullPortCache, "null port for absent ports", &makeNullPortCache, nullptr},
};
StartupSteps nullPortStepsNode{nullPortSteps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addNullPortSteps()
{
    StartupSequence::add(nullPortStepsNode);
}

}  // namespace

Port* Port::nullPort()
{
    if (Port* port = cachedNullPort.load(std::memory_order_acquire))
        return port;
    Port* port = holdNullPort();
    cachedNullPort.store(port, std::memory_order_release);
    return port;
}

}  // namespace zg
