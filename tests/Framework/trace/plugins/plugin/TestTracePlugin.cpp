// A trace plug-in for the plug-in manager tests. It declares the interfaces it
// implements itself, in the slot order plug-ins are compiled against, and uses
// no header of the framework (its symbols stay inside it: hidden visibility,
// -Bsymbolic). Variants by definition:
// TEST_TRACE_PLUGIN_GOOD: factory revisions 0 and 1 (type "TRACE"), parameters
//   "trace-file" (text), "verbose" (boolean), "limit" (integer); instances at
//   revision 1.
// TEST_TRACE_PLUGIN_REV0: factory and instances at revision 0 only, the same
//   parameters.
// TEST_TRACE_PLUGIN_NULLPLEXON: GetPlexon returns null.
// TEST_TRACE_PLUGIN_NOFACTORY: GetPlexon's object offers no factory.
// TEST_TRACE_PLUGIN_NOENTRY: no entry point.
// TEST_TRACE_PLUGIN_TAVI: only taviInitPlugin.
// TEST_TRACE_PLUGIN_TRACER: the good plug-in with two more text parameters,
//   "component" and "source". Its instances register for phases 0, 1 and 8;
//   in phase 8 they find that source of that component through
//   "SystemTraceInterface1", read the record layout from the source's fields
//   on their own, check it against the event class, and write one line per
//   event to "trace-file" (first a line with the phases seen and one with the
//   layout), at most "limit" event lines.
// Every variant exports testTracePluginMade: one line per instance made, "name:
// id=value ..." with the values the factory received.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// C linkage gives each exported function an unmangled name that can be looked up by its plain
// text, and the visibility attribute keeps it exported in a build whose other symbols are hidden.
#define TEST_TRACE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The records and interfaces as a plug-in compiles them, under the names the
// host gives them: a caller checking dynamic types (the undefined-behaviour
// sanitizer) knows the interfaces by name across libraries.
namespace vexal {

// Every text in the records is an inline buffer of this size, so changing it moves all the members
// behind the first text and breaks the match with the host's records.
constexpr size_t kText = 1024;
// Member order and widths are the binary contract. With 8-byte alignment of int64_t, the members
// up to isRunTime end at 4+1024+4+1024+4 = 2060, so four bytes of padding put minValue at 2064.
struct VOKAParameterInfo_t
{
    uint32_t id;
    char name[kText];
    uint32_t dataType;
    char description[kText];
    uint32_t isRunTime;
    int64_t minValue;
    int64_t maxValue;
    int64_t defaultValue;
    char defaultString[kText];
};
// The host passes these as an array, so the total size, 4+4+8+1024 = 1040 bytes, is also the
// stride by which values[i] is found.
struct VOKAParameterValue_t
{
    uint32_t parameterID;
    uint32_t dataType;
    int64_t intValue;
    char stringValue[kText];
};

// Calls cross the library boundary through the virtual table, so the order in which virtual
// functions are declared is what binds both sides. Adding, removing or reordering one here, the
// destructor included, would make a call land in a different function.
class Plexon
{
public:
    virtual ~Plexon() = default;
    virtual Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) = 0;
};

}  // namespace vexal

namespace RUVO {
namespace v0 {

class PluginFactory : public vexal::Plexon
{
public:
    virtual uint32_t GetNumberOfParameters() = 0;
    virtual uint32_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) = 0;
    virtual vexal::Plexon* Instantiate(char const* name, uint32_t count, vexal::VOKAParameterValue_t const* values) = 0;
    virtual void Release() = 0;
};

class PluginInstance : public vexal::Plexon
{
public:
    virtual uint32_t RegisterSimulation(vexal::Plexon* registry) = 0;
    virtual void Release() = 0;
    virtual char const* GetName() = 0;
};

}  // namespace v0

