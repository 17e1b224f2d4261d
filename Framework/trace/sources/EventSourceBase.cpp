/*
 * Keeps a trace source's fields, event classes, holders and watchers, and packs field values into
 * the one record buffer they share. Registration changes end in UpdateEnabledState or
 * updateDirect, which derive armed_, the enabled flag and the direct dispatch from the lists; an
 * emit relies on those cached results. A record is built in a fixed order: beginRecord, the field
 * writers in field order, completeRecord, then the callbacks. Writers move fieldIndex_ on for
 * unselected fields too, so leaving out a value shifts the later ones. Bypass output is decided
 * lazily by initBypass and feeds the same cached state.
 */
#include "Framework/trace/sources/EventSourceBase.h"

#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventClassIds.h"
#include "Framework/trace/sources/ZGEventClass.h"
#include "Framework/trace/sources/ZGEventFieldType.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are little-endian: values are stored by copy");

namespace zg {
namespace event_source_base_detail {

// Spare bytes behind the largest record.
constexpr std::size_t kRecordSpare = 8;

// VLM_TRACE_BYPASS, read once per process.
bool processBypassMode()
{
    static bool on = false;
    static std::once_flag once;
    // Base 0 lets strtol read decimal, octal and 0x-prefixed numbers. A value that does not start
    // with a number, such as "on", reads as 0 and leaves the mode off.
    std::call_once(once, [] {
        std::string value;
        if (VLMEnvironmentVariables::get_env_if_present("VLM_TRACE_BYPASS", value, true))
            on = std::strtol(value.c_str(), nullptr, 0) != 0;
    });
    return on;
}

// Bytes the record buffer reserves for `field`.
std::size_t reservedBytes(ZGEventFieldType const& field)
{
    // A field of size 0 is stored as a 16-bit length followed by its full maximum, so a maxSize of
    // 64 needs 2 + 64 = 66 bytes.
    std::size_t const slot = field.slotSize();
    std::size_t const declared = field.size() == 0 ? 2U + field.maxSize() : field.maxSize();
    return std::max(slot, declared);
}

}  // namespace event_source_base_detail

EventSourceBase::EventSourceBase(char const* name, char const* description)
    : name_(name != nullptr ? name : ""), description_(description != nullptr ? description : "")
{
}

EventSourceBase::~EventSourceBase()
{
    if (componentTrace_ != nullptr)
        componentTrace_->removeTraceSource(this);
    // The consumer is told while the fields and classes still exist, and gets back the per-source
    // record it supplied through setBypass.
    if (registeredWithConsumer_ != 0 && bypassConsumer_ != nullptr)
        bypassConsumer_->unregisterSource(this, bypassRecord_);
    // Classes go before the fields their layouts point at.
    classes_.clear();
    fields_.clear();
}

uint32_t EventSourceBase::addField(char const* name, char const* description, uint32_t type, uint16_t size,
                                   uint16_t maxSize)
{
    auto const index = static_cast<uint32_t>(fields_.size());
    fields_.push_back(std::make_unique<ZGEventFieldType>(
        this, index, name != nullptr ? name : "", description != nullptr ? description : "", type, size, maxSize));
    // beginRecord allocates only when there is no buffer at all, so a field added after the first
    // allocation has to grow the buffer here.
    if (record_ != nullptr)
        allocateRecord();
    if (tavi::q0lyn::TaviEventSourceRecord* const exported = exportedSource())
        exportField(*exported, *fields_.back());
    return index;
}

uint32_t EventSourceBase::addFieldStr(std::string const& name, std::string const& description, uint32_t type,
                                      uint32_t size, uint32_t maxSize)
{
    // A record holds at most 65,535 bytes of one value (its length is 16-bit).
    return addField(name.c_str(), description.c_str(), type, static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)),
                    static_cast<uint16_t>(std::min<uint32_t>(maxSize, 0xFFFF)));
}

