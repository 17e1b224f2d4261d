/*
 * Converts between byte vectors and hexadecimal text, so that tests can state their inputs and
 * compare results as strings.
 */
#ifndef TESTS_MODELS_SARNIC_CORE_HEXBYTES_H
#define TESTS_MODELS_SARNIC_CORE_HEXBYTES_H

// Byte strings written as hexadecimal text, as published test vectors are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnic_core_test {

using Bytes = std::vector<std::uint8_t>;

/// Two digits a byte.
inline Bytes hex(std::string const& text)
{
    Bytes out;
    // Testing i + 1 keeps empty text from underflowing and drops an odd last digit: "abc" gives
    // the single byte 0xab.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(std::uint8_t const* data, std::size_t n)
{
    // Lower case, since tests compare the text itself and their expected strings are lower case.
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

inline std::string toHex(Bytes const& data)
{
    return toHex(data.data(), data.size());
}

}  // namespace sarnic_core_test

#endif
