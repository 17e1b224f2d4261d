#include "Framework/components/VOKAProtocol.h"

namespace zg {

VOKAProtocol::VOKAProtocol()
{
    addBehaviour("GetParameters", &GetParameters);
    addBehaviour("GetParameterInfo", &GetParameterInfo);
    addBehaviour("GetParameterValues", &GetParameterValues);
    addBehaviour("SetParameters", &SetParameters);
    addBehaviour("GetInstructionCount", &GetInstructionCount);
    addBehaviour("GetCycleCount", &GetCycleCount);
    addBehaviour("LoadApplicationFile", &LoadApplicationFile);
    addBehaviour("GetProperty", &GetProperty);
    addBehaviour("GetApplicationsAndCommandLineParams", &GetApplicationsAndCommandLineParams);
    addBehaviour("simShutdown", &simShutdown);
    addBehaviour("vokaRefresh", &vokaRefresh);
}

VOKAProtocol::~VOKAProtocol() = default;

}  // namespace zg
