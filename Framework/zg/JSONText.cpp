#include "Framework/zg/JSONText.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zg {

std::string formatJSONMessage(const char *fmt, ...) {
    char small[256];
    va_list args;
    va_start(args, fmt);
    int length = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_start(args, fmt);
    std::vsnprintf(&text[0], text.size(), fmt, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    return text;
}

size_t formatJSONDouble(char (&out)[kJSONDoubleChars], double value) {
    if (std::isnan(value)) {
        const char *text = std::signbit(value) ? "-nan" : "nan";
        size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }
    // Shortest round-trip form; infinities come out as "inf" and "-inf".
    auto result = std::to_chars(out, out + kJSONDoubleChars, value);
    return static_cast<size_t>(result.ptr - out);
}

}  // namespace zg
