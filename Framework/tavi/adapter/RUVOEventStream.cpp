/*
 * Turns each trace record of an event class into one event of the stream. The callback opens an
 * event record stamped with the simulation time, writes each field in the form its declared type
 * calls for, and then sends the record. While Booleans and integers are written, their names are
 * compared with the aspect of the open record, and a matching value is noted for the trace ranges.
 * Callbacks arrive only between a successful enable and a successful disable, which hand the event
 * class the same function and stream pointer.
 */
#include "Framework/tavi/adapter/RUVOEventStream.h"

#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/trace/sources/Messages.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <atomic>
#include <cstring>
#include <string>

using tavi::q0lyn::TaviErrorCode;

namespace {

constexpr char kSizeSuffix[] = "__size";
// Leaves out the terminating zero that sizeof counts, so "__size" gives 6.
constexpr size_t kSizeSuffixLength = sizeof kSizeSuffix - 1;
constexpr size_t kPcAspectLength = sizeof tavi::q0lyn::eventkey::kPcAspect - 1;

/// The unsigned 16-bit size stored just before the data of a field of
/// variable size.
uint16_t storedSize(uint8_t const* data)
{
    // Copied bytewise because the two bytes in front of the data need not be aligned for a
    // uint16_t.
    uint16_t size = 0;
    std::memcpy(&size, data - sizeof size, sizeof size);
    return size;
}

/// The `size` (1 to 8) low bytes of the little-endian value at `data`,
/// sign-extended when `isSigned`.
uint64_t readInteger(uint8_t const* data, uint16_t size, bool isSigned)
{
    // The bytes FE FF with size 2 give 0xFFFE; read as signed, bit 15 is set, so all bits from 16
    // up are filled and the result is -2 in 64 bits.
    uint64_t value = 0;
    for (uint16_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(data[i]) << (8 * i);
    unsigned const bits = 8U * size;
    // An 8-byte value already fills the result, and shifting by 64 would be undefined, so it skips
    // the extension.
    if (isSigned && bits < 64 && ((value >> (bits - 1)) & 1U) != 0)
        value |= ~0ull << bits;
    return value;
}

}  // namespace

RUVOEventStream::RUVOEventStream(RUVO::v1::EventClass* eventClass,
                                 zg::v1_scheduler::SchedulerInterfaceForComponents* timeSource)
    : eventClass_(eventClass), timeSource_(timeSource)
{
}

RUVOEventStream::~RUVOEventStream() = default;

TaviErrorCode RUVOEventStream::enable()
{
    // A repeated call returns here, so the callback is not registered a second time.
    if (enabled)
        return tavi::q0lyn::E_ok;
    if (eventClass_->RegisterCallback(&RUVOEventStream::onTraceRecord, this) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_enabling_event_stream;
    enabled = true;
    return tavi::q0lyn::E_ok;
}

TaviErrorCode RUVOEventStream::disable()
{
    if (!enabled)
        return tavi::q0lyn::E_ok;
    if (eventClass_->UnregisterCallback(&RUVOEventStream::onTraceRecord, this) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_disabling_event_stream;
    // Cleared only after the class has accepted, so that after a refusal a later call tries again.
    enabled = false;
    return tavi::q0lyn::E_ok;
}

TaviErrorCode RUVOEventStream::setOptions(tavi::q0lyn::TaviValueMap const& options, bool, std::string& errorText)
{
    for (auto const& option : options) {
        if (option.first != zg::msg::trace::kUseByteArrayOption) {
            errorText =
                tavi::msg::adapter::kUnknownOptionPrefix + option.first + tavi::msg::adapter::kUnknownOptionSuffix;
            return tavi::q0lyn::E_unsupported_option_name;
        }
        // Emitters pick up the new form with the next record they start to write; a record in
        // progress keeps the form it read at its start.
        useByteArray_.store(option.second.getAsBool(false), std::memory_order_relaxed);
    }
    return tavi::q0lyn::E_ok;
}

void RUVOEventStream::onTraceRecord(void* userData, RUVO::v1::EventClass*, void const* record)
{
    auto* const stream = static_cast<RUVOEventStream*>(userData);
    // The time of emission, which an event kept in a buffer carries to the
    // moment it is sent.
    uint64_t const time = stream->timeSource_ != nullptr ? stream->timeSource_->getCurrentSimulationTime(0) : 0;
    // The record must be open before fields are written, and complete before it is sent. The
    // aspect is held by reference and is used only until the send.
    std::string const& aspect = stream->beginEventRecordInNewRequest(time);
    stream->writeTraceRecordFields(record, aspect);
    // May delete the stream.
    stream->sendEventRecord(true);
}

void RUVOEventStream::writeTraceRecordFields(void const* record, std::string const& aspect)
{
    auto const* const bytes = static_cast<uint8_t const*>(record);
    bool const useByteArray = useByteArray_.load(std::memory_order_relaxed);
    uint32_t const count = eventClass_->GetNumFields();
    for (uint32_t index = 0; index < count; ++index) {
        // The index counts the fields of this event class, and the same index gives the value's
        // offset in the record.
        RUVO::v1::EventFieldType* const field = eventClass_->GetFieldType(index);
        if (field == nullptr)
            continue;
        char const* const name = field->GetName();
        size_t const nameLength = std::strlen(name);
        uint8_t const* const data = bytes + eventClass_->GetValueOffset(index);
        uint16_t const size = field->GetSize();
        switch (field->GetType()) {
        case RUVO::v1::kFieldBool: {
            bool const value = data[0] != 0;
            beginField(name, nameLength).writeBool(value);
            // A Boolean takes part in the trace-range test as 1 or 0.
            noteAspect(aspect, name, nameLength, "", 0, value ? 1 : 0);
            break;
        }
        case RUVO::v1::kFieldFloat:
            if (size == sizeof(float)) {
                float value;
                // Copied rather than read through a cast pointer, since a field's offset need not
                // be aligned for its type.
                std::memcpy(&value, data, sizeof value);
                beginField(name, nameLength).writeDouble(static_cast<double>(value));
            } else if (size == sizeof(double)) {
                double value;
                std::memcpy(&value, data, sizeof value);
                beginField(name, nameLength).writeDouble(value);
            } else {
                // A floating-point field of another width is written as its raw bits: two bytes 00
                // 3C come out as the unsigned number 15360.
                writeIntegerField(aspect, name, nameLength, data, size, false, useByteArray);
            }
            break;
        case RUVO::v1::kFieldString: {
            // A fixed-size text field has no stored size in front of it.
            size_t const limit = size != 0 ? size : storedSize(data);
            // Text ends at the first zero byte or, when it fills the field, at the limit. An
            // 8-byte field holding "abc" and zeros gives 3 characters; one with eight letters and
            // no zero gives all 8.
            void const* const zero = std::memchr(data, 0, limit);
            size_t const length =
                zero != nullptr ? static_cast<size_t>(static_cast<uint8_t const*>(zero) - data) : limit;
            beginField(name, nameLength).writeString(reinterpret_cast<char const*>(data), length);
            break;
        }
        case RUVO::v1::kFieldSigned:
            writeIntegerField(aspect, name, nameLength, data, size, true, useByteArray);
            break;
        case RUVO::v1::kFieldUnsigned:
        case RUVO::v1::kFieldEnum:
            writeIntegerField(aspect, name, nameLength, data, size, false, useByteArray);
            break;
        // A field of another type adds no member to the event.
        default:
            break;
        }
    }
}

void RUVOEventStream::writeIntegerField(std::string const& aspect, char const* name, size_t nameLength,
                                        uint8_t const* data, uint16_t size, bool isSigned, bool useByteArray)
{
    // Three cases by declared size: 1 to 8 is written as a number and may be noted for the aspect,
    // above 8 goes out as bytes of that fixed count, and 0 takes the count from the stored size.
    if (size >= 1 && size <= sizeof(uint64_t)) {
        uint64_t const value = readInteger(data, size, isSigned);
        tavi::q0lyn::TaviU64JsonWriter& writer = beginField(name, nameLength);
        if (isSigned)
            writer.writeS64(static_cast<int64_t>(value));
        else
            writer.writeU64(value);
        noteAspect(aspect, name, nameLength, "", 0, value);
        return;
    }
    if (size != 0) {
        writeBytes(name, nameLength, data, size, useByteArray);
        return;
    }
    uint16_t const actual = storedSize(data);
    if (!useByteArray) {
        // On the emitting thread's stack, for emitters on several threads at
        // once; only a name longer than any field name seen takes the heap.
        char shortName[128];
        std::string longName;
        // A field "data" gives 4 + 6 = 10 characters, "data__size", which fits the stack buffer.
        size_t const sizeNameLength = nameLength + kSizeSuffixLength;
        char* sizeName = shortName;
        if (sizeNameLength > sizeof shortName) {
            longName.resize(sizeNameLength);
            sizeName = &longName[0];
        }
        // No terminating zero is added, because the name is passed on with its length.
        std::memcpy(sizeName, name, nameLength);
        std::memcpy(sizeName + nameLength, kSizeSuffix, kSizeSuffixLength);
        beginField(sizeName, sizeNameLength).writeU64(actual);
        // For variable sizes it is the byte count that can be noted, under the suffixed name; the
        // contents are not compared with the aspect.
        noteAspect(aspect, name, nameLength, kSizeSuffix, kSizeSuffixLength, actual);
    }
    writeBytes(name, nameLength, data, actual, useByteArray);
}

void RUVOEventStream::writeBytes(char const* name, size_t nameLength, uint8_t const* bytes, size_t count,
                                 bool useByteArray)
{
    tavi::q0lyn::TaviU64JsonWriter& writer = beginField(name, nameLength);
    if (useByteArray)
        writer.writeByteArray(bytes, count);
    else
        writer.writeBytesAsU64Array(bytes, count);
}

void RUVOEventStream::noteAspect(std::string const& aspect, char const* name, size_t nameLength, char const* suffix,
                                 size_t suffixLength, uint64_t value)
{
    // Comparing lengths first rejects most names cheaply and keeps the offset of the second
    // comparison below within the aspect, where std::string::compare would otherwise throw. An
    // empty aspect matches no field.
    if (aspect.size() != nameLength + suffixLength || aspect.empty())
        return;
    // A field that happens to bear the name in kPcAspect is not noted from here.
    if (aspect.size() == kPcAspectLength && aspect == tavi::q0lyn::eventkey::kPcAspect)
        return;
    // Compares the two parts in place, so that no joined string has to be allocated for each
    // field: "data__size" is checked as "data" at 0 and "__size" at 4.
    if (aspect.compare(0, nameLength, name, nameLength) != 0 ||
        aspect.compare(nameLength, suffixLength, suffix, suffixLength) != 0)
        return;
    noteAspectValue(value);
}
