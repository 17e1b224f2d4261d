#include "Framework/engine/ParameterNames.h"

#include "Framework/zg/parameters/WildcardParameterPattern.h"

#include <regex>

namespace qor {

bool wildcardMatch(std::string const& pattern, std::string const& text)
{
    // Only the latest "*" ever needs to take one more character: backtracking
    // to it alone decides the same as the recursive definition.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starPattern = std::string::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern != std::string::npos) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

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
