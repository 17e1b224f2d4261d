#ifndef TESTS_FRAMEWORK_PV_MAPPER_LOGGERTRACERECORDER_H
#define TESTS_FRAMEWORK_PV_MAPPER_LOGGERTRACERECORDER_H

// Listens to a bus logger's sources the way a trace plug-in does: by name,
// through the component trace of the logger's debug target, reading every
// field back from the delivered records. Events of all sources land in one
// list, in the order they were emitted.

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/mapper/WendraLogger.h"

#include "tests/support/TraceRecordReader.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace logger_test {

struct Event
{
    std::string source;
    // Access sources.
    std::uint64_t paddr = 0;
    std::uint8_t accessSize = 0;
    std::uint16_t beats = 0;
    std::uint32_t masterId = 0;
    std::uint32_t attr = 0;
    std::uint8_t ace = 0;
    /// Completion sources only: the value and its published name.
    std::uint8_t response = 0;
    std::string responseName;
    std::uint32_t userFlags = 0;
    std::uint64_t extendedId = 0;
    std::uint32_t latency = 0;
    std::vector<std::uint8_t> data;
    // Snoop sources.
    std::uint32_t size = 0;
    bool ns = false;
    std::uint8_t domain = 0;
    std::uint8_t forAce = 0;
    bool crresp[5] = {};
};

class LoggerTraceRecorder
{
public:
    explicit LoggerTraceRecorder(pv::WendraLogger& logger) : trace_(logger.traceStub()->getComponentTrace()) {}
    ~LoggerTraceRecorder()
    {
        for (Listener& listener : listeners_) {
            if (listener.attached)
                listener.eventClass->UnregisterCallback(&LoggerTraceRecorder::callback, &listener);
        }
    }

    /// Null when the logger does not list a source of that name.
    RUVO::v1::TraceSource* source(char const* name) { return trace_.GetTraceSource(name); }

    /// Registers a callback on every field of the named source.
    void attach(char const* name)
    {
        RUVO::v1::TraceSource* const found = source(name);
        if (found == nullptr)
            return;
        listeners_.push_back(Listener{this, found, nullptr, name, false});
        Listener& listener = listeners_.back();
        std::uint32_t const all = (1u << found->GetNumFields()) - 1;
        listener.eventClass = found->CreateEventClass(all);
        listener.eventClass->RegisterCallback(&LoggerTraceRecorder::callback, &listener);
        listener.attached = true;
    }

    void detach(char const* name)
    {
        for (Listener& listener : listeners_) {
            if (listener.attached && listener.name == name) {
                listener.eventClass->UnregisterCallback(&LoggerTraceRecorder::callback, &listener);
                listener.attached = false;
            }
        }
    }

    std::vector<Event> events;

private:
    struct Listener
    {
        LoggerTraceRecorder* recorder;
        RUVO::v1::TraceSource* source;
        RUVO::v1::EventClass* eventClass;
        std::string name;
        bool attached;
    };

    using Reader = zg_test::TraceRecordReader;

    static void callback(void* userData, RUVO::v1::EventClass*, void const* record)
    {
        auto* const listener = static_cast<Listener*>(userData);
        listener->recorder->events.push_back(read(*listener, Reader(record)));
    }

    static Event read(Listener& listener, Reader r)
    {
        Event e;
        e.source = listener.name;
        bool const snoop = e.source.rfind("SNOOP_", 0) == 0;
        if (snoop) {
            e.paddr = r.next<std::uint64_t>();
            e.size = r.next<std::uint32_t>();
            e.ns = r.next<std::uint8_t>() != 0;
            e.domain = r.next<std::uint8_t>();
            e.ace = r.next<std::uint8_t>();
            e.forAce = r.next<std::uint8_t>();
            if (e.source == "SNOOP_RESPONSE") {
                for (bool& bit : e.crresp)
                    bit = r.next<std::uint8_t>() != 0;
                e.data = r.bytes(pv::WendraLogger::kMaxSnoopData);
            }
            return e;
        }
        bool const completion = e.source.find("_START") == std::string::npos;
        e.paddr = r.next<std::uint64_t>();
        e.accessSize = r.next<std::uint8_t>();
        e.beats = r.next<std::uint16_t>();
        e.masterId = r.next<std::uint32_t>();
        e.attr = r.next<std::uint32_t>();
        e.ace = r.next<std::uint8_t>();
        if (completion) {
            e.response = r.next<std::uint8_t>();
            char const* name = listener.source->GetField("RESPONSE")->LookupEnum(e.response);
            e.responseName = name != nullptr ? name : "";
        }
        e.userFlags = r.next<std::uint32_t>();
        e.extendedId = r.next<std::uint64_t>();
        if (completion)
            e.latency = r.next<std::uint32_t>();
        e.data = r.bytes(pv::WendraLogger::kMaxAccessData);
        return e;
    }

    zg::ComponentTrace& trace_;
    // A list: listeners are handed out by address.
    std::list<Listener> listeners_;
};

}  // namespace logger_test

#endif
