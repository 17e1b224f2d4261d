#ifndef FRAMEWORK_TRACE_SOURCES_RUVOTRACE_H
#define FRAMEWORK_TRACE_SOURCES_RUVOTRACE_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

// The trace interfaces that plug-ins see. Plug-ins in other shared libraries
// are compiled against these declarations: the virtual operations keep their
// order, and nothing here may gain data or non-virtual behaviour that a
// plug-in would need a symbol of ours for.
//
// Threading: every operation runs on the simulation thread; consumers may
// register and unregister from inside their own callbacks.

namespace RUVO {
namespace v1 {

class TraceSource;
class EventClass;

/// Field type codes of EventFieldType::GetType.
enum EventFieldTypeCode : uint32_t
{
    kFieldUnsigned = 0,
    kFieldSigned = 1,
    kFieldBool = 2,
    kFieldEnum = 3,
    kFieldFloat = 4,
    kFieldString = 5,
};

/// Called with the user data given at registration, the event class and its
/// record (class id at offset 0, then the selected fields packed in field
/// order). The record is valid only during the call.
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
    /// Value size in bytes; 0 for a variable-size value.
    virtual uint16_t GetSize() = 0;
    /// Bytes reserved for a variable-size value.
    virtual uint16_t GetMaxSize() = 0;
    virtual uint32_t GetNumEnumElements() = 0;
    /// The index-th (value, name) pair in value order.
    virtual vexal::VOKAReturn_t GetEnumElement(uint32_t index, uint32_t* value, char const** name) = 0;
    /// The name of value, or null.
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
    /// Position within the class of the named field, or -1.
    virtual int32_t GetValueIndex(char const* name) = 0;
    /// Byte offset of the index-th value within a record.
    virtual int64_t GetValueOffset(uint32_t index) = 0;
    virtual vexal::VOKAReturn_t RegisterCallback(EventCallback callback, void* userData) = 0;
    virtual vexal::VOKAReturn_t UnregisterCallback(EventCallback callback, void* userData) = 0;
    virtual vexal::VOKAReturn_t DumpState(EventCallback callback, void* userData) = 0;
};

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
    virtual vexal::VOKAReturn_t AddEnableHolder(uint32_t* counter) = 0;
    virtual vexal::VOKAReturn_t AddSecondaryEnableHolder(uint64_t* counter) = 0;
    virtual vexal::VOKAReturn_t RemoveEnableHolder(uint32_t* counter) = 0;
    virtual vexal::VOKAReturn_t RemoveSecondaryEnableHolder(uint64_t* counter) = 0;
    virtual void UnregisterAll() {}
};

/// "ComponentTraceInterface1", revision 2: the trace sources of one component.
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

/// "SystemTraceInterface1", revision 0: every traced component by path.
class SystemTraceInterface : public vexal::Plexon
{
public:
    virtual uint32_t GetNumOfTraceComponents() = 0;
    virtual char const* GetComponentTracePath(uint32_t index) = 0;
    virtual ComponentTraceInterface* GetComponentTraceByPath(char const* path) = 0;
    virtual ComponentTraceInterface* GetComponentTrace(uint32_t index) = 0;
};

}  // namespace v1
}  // namespace RUVO

#endif
