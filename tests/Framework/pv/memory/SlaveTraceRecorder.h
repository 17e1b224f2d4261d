#ifndef TESTS_FRAMEWORK_PV_MEMORY_SLAVETRACERECORDER_H
#define TESTS_FRAMEWORK_PV_MEMORY_SLAVETRACERECORDER_H

// Records the events of a bus slave's four trace sources as values, read back
// from the records the sources deliver to a registered callback. The slave
// must have been built with a simulation context (it has a debug view).

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveVOKA.h"

#include "tests/support/TraceRecordReader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace slave_test {

class SlaveTraceRecorder
{
public:
    struct Dmi
    {
        std::uint32_t operation;
        std::uint64_t address;
        std::uint32_t size;
        std::uint64_t storage;
    };
    struct UninitialisedRead
    {
        std::uint64_t address;
        std::uint8_t width;
        std::uint64_t mask;
        std::uint64_t mask2;
    };
    struct UnmonitoredExclusive
    {
        std::uint64_t address;
        bool nonSecure;
        std::uint32_t direction;
    };
    struct Atomic
    {
        std::uint32_t master;
        std::uint64_t address;
        bool nonSecure;
        std::uint32_t operation;
        std::uint32_t result;
        std::vector<std::uint8_t> operand;
        std::vector<std::uint8_t> compare;
        std::vector<std::uint8_t> load;
        std::vector<std::uint8_t> store;
    };

    explicit SlaveTraceRecorder(pv::BusSlave& slave)
    {
        pv::BusSlave::BusSlave_VOKA& view = *slave.view();
        listen(view.dmi, &SlaveTraceRecorder::onDmi);
        listen(view.uninitialisedRead, &SlaveTraceRecorder::onUninitialisedRead);
        listen(view.unmonitoredExclusive, &SlaveTraceRecorder::onUnmonitoredExclusive);
        listen(view.atomicAccess, &SlaveTraceRecorder::onAtomic);
    }

    std::vector<Dmi> dmi;
    std::vector<UninitialisedRead> uninitialisedReads;
    std::vector<UnmonitoredExclusive> unmonitoredExclusives;
    std::vector<Atomic> atomics;

private:
    using Reader = zg_test::TraceRecordReader;

    using Handler = void (SlaveTraceRecorder::*)(Reader&);

    struct Listener
    {
        SlaveTraceRecorder* recorder;
        Handler handler;
    };

    template <class Source>
    void listen(Source& source, Handler handler)
    {
        Listener& listener = listeners_[listenerCount_++];
        listener = Listener{this, handler};
        std::uint32_t const all = (1u << source.GetNumFields()) - 1;
        source.CreateEventClass(all)->RegisterCallback(&SlaveTraceRecorder::callback, &listener);
    }

    static void callback(void* userData, RUVO::v1::EventClass*, void const* record)
    {
        auto* const listener = static_cast<Listener*>(userData);
        Reader reader(record);
        (listener->recorder->*listener->handler)(reader);
    }

    void onDmi(Reader& r)
    {
        Dmi event;
        event.operation = r.next<std::uint32_t>();
        event.address = r.next<std::uint64_t>();
        event.size = r.next<std::uint32_t>();
        event.storage = r.next<std::uint64_t>();
        dmi.push_back(event);
    }
    void onUninitialisedRead(Reader& r)
    {
        UninitialisedRead event;
        event.address = r.next<std::uint64_t>();
        event.width = r.next<std::uint8_t>();
        event.mask = r.next<std::uint64_t>();
        event.mask2 = r.next<std::uint64_t>();
        uninitialisedReads.push_back(event);
    }
    void onUnmonitoredExclusive(Reader& r)
    {
        UnmonitoredExclusive event;
        event.address = r.next<std::uint64_t>();
        event.nonSecure = r.next<std::uint8_t>() != 0;
        event.direction = r.next<std::uint32_t>();
        unmonitoredExclusives.push_back(event);
    }
    void onAtomic(Reader& r)
    {
        Atomic event;
        event.master = r.next<std::uint32_t>();
        event.address = r.next<std::uint64_t>();
        event.nonSecure = r.next<std::uint8_t>() != 0;
        event.operation = r.next<std::uint32_t>();
        event.result = r.next<std::uint32_t>();
        event.operand = r.bytes(16);
        event.compare = r.bytes(16);
        event.load = r.bytes(16);
        event.store = r.bytes(16);
        atomics.push_back(event);
    }

    Listener listeners_[4] = {};
    int listenerCount_ = 0;
};

}  // namespace slave_test

#endif
