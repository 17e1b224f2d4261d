#ifndef FRAMEWORK_TRACE_SOURCES_EVENTSOURCE_H
#define FRAMEWORK_TRACE_SOURCES_EVENTSOURCE_H

#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/EventValue.h"

#include <cstddef>
#include <cstdint>

namespace zg {

/// A trace source whose events carry values of the types T..., one per
/// field in field order (the owner declares the fields with addField).
/// Simulation thread only.
template <class... T>
class EventSource : public EventSourceBase
{
public:
    explicit EventSource(char const* name = "", char const* description = "") : EventSourceBase(name, description) {}

    /// Emits one event: while nobody listens and bypass output is off this is
    /// a single byte test.
    void fire(T... values)
    {
        if (!isArmed())
            return;
        emitArmed(values...);
    }

private:
    __attribute__((noinline)) void emitArmed(T... values)
    {
        if (ZGEventClass* const only = directClass()) {
            countDirect();
            writeRecord(only, values...);
            if (deliverDirect(only, directRecord()))
                return;
            emitToClasses(1, values...);
        } else if (isEnabled()) {
            beginEvent();
            emitToClasses(0, values...);
        }
        if (bypassOn()) {
            BypassTraceConsumer& consumer = *bypassConsumer();
            void* const record = bypassRecord();
            uint32_t const fieldCount = GetNumFields();
            uint32_t field = 0;
            ((field < fieldCount ? (EventValue<T>::bypass(consumer, record, field, values), ++field) : field), ...);
            static_cast<void>(field);
            static_cast<void>(fieldCount);
            consumer.endEvent(record);
        }
    }

    void writeRecord(ZGEventClass* eventClass, T... values)
    {
        beginRecord(eventClass);
        (EventValue<T>::write(*this, values), ...);
        completeRecord(eventClass);
    }

    /// The classes from `first` on get the event, then the counter watchers.
    void emitToClasses(std::size_t first, T... values)
    {
        // Classes created by a callback meanwhile get this event too.
        for (std::size_t i = first; i < eventClassCount(); ++i) {
            ZGEventClass* const eventClass = eventClassAt(i);
            writeRecord(eventClass, values...);
            dispatchWholeRecord(eventClass);
        }
        updateCounters();
    }
};

}  // namespace zg

#endif
