#ifndef FRAMEWORK_TRACE_SOURCES_ZGTRACEMANAGER_H
#define FRAMEWORK_TRACE_SOURCES_ZGTRACEMANAGER_H

#include "Framework/trace/sources/RuvoTrace.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexal {
class PlexonRegistryIF;
}

/// "SystemTraceInterface1", revision 0: every traced component of one
/// simulation under its hierarchical path (levels separated by ".").
///
/// The engine builds it once, after every component exists, and destroys it
/// at the end of the simulation; destruction detaches every plug-in callback
/// and enable holder from every listed source. The component traces are not
/// owned and must outlive the manager. Simulation thread only.
class ZGTraceManager : public RUVO::v1::SystemTraceInterface
{
public:
    /// `components` maps each component's path to its interface. Components
    /// offering neither a component trace nor a system trace of their own are
    /// not listed. The manager registers itself as "SystemTraceInterface1" in
    /// the registry of every top-level component that offers one, and takes
    /// itself out of them again when destroyed.
    explicit ZGTraceManager(std::map<std::string, vexal::Plexon*> const& components);
    ~ZGTraceManager() override;

    ZGTraceManager(ZGTraceManager const&) = delete;
    ZGTraceManager& operator=(ZGTraceManager const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t GetNumOfTraceComponents() override;
    /// Null for an index not below GetNumOfTraceComponents.
    char const* GetComponentTracePath(uint32_t index) override;
    /// Null for a null or unknown path.
    RUVO::v1::ComponentTraceInterface* GetComponentTraceByPath(char const* path) override;
    /// Null for an index not below GetNumOfTraceComponents.
    RUVO::v1::ComponentTraceInterface* GetComponentTrace(uint32_t index) override;

private:
    void add(std::string const& path, RUVO::v1::ComponentTraceInterface* trace);

    std::map<std::string, RUVO::v1::ComponentTraceInterface*> byPath_;
    // Sorted by path, byte-wise.
    std::vector<std::pair<std::string, RUVO::v1::ComponentTraceInterface*>> list_;
    // The top-level registries the manager entered itself in, in path order;
    // the first answers every query. Each must outlive the manager, which
    // leaves them when it is destroyed.
    std::vector<vexal::PlexonRegistryIF*> registries_;
    vexal::PlexonRegistryIF* forwardingRegistry_ = nullptr;
};

#endif
