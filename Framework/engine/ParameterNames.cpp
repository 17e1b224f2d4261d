#include "Framework/engine/ParameterNames.h"

#include "Framework/zg/parameters/WildcardParameterPattern.h"

#include <regex>

namespace qor {

bool hasWildcardPlaceholder(char const* name)
{
    return std::regex_search(name, wildcardParameterPattern());
}

std::string wildcardPatternOf(std::string const& name)
{
    return std::regex_replace(name, wildcardParameterPattern(), "$1");
}

bool parameterDefaultText(vexal::VOKAParameterInfo_t const& info, std::string& text, bool unsignedWhenReversed)
{
    switch (info.dataType) {
    case vexal::VOKA_PARAM_STRING:
        text = info.defaultString;
        return true;
    case vexal::VOKA_PARAM_BOOL:
        text = std::to_string(info.defaultValue);
        return true;
    case vexal::VOKA_PARAM_INT:
        text = unsignedWhenReversed && info.maxValue < info.minValue
                   ? std::to_string(static_cast<std::uint64_t>(info.defaultValue))
                   : std::to_string(info.defaultValue);
        return true;
    default:
        return false;
    }
}

}  // namespace qor
