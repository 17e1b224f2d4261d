#ifndef PLATFORM_EXTERNAL_SYSTEM_UARTPATTERNMATCH_H
#define PLATFORM_EXTERNAL_SYSTEM_UARTPATTERNMATCH_H

#include <string_view>

namespace Meridan_NMS {

/// Whether `pattern` matches the whole of `text`: "*" any run of characters
/// (none included), "?" exactly one character, a backslash makes the next
/// pattern character literal (a backslash that ends the pattern stands for
/// itself), every other character itself, case-sensitive. Takes time in
/// O(pattern length × text length) whatever the pattern holds; allocates
/// one row of text length + 1 flags.
bool uartWildcardMatch(std::string_view pattern, std::string_view text);

/// The in-band commands' pattern: an empty pattern matches everything; one
/// that begins with "=" must match the whole text as a wildcard pattern
/// (without the "="); any other matches when it occurs in the text as a
/// plain substring, or else as a wildcard pattern of the whole text.
bool uartPatternMatch(std::string_view pattern, std::string_view text);

}  // namespace Meridan_NMS

#endif
