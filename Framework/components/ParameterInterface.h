#ifndef FRAMEWORK_COMPONENTS_PARAMETERINTERFACE_H
#define FRAMEWORK_COMPONENTS_PARAMETERINTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

namespace RUVO {
namespace v0 {

/// The run-time parameters of a plug-in instance ("ParameterInterface0"):
/// the same records and results as the parameter operations of vexal::VOKA.
/// Implemented by plug-ins; called on the debugger's thread.
class ParameterInterface : public vexal::Plexon
{
public:
    static char const* IFNAME() { return "ParameterInterface0"; }
    static uint32_t IFREVISION() { return 0; }

    virtual vexal::VOKAReturn_t GetParameterInfos(uint32_t startIndex, uint32_t desiredNumOfParams,
                                                  uint32_t* actualNumOfParams, vexal::VOKAParameterInfo_t* params) = 0;
    virtual vexal::VOKAReturn_t GetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) = 0;
    virtual vexal::VOKAReturn_t GetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                                   vexal::VOKAParameterValue_t* paramValuesOut) = 0;
    virtual vexal::VOKAReturn_t SetParameterValues(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                                   vexal::VOKAFactoryErrorMessage_t* error) = 0;
};

}  // namespace v0
}  // namespace RUVO

#endif
