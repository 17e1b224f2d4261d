#ifndef FRAMEWORK_TRACE_SOURCES_COMPONENTTRACE_H
#define FRAMEWORK_TRACE_SOURCES_COMPONENTTRACE_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviInstance;
class TaviInstanceAddOns;
}  // namespace q0lyn
}  // namespace tavi

namespace vexal {
class VOKA;
}

namespace zg {

class EventSourceBase;

/// The trace sources of one component, listed by name for trace plug-ins
/// ("ComponentTraceInterface1", revision 2). Sources are listed, not owned,
/// unless added with addOwnedTraceSource; a source that dies leaves the list,
/// and a component trace that dies lets go of the sources it lists.
/// Simulation thread only.
class ComponentTrace : public RUVO::v1::ComponentTraceInterface
{
public:
    static char const* IFNAME() { return "ComponentTraceInterface1"; }
    static uint32_t IFREVISION() { return 2; }

    ComponentTrace();
    ComponentTrace(ComponentTrace const&) = delete;
    ComponentTrace& operator=(ComponentTrace const&) = delete;
    /// Deletes the owned sources.
    ~ComponentTrace() override;

    /// The component's debug view (may stay null) and its instance name (for
    /// bypass output; the text must outlive this object or be reset).
    void setDebugInterface(vexal::VOKA* view, std::string const* instanceName);
    vexal::VOKA* getDebugInterface() const { return debugInterface_; }
    /// The view's instance name, or null.
    std::string const* debugInstanceName() const { return instanceName_; }

    /// Lists `source` (which must not be listed yet) and clears its
    /// protocol-hidden flag; once the component has a Tavi instance the
    /// source is exported to it at once (unless it has an instance already).
    void addTraceSource(EventSourceBase* source);
    /// Lists `source` and deletes it with this component trace.
    void addOwnedTraceSource(EventSourceBase* source);
    /// Takes `source` off the lists (sources call it when they die).
    void removeTraceSource(EventSourceBase* source);
    /// Position of `source` in the name-sorted visible list, or -1.
    int32_t indexOfSource(EventSourceBase const* source);
    /// Sorts each unsorted list by name (byte order).
    void sortSources();
    /// A listed source changed its name: the lists are sorted again on the
    /// next lookup.
    void sourceRenamed()
    {
        visibleSorted_ = false;
        hiddenSorted_ = false;
    }
    /// The component's Tavi instance, given by the debug-protocol adapter when
    /// it publishes the component: every visible, then every hidden source
    /// without an instance is exported, in list order. Ignored once an
    /// instance is set. The instance must outlive this object.
    void setTaviInstance(tavi::q0lyn::TaviInstance* instance);
    tavi::q0lyn::TaviInstance* getTaviInstance() const { return taviInstance_; }

    /// TOVARO_SHOW_HIDDEN_TRACE_SOURCES as read when this object was built.
    bool showHidden() const { return showHidden_; }
    static bool readShowHiddenSetting();

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t GetNumOfTraceSources() override;
    RUVO::v1::TraceSource* GetTraceSource(char const* name) override;
    /// `index` must be below GetNumOfTraceSources (null otherwise).
    RUVO::v1::TraceSource* GetTraceSourceByIndex(uint32_t index) override;
    RUVO::v1::ComponentTraceInterface* GetParentComponentTrace() override { return nullptr; }
    char const* GetComponentType() override;
    char const* GetComponentVersion() override;

private:
    void fetchFeatures();
    /// Gives `source` this component's instance and exports it, unless the
    /// component has none or the source has one already.
    void exportSource(EventSourceBase* source);

    vexal::VOKA* debugInterface_ = nullptr;
    std::string const* instanceName_ = nullptr;
    vexal::VOKATargetFeatures_t features_;
    bool featuresCached_ = false;
    std::vector<EventSourceBase*> visible_;
    std::vector<EventSourceBase*> hidden_;
    std::vector<EventSourceBase*> owned_;
    bool visibleSorted_ = true;
    bool hiddenSorted_ = true;
    bool showHidden_;
    // Set once the component is published to the debug protocol.
    tavi::q0lyn::TaviInstance* taviInstance_ = nullptr;
    tavi::q0lyn::TaviInstanceAddOns* taviAddOns_ = nullptr;
};

}  // namespace zg

#endif
