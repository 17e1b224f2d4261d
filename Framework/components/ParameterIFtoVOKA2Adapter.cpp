#include "Framework/components/ParameterIFtoVOKA2Adapter.h"

#include "Framework/components/VOKARunnables.h"
#include "Framework/zg/interfaces/Messages.h"

#include <utility>

ParameterIFtoVOKA2Adapter::ParameterIFtoVOKA2Adapter(RUVO::v0::ParameterInterface* parameterInterface, Carrier carrier)
    : parameterInterface_(parameterInterface), carrier_(std::move(carrier)),
      registry_("ParameterIFtoVOKA2Adapter", true)
{
    registry_.SetRevisionErrorHint(zg::msg::kHintNewerModel);
    registry_.RegisterInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), this);
}

ParameterIFtoVOKA2Adapter::~ParameterIFtoVOKA2Adapter() = default;

vexal::Plexon* ParameterIFtoVOKA2Adapter::ObtainInterface(char const* name, uint32_t minRevision,
                                                          uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

template <typename Call>
vexal::VOKAReturn_t ParameterIFtoVOKA2Adapter::carry(Call const& call)
{
    if (!carrier_)
        return call();
    zg::VOKACallRunnable<Call> runnable(call);
    vexal::VOKAReturn_t const status = carrier_(runnable);
    return status != vexal::VOKA_STATUS_OK ? status : runnable.result();
}

vexal::VOKAReturn_t ParameterIFtoVOKA2Adapter::VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams,
                                                                 uint32_t* actualNumOfParams,
                                                                 vexal::VOKAParameterInfo_t* params)
{
    return carry([&] {
        return parameterInterface_->GetParameterInfos(startIndex, desiredNumOfParams, actualNumOfParams, params);
    });
}

vexal::VOKAReturn_t ParameterIFtoVOKA2Adapter::VOKAGetParameterInfo(char const* parameterName,
                                                                    vexal::VOKAParameterInfo_t* param)
{
    return carry([&] { return parameterInterface_->GetParameterInfo(parameterName, param); });
}

vexal::VOKAReturn_t ParameterIFtoVOKA2Adapter::VOKAGetParameterValues(uint32_t parameterCount,
                                                                      uint32_t* actualNumOfParamsRead,
                                                                      vexal::VOKAParameterValue_t* paramValuesOut)
{
    return carry(
        [&] { return parameterInterface_->GetParameterValues(parameterCount, actualNumOfParamsRead, paramValuesOut); });
}

vexal::VOKAReturn_t ParameterIFtoVOKA2Adapter::VOKASetParameters(uint32_t parameterCount,
                                                                 vexal::VOKAParameterValue_t* parameters,
                                                                 vexal::VOKAFactoryErrorMessage_t* error)
{
    return carry([&] { return parameterInterface_->SetParameterValues(parameterCount, parameters, error); });
}
