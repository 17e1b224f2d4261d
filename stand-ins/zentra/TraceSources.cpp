#include "stand-ins/zentra/TraceSources.h"

#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/ZGEventClass.h"
#include "Framework/zg/support/ShortCopy.h"
#include "stand-ins/zentra/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zentra_standin {

namespace {

bool isText(TraceFieldRow const& field)
{
    return field.type == RUVO::v1::kFieldString;
}

bool isByteArray(TraceFieldRow const& field)
{
    return field.size == 0 && !isText(field);
}

// What a value without data points at: an empty text, an empty array.
constexpr char kEmpty[1] = "";

bool isPlannedInteger(TraceFieldRow const& field)
{
    return !isText(field) &&
           (field.size == 1 || field.size == 2 || field.size == 4 || field.size == 8 || field.size == 16);
}

}  // namespace

TableSource::TableSource(TraceSourceRow const& row) : zg::EventSourceBase(row.name, ""), row_(row)
{
    for (std::size_t i = 0; i < row.fieldCount; ++i) {
        TraceFieldRow const& field = row.fields[i];
        std::uint32_t const index = addField(field.name, "", field.type, field.size, field.maxSize);
        for (std::size_t e = 0; e < field.elementCount; ++e)
            addEnumElement(index, field.elements[e].value, field.elements[e].name);
        if (field.size != 0 && !isPlannedInteger(field))
            planned_ = false;
    }
}

void TableSource::emitArmed(TraceValue const* values)
{
    if (zg::ZGEventClass* const only = directClass()) {
        countDirect();
        writeRecord(0, only, values);
        if (deliverDirect(only, directRecord()))
            return;
        emitToClasses(1, values);
    } else if (isEnabled()) {
        beginEvent();
        emitToClasses(0, values);
    }
    if (bypassOn())
        bypassValues(values);
}

void TableSource::OnDirectChanged()
{
    directPlanned_ = false;
    directWordClass_ = nullptr;
    zg::ZGEventClass* const only = directClass();
    if (only == nullptr || !planned_)
        return;
    if (plans_.empty())
        planClasses();
    directPlanned_ = true;
    Plan const& plan = plans_.front();
    if (!plan.oneWord)
        return;
    directWordClass_ = only;
    directWord_ = plan.words.front();
}

void TableSource::endDirect(TraceValue const* values)
{
    emitToClasses(1, values);
    if (bypassOn())
        bypassValues(values);
}

void TableSource::writeRecord(std::size_t index, zg::ZGEventClass* eventClass, TraceValue const* values)
{
    if (planned_) {
        if (index >= plans_.size())
            planClasses();
        writePlanned(index, values, beginWholeRecord(eventClass));
        return;
    }
    beginRecord(eventClass);
    writeValues(values);
    completeRecord(eventClass);
}

void TableSource::emitToClasses(std::size_t first, TraceValue const* values)
{
    // Classes created by a callback meanwhile get this event too.
    for (std::size_t i = first; i < eventClassCount(); ++i) {
        zg::ZGEventClass* const eventClass = eventClassAt(i);
        writeRecord(i, eventClass, values);
        dispatchWholeRecord(eventClass);
    }
    updateCounters();
}

void TableSource::planClasses()
{
    for (std::size_t c = plans_.size(); c < eventClassCount(); ++c) {
        zg::ZGEventClass const& eventClass = *eventClassAt(c);
        Plan plan;
        for (std::size_t i = 0; i < row_.fieldCount; ++i) {
            int64_t const offset = eventClass.recordOffsetOf(static_cast<std::uint32_t>(i));
            if (offset < 0)
                continue;
            TraceFieldRow const& field = row_.fields[i];
            auto const at = static_cast<std::uint32_t>(offset);
            auto const value = static_cast<std::uint32_t>(i * sizeof(TraceValue));
            if (field.size == 0) {
                plan.areas.push_back({static_cast<std::uint32_t>(i), at - 2, field.maxSize, isText(field), 0});
                continue;
            }
            plan.words.push_back({value + static_cast<std::uint32_t>(offsetof(TraceValue, integer)), at});
            if (field.size == 16)
                plan.words.push_back({value + static_cast<std::uint32_t>(offsetof(TraceValue, high)), at + 8});
        }
        plan.oneWord = plan.words.size() == 1 && plan.areas.empty();
        // Writing the last word again changes nothing.
        if (plan.words.size() % 2 != 0)
            plan.words.push_back(plan.words.back());
        plans_.push_back(std::move(plan));
    }
}

void TableSource::writeAreas(Plan& plan, TraceValue const* values, std::uint8_t* record, bool again)
{
    // A word of a field narrower than 8 bytes reaches at most this far into
    // the room of an area behind it (past the area's length), before the
    // area is written.
    constexpr std::uint16_t kRunOver = 5;
    for (Plan::Area& area : plan.areas) {
        TraceValue const& value = values[area.value];
        std::uint16_t written = 0;
        std::uint16_t length = 0;
        if (area.text) {
            if (area.capacity != 0) {
                if (value.data != nullptr)
                    written =
                        static_cast<std::uint16_t>(strnlen(static_cast<char const*>(value.data), area.capacity - 1U));
                length = static_cast<std::uint16_t>(written + 1U);
            }
        } else {
            written = value.data != nullptr ? std::min(value.length, area.capacity) : std::uint16_t{0};
            length = written;
        }
        std::uint8_t* const room = record + area.at + 2;
        zg::copyShort(room, value.data, written);
        // The buffer is shared by every event and class: what the value
        // leaves of its room is zeroed, or it would carry an earlier
        // record's bytes. After a record of the same plan, only what that
        // record wrote (and what a word ran over) can be left.
        std::uint16_t end = area.capacity;
        if (again && area.written < end)
            end = area.written > kRunOver ? area.written : kRunOver < end ? kRunOver : end;
        if (end > written)
            std::memset(room + written, 0, end - written);
        area.written = written;
        std::memcpy(record + area.at, &length, sizeof length);
    }
}

