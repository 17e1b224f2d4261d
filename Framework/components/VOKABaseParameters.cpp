#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"
#include "Framework/zg/support/ValueParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

namespace {
// errorCode values of VOKAFactoryErrorMessage_t that this view reports.
constexpr uint32_t kErrorInvalidParameterId = 10;
constexpr uint32_t kErrorNullParameters = 11;
}  // namespace

void VOKABase::registerParameterAccessors(VOKAParameterAccessor const* accessors, uint32_t accessorCount,
                                          VOKAParameterInfo_t const* infos, uint32_t infoCount)
{
    for (uint32_t i = 0; i < accessorCount; ++i) {
        parameterPositions_[accessors[i].id] = static_cast<uint32_t>(parameterAccessors_.size());
        parameterAccessors_.push_back(accessors[i]);
    }
    parameterInfos_.insert(parameterInfos_.end(), infos, infos + infoCount);
}

void VOKABase::setupParameters(VOKAParameterInfo_t const* infos, uint32_t infoCount,
                               std::map<std::string, std::string> const& parameters)
{
    auto store = std::make_unique<VOKAParameterStore>();
    std::vector<VOKAParameterAccessor> accessors;
    accessors.reserve(infoCount);
    for (uint32_t i = 0; i < infoCount; ++i) {
        VOKAParameterInfo_t const& info = infos[i];
        VOKAParameterAccessor accessor;
        accessor.id = info.id;
        accessor.intGet = {store.get(), &VOKAParameterStore::getInt};
        accessor.stringGet = {store.get(), &VOKAParameterStore::getString};
        accessor.intSet = {store.get(), &VOKAParameterStore::refuseInt};
        accessor.stringSet = {store.get(), &VOKAParameterStore::refuseString};
        accessors.push_back(accessor);

        auto const value = parameters.find(info.name);
        if (info.dataType == VOKA_PARAM_STRING) {
            store->strings.emplace(info.id,
                                   value != parameters.end() ? value->second : std::string(info.defaultString));
        } else if (info.dataType == VOKA_PARAM_BOOL || info.dataType == VOKA_PARAM_INT) {
            int64_t number = info.defaultValue;
            if (value != parameters.end() && !value->second.empty()) {
                char const* stop = nullptr;
                int64_t const parsed = parseInteger(value->second.c_str(), &stop);
                bool error = false;
                if (stop != nullptr && *stop == '\0' && stop != value->second.c_str()) {
                    number = parsed;
                } else if (info.dataType == VOKA_PARAM_BOOL) {
                    // A flag also takes the texts a boolean parameter is given in.
                    bool const flag = parseBool(value->second, &error);
                    if (!error)
                        number = flag ? 1 : 0;
                }
            }
            store->integers.emplace(info.id, number);
        }
    }
    parameterStore_ = std::move(store);
    registerParameterAccessors(accessors.data(), static_cast<uint32_t>(accessors.size()), infos, infoCount);
}

VOKAReturn_t VOKABase::AccessFuncResultToVokaStatus(AccessFuncResult result)
{
    if (result <= VOKA_STATUS_PermissionDenied)
        return static_cast<VOKAReturn_t>(result);
    std::fprintf(stderr, cmsg::kUnknownAccessFuncResult, static_cast<int>(result));
    return VOKA_STATUS_GeneralError;
}

VOKAReturn_t VOKABase::VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                         VOKAParameterInfo_t* params)
{
    if (actualNumOfParams == nullptr || params == nullptr)
        return VOKA_STATUS_IllegalArgument;
    if (isConnected(vokaPort_.GetParameters))
        return onSimulationThread(
            [&] { return vokaPort_.GetParameters(startIndex, desiredNumOfParams, actualNumOfParams, params); });
    if (parameterInfos_.empty())
        return VOKA_STATUS_CmdNotSupported;
    size_t const size = parameterInfos_.size();
    size_t const end = std::min<size_t>(size, static_cast<size_t>(startIndex) + desiredNumOfParams);
    uint32_t count = 0;
    for (size_t i = startIndex; i < end; ++i)
        params[count++] = parameterInfos_[i];
    *actualNumOfParams = count;
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAGetParameterInfo(char const* parameterName, VOKAParameterInfo_t* param)
{
    if (parameterName == nullptr || param == nullptr)
        return VOKA_STATUS_IllegalArgument;
    if (isConnected(vokaPort_.GetParameterInfo))
        return onSimulationThread([&] { return vokaPort_.GetParameterInfo(std::string(parameterName), param); });
    if (parameterInfos_.empty())
        return VOKA_STATUS_CmdNotSupported;
    for (VOKAParameterInfo_t const& info : parameterInfos_) {
        if (std::strcmp(info.name, parameterName) == 0) {
            *param = info;
            return VOKA_STATUS_OK;
        }
    }
    return VOKA_STATUS_GeneralError;
}

VOKAReturn_t VOKABase::VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                              VOKAParameterValue_t* paramValuesOut)
{
    if (actualNumOfParamsRead == nullptr || paramValuesOut == nullptr)
        return VOKA_STATUS_IllegalArgument;
    return onSimulationThread(
        [&] { return readParameterValues(parameterCount, *actualNumOfParamsRead, paramValuesOut); });
}

