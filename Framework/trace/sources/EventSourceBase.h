#ifndef FRAMEWORK_TRACE_SOURCES_EVENTSOURCEBASE_H
#define FRAMEWORK_TRACE_SOURCES_EVENTSOURCEBASE_H

#include "Framework/trace/sources/EventCounter.h"
#include "Framework/trace/sources/ListenerList.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/trace/sources/WalkSafeVector.h"
#include "Framework/trace/sources/ZGEventClass.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviInstance;
class TaviInstanceAddOns;
struct TaviEventSourceRecord;
}  // namespace q0lyn
}  // namespace tavi

namespace zg {

class BypassTraceConsumer;
class ComponentTrace;
class ZGEventFieldType;

/// A named trace source with an ordered list of typed fields. Consumers pick
/// fields by mask (event classes) and register callbacks or enable holders;
/// the owning component emits events value by value in field order through a
/// typed front end (EventSource<T...>), which builds one record per class.
///
/// Threading: simulation thread only, no locks. Consumers may (un)register
/// from inside their callbacks; fields and holders must not change during an
/// emit. Cost: while nobody listens and bypass output is off, an emit is one
/// byte test (isArmed); nothing is allocated per event.
class EventSourceBase : public RUVO::v1::TraceSource
{
public:
    /// Bypass states (bypassState()).
    static constexpr uint32_t kBypassOff = 0;
    static constexpr uint32_t kBypassOn = 1;
    static constexpr uint32_t kBypassUndecided = 2;
    static constexpr uint32_t kBypassConsumerKnown = 3;

    /// Copies both texts (null reads as empty).
    EventSourceBase(char const* name, char const* description);
    EventSourceBase(EventSourceBase const&) = delete;
    EventSourceBase& operator=(EventSourceBase const&) = delete;
    /// Leaves its bypass consumer and its component trace, then tells the
    /// enabled flag's listeners that it is going away. Counter watchers are
    /// not told.
    ~EventSourceBase() override;

    // Declaring, by the owning component before simulation starts.

    /// Appends a field and returns its index. `type` is a field type code
    /// (RUVO::v1::EventFieldTypeCode); `size` is the value size in bytes (0:
    /// variable size, `maxSize` bytes reserved). Fields from the 33rd on are
    /// kept (and printed by bypass output) but no mask can select them. An
    /// exported source describes the new field on its event source too.
    uint32_t addField(char const* name, char const* description, uint32_t type, uint16_t size, uint16_t maxSize);
    uint32_t addFieldStr(std::string const& name, std::string const& description, uint32_t type, uint32_t size,
                         uint32_t maxSize);
    /// Names `value` of field `field`; false for an unknown field or a value
    /// already named. `name` is not copied: it must outlive the source. An
    /// exported source adds the name to its event source's field of the same
    /// name; throws tavi::q0lyn::TaviInternalError when that event source has
    /// no such field (the pair stays added to the source's own field).
    bool addEnumElement(uint32_t field, uint32_t value, char const* name);
    /// Renames the source. With an add-on set, the event source under the
    /// old name is renamed, or, when there is none, the source is exported
    /// under the new name.
    void setName(char const* name);
    void renameTo(std::string const& name);
    /// Also the description of the event source under the source's name.
    void setDescription(char const* description);
    char const* getName() const { return name_.c_str(); }
    char const* getDescription() const { return description_.c_str(); }

    // RUVO::v1::TraceSource.
    int32_t GetId() override;
    char const* GetName() override { return name_.c_str(); }
    char const* GetDescription() override { return description_.c_str(); }
    uint32_t GetNumFields() override { return static_cast<uint32_t>(fields_.size()); }
    RUVO::v1::EventFieldType* GetField(char const* name) override;
    RUVO::v1::EventFieldType* GetFieldByIndex(uint32_t index) override;
    /// The class of `mask` restricted to the existing fields; the same object
    /// for the same restricted mask. Null only when all 65,535 class ids of
    /// the process are in use.
    RUVO::v1::EventClass* CreateEventClass(uint32_t mask) override;
    vexal::VOKAReturn_t AddEnableHolder(uint32_t* counter) override;
    vexal::VOKAReturn_t AddSecondaryEnableHolder(uint64_t* counter) override;
    vexal::VOKAReturn_t RemoveEnableHolder(uint32_t* counter) override;
    vexal::VOKAReturn_t RemoveSecondaryEnableHolder(uint64_t* counter) override;
    /// Drops every callback, holder and counter watcher; the enabled flag
    /// stays as it is until the next registration change.
    void UnregisterAll() override;

