#ifndef FRAMEWORK_TRACE_SOURCES_BYPASSTRACECONSUMER_H
#define FRAMEWORK_TRACE_SOURCES_BYPASSTRACECONSUMER_H

#include <cstdint>

namespace zg {

class EventSourceBase;

/// Receives every event of the sources registered with it, value by value,
/// without event classes or records. `record` is the consumer's own
/// per-source record, handed to the source by registerSource (through
/// EventSourceBase::setBypass) and passed back on every call. Simulation
/// thread only.
class BypassTraceConsumer
{
public:
    virtual ~BypassTraceConsumer() = default;
    virtual void writePointer(void* record, uint32_t field, void const* pointer) = 0;
    virtual void writeString(void* record, uint32_t field, char const* text) = 0;
    virtual void writeBytes(void* record, uint32_t field, void const* data, uint32_t length) = 0;
    virtual void writeUInt64(void* record, uint32_t field, uint64_t value) = 0;
    virtual void writeInt64(void* record, uint32_t field, int64_t value) = 0;
    virtual void writeULong(void* record, uint32_t field, unsigned long value) = 0;
    virtual void writeLong(void* record, uint32_t field, long value) = 0;
    virtual void writeUInt(void* record, uint32_t field, uint32_t value) = 0;
    virtual void writeInt(void* record, uint32_t field, int32_t value) = 0;
    virtual void writeUShort(void* record, uint32_t field, uint16_t value) = 0;
    virtual void writeShort(void* record, uint32_t field, int16_t value) = 0;
    virtual void writeUChar(void* record, uint32_t field, unsigned char value) = 0;
    virtual void writeSChar(void* record, uint32_t field, signed char value) = 0;
    virtual void writeChar(void* record, uint32_t field, char value) = 0;
    virtual void writeBool(void* record, uint32_t field, bool value) = 0;
    /// value holds an integer of `size` bytes; the size is only informative.
    virtual void writeSized(void* record, uint32_t field, uint64_t value, uint32_t size) = 0;
    virtual void endEvent(void* record) = 0;
    /// The consumer answers through source->setBypass(this, record, on).
    virtual void registerSource(EventSourceBase* source) = 0;
    virtual void unregisterSource(EventSourceBase* source, void* record) = 0;
};

/// The process-wide printer of VLM_TRACE_BYPASS: made on the first call,
/// writing to the standard error stream in the format VLM_TRACE_BYPASS_FORMAT
/// gives (a number as strtol reads it with base 0; 0 when unset). Callers are
/// the sources that resolve their bypass state (any thread; the first call
/// makes it once).
BypassTraceConsumer* processBypassConsumer();

/// Deletes the process-wide printer when one was made; sources still
/// registered with it go to bypass off. The unload step; a later call of
/// processBypassConsumer makes a new printer.
void releaseProcessBypassConsumer();

}  // namespace zg

#endif