namespace v1 {

// Revision 1 only appends to revision 0: GetType takes the slot after the inherited ones, so a
// caller that knows just v0 can use the same object.
class PluginFactory : public v0::PluginFactory
{
public:
    virtual char const* GetType() = 0;
};

class PluginInstance : public v0::PluginInstance
{
public:
    virtual uint32_t RegisterSimulationForPhase(vexal::Plexon* registry, uint32_t phase) = 0;
    virtual bool SupportsRegistrationPhase(uint32_t phase) = 0;
    // The set is passed by reference between separately built libraries, which works only while
    // both sides use the same std::set layout.
    virtual uint32_t SetRegistrationPhases(std::set<uint32_t> const& phases) = 0;
};

#ifdef TEST_TRACE_PLUGIN_TRACER
class TraceSource;
class EventClass;
using EventCallback = void (*)(void* userData, EventClass* eventClass, void const* record);

class EventFieldType
{
public:
    virtual ~EventFieldType() = default;
    virtual TraceSource* GetSource() = 0;
    virtual uint32_t GetIndex() = 0;
    virtual char const* GetName() = 0;
    virtual char const* GetDescription() = 0;
    virtual uint32_t GetType() = 0;
    virtual uint16_t GetSize() = 0;
    virtual uint16_t GetMaxSize() = 0;
    virtual uint32_t GetNumEnumElements() = 0;
    virtual uint32_t GetEnumElement(uint32_t index, uint32_t* value, char const** name) = 0;
    virtual char const* LookupEnum(uint32_t value) = 0;
};

class EventClass
{
public:
    virtual ~EventClass() = default;
    virtual uint16_t GetId() = 0;
    virtual TraceSource* GetSource() = 0;
    virtual uint32_t GetMask() = 0;
    virtual uint32_t GetRecordSize() = 0;
    virtual uint32_t GetNumFields() = 0;
    virtual EventFieldType* GetFieldType(uint32_t index) = 0;
    virtual int32_t GetValueIndex(char const* name) = 0;
    virtual int64_t GetValueOffset(uint32_t index) = 0;
    virtual uint32_t RegisterCallback(EventCallback callback, void* userData) = 0;
    virtual uint32_t UnregisterCallback(EventCallback callback, void* userData) = 0;
    virtual uint32_t DumpState(EventCallback callback, void* userData) = 0;
};

// The tracer calls only a few of these functions, but the unused ones must stay declared because
// they hold the slots of the ones behind them.
class TraceSource
{
public:
    virtual ~TraceSource() = default;
    virtual int32_t GetId() = 0;
    virtual char const* GetName() = 0;
    virtual char const* GetDescription() = 0;
    virtual uint32_t GetNumFields() = 0;
    virtual EventFieldType* GetField(char const* name) = 0;
    virtual EventFieldType* GetFieldByIndex(uint32_t index) = 0;
    virtual EventClass* CreateEventClass(uint32_t mask) = 0;
    virtual uint32_t AddEnableHolder(uint32_t* counter) = 0;
    virtual uint32_t AddSecondaryEnableHolder(uint64_t* counter) = 0;
    virtual uint32_t RemoveEnableHolder(uint32_t* counter) = 0;
    virtual uint32_t RemoveSecondaryEnableHolder(uint64_t* counter) = 0;
    virtual void UnregisterAll() = 0;
};

class ComponentTraceInterface : public vexal::Plexon
{
public:
    virtual uint32_t GetNumOfTraceSources() = 0;
    virtual TraceSource* GetTraceSource(char const* name) = 0;
    virtual TraceSource* GetTraceSourceByIndex(uint32_t index) = 0;
    virtual ComponentTraceInterface* GetParentComponentTrace() = 0;
    virtual char const* GetComponentType() = 0;
    virtual char const* GetComponentVersion() = 0;
};

class SystemTraceInterface : public vexal::Plexon
{
public:
    virtual uint32_t GetNumOfTraceComponents() = 0;
    virtual char const* GetComponentTracePath(uint32_t index) = 0;
    virtual ComponentTraceInterface* GetComponentTraceByPath(char const* path) = 0;
    virtual ComponentTraceInterface* GetComponentTrace(uint32_t index) = 0;
};
#endif

}  // namespace v1
}  // namespace RUVO