    /// Marks a callback change for the next OnRegistrationChanged (event
    /// classes call it).
    void noteCallbacksChanged() { callbacksChanged_ = 1; }
    /// Re-evaluates the enabled flag after a holder, callback or watcher
    /// change; allocates the record buffer on first use.
    virtual void UpdateEnabledState();
    /// A dump of the source's state to `callback` as records of
    /// `eventClass`; 1 (not supported) unless overridden.
    virtual vexal::VOKAReturn_t DumpState(ZGEventClass* eventClass, RUVO::v1::EventCallback callback, void* userData);
    /// Called after the enabled flag changed.
    virtual void OnEnabledChanged(bool enabled);
    /// Called by every UpdateEnabledState with what changed since the last.
    virtual void OnRegistrationChanged(bool holdersChanged, bool callbacksChanged);
    /// Called after every re-evaluation of the direct dispatch (directClass
    /// may be what it was), for an emitter that prepares its records for it.
    virtual void OnDirectChanged();

    // Emitting, by the owning component.

    /// The one byte an emit tests: set while the source is enabled or its
    /// bypass output is on or not yet decided.
    bool isArmed() const { return armed_ != 0; }
    /// Whether an event would reach anyone (resolves bypass output first).
    bool isActive();
    bool isEnabled() const { return enabled_.get() != 0; }
    /// Told about every change of the enabled flag.
    ListenerList& enabledListeners() { return enabled_.listeners(); }

    /// Counts the event in every holder and in the source's counter. Inline,
    /// as updateCounters: both run on every event of every source.
    void beginEvent()
    {
        if (holdersOrWatchers_ != 0)
            countInHolders();
        if (counter_.countingOn_ != 0)
            ++counter_.count_;
    }
    /// Starts the record of `eventClass`: class id at offset 0, fields after.
    void beginRecord(ZGEventClass* eventClass);
    /// Zero-fills what the writers left unwritten and calls the class's
    /// callbacks with the record.
    void dispatchRecord(ZGEventClass* eventClass)
    {
        completeRecord(eventClass);
        eventClass->dispatch(record_.get());
    }
    /// Zero-fills what the writers left unwritten of the record begun by
    /// beginRecord: fields the event gave no value for read as zero, never
    /// as an earlier event's bytes.
    void completeRecord(ZGEventClass* eventClass);
    /// Fires the counter watchers whose count was reached.
    void updateCounters()
    {
        if (holdersOrWatchers_ == 0)
            return;
        uint32_t const current = counter_.current();
        if (current != counter_.nextTarget_)
            return;
        fireCounterWatchers(current);
    }
    /// For an emitter that writes every field `eventClass` selects itself, at
    /// the offsets of the class's layout (ZGEventClass::recordOffsetOf): the
    /// record with its class id written. The buffer holds the largest record
    /// of the source and 8 spare bytes behind it.
    uint8_t* beginWholeRecord(ZGEventClass* eventClass)
    {
        if (record_ == nullptr)
            allocateRecord();
        uint16_t const id = eventClass->id();
        std::memcpy(record_.get(), &id, sizeof id);
        return record_.get();
    }
    /// Calls the class's callbacks with the record begun by
    /// beginWholeRecord, as it stands.
    void dispatchWholeRecord(ZGEventClass* eventClass) { eventClass->dispatch(record_.get()); }

    // The direct dispatch. While the source has exactly one event class,
    // that class exactly one callback, and an event does nothing else but
    // count (no counter watcher, bypass output off), an emitter may
    // serve an event by: countDirect(); the record of directClass() (begun
    // by beginWholeRecord or beginRecord, or written into directRecord(),
    // and completed as for a dispatch); deliverDirect(). When that returns
    // false, the registrations changed during the callback and the emitter
    // ends the event as the general path does from the second class on: the
    // classes made meanwhile get it, then updateCounters and bypass output.
    // Kept up to date by every registration, class and bypass change.