VOKAReturn_t VOKABase::readParameterValues(uint32_t parameterCount, uint32_t& actualNumOfParamsRead,
                                           VOKAParameterValue_t* paramValuesOut)
{
    if (isConnected(vokaPort_.GetParameterValues))
        return vokaPort_.GetParameterValues(parameterCount, &actualNumOfParamsRead, paramValuesOut);
    actualNumOfParamsRead = 0;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        VOKAParameterValue_t& value = paramValuesOut[i];
        auto const position = parameterPositions_.find(value.parameterID);
        if (position == parameterPositions_.end())
            return VOKA_STATUS_GeneralError;
        VOKAParameterAccessor const& accessor = parameterAccessors_[position->second];
        AccessFuncResult result = 0;
        if (value.dataType == VOKA_PARAM_STRING) {
            if (!accessor.stringGet)
                return VOKA_STATUS_GeneralError;
            std::string text;
            result = accessor.stringGet.function(accessor.stringGet.object, value.parameterID, &text);
            if (result == 0)
                copyVOKAText(value.stringValue, text.c_str());
        } else if (value.dataType == VOKA_PARAM_BOOL || value.dataType == VOKA_PARAM_INT) {
            if (!accessor.intGet)
                return VOKA_STATUS_GeneralError;
            result = accessor.intGet.function(accessor.intGet.object, value.parameterID, &value.intValue);
        } else {
            return VOKA_STATUS_GeneralError;
        }
        if (result != 0)
            return AccessFuncResultToVokaStatus(result);
        ++actualNumOfParamsRead;
    }
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKASetParameters(uint32_t parameterCount, VOKAParameterValue_t* parameters,
                                         VOKAFactoryErrorMessage_t* error)
{
    if (error == nullptr)
        return VOKA_STATUS_IllegalArgument;
    error->errorCode = 0;
    error->erroneousParameterId = 0xFFFFFFFFu;
    std::memset(error->errorMessage, 0, sizeof error->errorMessage);
    error->severity = VOKAFACT_SEVERITY_OK;
    if (parameterCount == 0)
        return VOKA_STATUS_OK;
    if (parameters == nullptr) {
        error->errorCode = kErrorNullParameters;
        std::snprintf(error->errorMessage, sizeof error->errorMessage, "%s", cmsg::kParamsMustNotBeNull);
        return VOKA_STATUS_IllegalArgument;
    }
    VOKAReturn_t const result =
        onSimulationThread([&] { return setParameterValuesChecked(parameterCount, parameters, error); });
    if (result == VOKA_STATUS_OK)
        callbackObj_.refresh(VOKA_REFRESH_ParametersSet);
    return result;
}

VOKAReturn_t VOKABase::setParameterValuesChecked(uint32_t count, VOKAParameterValue_t* parameters,
                                                 VOKAFactoryErrorMessage_t* error)
{
    if (isConnected(vokaPort_.SetParameters))
        return vokaPort_.SetParameters(count, parameters, error);
    for (uint32_t i = 0; i < count; ++i) {
        VOKAParameterValue_t& value = parameters[i];
        auto const position = parameterPositions_.find(value.parameterID);
        if (position == parameterPositions_.end()) {
            if (error != nullptr) {
                error->errorCode = kErrorInvalidParameterId;
                std::snprintf(error->errorMessage, sizeof error->errorMessage, cmsg::kInvalidParameterId,
                              static_cast<int>(value.parameterID));
            }
            return VOKA_STATUS_GeneralError;
        }
        VOKAParameterAccessor const& accessor = parameterAccessors_[position->second];
        AccessFuncResult result = 0;
        if (value.dataType == VOKA_PARAM_STRING) {
            if (!accessor.stringSet)
                return VOKA_STATUS_GeneralError;
            // The record's text may lack a terminator; hand the setter a bounded copy.
            std::string const text(value.stringValue, strnlen(value.stringValue, sizeof value.stringValue));
            result = accessor.stringSet.function(accessor.stringSet.object, value.parameterID, text.c_str());
        } else if (value.dataType == VOKA_PARAM_BOOL || value.dataType == VOKA_PARAM_INT) {
            if (!accessor.intSet)
                return VOKA_STATUS_GeneralError;
            result = accessor.intSet.function(accessor.intSet.object, value.parameterID, &value.intValue);
        } else {
            return VOKA_STATUS_GeneralError;
        }
        if (result != 0)
            return AccessFuncResultToVokaStatus(result);
    }
    return VOKA_STATUS_OK;
}

}  // namespace zg
