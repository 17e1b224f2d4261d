#include "Framework/components/UserVOKAImplementationProtocol.h"

namespace zg {

UserVOKAImplementationProtocol::UserVOKAImplementationProtocol()
{
    addBehaviour("VOKABptGetList", &VOKABptGetList);
    addBehaviour("VOKABptRead", &VOKABptRead);
    addBehaviour("VOKABptSet", &VOKABptSet);
    addBehaviour("VOKABptClear", &VOKABptClear);
    addBehaviour("VOKABptConfigure", &VOKABptConfigure);
    addBehaviour("VOKAModifyTargetFeatures", &VOKAModifyTargetFeatures);
    addBehaviour("VOKAGetDisassembler", &VOKAGetDisassembler);
    addBehaviour("VOKAExecSingleStep", &VOKAExecSingleStep);
    addBehaviour("callbackModeChange", &callbackModeChange);
    addBehaviour("VOKAGetInstructionCount", &VOKAGetInstructionCount);
    addBehaviour("VOKAGetCycleCount", &VOKAGetCycleCount);
}

UserVOKAImplementationProtocol::~UserVOKAImplementationProtocol() = default;

}  // namespace zg