    /// The class of the direct dispatch, or null.
    ZGEventClass* directClass() const { return direct_.eventClass; }
    /// beginEvent without watchers: the holders and the source's counter.
    void countDirect()
    {
        if (holdersOrWatchers_ != 0)
            countInHolders();
        counter_.count_ += counter_.countingOn_;
    }
    /// The record buffer, its class id in place: while the dispatch is
    /// direct, only the direct class's records are built in it.
    uint8_t* directRecord() const { return record_.get(); }
    /// Calls the callback with the record, as dispatchWholeRecord would;
    /// false when the registrations changed meanwhile (the class's callbacks
    /// registered during the call have been called too). `eventClass` and
    /// `record` are directClass() and directRecord() as the emitter read
    /// them.
    bool deliverDirect(ZGEventClass* eventClass, uint8_t const* record)
    {
        eventClass->holdCallbacks();
        direct_.function(direct_.userData, eventClass, record);
        // Still direct to the same class: its callbacks are that one alone,
        // as before the call, and nothing else was registered.
        if (direct_.eventClass == eventClass) {
            eventClass->releaseCallbacks();
            return true;
        }
        finishDirect(eventClass);
        return false;
    }

    // Field writers: each takes the value of the field at the current index.
    // A selected field gets exactly its slot; a value the field cannot take
    // (a text for a fixed-size field other than 8 bytes, an integer for a
    // text field or a field of size 3, 5-7 or 9-15) is dropped, its slot
    // zero-filled, and the next value goes to the next field.
    void addUint8Field(uint8_t value) { writeInteger(value); }
    void addUint16Field(uint16_t value) { writeInteger(value); }
    void addUint32Field(uint32_t value) { writeInteger(value); }
    void addUint64Field(uint64_t value) { writeInteger(value); }
    /// Signed values are sign-extended into wider fields.
    template <class I>
    void writeField(I value)
    {
        writeInteger(static_cast<uint64_t>(value));
    }
    /// A text (zero-terminated), a byte array after its length, or a pointer
    /// for an 8-byte field.
    void addStringField(void const* text);

    std::size_t eventClassCount() const { return classes_.size(); }
    ZGEventClass* eventClassAt(std::size_t index) const { return classes_[index].get(); }
    /// The record being built (valid during dispatch); null before the first
    /// registration or emit.
    uint8_t const* recordBuffer() const { return record_.get(); }

    /// `flag` (the first byte of a debug-protocol event stream) gets a copy of
    /// the enabled flag now and on every change, until detached.
    void attachEventStream(bool* flag);
    void detachEventStream(bool* flag);

    // Bypass output (the process-wide printer of VLM_TRACE_BYPASS).

    /// Resolves an undecided bypass state (2 or 3).
    void initBypass();
    /// The consumer's answer to registerSource: `record` is its per-source
    /// record; `on` whether it prints this source. A null consumer ends bypass
    /// output for good.
    void setBypass(BypassTraceConsumer* consumer, void* record, bool on);
    uint32_t bypassState() const { return bypassState_; }
    BypassTraceConsumer* bypassConsumer() const { return bypassConsumer_; }
    void* bypassRecord() const { return bypassRecord_; }
    /// "<instance>.<name>" as bypass lines show it, in output `format`.
    std::string getFullName(int32_t format) const;

    // Owner.

    ComponentTrace* getComponentTrace() const { return componentTrace_; }
    /// Set by ComponentTrace when it lists or lets go of the source.
    void setComponentTrace(ComponentTrace* trace) { componentTrace_ = trace; }
    bool isProtocolHidden() const { return protocolHidden_ != 0; }
    void setProtocolHidden(bool hidden) { protocolHidden_ = hidden ? 1 : 0; }

    // Debug-protocol export: the sources of a component that has a Tavi
    // instance appear as event sources of the instance's event add-on. All
    // on the thread that sets the component up; exporting touches declaration
    // and registration only, never the emit.

    /// Set by the component trace when it exports the source; the instance
    /// and its add-on set must outlive the source or be reset to null.
    void setTaviInstance(tavi::q0lyn::TaviInstance* instance, tavi::q0lyn::TaviInstanceAddOns* addOns)
    {
        taviInstance_ = instance;
        taviAddOns_ = addOns;
    }
    tavi::q0lyn::TaviInstance* getTaviInstance() const { return taviInstance_; }
    /// Publishes the source (name, hidden flag, description, fields with
    /// their value names, and the option "useByteArray" when an integer
    /// field is wider than 8 bytes or of variable size) on the event add-on.
    /// An event source of the same name is replaced, with a warning on
    /// standard output. Nothing while the source has no add-on set.
    void createTaviEventSource();

