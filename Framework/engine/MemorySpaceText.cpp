/*
 * Reads memory places from user text: parseMemoryAddressText splits it, and findMemorySpaceIndex
 * turns a space's name or number into an index, using parseWholeNumber to tell whether the text
 * can be an id.
 */
#include "Framework/engine/MemorySpaceText.h"

#include "Framework/zg/support/ValueParsers.h"

#include <cstring>

namespace qor {

MemoryAddressText parseMemoryAddressText(std::string const& text)
{
    MemoryAddressText result;
    std::string::size_type const colon = text.find(':');
    if (colon == std::string::npos) {
        result.address = static_cast<std::uint64_t>(zg::parseInteger(text.c_str()));
        return result;
    }
    result.hasSpace = true;
    result.space = text.substr(0, colon);
    result.address = static_cast<std::uint64_t>(zg::parseInteger(text.c_str() + colon + 1));
    return result;
}

bool parseWholeNumber(std::string const& text, std::uint64_t& value)
{
    char const* stop = nullptr;
    value = static_cast<std::uint64_t>(zg::parseInteger(text.c_str(), &stop));
    return stop == text.c_str() + text.size();
}

int findMemorySpaceIndex(vexal::VOKAMemSpaceInfo_t const* spaces, std::uint32_t count, std::string const& text,
                         bool low32)
{
    std::uint64_t number = 0;
    bool const numeric = parseWholeNumber(text, number);
    // Just the typed number is cut, so 0x100000002 finds the space with id 2.
    if (low32)
        number &= 0xFFFFFFFFu;
    for (std::uint32_t index = 0; index < count; ++index) {
        char const* const name = spaces[index].memSpaceName;
        // The bounded length covers a name that fills its array without a terminator. Name and id
        // are tested space by space, so an earlier id match wins over a later name match.
        if (text.compare(0, std::string::npos, name, strnlen(name, sizeof spaces[index].memSpaceName)) == 0)
            return static_cast<int>(index);
        if (numeric && spaces[index].memSpaceId == number)
            return static_cast<int>(index);
    }
    return -1;
}

}  // namespace qor
