#ifndef FRAMEWORK_TRACE_SOURCES_EVENTVALUE_H
#define FRAMEWORK_TRACE_SOURCES_EVENTVALUE_H

#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/EventSourceBase.h"

#include <cstdint>

namespace zg {

/// A byte array value: `length` bytes at `data`, for a variable-size field
/// that is not a text.
struct TraceBytes
{
    void const* data;
    uint16_t length;
};

/// How a value of type T goes into a record (`write`) and to a bypass
/// consumer (`bypass`). One specialisation per type the framework emits.
template <class T>
struct EventValue;

template <>
struct EventValue<bool>
{
    static void write(EventSourceBase& source, bool value) { source.addUint8Field(value ? 1 : 0); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, bool value)
    {
        consumer.writeBool(record, field, value);
    }
};

template <>
struct EventValue<uint8_t>
{
    static void write(EventSourceBase& source, uint8_t value) { source.addUint8Field(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, uint8_t value)
    {
        consumer.writeUChar(record, field, value);
    }
};

template <>
struct EventValue<uint16_t>
{
    static void write(EventSourceBase& source, uint16_t value) { source.addUint16Field(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, uint16_t value)
    {
        consumer.writeUShort(record, field, value);
    }
};

template <>
struct EventValue<uint32_t>
{
    static void write(EventSourceBase& source, uint32_t value) { source.addUint32Field(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, uint32_t value)
    {
        consumer.writeUInt(record, field, value);
    }
};

template <>
struct EventValue<uint64_t>
{
    static void write(EventSourceBase& source, uint64_t value) { source.addUint64Field(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, uint64_t value)
    {
        consumer.writeUInt64(record, field, value);
    }
};

template <>
struct EventValue<int32_t>
{
    static void write(EventSourceBase& source, int32_t value) { source.writeField<int32_t>(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, int32_t value)
    {
        consumer.writeInt(record, field, value);
    }
};

template <>
struct EventValue<int64_t>
{
    static void write(EventSourceBase& source, int64_t value) { source.writeField<int64_t>(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, int64_t value)
    {
        consumer.writeInt64(record, field, value);
    }
};

template <>
struct EventValue<char const*>
{
    static void write(EventSourceBase& source, char const* value) { source.addStringField(value); }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, char const* value)
    {
        consumer.writeString(record, field, value);
    }
};

template <>
struct EventValue<TraceBytes>
{
    /// The length first (the field's pending count), then the bytes.
    static void write(EventSourceBase& source, TraceBytes value)
    {
        source.addUint16Field(value.length);
        source.addStringField(value.data);
    }
    static void bypass(BypassTraceConsumer& consumer, void* record, uint32_t field, TraceBytes value)
    {
        consumer.writeBytes(record, field, value.data, value.length);
    }
};

}  // namespace zg

#endif
