#include "platform/external_system/UartPatternMatch.h"

#include <cstddef>
#include <vector>

namespace Meridan_NMS {

namespace uart_pattern_detail {

enum class Kind : unsigned char
{
    Literal,
    AnyOne,
    AnyRun
};

struct Token
{
    Kind kind;
    char literal;
};

// The pattern as tokens: escapes resolved, so that the match below walks
// each pattern position once per text position.
std::vector<Token> tokenize(std::string_view pattern)
{
    std::vector<Token> tokens;
    tokens.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char const c = pattern[i];
        if (c == '*')
            tokens.push_back({Kind::AnyRun, 0});
        else if (c == '?')
            tokens.push_back({Kind::AnyOne, 0});
        else if (c == '\\' && i + 1 < pattern.size())
            tokens.push_back({Kind::Literal, pattern[++i]});
        else
            tokens.push_back({Kind::Literal, c});
    }
    return tokens;
}

}  // namespace uart_pattern_detail

bool uartWildcardMatch(std::string_view pattern, std::string_view text)
{
    using namespace uart_pattern_detail;
    std::vector<Token> const tokens = tokenize(pattern);
    // matched[j]: the tokens so far match text[0, j). One row, updated
    // token by token; a run extends left to right.
    std::vector<char> matched(text.size() + 1, 0);
    matched[0] = 1;
    for (Token const& token : tokens) {
        switch (token.kind) {
        case Kind::AnyRun:
            for (std::size_t j = 1; j <= text.size(); ++j)
                matched[j] = static_cast<char>(matched[j] || matched[j - 1]);
            break;
        case Kind::AnyOne:
        case Kind::Literal:
            for (std::size_t j = text.size(); j >= 1; --j)
                matched[j] =
                    static_cast<char>(matched[j - 1] && (token.kind == Kind::AnyOne || text[j - 1] == token.literal));
            matched[0] = 0;
            break;
        }
    }
    return matched[text.size()] != 0;
}

bool uartPatternMatch(std::string_view pattern, std::string_view text)
{
    if (pattern.empty())
        return true;
    if (pattern.front() == '=')
        return uartWildcardMatch(pattern.substr(1), text);
    return text.find(pattern) != std::string_view::npos || uartWildcardMatch(pattern, text);
}

}  // namespace Meridan_NMS
