/*
 * Publishes a component's listed trace sources to its Tavi instance. setTaviInstance keeps the
 * first instance it is given and walks both lists; exportSource hands that instance to a source
 * that has none yet.
 */
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSourceBase.h"

namespace zg {

void ComponentTrace::setTaviInstance(tavi::q0lyn::TaviInstance* instance)
{
    if (taviInstance_ != nullptr || instance == nullptr)
        return;
    taviInstance_ = instance;
    taviAddOns_ = instance->getAddOns();
    for (EventSourceBase* source : visible_)
        exportSource(source);
    for (EventSourceBase* source : hidden_)
        exportSource(source);
}

void ComponentTrace::exportSource(EventSourceBase* source)
{
    if (taviInstance_ == nullptr || source->getTaviInstance() != nullptr)
        return;
    // The add-on set has to be in the source first, because createTaviEventSource publishes
    // nothing without it.
    source->setTaviInstance(taviInstance_, taviAddOns_);
    source->createTaviEventSource();
}

}  // namespace zg
