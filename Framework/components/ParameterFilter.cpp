#include "Framework/components/ParameterFilter.h"

#include <cstring>

namespace parameter_filter_detail {

bool hasRange(vexal::VOKAParameterInfo_t const& info)
{
    return info.maxValue >= info.minValue;
}

int64_t clampToRange(int64_t value, vexal::VOKAParameterInfo_t const& info)
{
    if (value > info.maxValue)
        value = info.maxValue;
    if (value < info.minValue)
        value = info.minValue;
    return value;
}

}  // namespace parameter_filter_detail

ParameterFilter::~ParameterFilter() = default;

void ParameterFilter::filterParameterInfos(vexal::VOKAParameterInfo_t const* infos, uint32_t count,
                                           std::string const& prefix,
                                           std::vector<vexal::VOKAParameterInfo_t>& out) const
{
    std::string key = prefix.empty() ? std::string() : prefix + ".";
    std::size_t const keyPrefixLength = key.size();
    for (uint32_t i = 0; i < count; ++i) {
        vexal::VOKAParameterInfo_t const& info = infos[i];
        key.resize(keyPrefixLength);
        key.append(info.name, ::strnlen(info.name, sizeof(info.name)));
        auto const found = overrides.find(key);
        if (found == overrides.end()) {
            out.push_back(info);
            continue;
        }
        if (found->second.id >= kHiddenIdWord)
            continue;
        out.push_back(found->second);
        vexal::VOKAParameterInfo_t& shown = out.back();
        shown.id = info.id;
        std::size_t const length = ::strnlen(info.name, sizeof(shown.name) - 1);
        std::memset(shown.name, 0, sizeof(shown.name));
        std::memcpy(shown.name, info.name, length);
    }
}

void ParameterFilter::applyDefault(zg::Params::Entry entry, std::string const& name) const
{
    auto const found = overrides.find(name);
    if (found == overrides.end())
        return;
    vexal::VOKAParameterInfo_t const& info = found->second;
    if (info.dataType == vexal::VOKA_PARAM_STRING)
        entry.setString(std::string(info.defaultString, ::strnlen(info.defaultString, sizeof(info.defaultString))));
    else
        entry.setInt64(info.defaultValue);
}

void ParameterFilter::clampValue(vexal::VOKAParameterValue_t& value) const
{
    for (auto const& item : overrides) {
        vexal::VOKAParameterInfo_t const& info = item.second;
        if ((info.id & ~kHiddenBits) == value.parameterID && value.dataType == vexal::VOKA_PARAM_INT &&
            parameter_filter_detail::hasRange(info))
            value.intValue = parameter_filter_detail::clampToRange(value.intValue, info);
    }
}

void ParameterFilter::clampParameter(zg::Params::Entry entry, std::string const& name) const
{
    auto const found = overrides.find(name);
    if (found == overrides.end() || found->second.dataType != vexal::VOKA_PARAM_INT)
        return;
    auto value = static_cast<int64_t>(entry.getUint64OrZero());
    if (parameter_filter_detail::hasRange(found->second))
        value = parameter_filter_detail::clampToRange(value, found->second);
    entry.setInt64(value);
}

vexal::VOKAParameterInfo_t& ParameterFilter::findOrAddOverride(OverrideMap& map, std::string const& name)
{
    return map[name];
}
