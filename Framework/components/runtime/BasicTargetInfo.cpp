#include "Framework/components/runtime/BasicTargetInfo.h"

namespace basic_target_info_detail {
constexpr char const kVersion[] = "11.23.25";
constexpr char const kComponentType[] = "Peripheral";
}  // namespace basic_target_info_detail

BasicTargetInfo::BasicTargetInfo() : version_(basic_target_info_detail::kVersion) {}

BasicTargetInfo::~BasicTargetInfo() = default;

void BasicTargetInfo::setTargetInfo(char const* targetName, char const* description, char const* instanceName)
{
    targetName_ = targetName != nullptr ? targetName : "";
    description_ = description != nullptr ? description : "";
    instanceName_ = instanceName != nullptr ? instanceName : "";
    componentType_ = basic_target_info_detail::kComponentType;
    executesSoftware_ = false;
}

void BasicTargetInfo::setVersion(char const* version)
{
    version_ = version != nullptr ? version : "";
}

void BasicTargetInfo::setClassification(char const* classification)
{
    componentType_ = classification != nullptr ? classification : "";
}

void BasicTargetInfo::setFirstParameterId(uint32_t id)
{
    firstParameterId_ = id;
}

void BasicTargetInfo::addStringParameter(char const* name, int64_t minValue, int64_t maxValue, int64_t defaultValue,
                                         char const* defaultText, bool isRunTime, char const* description)
{
    parameters_.emplace_back(name, vexal::VOKA_PARAM_STRING, description, isRunTime, minValue, maxValue, defaultValue,
                             defaultText);
}

void BasicTargetInfo::addStringParameter(char const* name, char const* defaultValue, bool isRunTime,
                                         char const* description)
{
    parameters_.emplace_back(name, vexal::VOKA_PARAM_STRING, description, isRunTime, 0, 0, 0, defaultValue);
}

void BasicTargetInfo::addIntParameter(char const* name, int64_t minValue, int64_t maxValue, int64_t defaultValue,
                                      bool isRunTime, char const* description)
{
    parameters_.emplace_back(name, vexal::VOKA_PARAM_INT, description, isRunTime, minValue, maxValue, defaultValue, "");
}

void BasicTargetInfo::addBoolParameter(char const* name, bool defaultValue, bool isRunTime, char const* description)
{
    parameters_.emplace_back(name, vexal::VOKA_PARAM_BOOL, description, isRunTime, 0, 1, defaultValue ? 1 : 0, "");
}

void BasicTargetInfo::build()
{
    describe();
    auto const count = static_cast<uint32_t>(parameters_.size());
    parameterInfos_ = std::make_unique<vexal::VOKAParameterInfo_t[]>(count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        parameterInfos_[i] = parameters_[i].info();
        parameterInfos_[i].id = firstParameterId_ + i;
    }
    targetInfo_ = std::make_unique<vexal::VOKATargetInfo_t>(
        0, targetName_.c_str(), instanceName_.c_str(), version_.c_str(), description_.c_str(), componentType_.c_str(),
        count, executesSoftware_, 0, "", 0, "", false);
    entry_.targetInfo = targetInfo_.get();
    entry_.parameterCount = count;
    entry_.parameterInfos = parameterInfos_.get();
    entry_.instancePath = instanceName_;
    entry_.extra = nullptr;
}

zg::TargetInfoEntry const& BasicTargetInfo::getTargetInfoEntry()
{
    std::call_once(described_, [this] { build(); });
    return entry_;
}

vexal::VOKAParameterInfo_t const* BasicTargetInfo::getParameterInfos()
{
    std::call_once(described_, [this] { build(); });
    return parameterInfos_.get();
}
