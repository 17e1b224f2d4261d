// Fuzz target for the texts users give the engine: memory addresses with an
// optional memory space ("SPACE:ADDRESS") and their lookup among a target's
// spaces, and parameter-name wildcards. The first input byte picks the
// parser; the rest is its text. Checks the contracts the callers rely on.

#include "Framework/engine/MemorySpaceText.h"
#include "Framework/engine/ParameterNames.h"
#include "Framework/zg/support/GlobStyleMatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void fuzzAddress(std::string const& text)
{
    static vexal::VOKAMemSpaceInfo_t const spaces[] = {
        {"ram", "", 0, 8, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, -1},
        {"", "", 1, 8, 0xFFFF, 1, 1, 0, 0, 0, 0, 0, -1},
        {"code", "", 7, 8, 0xFFFF, 1, 1, 0, 0, 0, 0, 0, -1},
    };
    qor::MemoryAddressText const address = qor::parseMemoryAddressText(text);
    require(address.hasSpace == (text.find(':') != std::string::npos));
    require(address.space.size() <= text.size());
    for (bool low32 : {false, true}) {
        int const index = qor::findMemorySpaceIndex(spaces, 3, address.space, low32);
        require(index >= -1 && index < 3);
        if (address.space == "code")
            require(index == 2);
    }
}

void fuzzWildcard(std::string const& input)
{
    std::size_t const split = input.find('\n');
    std::string const pattern = input.substr(0, split);
    std::string const text = split == std::string::npos ? std::string() : input.substr(split + 1);
    bool const matched = WildcardMatch(pattern, text);
    // A pattern without special characters matches only itself.
    if (pattern.find_first_of("*?") == std::string::npos)
        require(matched == (pattern == text));
    require(WildcardMatch("*", text));
    std::string const family = qor::wildcardPatternOf(pattern);
    require(family.size() <= pattern.size());
    if (!qor::hasWildcardPlaceholder(pattern.c_str()) && pattern.find('\0') == std::string::npos)
        require(family == pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data) + 1, size - 1);
    switch (data[0]) {
    case 'a':
        // The address parser reads C strings: the text up to its first zero.
        fuzzAddress(text.substr(0, text.find('\0')));
        break;
    case 'w':
        // Parameter names are at most 1,023 characters.
        fuzzWildcard(text.substr(0, 1023));
        break;
    default:
        break;
    }
    return 0;
}
