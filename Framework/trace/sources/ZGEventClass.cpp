/*
 * Lays out the records of one field selection and keeps the callbacks that receive them. The
 * constructor fills the offset and field tables once, and later lookups read them or count mask
 * bits. Callback changes update the list first and then notify the source.
 */
#include "Framework/trace/sources/ZGEventClass.h"

#include "Framework/trace/sources/EventClassIds.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/ZGEventFieldType.h"

#include <cstring>

namespace zg {

ZGEventClass::ZGEventClass(EventSourceBase* source, uint16_t id, uint32_t mask) : source_(source), mask_(mask), id_(id)
{
    uint32_t const fieldCount = source->GetNumFields();
    // The class id takes the first 2 bytes. With mask 0x5, a 4-byte field 0 and a variable-size
    // field 2 of at most 16 bytes, the values lie at 2 and 8 and the record takes 24 bytes.
    int64_t offset = 2;
    for (uint32_t field = 0; field < fieldCount && field < kMaxFields; ++field) {
        if (!selects(field))
            continue;
        // The cast relies on the source holding only ZGEventFieldType fields.
        auto* const type = static_cast<ZGEventFieldType*>(source->GetFieldByIndex(field));
        int64_t size = type->size();
        offsets_[numFields_] = offset;
        if (size == 0) {
            offsets_[numFields_] += 2;
            offset += 2;
            size = type->maxSize();
        }
        fieldTypes_[numFields_] = type;
        ++numFields_;
        offset += size;
    }
    recordSize_ = static_cast<uint32_t>(offset);
}

ZGEventClass::~ZGEventClass()
{
    eventClassIds::release(id_);
}

RUVO::v1::TraceSource* ZGEventClass::GetSource()
{
    return source_;
}

RUVO::v1::EventFieldType* ZGEventClass::GetFieldType(uint32_t index)
{
    return index < numFields_ ? fieldTypes_[index] : nullptr;
}

int32_t ZGEventClass::GetValueIndex(char const* name)
{
    if (name == nullptr)
        return -1;
    RUVO::v1::EventFieldType* const field = source_->GetField(name);
    if (field == nullptr || !selects(field->GetIndex()))
        return -1;
    // The position is the number of selected fields below this one: mask 0x16 and field 4 leave
    // 0x6, hence position 2.
    uint32_t const below = mask_ & ((1U << field->GetIndex()) - 1U);
    return static_cast<int32_t>(__builtin_popcount(below));
}

int64_t ZGEventClass::GetValueOffset(uint32_t index)
{
    // Values start at 2, so 0 can only mean a bad index.
    return index < numFields_ ? offsets_[index] : 0;
}

vexal::VOKAReturn_t ZGEventClass::RegisterCallback(RUVO::v1::EventCallback callback, void* userData)
{
    if (callback == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    callbacks_.append(Callback{callback, userData});
    source_->noteCallbacksChanged();
    source_->UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t ZGEventClass::UnregisterCallback(RUVO::v1::EventCallback callback, void* userData)
{
    // A pair registered twice needs two removals, as each call drops one entry.
    if (!callbacks_.removeFirst(Callback{callback, userData}))
        return vexal::VOKA_STATUS_IllegalArgument;
    source_->noteCallbacksChanged();
    source_->UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t ZGEventClass::DumpState(RUVO::v1::EventCallback callback, void* userData)
{
    return source_->DumpState(this, callback, userData);
}

}  // namespace zg
