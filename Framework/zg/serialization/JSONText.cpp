#include "Framework/zg/serialization/JSONText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zg {

size_t formatJSONDouble(char (&out)[kJSONDoubleChars], double value)
{
    if (std::isnan(value)) {
        char const* text = std::signbit(value) ? "-nan" : "nan";
        size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }
    // Shortest round-trip form; infinities come out as "inf" and "-inf".
    auto result = std::to_chars(out, out + kJSONDoubleChars, value);
    return static_cast<size_t>(result.ptr - out);
}

}  // namespace zg
