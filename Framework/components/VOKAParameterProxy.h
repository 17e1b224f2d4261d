#ifndef FRAMEWORK_COMPONENTS_VOKAPARAMETERPROXY_H
#define FRAMEWORK_COMPONENTS_VOKAPARAMETERPROXY_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/zg/interfaces/VOKA2Proxy.h"

/// A child's debug interface as its composition presents it: the parameter
/// list passes through the composition's filter for that child, and integer
/// values set through it are clamped into the filter's ranges. Everything
/// else, ObtainInterface included, reaches the child unchanged, so a client
/// that asks for "vexal.VOKA2" gets the unfiltered child.
///
/// Made by the composition when it first collects its debug views and deleted
/// by its terminate behaviour, after the children terminated and before the
/// composition's own view. Neither the target nor the filter is owned; the
/// filter may be null.
class VOKAParameterProxy : public vexal::VOKA2Proxy
{
public:
    VOKAParameterProxy(vexal::VOKA* target, ParameterFilter const* filter);
    ~VOKAParameterProxy() override;

    vexal::VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                          vexal::VOKAParameterInfo_t* params) override;
    vexal::VOKAReturn_t VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                          vexal::VOKAFactoryErrorMessage_t* error) override;

private:
    ParameterFilter const* m_filter;
};

#endif
