#ifndef FRAMEWORK_COMPONENTS_VOKAPROTOCOL_H
#define FRAMEWORK_COMPONENTS_VOKAPROTOCOL_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>
#include <map>
#include <string>

namespace zg {

/// The port between a component and its debug view. The view calls the slave
/// behaviours, which the component implements; the component calls the two
/// master behaviours, which the view implements. Both sides hold a port of
/// this class; the link runs from the view's port (source) to the
/// component's, so that the view's calls reach the component's bindings and
/// the component's calls reach the view's. Built and connected while the
/// component is configured.
class VOKAProtocol : public Port
{
public:
    using ApplicationMap = std::map<std::string, std::string>;

    VOKAProtocol();
    ~VOKAProtocol() override;

    SlaveConnector<vexal::VOKAReturn_t(uint32_t, uint32_t, uint32_t*, vexal::VOKAParameterInfo_t*)> GetParameters;
    SlaveConnector<vexal::VOKAReturn_t(std::string const&, vexal::VOKAParameterInfo_t*)> GetParameterInfo;
    SlaveConnector<vexal::VOKAReturn_t(uint32_t, uint32_t*, vexal::VOKAParameterValue_t*)> GetParameterValues;
    SlaveConnector<vexal::VOKAReturn_t(uint32_t, vexal::VOKAParameterValue_t*, vexal::VOKAFactoryErrorMessage_t*)>
        SetParameters;
    SlaveConnector<vexal::VOKAReturn_t(uint64_t&)> GetInstructionCount;
    /// The count, and whether system cycles rather than the component's own are meant.
    SlaveConnector<vexal::VOKAReturn_t(uint64_t&, bool)> GetCycleCount;
    SlaveConnector<void(std::string const&)> LoadApplicationFile;
    /// Name in, value out.
    SlaveConnector<vexal::VOKAReturn_t(std::string const&, std::string&)> GetProperty;
    /// Fills the map from application file name to its command-line text.
    SlaveConnector<void(ApplicationMap&)> GetApplicationsAndCommandLineParams;
    MasterConnector<void()> simShutdown;
    /// A refresh reason for the debugger's callbacks.
    MasterConnector<void(uint32_t)> vokaRefresh;
};

}  // namespace zg

#endif