bool EventSourceBase::addEnumElement(uint32_t field, uint32_t value, char const* name)
{
    if (field >= fields_.size())
        return false;
    // The source's own field takes the name first; a refused value returns before the exported
    // event source is touched.
    if (!fields_[field]->addEnumElement(value, name))
        return false;
    if (tavi::q0lyn::TaviEventSourceRecord* const exported = exportedSource())
        exportEnumElement(*exported, *fields_[field], value, name);
    return true;
}

void EventSourceBase::setName(char const* name)
{
    // A copy: `name` may point into name_.
    std::string newName = name != nullptr ? name : "";
    // Has to run while name_ still holds the old name, under which the published event source is
    // looked up.
    if (taviAddOns_ != nullptr)
        renameExported(newName);
    name_ = std::move(newName);
    if (componentTrace_ != nullptr)
        componentTrace_->sourceRenamed();
}

void EventSourceBase::renameTo(std::string const& name)
{
    setName(name.c_str());
}

void EventSourceBase::setDescription(char const* description)
{
    description_ = description != nullptr ? description : "";
    if (tavi::q0lyn::TaviEventSourceRecord* const exported = exportedSource())
        exported->description = description_;
}

int32_t EventSourceBase::GetId()
{
    return componentTrace_ != nullptr ? componentTrace_->indexOfSource(this) : -1;
}

RUVO::v1::EventFieldType* EventSourceBase::GetField(char const* name)
{
    if (name == nullptr)
        return nullptr;
    for (auto const& field : fields_) {
        if (field->name() == name)
            return field.get();
    }
    return nullptr;
}

RUVO::v1::EventFieldType* EventSourceBase::GetFieldByIndex(uint32_t index)
{
    return index < fields_.size() ? fields_[index].get() : nullptr;
}

RUVO::v1::EventClass* EventSourceBase::CreateEventClass(uint32_t mask)
{
    std::size_t const fieldCount = fields_.size();
    // One bit per existing field: three fields give 0b111, so masks 0xFF and 0x07 both become 0x07
    // and share a class. The full-width case is separate because shifting a 32-bit value by 32 is
    // undefined.
    uint32_t const existing = fieldCount >= ZGEventClass::kMaxFields ? ~0U : (1U << fieldCount) - 1U;
    uint32_t const effective = mask & existing;
    for (auto const& eventClass : classes_) {
        if (eventClass->mask() == effective)
            return eventClass.get();
    }
    uint16_t const id = eventClassIds::acquire();
    if (id == 0)
        return nullptr;
    classes_.push_back(std::make_unique<ZGEventClass>(this, id, effective));
    // A second class ends the direct dispatch, and a first one has no callback yet, so the cached
    // choice must be redone.
    updateDirect();
    return classes_.back().get();
}