void TableSource::writeValues(TraceValue const* values)
{
    for (std::size_t i = 0; i < row_.fieldCount; ++i) {
        TraceFieldRow const& field = row_.fields[i];
        TraceValue const& value = values[i];
        void const* const data = value.data != nullptr ? value.data : kEmpty;
        if (isText(field)) {
            addStringField(data);
        } else if (isByteArray(field)) {
            addUint16Field(value.length);
            addStringField(data);
        } else {
            addUint64Field(value.integer);
            if (field.size == 16)
                addUint64Field(value.high);
        }
    }
}

void TableSource::bypassValues(TraceValue const* values)
{
    zg::BypassTraceConsumer& consumer = *bypassConsumer();
    void* const record = bypassRecord();
    for (std::uint32_t i = 0; i < row_.fieldCount; ++i) {
        TraceFieldRow const& field = row_.fields[i];
        TraceValue const& value = values[i];
        if (isText(field)) {
            consumer.writeString(record, i, value.data != nullptr ? static_cast<char const*>(value.data) : kEmpty);
        } else if (isByteArray(field)) {
            consumer.writeBytes(record, i, value.data != nullptr ? value.data : kEmpty, value.length);
        } else if (field.size == 16) {
            std::uint8_t wide[16];
            std::memcpy(wide, &value.integer, 8);
            std::memcpy(wide + 8, &value.high, 8);
            consumer.writeBytes(record, i, wide, sizeof wide);
        } else if (field.type == RUVO::v1::kFieldBool) {
            consumer.writeBool(record, i, value.integer != 0);
        } else {
            consumer.writeSized(record, i, value.integer, field.size);
        }
    }
    consumer.endEvent(record);
}

vexal::VOKAReturn_t TableSource::DumpState(zg::ZGEventClass* eventClass, RUVO::v1::EventCallback callback,
                                           void* userData)
{
    if (state_ == nullptr)
        return vexal::VOKA_STATUS_GeneralError;
    if (callback == nullptr || eventClass == nullptr)
        return vexal::VOKA_STATUS_OK;
    // Every field gets its value, so the record is complete without the
    // zero fill of a dispatch.
    lastPlan_ = kNoPlan;
    beginRecord(eventClass);
    writeValues(state_);
    callback(userData, eventClass, recordBuffer());
    return vexal::VOKA_STATUS_OK;
}

ComponentSources::ComponentSources(zg::ComponentTrace& trace, TraceKind kind) : kind_(kind)
{
    TraceSourceRow const* const rows = traceSources();
    for (std::size_t i = 0; i < traceSourceCount(); ++i) {
        if ((rows[i].kinds & (1u << kind)) == 0)
            continue;
        sources_.push_back(std::make_unique<TableSource>(rows[i]));
        trace.addTraceSource(sources_.back().get());
    }
}

TableSource* ComponentSources::find(char const* name) const
{
    for (std::unique_ptr<TableSource> const& source : sources_) {
        if (std::strcmp(source->getName(), name) == 0)
            return source.get();
    }
    return nullptr;
}

SubComponentTrace::SubComponentTrace(TraceKind kind)
    : kind_(kind), sources_(std::make_unique<ComponentSources>(*this, kind))
{
}

SubComponentTrace::~SubComponentTrace()
{
    sources_.reset();
}

char const* SubComponentTrace::GetComponentType()
{
    char const* const name = traceKindName(kind_);
    return name != nullptr ? name : "";
}

char const* SubComponentTrace::GetComponentVersion()
{
    return zentra_msg::kVersion;
}

void ModelTraceList::add(std::string path, RUVO::v1::ComponentTraceInterface* trace)
{
    entries_.emplace_back(std::move(path), trace);
}

vexal::Plexon* ModelTraceList::ObtainInterface(char const* name, std::uint32_t minRevision,
                                               std::uint32_t* actualRevision)
{
    if (name == nullptr || minRevision > IFREVISION())
        return nullptr;
    if (std::strcmp(name, IFNAME()) != 0 && std::strcmp(name, vexal::Plexon::IFNAME()) != 0)
        return nullptr;
    if (actualRevision != nullptr)
        *actualRevision = IFREVISION();
    return this;
}

std::uint32_t ModelTraceList::GetNumOfTraceComponents()
{
    return static_cast<std::uint32_t>(entries_.size());
}

char const* ModelTraceList::GetComponentTracePath(std::uint32_t index)
{
    return index < entries_.size() ? entries_[index].first.c_str() : nullptr;
}

RUVO::v1::ComponentTraceInterface* ModelTraceList::GetComponentTraceByPath(char const* path)
{
    if (path == nullptr)
        return nullptr;
    for (auto const& entry : entries_) {
        if (entry.first == path)
            return entry.second;
    }
    return nullptr;
}

RUVO::v1::ComponentTraceInterface* ModelTraceList::GetComponentTrace(std::uint32_t index)
{
    return index < entries_.size() ? entries_[index].second : nullptr;
}

}  // namespace zentra_standin
