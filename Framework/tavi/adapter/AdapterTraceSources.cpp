/*
 * Links a component's trace sources to the event add-on of its Tavi instance. Publishing installs
 * a factory delegate there; for a source name and a list of field names, the factory selects the
 * fields as a bit mask, has the trace source create an event class for it and wraps that class in
 * a RUVOEventStream. The delegate holds a plain pointer to this adapter, so the adapter must live
 * as long as the add-on may call it.
 */
#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/adapter/RUVOEventStream.h"
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include <cstdint>

void VOKATaviComponentAdapter::publishTraceSources()
{
    // The factory first: the component trace publishes its sources with the
    // add-on's default factory as it takes the instance.
    tavi::q0lyn::TaviInstanceEvent* const events = instance_->getAddOns()->getEventAddOn();
    events->setDefaultStreamCreateDelegate(
        tavi::q0lyn::EventStreamCreateDelegate::bind<VOKATaviComponentAdapter,
                                                     &VOKATaviComponentAdapter::createEventStream>(this));
    // The cast gives null for a null trace or one of another class; then only the factory and the
    // host pointer are set up.
    if (auto* const componentTrace = dynamic_cast<zg::ComponentTrace*>(trace_))
        componentTrace->setTaviInstance(instance_);
    instance_->publishCppInterface(tavi::msg::adapter::kTraceInterfaceName, trace_,
                                   tavi::msg::adapter::kTraceInterfaceDescription);
}

// Assigns `stream` only on success. One unknown field name refuses the whole request before an
// event class is created.
tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::createEventStream(tavi::q0lyn::EventStream*& stream,
                                                                       tavi::q0lyn::TaviEventSourceRecord& source,
                                                                       std::vector<std::string> const& fields)
{
    RUVO::v1::TraceSource* const traceSource =
        trace_ != nullptr ? trace_->GetTraceSource(source.name.c_str()) : nullptr;
    if (traceSource == nullptr)
        return tavi::q0lyn::E_internal_error;
    uint32_t mask = 0;
    for (std::string const& name : fields) {
        RUVO::v1::EventFieldType* const field = traceSource->GetField(name.c_str());
        if (field == nullptr)
            return tavi::q0lyn::E_unknown_event_field;
        // Field indices 0 and 3 give the mask 0x9; the remainder keeps the shift below the width
        // of the mask.
        mask |= 1U << (field->GetIndex() % 32);
    }
    RUVO::v1::EventClass* const eventClass = traceSource->CreateEventClass(mask);
    // A source that has run out of event classes.
    if (eventClass == nullptr)
        return tavi::q0lyn::E_error_creating_event_stream;
    stream = new RUVOEventStream(eventClass, scheduler_);
    return tavi::q0lyn::E_ok;
}
