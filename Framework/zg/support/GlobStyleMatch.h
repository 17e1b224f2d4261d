#ifndef FRAMEWORK_ZG_SUPPORT_GLOBSTYLEMATCH_H
#define FRAMEWORK_ZG_SUPPORT_GLOBSTYLEMATCH_H

#include <string>
#include <string_view>

/// Whether the whole `text` matches the glob `pattern`: "*" any run, "?" one
/// character, "[...]" a class ("!" first negates, "a-z" ranges by byte value,
/// "]" or "-" first are members), "\" takes the next character literally.
/// Matching is case-sensitive.
///
/// Throws std::runtime_error for a class without its closing "]" or a trailing
/// "\", but only when matching reaches that part of the pattern.
bool GlobStyleMatch(char const* pattern, char const* text);
bool GlobStyleMatch(std::string const& pattern, std::string const& text);

/// Whether the whole `text` matches `pattern` with "*" (any run of characters,
/// none included) and "?" (exactly one) as its only special characters: "[",
/// "\" and every other character match themselves. Case-sensitive; the work
/// is bounded by the product of the lengths.
bool WildcardMatch(std::string_view pattern, std::string_view text);

#endif
