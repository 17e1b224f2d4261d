#ifndef FRAMEWORK_ZG_SUPPORT_VALUEPARSERS_H
#define FRAMEWORK_ZG_SUPPORT_VALUEPARSERS_H

// Number and truth-word parsers shared by parameters, environment variables and
// debugger input, and the small formatters that go with them. They take outside
// input and never fail on it: callers learn where parsing stopped or get an
// error flag.

#include <climits>
#include <cstdint>
#include <string>

namespace zg {

/// Parses an integer in `base` (0, 2, 8, 10 or 16) after optional white space
/// and one sign. Base 0 picks "0x" hexadecimal, "0b" binary, a leading "0"
/// octal, else decimal; decimal numbers take one size suffix k, m, g, t or p
/// (powers of 1024, either case). Overflow wraps. When `stop` is given it
/// receives the position after the last character taken.
int64_t parseInteger(char const* text, char const** stop = nullptr, int base = 0);

/// Reads all of `text` as an unsigned 64-bit number with the base taken from
/// it, as parseInteger does, but strictly: optional white space and one sign,
/// then "0x" hexadecimal, "0b" binary, a leading "0" octal, else decimal,
/// without size suffix. A "-" negates modulo 2^64 ("-1" is all ones). False,
/// with `*value` untouched, for a text without digits ("", "0x", "0b", "-"),
/// with anything after the digits, or whose digits exceed 2^64 - 1.
bool parseWholeUnsigned64(std::string const& text, uint64_t* value);

/// Value of a digit character in any base up to 36 ("0"-"9", then "a"-"z" or
/// "A"-"Z"); 99 for any other character.
int digitValue(char c);

/// Value of a hexadecimal digit in either case (0 to 15); -1 for any other
/// character, EOF included.
inline int hexDigitValue(int c)
{
    int const value = digitValue(static_cast<char>(c));
    return value < 16 ? value : -1;
}

/// True for "1" and, in any case, "t", "y", "yes", "on", "true"; false for "0"
/// and "f", "n", "no", "off", "false". Any other text gives false and sets
/// `*error`; a recognised word clears it.
bool parseBool(char const* text, bool* error = nullptr);
bool parseBool(std::string const& text, bool* error = nullptr);

/// "true" or "false".
std::string boolToText(bool value);

/// Width value meaning "no width": the format then receives only the value.
constexpr int kNoWidth = INT_MAX;

/// `value` formatted by the printf `format` into at most 79 characters. With a
/// width other than kNoWidth the format receives the width, then the value (for
/// formats with "*"). The format is the caller's, never outside input.
std::string intToText(int32_t value, char const* format, int width = kNoWidth);
std::string uint64ToText(uint64_t value, char const* format, int width = kNoWidth);

}  // namespace zg

#endif
