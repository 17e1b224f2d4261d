#ifndef TESTS_SUPPORT_HEXTEXT_H
#define TESTS_SUPPORT_HEXTEXT_H

// Bytes as the line protocols of the test drivers carry them to their Python
// clients: two lower-case hexadecimal digits a byte, nothing between.

#include <string>

namespace zg_test {

inline std::string hexOf(std::string const& bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char const c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

}  // namespace zg_test

#endif
