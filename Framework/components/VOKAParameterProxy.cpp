#include "Framework/components/VOKAParameterProxy.h"

#include <algorithm>
#include <vector>

VOKAParameterProxy::VOKAParameterProxy(vexal::VOKA* target, ParameterFilter const* filter)
    : vexal::VOKA2Proxy(target), m_filter(filter)
{
}

VOKAParameterProxy::~VOKAParameterProxy() = default;

vexal::VOKAReturn_t VOKAParameterProxy::VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams,
                                                          uint32_t* actualNumOfParams,
                                                          vexal::VOKAParameterInfo_t* params)
{
    vexal::VOKAReturn_t const result =
        vexal::VOKA2Proxy::VOKAGetParameters(startIndex, desiredNumOfParams, actualNumOfParams, params);
    if (result != vexal::VOKA_STATUS_OK || m_filter == nullptr || m_filter->overrideCount() == 0 ||
        actualNumOfParams == nullptr || params == nullptr)
        return result;
    // The target cannot have filled more slots than were asked for.
    uint32_t const returned = std::min(*actualNumOfParams, desiredNumOfParams);
    std::vector<vexal::VOKAParameterInfo_t> shown;
    shown.reserve(returned);
    m_filter->filterParameterInfos(params, returned, std::string(), shown);
    std::copy(shown.begin(), shown.end(), params);
    *actualNumOfParams = static_cast<uint32_t>(shown.size());
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t VOKAParameterProxy::VOKASetParameters(uint32_t parameterCount,
                                                          vexal::VOKAParameterValue_t* parameters,
                                                          vexal::VOKAFactoryErrorMessage_t* error)
{
    if (m_filter != nullptr && parameters != nullptr) {
        for (uint32_t i = 0; i < parameterCount; ++i) {
            if (parameters[i].dataType == vexal::VOKA_PARAM_INT)
                m_filter->clampValue(parameters[i]);
        }
    }
    return vexal::VOKA2Proxy::VOKASetParameters(parameterCount, parameters, error);
}
