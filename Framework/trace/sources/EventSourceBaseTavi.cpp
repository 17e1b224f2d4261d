#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/Messages.h"
#include "Framework/trace/sources/ZGEventFieldType.h"

#include <cstdio>

namespace zg {
namespace event_source_base_tavi_detail {

// Integer fields wider than a 64-bit word, or of variable size, can be sent
// as byte arrays or as arrays of words: the event stream offers the choice.
bool needsByteArrayOption(ZGEventFieldType const& field)
{
    bool const integer = field.type() == RUVO::v1::kFieldUnsigned || field.type() == RUVO::v1::kFieldSigned;
    return integer && (field.size() == 0 || field.size() > 8);
}

}  // namespace event_source_base_tavi_detail

void EventSourceBase::createTaviEventSource()
{
    if (taviAddOns_ == nullptr)
        return;
    tavi::q0lyn::TaviInstanceEvent& events = *taviAddOns_->getEventAddOn();
    if (events.hasEventSource(name_)) {
        std::fprintf(stdout, "%s%s'\n", msg::trace::kOverwritingEventSource, name_.c_str());
        std::fflush(stdout);
        events.deleteEventSource(name_);
    }
    tavi::q0lyn::TaviEventSourceRecord& exported = events.addEventSource(name_, protocolHidden_ != 0);
    exported.description = description_;
    for (auto const& field : fields_)
        exportField(exported, *field);
}

void EventSourceBase::exportField(tavi::q0lyn::TaviEventSourceRecord& exported, ZGEventFieldType const& field)
{
    tavi::q0lyn::TaviEventFieldInfo& info = exported.addField(
        field.name(), ZGEventFieldType::taviTypeText(field.type()), field.size(), field.description());
    for (auto const& element : field.enumElements())
        info.addEnumElement(element.first, element.second != nullptr ? element.second : "", std::string());
    if (event_source_base_tavi_detail::needsByteArrayOption(field))
        exported.addOption(msg::trace::kUseByteArrayOption, "bool", true, true, msg::trace::kUseByteArrayDescription);
}

tavi::q0lyn::TaviEventSourceRecord* EventSourceBase::exportedSource() const
{
    if (taviAddOns_ == nullptr)
        return nullptr;
    tavi::q0lyn::TaviInstanceEvent& events = *taviAddOns_->getEventAddOn();
    return events.hasEventSource(name_) ? &events.enhanceEventSource(name_) : nullptr;
}

void EventSourceBase::renameExported(std::string const& name)
{
    tavi::q0lyn::TaviInstanceEvent& events = *taviAddOns_->getEventAddOn();
    if (events.hasEventSource(name_)) {
        events.renameEventSource(name_, name);
        name_ = name;
        return;
    }
    name_ = name;
    createTaviEventSource();
}

void EventSourceBase::exportEnumElement(tavi::q0lyn::TaviEventSourceRecord& exported, ZGEventFieldType const& field,
                                        uint32_t value, char const* name)
{
    for (tavi::q0lyn::TaviEventFieldInfo& info : exported.fields) {
        if (info.name == field.name()) {
            info.addEnumElement(value, name != nullptr ? name : "", std::string());
            return;
        }
    }
    throw tavi::q0lyn::TaviInternalError(std::string(msg::trace::kExportedFieldNotFoundPrefix) + field.name() +
                                         msg::trace::kExportedFieldNotFoundSuffix);
}

}  // namespace zg