namespace test_trace_plugin {

using vexal::Plexon;
using ParameterInfo = vexal::VOKAParameterInfo_t;
using ParameterValue = vexal::VOKAParameterValue_t;
using Factory = RUVO::v1::PluginFactory;
using Instance = RUVO::v1::PluginInstance;

#ifdef TEST_TRACE_PLUGIN_REV0
constexpr uint32_t kRevision = 0;
#else
constexpr uint32_t kRevision = 1;
#endif

// Grows by one line per Instantiate call and is never cleared, so it records the instances in the
// order they were made for as long as the library stays loaded.
std::string made;

class TestInstance : public Instance
{
public:
    explicit TestInstance(char const* name) : name_(name) {}
    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
        // A request for an older revision succeeds and a request for a newer one fails. With
        // kRevision 1, minimum revisions 0 and 1 both return the object and report 1, while 2
        // returns null and leaves *actualRevision untouched.
        if (std::strcmp(name, "PluginInstance0") != 0 || minRevision > kRevision)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = kRevision;
        return this;
    }
    uint32_t RegisterSimulation(Plexon*) override { return 0; }
    // Instances come from new in Instantiate, so Release is what frees them and the pointer is
    // dead afterwards. The virtual destructor lets this also run the TracingInstance cleanup.
    void Release() override { delete this; }
    char const* GetName() override { return name_.c_str(); }
    uint32_t RegisterSimulationForPhase(Plexon*, uint32_t) override { return 0; }
    bool SupportsRegistrationPhase(uint32_t) override { return false; }
    uint32_t SetRegistrationPhases(std::set<uint32_t> const&) override { return 0; }

private:
    std::string name_;
};

struct Parameter
{
    char const* name;
    uint32_t dataType;  // 1 text, 2 boolean, 3 integer
    int64_t defaultValue;
    char const* defaultString;
    int64_t maxValue;  // the range starts at 0
};
// A row's position decides its id (row 2 is 40 + 2 = 42), and the switch in TracingInstance relies
// on the same positions. New rows belong at the end; inserting one earlier would shift the meaning
// of the ids behind it.
constexpr Parameter kParameters[] = {
    {"trace-file", 1, 0, "trace.txt", 0},  // 40
    {"verbose", 2, 0, "", 1},              // 41
    {"limit", 3, 100, "", 1000},           // 42
#ifdef TEST_TRACE_PLUGIN_TRACER
    {"component", 1, 0, "", 0},  // 43: the component's path
    {"source", 1, 0, "", 0},     // 44: the trace source's name
#endif
};
constexpr uint32_t kParameterCount = sizeof kParameters / sizeof kParameters[0];
constexpr uint32_t kFirstId = 40;  // the plug-in's own ids: 40, 41, 42 ...

#ifdef TEST_TRACE_PLUGIN_TRACER
namespace trace = RUVO::v1;

constexpr uint32_t kGeneralError = 1;
constexpr uint32_t kSimulationRegistration = 8;
// Field type codes.
constexpr uint32_t kSigned = 1;
constexpr uint32_t kBool = 2;
constexpr uint32_t kEnum = 3;
constexpr uint32_t kString = 5;

// One field as this plug-in reads the records: the class id takes bytes 0-1;
// the fields follow packed in field order; a variable-size field is its
// 16-bit length (little-endian) followed by maxSize bytes reserved for the
// value. `offset` is where the value starts.
struct FieldLayout
{
    trace::EventFieldType* type;
    std::string name;
    uint32_t code;
    uint32_t size;     // 0: variable
    uint32_t maxSize;  // bytes reserved for a variable-size value
    int64_t offset;
};

// Assembles a little-endian number from its highest byte down, so it depends on neither the host's
// byte order nor the alignment of the pointer. Bytes 34 12 with size 2 give 0x1234. A size of 0
// gives 0, and at most 8 bytes fit the result.
uint64_t readUnsigned(uint8_t const* bytes, uint32_t size)
{
    uint64_t value = 0;
    for (uint32_t i = size; i > 0; --i)
        value = value << 8 | bytes[i - 1];
    return value;
}