vexal::VOKAReturn_t EventSourceBase::AddEnableHolder(uint32_t* counter)
{
    if (counter == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    // Duplicates are kept: a counter added twice goes up by two per event, and each removal takes
    // out one entry.
    primaryHolders_.push_back(counter);
    // Marked before UpdateEnabledState, which passes the mark to OnRegistrationChanged and then
    // starts afresh.
    holdersChanged_ = 1;
    UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t EventSourceBase::AddSecondaryEnableHolder(uint64_t* counter)
{
    if (counter == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    secondaryHolders_.push_back(counter);
    holdersChanged_ = 1;
    UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t EventSourceBase::RemoveEnableHolder(uint32_t* counter)
{
    auto const found = std::find(primaryHolders_.begin(), primaryHolders_.end(), counter);
    // A counter that is not registered changes nothing, so neither the mark nor the re-evaluation
    // is reached.
    if (found == primaryHolders_.end())
        return vexal::VOKA_STATUS_IllegalArgument;
    primaryHolders_.erase(found);
    holdersChanged_ = 1;
    UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t EventSourceBase::RemoveSecondaryEnableHolder(uint64_t* counter)
{
    auto const found = std::find(secondaryHolders_.begin(), secondaryHolders_.end(), counter);
    if (found == secondaryHolders_.end())
        return vexal::VOKA_STATUS_IllegalArgument;
    secondaryHolders_.erase(found);
    holdersChanged_ = 1;
    UpdateEnabledState();
    return vexal::VOKA_STATUS_OK;
}

void EventSourceBase::UnregisterAll()
{
    for (auto const& eventClass : classes_)
        eventClass->unregisterAll();
    // Writes into each watcher, so the watchers must still be alive here. The back pointers go
    // before the list that leads to them.
    watchers_.walk([](CounterWatcher* watcher) { watcher->source_ = nullptr; });
    watchers_.clear();
    primaryHolders_.clear();
    secondaryHolders_.clear();
    // Drops the cached callback, which would otherwise still be called by deliverDirect.
    updateDirect();
}

void EventSourceBase::UpdateEnabledState()
{
    if (record_ == nullptr)
        allocateRecord();
    bool flag = !secondaryHolders_.empty() || !primaryHolders_.empty() || watchers_.liveCount() != 0;
    // Stored before callbacks are looked at: a source enabled by callbacks alone has no holders to
    // count in and no watchers to test, and its emits skip both.
    holdersOrWatchers_ = flag ? 1 : 0;
    if (!flag) {
        flag = std::any_of(classes_.begin(), classes_.end(),
                           [](std::unique_ptr<ZGEventClass> const& eventClass) { return eventClass->hasCallbacks(); });
    }
    bool const changed = flag != isEnabled();
    // armed_ and the direct dispatch are settled before the enabled flag is set and the hooks run,
    // so code reached from there sees the new state.
    armed_ = (flag || bypassState_ != kBypassOff) ? 1 : 0;
    updateDirect();
    enabled_.set(flag ? 1 : 0);
    // Copied and cleared before the hook runs, so a registration made inside the hook sets fresh
    // marks instead of having them wiped afterwards.
    bool const holders = holdersChanged_ != 0;
    bool const callbacks = callbacksChanged_ != 0;
    holdersChanged_ = 0;
    callbacksChanged_ = 0;
    OnRegistrationChanged(holders, callbacks);
    // OnRegistrationChanged has run on every call; the stream flags and OnEnabledChanged follow
    // only when the flag really flipped.
    if (!changed)
        return;
    for (bool* streamFlag : streamFlags_)
        *streamFlag = flag;
    OnEnabledChanged(flag);
}

vexal::VOKAReturn_t EventSourceBase::DumpState(ZGEventClass*, RUVO::v1::EventCallback, void*)
{
    return vexal::VOKA_STATUS_GeneralError;
}

void EventSourceBase::OnEnabledChanged(bool) {}

void EventSourceBase::OnRegistrationChanged(bool, bool) {}

void EventSourceBase::OnDirectChanged() {}

bool EventSourceBase::isActive()
{
    if (isEnabled())
        return true;
    return bypassOn();
}

void EventSourceBase::countInHolders()
{
    for (uint64_t* counter : secondaryHolders_)
        ++*counter;
    for (uint32_t* counter : primaryHolders_)
        ++*counter;
}

void EventSourceBase::beginRecord(ZGEventClass* eventClass)
{
    if (record_ == nullptr)
        allocateRecord();
    uint16_t const id = eventClass->id();
    std::memcpy(record_.get(), &id, sizeof id);
    // Fields start behind the 2-byte class id and are packed without gaps. With field sizes 4, 8
    // and 2 and mask 0b101, field 0 takes bytes 2 to 5 and field 2 bytes 6 and 7.
    cursor_ = record_.get() + 2;
    mask_ = eventClass->mask();
    fieldIndex_ = 0;
    // A byte-array length or half a 16-byte value left over from an unfinished record must not be
    // applied to this one.
    pending_ = 0;
    pendingGiven_ = 0;
}

void EventSourceBase::completeRecord(ZGEventClass* eventClass)
{
    uint8_t* const end = record_.get() + eventClass->GetRecordSize();
    // With a record size of 8 and writers that stopped at offset 6, bytes 6 and 7 are cleared; a
    // fully written record needs nothing.
    if (cursor_ < end)
        std::memset(cursor_, 0, static_cast<std::size_t>(end - cursor_));
}

void EventSourceBase::fireCounterWatchers(uint32_t current)
{
    watchers_.walk([current](CounterWatcher* watcher) {
        if (watcher->isActive() && watcher->target_ - watcher->base_ == current)
            watcher->fire(current);
    });
    // The target just reached is used up, and fire() may have added or removed watchers, so the
    // next stop is worked out after the walk.
    recomputeNextTarget(current);
}

// Finds the nearest count at which a watcher is due, so that updateCounters needs a single
// comparison per event. With base 0, targets 10 and 25 and a current count of 10, the first
// distance is 0 and is passed over, the second is 15, and the next target becomes 25. Unsigned
// subtraction puts a target already passed almost a full 32-bit turn ahead. Without watchers the
// next target is current - 1, reached only after a wrap.
void EventSourceBase::recomputeNextTarget(uint32_t current)
{
    uint32_t distance = 0xFFFFFFFFU;
    watchers_.walk([current, &distance](CounterWatcher* watcher) {
        uint32_t const d = watcher->target_ - watcher->base_ - current;
        if (d != 0 && d < distance)
            distance = d;
    });
    counter_.nextTarget_ = current + distance;
}

void EventSourceBase::addCounterWatcher(CounterWatcher* watcher)
{
    watcher->source_ = this;
    watchers_.append(watcher);
    recomputeNextTarget(counter_.current());
    // Comes after the append, because the enabled flag depends on the number of live watchers.
    UpdateEnabledState();
}

void EventSourceBase::removeCounterWatcher(CounterWatcher* watcher)
{
    if (!watchers_.removeFirst(watcher))
        return;
    watcher->source_ = nullptr;
    // During a walk this is left to fireCounterWatchers, which recomputes once the walk is over.
    if (!watchers_.isWalked())
        recomputeNextTarget(counter_.current());
    UpdateEnabledState();
}

// Inline here, where every field value passes.
inline bool EventSourceBase::selected() const
{
    // The index test comes first: it keeps the shift below the mask's width and leaves fields
    // beyond kMaxFields unselected.
    return fieldIndex_ < ZGEventClass::kMaxFields && ((mask_ >> fieldIndex_) & 1U) != 0;
}

void EventSourceBase::skipField(uint32_t bytes)
{
    if (selected()) {
        std::memset(cursor_, 0, bytes);
        cursor_ += bytes;
    }
    pending_ = 0;
    pendingGiven_ = 0;
    ++fieldIndex_;
}

template <unsigned Size>
void EventSourceBase::storeSelected(uint64_t bits)
{
    if (selected()) {
        // Little-endian order puts the low bytes first, so 0x1234 written to a one-byte field
        // stores 0x34. Copying also spares the packed cursor any alignment requirement.
        std::memcpy(cursor_, &bits, Size);
        cursor_ += Size;
    }
    ++fieldIndex_;
}

// Picks the store by the field's declared size, not by the width of the value passed in. Values
// beyond the last field are ignored.
void EventSourceBase::writeInteger(uint64_t bits)
{
    if (fieldIndex_ >= fields_.size())
        return;
    ZGEventFieldType const& field = *fields_[fieldIndex_];
    uint32_t const size = field.size();
    // A store of constant size per width: this runs for every integer of
    // every event, where a call to memcpy of a variable size would cost
    // more than the rest.
    switch (size) {
    case 1:
        storeSelected<1>(bits);
        return;
    case 2:
        storeSelected<2>(bits);
        return;
    case 4:
        storeSelected<4>(bits);
        return;
    case 8:
        storeSelected<8>(bits);
        return;
    case 16:
        // A 16-byte value arrives as two calls. The first sets pending_ to 16, stores 8 bytes and
        // leaves 8 pending on the same field; the second stores the rest, reaches 0 and moves on.
        // The count runs for unselected fields too, which keeps the index in step.
        if (pending_ <= 0)
            pending_ = 16;
        if (selected()) {
            std::memcpy(cursor_, &bits, 8);
            cursor_ += 8;
        }
        pending_ -= 8;
        if (pending_ <= 0) {
            pending_ = 0;
            ++fieldIndex_;
        }
        return;
    case 0:
        if (field.type() == RUVO::v1::kFieldString) {
            skipField(field.slotSize());
            return;
        }
        // A byte array's length; the text writer supplies the bytes.
        pending_ = static_cast<int32_t>(bits);
        // Tells a given length of 0 from no length at all. The field index stays put, because the
        // bytes still have to come through addStringField.
        pendingGiven_ = 1;
        return;
    default:
        skipField(size);
        return;
    }
}

void EventSourceBase::addStringField(void const* text)
{
    if (fieldIndex_ >= fields_.size())
        return;
    ZGEventFieldType const& field = *fields_[fieldIndex_];
    uint32_t const size = field.size();
    // Stores the address itself, not the text behind it, so a reader may follow it only while that
    // memory is valid.
    if (size == 8) {
        if (selected()) {
            std::memcpy(cursor_, static_cast<void const*>(&text), 8);
            cursor_ += 8;
        }
        ++fieldIndex_;
        return;
    }
    if (size == 16) {
        // The rest of a 16-byte value, or all of it.
        skipField(pending_ > 0 ? static_cast<uint32_t>(pending_) : 16U);
        return;
    }
    if (size != 0) {
        skipField(size);
        return;
    }
    uint32_t const capacity = field.maxSize();
    bool const isText = field.type() == RUVO::v1::kFieldString;
    // A byte array needs a non-negative length given beforehand, and a null pointer is accepted
    // only with length 0. Anything else zero-fills the slot and moves on.
    if (!isText && (pendingGiven_ == 0 || pending_ < 0 || (text == nullptr && pending_ != 0))) {
        skipField(field.slotSize());
        return;
    }
    if (selected()) {
        uint16_t length = 0;
        if (isText) {
            auto const* const chars = static_cast<char const*>(text != nullptr ? text : "");
            if (capacity != 0) {
                // The stored length includes the terminating zero. With capacity 8, "abc" gives
                // length 4, while a ten-character text is cut to 7 characters plus the zero,
                // length 8. strnlen stops at the capacity, so longer text is not scanned to its
                // end.
                length = static_cast<uint16_t>(std::min<std::size_t>(strnlen(chars, capacity) + 1U, capacity));
                std::memcpy(cursor_ + 2, chars, length - 1U);
                cursor_[2 + length - 1] = 0;
            }
        } else {
            // Longer arrays are cut to the capacity, and the length written to the record is the
            // shortened one.
            length = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(pending_), capacity));
            if (length != 0)
                std::memcpy(cursor_ + 2, text, length);
        }
        // The buffer is shared by every event and class: what the value
        // leaves of its area would otherwise carry an earlier record's bytes.
        std::memset(cursor_ + 2 + length, 0, capacity - length);
        std::memcpy(cursor_, &length, sizeof length);
        // Advances by the full capacity, not the length used, so later fields keep the same
        // offsets in every record of the class.
        cursor_ += 2U + capacity;
    }
    pending_ = 0;
    pendingGiven_ = 0;
    ++fieldIndex_;
}

void EventSourceBase::allocateRecord()
{
    // Room for the class id, the spare bytes and every field, selected or not, so one buffer
    // serves any mask. Fields reserving 4 and 66 bytes give 2 + 8 + 70 = 80.
    std::size_t size = 2 + event_source_base_detail::kRecordSpare;
    for (auto const& field : fields_)
        size += event_source_base_detail::reservedBytes(*field);
    if (record_ != nullptr && size <= recordSize_)
        return;
    // The old bytes are carried over because a direct dispatch expects its class id to be in place
    // already. Growing moves the buffer, so record pointers taken earlier become invalid.
    std::unique_ptr<uint8_t[]> grown(new uint8_t[size]());
    if (record_ != nullptr)
        std::memcpy(grown.get(), record_.get(), recordSize_);
    record_ = std::move(grown);
    recordSize_ = size;
}

void EventSourceBase::updateArmed()
{
    // An undecided bypass state also arms the source: the first emit must get past the byte test
    // for initBypass to run at all.
    armed_ = (isEnabled() || bypassState_ != kBypassOff) ? 1 : 0;
    updateDirect();
}

void EventSourceBase::finishDirect(ZGEventClass* eventClass)
{
    eventClass->finishDispatch(record_.get());
}

void EventSourceBase::updateDirect()
{
    // Cleared first, so that any condition failing below leaves directClass() null and emitters
    // take the general path.
    direct_ = DirectCall{};
    ZGEventClass* const eventClass = classes_.size() == 1 ? classes_.front().get() : nullptr;
    if (eventClass != nullptr && watchers_.liveCount() == 0 && bypassState_ == kBypassOff &&
        eventClass->soleCallback(&direct_.function, &direct_.userData)) {
        direct_.eventClass = eventClass;
        // Allocates the buffer if needed and writes the class id once, so emitters using
        // directRecord() need not write it per event.
        beginWholeRecord(eventClass);
    }
    OnDirectChanged();
}

void EventSourceBase::attachEventStream(bool* flag)
{
    if (flag == nullptr)
        return;
    // A set, so attaching the same flag twice keeps one entry. UpdateEnabledState writes through
    // the pointer, which must stay valid until it is detached.
    streamFlags_.insert(flag);
    *flag = isEnabled();
}

void EventSourceBase::detachEventStream(bool* flag)
{
    streamFlags_.erase(flag);
}

void EventSourceBase::initBypass()
{
    if (bypassState_ == kBypassUndecided) {
        BypassTraceConsumer* const consumer =
            event_source_base_detail::processBypassMode() ? processBypassConsumer() : nullptr;
        if (consumer == nullptr) {
            bypassState_ = kBypassOff;
            updateArmed();
            return;
        }
        bypassConsumer_ = consumer;
        bypassRecord_ = nullptr;
        bypassState_ = kBypassConsumerKnown;
    }
    // A source with neither name nor fields is not registered yet. It stays in
    // kBypassConsumerKnown and therefore armed, so a later emit tries again.
    if (bypassState_ == kBypassConsumerKnown && (!name_.empty() || !fields_.empty()))
        bypassConsumer_->registerSource(this);
    updateArmed();
}

void EventSourceBase::setBypass(BypassTraceConsumer* consumer, void* record, bool on)
{
    // The old consumer gets its own record back, so this must happen before either member is
    // overwritten.
    if (consumer != bypassConsumer_ && registeredWithConsumer_ != 0 && bypassConsumer_ != nullptr)
        bypassConsumer_->unregisterSource(this, bypassRecord_);
    if (consumer == nullptr) {
        bypassConsumer_ = nullptr;
        bypassRecord_ = nullptr;
        registeredWithConsumer_ = 0;
        bypassState_ = kBypassOff;
        updateArmed();
        return;
    }
    bypassConsumer_ = consumer;
    bypassRecord_ = record;
    registeredWithConsumer_ = 1;
    // Without a record there is nothing to print into, so the state stays unresolved and the next
    // bypass check registers the source again.
    if (record == nullptr)
        bypassState_ = kBypassConsumerKnown;
    else
        bypassState_ = on ? kBypassOn : kBypassOff;
    updateArmed();
}

}  // namespace zg
