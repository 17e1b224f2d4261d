#ifndef TESTS_SUPPORT_TRACEEVENTRECORDER_H
#define TESTS_SUPPORT_TRACEEVENTRECORDER_H

// Listens to a component's trace sources as a trace plug-in does (by name,
// through its component trace, one event class over every field) and keeps
// each event as one line of text: the source name, then NAME=value for each
// field in declaration order. Unsigned fields are printed in hexadecimal
// ("0x1f"), boolean fields as 0 or 1, text fields as their text, byte arrays
// as "#" and their bytes in hexadecimal. Events of
// every attached source land in one list in emission order. Enumeration
// fields print the name of their value, or the value in hexadecimal when it
// has none.

#include "Framework/trace/sources/RuvoTrace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace zg_test {

class TraceEventRecorder
{
public:
    explicit TraceEventRecorder(RUVO::v1::ComponentTraceInterface& trace) : trace_(&trace) {}
    ~TraceEventRecorder()
    {
        for (Listener& listener : listeners_)
            listener.eventClass->UnregisterCallback(&TraceEventRecorder::callback, &listener);
    }
    TraceEventRecorder(TraceEventRecorder const&) = delete;
    TraceEventRecorder& operator=(TraceEventRecorder const&) = delete;

    /// False when the component lists no source of that name.
    bool attach(char const* name)
    {
        RUVO::v1::TraceSource* const source = trace_->GetTraceSource(name);
        if (source == nullptr)
            return false;
        std::uint32_t const fields = source->GetNumFields();
        std::uint32_t const mask = fields >= 32 ? 0xFFFFFFFFu : (1u << fields) - 1;
        listeners_.push_back(Listener{this, source, source->CreateEventClass(mask)});
        listeners_.back().eventClass->RegisterCallback(&TraceEventRecorder::callback, &listeners_.back());
        return true;
    }
    void attachAll()
    {
        for (std::uint32_t i = 0; i < trace_->GetNumOfTraceSources(); ++i)
            attach(trace_->GetTraceSourceByIndex(i)->GetName());
    }

    /// The names of the listed sources, in the component's order.
    std::vector<std::string> sourceNames() const
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < trace_->GetNumOfTraceSources(); ++i)
            names.emplace_back(trace_->GetTraceSourceByIndex(i)->GetName());
        return names;
    }

    std::vector<std::string> events;

private:
    struct Listener
    {
        TraceEventRecorder* recorder;
        RUVO::v1::TraceSource* source;
        RUVO::v1::EventClass* eventClass;
    };

    static void callback(void* userData, RUVO::v1::EventClass*, void const* record)
    {
        auto* const listener = static_cast<Listener*>(userData);
        listener->recorder->events.push_back(describe(*listener->source, static_cast<std::uint8_t const*>(record)));
    }

    static std::string describe(RUVO::v1::TraceSource& source, std::uint8_t const* record)
    {
        std::string line = source.GetName();
        std::uint8_t const* cursor = record + 2;
        for (std::uint32_t i = 0; i < source.GetNumFields(); ++i) {
            RUVO::v1::EventFieldType* const field = source.GetFieldByIndex(i);
            line += ' ';
            line += field->GetName();
            line += '=';
            if (field->GetType() == RUVO::v1::kFieldString) {
                std::uint16_t length = 0;
                std::memcpy(&length, cursor, sizeof length);
                line.append(reinterpret_cast<char const*>(cursor + 2), length > 0 ? length - 1u : 0u);
                cursor += 2 + field->GetMaxSize();
                continue;
            }
            if (field->GetSize() == 0) {
                // A byte array: "#" and its bytes in hexadecimal, first byte first.
                std::uint16_t length = 0;
                std::memcpy(&length, cursor, sizeof length);
                line += '#';
                for (std::uint16_t b = 0; b < length; ++b) {
                    char pair[3];
                    std::snprintf(pair, sizeof pair, "%02x", cursor[2 + b]);
                    line += pair;
                }
                cursor += 2 + field->GetMaxSize();
                continue;
            }
            if (field->GetSize() == 16) {
                // Two 64-bit halves, the lower one first in the record.
                std::uint64_t halves[2] = {0, 0};
                std::memcpy(halves, cursor, sizeof halves);
                cursor += sizeof halves;
                char text[40];
                std::snprintf(text, sizeof text, "0x%016llx%016llx", static_cast<unsigned long long>(halves[1]),
                              static_cast<unsigned long long>(halves[0]));
                line += text;
                continue;
            }
            std::uint64_t value = 0;
            std::memcpy(&value, cursor, std::min<std::size_t>(field->GetSize(), sizeof value));
            cursor += field->GetSize();
            if (field->GetType() == RUVO::v1::kFieldEnum) {
                if (char const* name = field->LookupEnum(static_cast<std::uint32_t>(value))) {
                    line += name;
                    continue;
                }
            }
            char text[24];
            std::snprintf(text, sizeof text, field->GetType() == RUVO::v1::kFieldBool ? "%llu" : "0x%llx",
                          static_cast<unsigned long long>(value));
            line += text;
        }
        return line;
    }

    RUVO::v1::ComponentTraceInterface* trace_;
    // A list: listeners are handed out by address.
    std::list<Listener> listeners_;
};

}  // namespace zg_test

#endif
