/*
 * Turns the text of a parameter into a typed value. convertInstantiationParameter tries the
 * enumeration symbols first, then the declared type, and sends whatever is neither a string nor a
 * double through parseIntegerWords. That parser gathers digits in 32-bit limbs, least significant
 * first, applies suffix and sign, and packs pairs of limbs into 64-bit words. The calls share no
 * state, and a refused text yields an error code before the output value or words are touched.
 */
#include "Framework/tavi/server/TaviInstantiationParameter.h"

#include "Framework/tavi/TaviErrorCode.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tavi {
namespace q0lyn {

namespace {

bool isBlank(char c)
{
    // Without the cast a negative char would be outside the range std::isspace accepts.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

/// The value of a digit character in bases up to 36; 36 for any other character.
unsigned digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned>(c - 'A') + 10;
    return 36;
}

/// The left shift of a binary suffix letter; 0 for no suffix.
unsigned suffixShift(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'k':
        return 10;
    case 'm':
        return 20;
    case 'g':
        return 30;
    case 't':
        return 40;
    case 'p':
        return 50;
    default:
        return 0;
    }
}

/// limbs = limbs * factor + addend, growing by a limb on a carry out.
void multiplyAdd(std::vector<uint32_t>& limbs, uint32_t factor, uint32_t addend)
{
    uint64_t carry = addend;
    for (uint32_t& limb : limbs) {
        // The sum fits 64 bits: limb 0xFFFFFFFF times 10 plus 9 is 0x9FFFFFFFF, which leaves
        // 0xFFFFFFFF and carries 9.
        const uint64_t product = uint64_t(limb) * factor + carry;
        limb = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0)
        limbs.push_back(static_cast<uint32_t>(carry));
}

void shiftLeft(std::vector<uint32_t>& limbs, unsigned shift)
{
    // Whole limbs go in at the low end: a shift by 40 inserts one zero limb and leaves 8 bits, so
    // {1} becomes {0, 256}.
    for (; shift >= 32; shift -= 32)
        limbs.insert(limbs.begin(), 0);
    // A remaining shift of 0 would make the right shift below one by 32, which is undefined for a
    // 32-bit value.
    if (shift == 0)
        return;
    uint32_t carry = 0;
    for (uint32_t& limb : limbs) {
        const uint32_t next = limb >> (32 - shift);
        limb = (limb << shift) | carry;
        carry = next;
    }
    if (carry != 0)
        limbs.push_back(carry);
}

bool isZero(std::vector<uint32_t> const& limbs)
{
    for (uint32_t limb : limbs) {
        if (limb != 0)
            return false;
    }
    return true;
}

}  // namespace

int parseIntegerWords(std::string const& text, bool isUnsigned, std::vector<uint64_t>& words)
{
    char const* p = text.c_str();
    char const* const end = p + text.size();
    while (p < end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && *p == '+') {
        ++p;
    } else if (p < end && *p == '-') {
        if (isUnsigned)
            return E_invalid_numeric_value;
        negative = true;
        ++p;
    }
    unsigned base = 10;
    if (p < end && *p == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p < end && *p == '0' && p + 1 < end && (p[1] == 'b' || p[1] == 'B')) {
        base = 2;
        p += 2;
    } else if (p < end && *p == '0') {
        // The 0 itself stays in the text as a digit, so "0" is zero, "010" is 8 and "08" fails at
        // the 8.
        base = 8;
    }
    std::vector<uint32_t> limbs(1, 0);
    bool anyDigit = false;
    for (; p < end && digitValue(*p) < base; ++p) {
        multiplyAdd(limbs, base, digitValue(*p));
        anyDigit = true;
    }
    // A suffix needs a digit before it and base 10: "4k" is 4096, while "k" and "0k" are refused,
    // the latter because its leading 0 made it octal.
    if (base == 10 && anyDigit && p < end) {
        unsigned const shift = suffixShift(*p);
        if (shift != 0) {
            shiftLeft(limbs, shift);
            ++p;
        }
    }
    while (p < end && isBlank(*p))
        ++p;
    if (p != end)
        return E_invalid_numeric_value;
    if (negative && !isZero(limbs)) {
        // The extra limb leaves room for the sign: 0x80000000 becomes {0x80000000, 0xFFFFFFFF}
        // when negated.
        if ((limbs.back() & 0x80000000u) != 0)
            limbs.push_back(0);
        uint64_t carry = 1;
        for (uint32_t& limb : limbs) {
            const uint64_t sum = uint64_t(static_cast<uint32_t>(~limb)) + carry;
            limb = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
    }
    bool const negated = negative && !isZero(limbs);
    words.clear();
    for (size_t i = 0; i < limbs.size(); i += 2) {
        const uint64_t low = limbs[i];
        // An odd limb count is filled up with the sign: "-5" has the single limb 0xFFFFFFFB and
        // gives the word 0xFFFFFFFFFFFFFFFB.
        const uint64_t high = i + 1 < limbs.size() ? limbs[i + 1] : (negated ? 0xFFFFFFFFull : 0);
        words.push_back(low | (high << 32));
    }
    return E_ok;
}

void setU64Array(TaviValue& value, std::vector<uint64_t> const& words)
{
    value = TaviValue::makeU64Array(words.data(), words.size());
}

int convertInstantiationParameter(TaviInstantiationParameterValue& result, std::string const& text,
                                  TaviResourceInfo const& parameter)
{
    result.name = parameter.name;
    for (TaviEnumElementInfo const& element : parameter.enums) {
        // Symbols match exactly and before the type is looked at, so one wins even for a "string"
        // parameter.
        if (element.symbol != text)
            continue;
        if (element.value.getType() == TaviValue::String)
            result.value = element.value;
        else
            setU64Array(result.value, element.value.toU64Words());
        return E_ok;
    }
    if (parameter.type == "string") {
        result.value = TaviValue::makeString(text);
        return E_ok;
    }
    if (parameter.type == "numericFp") {
        char* stop = nullptr;
        double const number = std::strtod(text.c_str(), &stop);
        // strtod has to consume the whole text: "1.5 " fails on its trailing blank, while an empty
        // text passes as 0.0.
        if (stop != text.c_str() + text.size())
            return E_invalid_numeric_value;
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        setU64Array(result.value, std::vector<uint64_t>(1, bits));
        return E_ok;
    }
    std::vector<uint64_t> words;
    // Only "numericSigned" admits a minus sign; other type names are read as unsigned.
    int const code = parseIntegerWords(text, parameter.type != "numericSigned", words);
    if (code != E_ok)
        return code;
    setU64Array(result.value, words);
    return E_ok;
}

}  // namespace q0lyn
}  // namespace tavi
