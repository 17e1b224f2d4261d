#ifndef FRAMEWORK_COMPONENTS_USERVOKAIMPLEMENTATIONPROTOCOL_H
#define FRAMEWORK_COMPONENTS_USERVOKAIMPLEMENTATIONPROTOCOL_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>

namespace vexal {
class VOKADisassembler;
}

namespace zg {

/// The port through which a user implementation takes over breakpoints,
/// stepping, counters, the target features and the disassembler of a debug
/// view. Every behaviour is a slave the view calls when it is bound and
/// otherwise does the work itself. A user implementation links its own port of
/// this class from the view's port (the view's port is the source).
class UserVOKAImplementationProtocol : public Port
{
public:
    UserVOKAImplementationProtocol();
    ~UserVOKAImplementationProtocol() override;

    SlaveConnector<vexal::VOKAReturn_t(uint32_t, uint32_t, uint32_t*, vexal::VOKABptDescription_t*)> VOKABptGetList;
    SlaveConnector<vexal::VOKAReturn_t(uint32_t, vexal::VOKABptRequest_t*)> VOKABptRead;
    SlaveConnector<vexal::VOKAReturn_t(vexal::VOKABptRequest_t const*, uint32_t*)> VOKABptSet;
    SlaveConnector<vexal::VOKAReturn_t(uint32_t)> VOKABptClear;
    SlaveConnector<vexal::VOKAReturn_t(uint32_t, vexal::VOKABptConfigure_t)> VOKABptConfigure;
    SlaveConnector<vexal::VOKAReturn_t(vexal::VOKATargetFeatures_t*)> VOKAModifyTargetFeatures;
    SlaveConnector<vexal::VOKADisassembler*()> VOKAGetDisassembler;
    /// Instruction count, step by cycles, step over.
    SlaveConnector<vexal::VOKAReturn_t(uint32_t, uint8_t, uint8_t)> VOKAExecSingleStep;
    /// New mode and breakpoint id, before the debugger's callbacks hear of it.
    SlaveConnector<void(uint32_t, uint32_t)> callbackModeChange;
    SlaveConnector<vexal::VOKAReturn_t(uint64_t&)> VOKAGetInstructionCount;
    SlaveConnector<vexal::VOKAReturn_t(uint64_t&, bool)> VOKAGetCycleCount;
};

}  // namespace zg

#endif
