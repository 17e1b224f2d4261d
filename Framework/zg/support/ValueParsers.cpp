#include "Framework/zg/support/ValueParsers.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zg {

namespace {

bool isParseSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

int64_t parseInteger(char const* text, char const** stop, int base)
{
    char const* p = text;
    while (isParseSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (base == 0) {
        if (*p != '0') {
            base = 10;
        } else if (p[1] == 'x' || p[1] == 'X') {
            base = 16;
            p += 2;
        } else if (p[1] == 'b' || p[1] == 'B') {
            base = 2;
            p += 2;
        } else {
            base = 8;
        }
    } else if (p[0] == '0' && ((base == 16 && lowerAscii(p[1]) == 'x') || (base == 2 && lowerAscii(p[1]) == 'b'))) {
        // An explicit base still accepts its own prefix.
        p += 2;
    }

    // Unsigned arithmetic: overflow wraps by design and must not be undefined.
    uint64_t value = 0;
    bool anyDigit = false;
    for (;;) {
        int d = digitValue(*p);
        if (d >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        anyDigit = true;
        ++p;
    }
    if (base == 10 && anyDigit) {
        unsigned shift = 0;
        switch (lowerAscii(*p)) {
        case 'k':
            shift = 10;
            break;
        case 'm':
            shift = 20;
            break;
        case 'g':
            shift = 30;
            break;
        case 't':
            shift = 40;
            break;
        case 'p':
            shift = 50;
            break;
        default:
            break;
        }
        if (shift) {
            value <<= shift;
            ++p;
        }
    }
    if (stop)
        *stop = p;
    if (negative)
        value = 0 - value;
    return static_cast<int64_t>(value);
}

bool parseWholeUnsigned64(std::string const& text, uint64_t* value)
{
    std::size_t at = 0;
    std::size_t const end = text.size();
    while (at < end && isParseSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    uint64_t base = 10;
    if (at < end && text[at] == '0') {
        char const next = at + 1 < end ? lowerAscii(text[at + 1]) : '\0';
        if (next == 'x' || next == 'b') {
            base = next == 'x' ? 16 : 2;
            at += 2;
        } else {
            // The "0" is an octal digit itself.
            base = 8;
        }
    }
    if (at == end)
        return false;
    uint64_t result = 0;
    for (; at < end; ++at) {
        auto const digit = static_cast<uint64_t>(digitValue(text[at]));
        if (digit >= base || result > (UINT64_MAX - digit) / base)
            return false;
        result = result * base + digit;
    }
    *value = negative ? 0 - result : result;
    return true;
}

bool parseBool(char const* text, bool* error)
{
    static char const* const kTrue[] = {"t", "y", "yes", "on", "true"};
    static char const* const kFalse[] = {"f", "n", "no", "off", "false"};
    if (error)
        *error = false;
    if (!text) {
        if (error)
            *error = true;
        return false;
    }
    if (std::strcmp(text, "1") == 0)
        return true;
    if (std::strcmp(text, "0") == 0)
        return false;
    // The longest truth word has five letters; anything longer is no truth word.
    char lowered[8];
    size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        if (n == sizeof(lowered) - 1) {
            if (error)
                *error = true;
            return false;
        }
        lowered[n] = lowerAscii(text[n]);
    }
    lowered[n] = '\0';
    for (char const* word : kTrue)
        if (std::strcmp(lowered, word) == 0)
            return true;
    for (char const* word : kFalse)
        if (std::strcmp(lowered, word) == 0)
            return false;
    if (error)
        *error = true;
    return false;
}

bool parseBool(std::string const& text, bool* error)
{
    // A text with an embedded zero is no truth word.
    if (text.find('\0') != std::string::npos) {
        if (error)
            *error = true;
        return false;
    }
    return parseBool(text.c_str(), error);
}

std::string boolToText(bool value)
{
    return value ? "true" : "false";
}

std::string intToText(int32_t value, char const* format, int width)
{
    char buffer[80];
    if (width == kNoWidth)
        std::snprintf(buffer, sizeof(buffer), format, value);
    else
        std::snprintf(buffer, sizeof(buffer), format, width, value);
    return buffer;
}

std::string uint64ToText(uint64_t value, char const* format, int width)
{
    char buffer[80];
    if (width == kNoWidth)
        std::snprintf(buffer, sizeof(buffer), format, static_cast<unsigned long long>(value));
    else
        std::snprintf(buffer, sizeof(buffer), format, width, static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace zg
