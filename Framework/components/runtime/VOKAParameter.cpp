/*
 * Builds a parameter's description record from the constructor's arguments and copies whole
 * declarations through clone.
 */
#include "Framework/components/runtime/VOKAParameter.h"

VOKAParameter::VOKAParameter(char const* name, vexal::VOKAParamType_t dataType, char const* description, bool isRunTime,
                             int64_t minValue, int64_t maxValue, int64_t defaultValue, char const* defaultString,
                             void* owner)
    : info_(0, name, dataType, description, isRunTime ? 1 : 0, minValue, maxValue, defaultValue, defaultString),
      owner_(owner)
{
}

VOKAParameter::~VOKAParameter() = default;

// The copy constructor carries over the record and the owner pointer, so the clone names the same
// owner object.
std::unique_ptr<VOKAParameter> BasicVOKAParameter::clone() const
{
    return std::make_unique<BasicVOKAParameter>(*this);
}
