#ifndef FRAMEWORK_TAVI_ADAPTER_RUVOEVENTSTREAM_H
#define FRAMEWORK_TAVI_ADAPTER_RUVOEVENTSTREAM_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/EventStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace RUVO {
namespace v1 {
class EventClass;
}
}  // namespace RUVO
namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

/// The event stream of one subscription to a component's trace source: a
/// callback on the source's event class that turns every trace record into
/// one event of the stream, stamped with the simulation time of the record.
///
/// Made by VOKATaviComponentAdapter::createEventStream and then owned by the
/// event add-on, which disables the stream before deleting it (the stream
/// does not unregister itself on destruction). The event class and the time
/// source are not owned and must outlive the stream.
///
/// Threads: onTraceRecord runs on the thread that emits the records (the
/// simulation thread), or on several at once, each building its event in a
/// record of its own; enable, disable and setOptions on the thread that
/// handles the protocol request, also while records are emitted. No lock:
/// the event class serialises registration against delivery, and an
/// emitter reads the options once per record, so that each event has one
/// form throughout.
class RUVOEventStream : public tavi::q0lyn::EventStream
{
public:
    /// `timeSource` may be null: events then carry time 0.
    RUVOEventStream(RUVO::v1::EventClass* eventClass, zg::v1_scheduler::SchedulerInterfaceForComponents* timeSource);
    ~RUVOEventStream() override;

    /// Registers onTraceRecord on the event class; E_error_enabling_event_stream
    /// when the class refuses, and the stream stays disabled.
    tavi::q0lyn::TaviErrorCode enable() override;
    /// Unregisters it; E_error_disabling_event_stream when the class refuses,
    /// and the stream stays enabled.
    tavi::q0lyn::TaviErrorCode disable() override;
    /// Takes only "useByteArray" (any value, read as a Boolean, false when it
    /// is no Boolean word). Options are applied in key order; the first other
    /// key stops the walk with E_unsupported_option_name and its message in
    /// `errorText`, leaving the options before it applied.
    tavi::q0lyn::TaviErrorCode setOptions(tavi::q0lyn::TaviValueMap const& options, bool fromCreate,
                                          std::string& errorText) override;

    /// The event class's callback: `userData` is the stream. Emits one event
    /// with the record's fields; the stream may be deleted before it returns
    /// (see EventStream::sendEventRecord). Allocates nothing once the calling
    /// thread has sent an event of the stream and the stream has a record for
    /// each emission in progress at once (see EventStream).
    static void onTraceRecord(void* userData, RUVO::v1::EventClass* eventClass, void const* record);

    /// Appends one member per field of the event class to the calling
    /// thread's open record's "fields" object, in the form the options give
    /// as it starts, and notes in that record the value of the field the
    /// trace ranges test. `record` is laid out by the event class; `aspect`
    /// is the trace-range aspect that beginEventRecordInNewRequest returned
    /// for the open record.
    void writeTraceRecordFields(void const* record, std::string const& aspect);

    bool getUseByteArray() const { return useByteArray_.load(std::memory_order_relaxed); }

private:
    /// An integer field of declared size `size` (0: variable, the actual size
    /// in the two bytes before `data`) as a number, or as bytes when it is
    /// wider than 8 bytes or of variable size.
    /// `useByteArray`: the record's form, read once for all its fields.
    void writeIntegerField(std::string const& aspect, char const* name, size_t nameLength, uint8_t const* data,
                           uint16_t size, bool isSigned, bool useByteArray);
    void writeBytes(char const* name, size_t nameLength, uint8_t const* bytes, size_t count, bool useByteArray);
    /// Notes `value` in the open record when `name` (followed by `suffix`) is
    /// the record's trace-range aspect.
    void noteAspect(std::string const& aspect, char const* name, size_t nameLength, char const* suffix,
                    size_t suffixLength, uint64_t value);

    RUVO::v1::EventClass* eventClass_;
    /// Integers of variable size or wider than 8 bytes as ByteArray (true)
    /// or as U64Array with a "__size" member for variable sizes (false).
    /// Written by setOptions while emitters may read it; it orders nothing
    /// else.
    std::atomic<bool> useByteArray_{true};
    zg::v1_scheduler::SchedulerInterfaceForComponents* timeSource_;
};

#endif