std::string hex(uint64_t value)
{
    // The longest result is "0x", 16 digits and the terminator, 19 characters in all, so nothing
    // is cut off.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Turns one field of a record into text. The record must be at least as long as the layout worked
// out in attach, since no record length is available here to check against.
std::string formatValue(FieldLayout const& field, uint8_t const* record)
{
    uint8_t const* const at = record + field.offset;
    if (field.size == 0) {
        // The offset points at the value, so the 16-bit length is found in the two bytes just
        // before it.
        uint32_t const length = static_cast<uint32_t>(readUnsigned(at - 2, 2));
        // The length comes from the record itself, so it is compared with the reserved area before
        // any value byte is read. A larger one is reported in place of the value.
        if (length > field.maxSize)
            return "(length " + std::to_string(length) + " over " + std::to_string(field.maxSize) + ")";
        // The text ends at the first zero byte or at the length, whichever comes first, so a
        // terminator counted in the length is not printed and a missing one does no harm.
        if (field.code == kString)
            return "\"" +
                   std::string(reinterpret_cast<char const*>(at), strnlen(reinterpret_cast<char const*>(at), length)) +
                   "\"";
        // Other variable-size data becomes its length and its bytes in hex: three bytes 01 ab ff
        // read "[3] 01:ab:ff", and an empty value is just "[0]".
        std::string bytes = "[" + std::to_string(length) + "]";
        for (uint32_t i = 0; i < length; ++i) {
            char text[4];
            std::snprintf(text, sizeof text, "%02x", at[i]);
            bytes += (i == 0 ? " " : ":") + std::string(text);
        }
        return bytes;
    }
    uint64_t const value = readUnsigned(at, field.size);
    switch (field.code) {
    case kSigned: {
        // Moves the value's sign bit up to bit 63 so that the signed shift back copies it down.
        // For size 1 and the byte 0xfe, unused is 56 and the result is -2. This needs a size from
        // 1 to 8.
        uint32_t const unused = 64 - 8 * field.size;
        return std::to_string(static_cast<int64_t>(value << unused) >> unused);
    }
    case kBool:
        return value != 0 ? "true" : "false";
    case kEnum:
        // A value for which the field type has no name falls back to its hex number, so it still
        // shows in the trace.
        if (char const* name = field.type->LookupEnum(static_cast<uint32_t>(value)))
            return name;
        return hex(value);
    default:
        return hex(value);
    }
}

class TracingInstance : public TestInstance
{
public:
    // Picks the values out by id, so their order does not matter and a missing one leaves its
    // member at the initial value. If an id occurs twice, the later value wins.
    TracingInstance(char const* name, uint32_t count, ParameterValue const* values) : TestInstance(name)
    {
        for (uint32_t i = 0; i < count; ++i) {
            std::string const text = values[i].stringValue;
            // The subtraction is unsigned: an id below 40 wraps to a huge number and ends in
            // default, as does 41, "verbose", which has no effect on the trace.
            switch (values[i].parameterID - kFirstId) {
            case 0:
                traceFile_ = text;
                break;
            case 2:
                limit_ = values[i].intValue;
                break;
            case 3:
                component_ = text;
                break;
            case 4:
                source_ = text;
                break;
            default:
                break;
            }
        }
    }
    ~TracingInstance() override
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    // The instance owns file_, and its address is handed out as callback user data. A copy would
    // close the same file a second time and would not be the object that receives the events.
    TracingInstance(TracingInstance const&) = delete;
    TracingInstance& operator=(TracingInstance const&) = delete;

    // A host that knows no phases gets the same attachment through this call. No phase is recorded
    // here, so without earlier phase calls the first line of the trace is a bare "phases:".
    uint32_t RegisterSimulation(Plexon* registry) override { return attach(registry); }
    uint32_t RegisterSimulationForPhase(Plexon* registry, uint32_t phase) override
    {
        // Recorded before the phase is acted on, so the attaching phase is listed too: calls for
        // 0, 1 and 8 make the first line "phases: 0 1 8".
        seen_ += " " + std::to_string(phase);
        return phase == kSimulationRegistration ? attach(registry) : 0;
    }
    // Answers from the set last given to SetRegistrationPhases, so no phase is supported before
    // that call.
    bool SupportsRegistrationPhase(uint32_t phase) override { return phases_.count(phase) != 0; }
    uint32_t SetRegistrationPhases(std::set<uint32_t> const& phases) override
    {
        phases_ = phases;
        return 0;
    }

private:
    // EventCallback is a plain function pointer and cannot carry an object, so the instance
    // travels as userData. It has to stay alive for as long as the event class may still call
    // back.
    static void onEvent(void* userData, trace::EventClass* eventClass, void const* record)
    {
        static_cast<TracingInstance*>(userData)->write(eventClass, static_cast<uint8_t const*>(record));
    }

    // Needs file_ to be open, so attach calls it only after fopen has succeeded. The reason ends
    // up in the trace file, and the returned status tells the host that the registration failed.
    uint32_t fail(std::string const& why)
    {
        std::fprintf(file_, "%s\n", why.c_str());
        std::fflush(file_);
        return kGeneralError;
    }

    // Opens the trace file, walks from the registry to the component and its source, derives the
    // layout, compares it with the event class, and registers onEvent last. No event can therefore
    // reach write before the layout is complete and confirmed.
    uint32_t attach(Plexon* registry)
    {
        if (file_ != nullptr)
            std::fclose(file_);
        // Opened before any lookup so that every later failure has a place to be reported. Mode
        // "w" empties an existing file.
        file_ = std::fopen(traceFile_.c_str(), "w");
        if (file_ == nullptr)
            return kGeneralError;
        std::fprintf(file_, "phases:%s\n", seen_.c_str());
        uint32_t revision = 0;
        // ObtainInterface returns the base type, and the cast relies on the requested name alone.
        // The classes declared above must therefore match the slots of the object behind
        // "SystemTraceInterface1".
        auto* system = static_cast<trace::SystemTraceInterface*>(
            registry != nullptr ? registry->ObtainInterface("SystemTraceInterface1", 0, &revision) : nullptr);
        if (system == nullptr)
            return fail("no SystemTraceInterface1");
        trace::ComponentTraceInterface* component = system->GetComponentTraceByPath(component_.c_str());
        if (component == nullptr)
            return fail("no component " + component_);
        trace::TraceSource* source = component->GetTraceSource(source_.c_str());
        if (source == nullptr)
            return fail("no source " + source_ + " in " + component_);
        // This is a separate member from the private name_ of TestInstance: it holds the prefix of
        // the event lines, while GetName still returns the instance's name.
        name_ = component_ + "." + source->GetName();

        // The event mask has 32 bits, so only the first 32 fields of a source can be asked for.
        uint32_t const count = source->GetNumFields() < 32 ? source->GetNumFields() : 32;
        // Starts behind the two bytes of the class id, so all offsets count from the beginning of
        // the record.
        int64_t offset = 2;
        std::string layout = "layout:";
        for (uint32_t i = 0; i < count; ++i) {
            trace::EventFieldType* type = source->GetFieldByIndex(i);
            FieldLayout field{type, type->GetName(), type->GetType(), type->GetSize(), type->GetMaxSize(), 0};
            // A size of 0 marks a variable-size field. Skipping its two length bytes first makes
            // field.offset point at the value, as formatValue expects.
            if (field.size == 0)
                offset += 2;
            field.offset = offset;
            // Advances by the full reserved area even if a value is shorter, which keeps the
            // offsets the same for every record.
            offset += field.size != 0 ? field.size : field.maxSize;
            layout += " " + field.name + "@" + std::to_string(field.offset);
            fields_.push_back(field);
        }
        layout += " size " + std::to_string(offset);
        std::fprintf(file_, "%s\n", layout.c_str());

        // Sets one bit per field: 3 fields give (1 << 3) - 1 = 7. All 32 need their own case
        // because shifting a 32-bit number by 32 is undefined.
        eventClass_ = source->CreateEventClass(count == 32 ? ~0U : (1U << count) - 1U);
        if (eventClass_ == nullptr)
            return fail("no event class");
        // The offsets were computed without asking the class, so a difference in field count,
        // total size or a single position means the records are read wrongly. Registration then
        // fails with the class's own numbers in the file.
        if (eventClass_->GetNumFields() != count || eventClass_->GetRecordSize() != offset)
            return fail("class has " + std::to_string(eventClass_->GetNumFields()) + " fields in " +
                        std::to_string(eventClass_->GetRecordSize()) + " bytes");
        for (uint32_t i = 0; i < count; ++i)
            if (eventClass_->GetValueOffset(i) != fields_[i].offset)
                return fail("class puts " + fields_[i].name + " at " + std::to_string(eventClass_->GetValueOffset(i)));
        // Puts the phases and layout lines in the file before the first event, so they can be read
        // even if no event follows.
        std::fflush(file_);
        return eventClass_->RegisterCallback(&onEvent, this);
    }

    void write(trace::EventClass* eventClass, uint8_t const* record)
    {
        // Counts event lines only; the phases and layout lines are extra. A limit of 0 writes no
        // events, and events past the limit are dropped silently.
        if (written_ >= limit_)
            return;
        ++written_;
        std::string line = name_ + ":";
        uint32_t const id = static_cast<uint32_t>(readUnsigned(record, 2));
        // Checks both the class object and the id stored in the record. On a mismatch the line is
        // marked, and the fields are still printed by this instance's layout.
        if (eventClass != eventClass_ || id != eventClass_->GetId())
            line += " (class " + std::to_string(id) + " is not mine)";
        for (FieldLayout const& field : fields_)
            line += " " + field.name + "=" + formatValue(field, record);
        std::fprintf(file_, "%s\n", line.c_str());
        // Flushing after each line lets a reader see the events while the instance is still alive
        // and the file open.
        std::fflush(file_);
    }

    std::string traceFile_;
    // Stays 0, meaning no event lines, unless the host passes parameter 42. The default of 100 in
    // kParameters is only reported to the host and not applied here.
    int64_t limit_ = 0;
    std::string component_;
    std::string source_;
    std::set<uint32_t> phases_;
    std::string seen_;
    std::FILE* file_ = nullptr;
    std::string name_;
    std::vector<FieldLayout> fields_;
    trace::EventClass* eventClass_ = nullptr;
    int64_t written_ = 0;
};
#endif

class TestFactory : public Factory
{
public:
    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
#ifdef TEST_TRACE_PLUGIN_NOFACTORY
        (void)name;
        (void)minRevision;
        (void)actualRevision;
        return nullptr;
#else
        if (std::strcmp(name, "PluginFactory0") != 0 || minRevision > kRevision)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = kRevision;
        return this;
#endif
    }
    uint32_t GetNumberOfParameters() override
    {
        return kParameterCount;
    }
    uint32_t GetParameterInfos(ParameterInfo* infos) override
    {
        // Without an array the call returns the number of parameters instead of a status.
        // Otherwise infos must have room for kParameterCount records.
        if (infos == nullptr)
            return kParameterCount;
        for (uint32_t i = 0; i < kParameterCount; ++i) {
            ParameterInfo& info = infos[i];
            // Clearing the whole record also sets what is not assigned below, isRunTime and
            // minValue, to 0. The strcpy calls fit because the table holds only short literals.
            std::memset(&info, 0, sizeof info);
            info.id = kFirstId + i;
            std::strcpy(info.name, kParameters[i].name);
            info.dataType = kParameters[i].dataType;
            std::strcpy(info.description, kParameters[i].name);
            info.defaultValue = kParameters[i].defaultValue;
            info.maxValue = kParameters[i].maxValue;
            std::strcpy(info.defaultString, kParameters[i].defaultString);
        }
        return 0;
    }
    // Logs the values exactly as received, before the object is made. The defaults would give
    // "inst: 40=trace.txt 41=0 42=100". The caller owns the result and gives it back through its
    // Release.
    Plexon* Instantiate(char const* name, uint32_t count, ParameterValue const* values) override
    {
        made += name;
        made += ":";
        for (uint32_t i = 0; i < count; ++i) {
            made += " " + std::to_string(values[i].parameterID) + "=";
            made += values[i].dataType == 1 ? std::string(values[i].stringValue) : std::to_string(values[i].intValue);
        }
        made += "\n";
#ifdef TEST_TRACE_PLUGIN_TRACER
        return new TracingInstance(name, count, values);
#else
        return new TestInstance(name);
#endif
    }
    // Does nothing because the factory is a static object in GetPlexon and must not be deleted. It
    // can still be used afterwards.
    void Release() override {}
    char const* GetType() override
    {
        return "TRACE";
    }
};

}  // namespace test_trace_plugin

// The pointer refers to the live string, so making another instance can invalidate it. Callers
// should copy the text or fetch it again.
TEST_TRACE_PLUGIN_EXPORT char const* testTracePluginMade()
{
    return test_trace_plugin::made.c_str();
}

#if defined(TEST_TRACE_PLUGIN_NULLPLEXON)
TEST_TRACE_PLUGIN_EXPORT vexal::Plexon* GetPlexon()
{
    return nullptr;
}
#elif defined(TEST_TRACE_PLUGIN_TAVI)
TEST_TRACE_PLUGIN_EXPORT int taviInitPlugin(void const*)
{
    return 0;
}
#elif !defined(TEST_TRACE_PLUGIN_NOENTRY)
TEST_TRACE_PLUGIN_EXPORT vexal::Plexon* GetPlexon()
{
    // Built on the first call and shared by all later ones, so every caller gets the same factory,
    // which lives until the library's static objects are destroyed.
    static test_trace_plugin::TestFactory factory;
    return &factory;
}
#endif