    // Counting.

    EventCounter& counter() { return counter_; }
    /// `watcher` fires when the count reaches its base + target; it makes the
    /// source enabled while held. The watcher must outlive its registration.
    void addCounterWatcher(CounterWatcher* watcher);
    void removeCounterWatcher(CounterWatcher* watcher);

protected:
    /// Resolves bypass output when undecided; whether it is on.
    bool bypassOn()
    {
        if (bypassState_ >= kBypassUndecided)
            initBypass();
        return bypassState_ == kBypassOn;
    }

private:
    /// The event source published under the source's name, or null.
    tavi::q0lyn::TaviEventSourceRecord* exportedSource() const;
    /// Gives the published event source its new name, or publishes the
    /// source under it; `name_` is the new name afterwards.
    void renameExported(std::string const& name);
    /// Appends `field` with its value names to `exported`, and the option
    /// "useByteArray" when the field needs it.
    static void exportField(tavi::q0lyn::TaviEventSourceRecord& exported, ZGEventFieldType const& field);
    void exportEnumElement(tavi::q0lyn::TaviEventSourceRecord& exported, ZGEventFieldType const& field, uint32_t value,
                           char const* name);

    void countInHolders();
    void writeInteger(uint64_t bits);
    /// Drops the value for the current field: zero-fills `bytes` when the
    /// field is selected, then moves to the next field.
    void skipField(uint32_t bytes);
    bool selected() const;
    /// Writes the low `Size` bytes of `bits` when the current field is
    /// selected, then moves to the next field.
    template <unsigned Size>
    void storeSelected(uint64_t bits);
    void allocateRecord();
    void updateArmed();
    /// Re-evaluates the direct dispatch.
    void updateDirect();
    /// The callbacks registered on `eventClass` during its direct call.
    __attribute__((noinline)) void finishDirect(ZGEventClass* eventClass);
    void recomputeNextTarget(uint32_t current);
    /// updateCounters once the next target is reached.
    void fireCounterWatchers(uint32_t current);

    BypassTraceConsumer* bypassConsumer_ = nullptr;
    void* bypassRecord_ = nullptr;
    uint32_t bypassState_ = kBypassUndecided;
    uint8_t registeredWithConsumer_ = 0;
    std::string name_;
    std::string description_;
    std::vector<std::unique_ptr<ZGEventFieldType>> fields_;
    std::vector<std::unique_ptr<ZGEventClass>> classes_;
    std::vector<uint64_t*> secondaryHolders_;
    std::vector<uint32_t*> primaryHolders_;
    uint8_t holdersChanged_ = 0;
    uint8_t callbacksChanged_ = 0;
    // Whether an enable holder or a counter watcher was registered at the
    // last UpdateEnabledState: without either, an event only counts in the
    // source's counter and reaches the classes.
    uint8_t holdersOrWatchers_ = 0;

    // Record-build state.
    uint8_t* cursor_ = nullptr;
    uint32_t mask_ = 0;
    uint32_t fieldIndex_ = 0;
    int32_t pending_ = 0;
    uint8_t pendingGiven_ = 0;
    std::unique_ptr<uint8_t[]> record_;
    std::size_t recordSize_ = 0;

    uint8_t armed_ = 1;
    struct DirectCall
    {
        RUVO::v1::EventCallback function = nullptr;
        void* userData = nullptr;
        ZGEventClass* eventClass = nullptr;
    };
    DirectCall direct_;
    // Beside what an event reads first: the direct dispatch counts in it.
    EventCounter counter_;
    ListenerListOwner enabled_;
    std::set<bool*> streamFlags_;
    WalkSafeVector<CounterWatcher*> watchers_;
    ComponentTrace* componentTrace_ = nullptr;
    // Set when the source is exported to the debug protocol.
    tavi::q0lyn::TaviInstance* taviInstance_ = nullptr;
    tavi::q0lyn::TaviInstanceAddOns* taviAddOns_ = nullptr;
    uint8_t protocolHidden_ = 0;
};

/// Returns `text` unchanged; descriptions of hand-written sources pass
/// through it.
template <class... Rest>
char const* passThroughPointer(char const* text, Rest&&...)
{
    return text;
}

}  // namespace zg

#endif
