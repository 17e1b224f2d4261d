// Fuzz target of instantiation parameter values from text: any text either
// parses or is refused with E_invalid_numeric_value, and a number that
// starts with a digit, read with a minus sign in front, is the two's
// complement of the number read without it.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/server/TaviInstantiationParameter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tavi::q0lyn::parseIntegerWords;

/// Word `i` of a number stored in `words`, extended with `fill` beyond them.
uint64_t wordAt(std::vector<uint64_t> const& words, size_t i, uint64_t fill)
{
    return i < words.size() ? words[i] : fill;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const std::string text(reinterpret_cast<char const*>(data), size);
    std::vector<uint64_t> magnitude;
    int const code = parseIntegerWords(text, true, magnitude);
    if (code != 0 && code != tavi::q0lyn::E_invalid_numeric_value)
        std::abort();
    if (code != 0 || text.empty() || text[0] < '0' || text[0] > '9')
        return 0;
    std::vector<uint64_t> negated;
    if (parseIntegerWords("-" + text, false, negated) != 0 || negated.empty())
        std::abort();
    // magnitude + negated (sign-extended) must be 0 over the width of both.
    const size_t width = std::max(magnitude.size(), negated.size()) + 1;
    const uint64_t fill = negated.back() >> 63 ? ~0ull : 0;
    unsigned carry = 0;
    bool zero = true;
    for (size_t i = 0; i < width; ++i) {
        const uint64_t a = wordAt(magnitude, i, 0);
        const uint64_t b = wordAt(negated, i, fill);
        const uint64_t partial = a + b;
        const uint64_t sum = partial + carry;
        carry = (partial < a || sum < partial) ? 1 : 0;
        zero = zero && sum == 0;
    }
    if (!zero)
        std::abort();
    return 0;
}
