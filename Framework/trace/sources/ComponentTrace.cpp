/*
 * Keeps the trace sources of one component and answers lookups by name or position. New sources
 * are appended unsorted and the next lookup sorts them, so positions follow the byte order of the
 * names and hold until a source is added or removed. Hidden sources can be found by name but are
 * left out of the count and the positions. Component type and version come from the debug view,
 * fetched on demand and cached until the view is replaced.
 */
#include "Framework/trace/sources/ComponentTrace.h"

#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/InterfaceTable.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zg {
namespace component_trace_detail {

// Byte order of the names, as unsigned bytes.
bool nameLess(EventSourceBase const* a, EventSourceBase const* b)
{
    return std::strcmp(a->getName(), b->getName()) < 0;
}

// The first source named exactly `name` in a name-sorted list, or end.
std::vector<EventSourceBase*>::const_iterator findByName(std::vector<EventSourceBase*> const& sources, char const* name)
{
    // The list must already be sorted by nameLess. The search stops at the first name not less
    // than the key: for B among A and C that is C, hence the equality test after it.
    auto const found =
        std::lower_bound(sources.begin(), sources.end(), name, [](EventSourceBase const* source, char const* key) {
            return std::strcmp(source->getName(), key) < 0;
        });
    if (found != sources.end() && std::strcmp((*found)->getName(), name) == 0)
        return found;
    return sources.end();
}

void eraseFirst(std::vector<EventSourceBase*>& sources, EventSourceBase* source)
{
    auto const found = std::find(sources.begin(), sources.end(), source);
    if (found != sources.end())
        sources.erase(found);
}

}  // namespace component_trace_detail

ComponentTrace::ComponentTrace() : showHidden_(readShowHiddenSetting())
{
    features_.targetName[0] = '\0';
    features_.targetVersion[0] = '\0';
}

ComponentTrace::~ComponentTrace()
{
    for (EventSourceBase* source : visible_)
        source->setComponentTrace(nullptr);
    for (EventSourceBase* source : hidden_)
        source->setComponentTrace(nullptr);
    visible_.clear();
    hidden_.clear();
    std::vector<EventSourceBase*> owned;
    // Emptying owned_ first keeps the loop below intact if destroying a source leads to
    // removeTraceSource, which would otherwise erase from the vector being walked.
    owned.swap(owned_);
    for (EventSourceBase* source : owned)
        delete source;
}

bool ComponentTrace::readShowHiddenSetting()
{
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present("TOVARO_SHOW_HIDDEN_TRACE_SOURCES", value, true))
        return false;
    // Base 0 accepts decimal, octal and hexadecimal: 0x1 turns the setting on, while 0 or text
    // without a leading number, such as yes, leaves it off.
    return std::strtol(value.c_str(), nullptr, 0) != 0;
}

void ComponentTrace::setDebugInterface(vexal::VOKA* view, std::string const* instanceName)
{
    debugInterface_ = view;
    instanceName_ = instanceName;
    featuresCached_ = false;
}

void ComponentTrace::addTraceSource(EventSourceBase* source)
{
    source->setComponentTrace(this);
    source->setProtocolHidden(false);
    exportSource(source);
    visible_.push_back(source);
    visibleSorted_ = false;
}

void ComponentTrace::addOwnedTraceSource(EventSourceBase* source)
{
    owned_.push_back(source);
    addTraceSource(source);
}

// Takes the source out of the lists without deleting it; for an owned source, deletion becomes the
// caller's duty. Erasing keeps the order of the rest, so the sorted flags stay valid.
void ComponentTrace::removeTraceSource(EventSourceBase* source)
{
    component_trace_detail::eraseFirst(visible_, source);
    component_trace_detail::eraseFirst(hidden_, source);
    component_trace_detail::eraseFirst(owned_, source);
    if (source->getComponentTrace() == this)
        source->setComponentTrace(nullptr);
}

void ComponentTrace::sortSources()
{
    if (!visibleSorted_) {
        std::sort(visible_.begin(), visible_.end(), component_trace_detail::nameLess);
        visibleSorted_ = true;
    }
    if (!hiddenSorted_) {
        std::sort(hidden_.begin(), hidden_.end(), component_trace_detail::nameLess);
        hiddenSorted_ = true;
    }
}

int32_t ComponentTrace::indexOfSource(EventSourceBase const* source)
{
    sortSources();
    // The match is by name, so a source sharing its name with others gets the position of the
    // first of them.
    auto const found = component_trace_detail::findByName(visible_, source->getName());
    if (found == visible_.end())
        return -1;
    return static_cast<int32_t>(found - visible_.begin());
}

vexal::Plexon* ComponentTrace::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    InterfaceRow const rows[] = {{IFNAME(), IFREVISION(), IFREVISION(), this}};
    if (vexal::Plexon* const self = answerInterface(name, minRevision, actualRevision, rows))
        return self;
    if (debugInterface_ == nullptr)
        return nullptr;
    // A request the own row does not satisfy goes to the debug view, so the answer can change with
    // setDebugInterface.
    return debugInterface_->ObtainInterface(name, minRevision, actualRevision);
}

uint32_t ComponentTrace::GetNumOfTraceSources()
{
    return static_cast<uint32_t>(visible_.size());
}

RUVO::v1::TraceSource* ComponentTrace::GetTraceSource(char const* name)
{
    if (name == nullptr)
        return nullptr;
    sortSources();
    auto found = component_trace_detail::findByName(visible_, name);
    if (found != visible_.end())
        return *found;
    found = component_trace_detail::findByName(hidden_, name);
    return found != hidden_.end() ? *found : nullptr;
}

RUVO::v1::TraceSource* ComponentTrace::GetTraceSourceByIndex(uint32_t index)
{
    sortSources();
    return index < visible_.size() ? visible_[index] : nullptr;
}

void ComponentTrace::fetchFeatures()
{
    if (featuresCached_)
        return;
    features_.targetName[0] = '\0';
    features_.targetVersion[0] = '\0';
    if (debugInterface_ == nullptr)
        return;
    if (debugInterface_->VOKAXfaceGetFeatures(&features_) == vexal::VOKA_STATUS_OK)
        featuresCached_ = true;
    else {
        // A failed call may have written part of the texts, so they are emptied again. Nothing is
        // marked as cached, and the next request asks the view once more.
        features_.targetName[0] = '\0';
        features_.targetVersion[0] = '\0';
    }
}

char const* ComponentTrace::GetComponentType()
{
    fetchFeatures();
    return features_.targetName;
}

char const* ComponentTrace::GetComponentVersion()
{
    fetchFeatures();
    return features_.targetVersion;
}

}  // namespace zg
