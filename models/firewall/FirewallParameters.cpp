/*
 * Holds the table of declared parameters and reads single elements out of list parameters.
 * defaultText() expands a row into the text a list has when it is not set, and listElement() takes
 * such a text apart again, so both must agree on the format. Parsing never fails: unreadable or
 * absent elements become 0, and the range check then decides between the value and the fallback.
 */
#include "models/firewall/FirewallParameters.h"

#include "models/firewall/Messages.h"

#include <cctype>

namespace FirewallComponent_ns {

namespace firewall_parameters_detail {

namespace text = Firewall_ns::msg;

constexpr std::uint32_t kComponents = 32;

// Rows must stand in the order of ParameterIndex, because parameterRow() uses the index directly.
// In list rows the fallback and the element text state the same default twice, as in 12 and
// "0x0C", and must be changed together.
constexpr ParameterRow kRows[kParameterCount] = {
    {"SE_LVL", false, 0, 2, 1, "", false, text::kDescriptionSeLvl},
    {"SRE_LVL", false, 0, 1, 0, "", false, text::kDescriptionSreLvl},
    {"LDE_LVL", false, 0, 2, 0, "", false, text::kDescriptionLdeLvl},
    {"TE_LVL", true, 0, 2, 0, "0x0", false, text::kDescriptionTeLvl},
    {"RSE_LVL", true, 0, 1, 0, "0x0", true, text::kDescriptionRseLvl},
    {"ME_LVL", true, 0, 2, 0, "0x0", false, text::kDescriptionMeLvl},
    {"PE_LVL", true, 0, 2, 0, "0x0", false, text::kDescriptionPeLvl},
    {"MA_SPT", true, 0, 1, 1, "0x1", false, text::kDescriptionMaSpt},
    {"SH_SPT", true, 0, 1, 1, "0x1", false, text::kDescriptionShSpt},
    {"INST_SPT", true, 0, 1, 1, "0x1", false, text::kDescriptionInstSpt},
    {"PRIV_SPT", true, 0, 1, 1, "0x1", false, text::kDescriptionPrivSpt},
    {"NUM_MPE", true, 0, 3, 3, "0x3", false, text::kDescriptionNumMpe},
    {"MNRS", true, 0, 7, 3, "0x3", false, text::kDescriptionMnrs},
    {"NUM_RGN", true, 0, 255, 255, "255", false, text::kDescriptionNumRgn},
    {"SINGLE_MST", true, 0, 1, 0, "0x0", true, text::kDescriptionSingleMst},
    {"PROT_SIZE", true, 0, 64, 32, "0x20", false, text::kDescriptionProtSize},
    {"MST_ID_WIDTH", true, 0, 31, 31, "0x1F", false, text::kDescriptionMstIdWidth},
    {"ADDR_WIDTH", true, 0, 64, 32, "0x20", false, text::kDescriptionAddrWidth},
    {"MXRS", true, 5, 64, 12, "0x0C", false, text::kDescriptionMxrs},
    {"NUM_FC", false, 0, 31, 31, "", false, text::kDescriptionNumFc},
    {"BYPASS_VLD", false, 0, 1, 1, "", false, text::kDescriptionBypassVld},
    {"BYPASS_IF_ST", false, 0, 1, 1, "", false, text::kDescriptionBypassIfSt},
};

/// Digits of `base` from `p` on; 0xFFFFFFFF once the value passes 32 bits.
std::uint32_t digits(char const* p, int base)
{
    std::uint64_t value = 0;
    for (;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Testing after each digit keeps the 64-bit value from overflowing on long input. The
        // saturated result lies above every maximum in the table, so listElement() answers with
        // the fallback.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

/// The number element `index` of the list holds; 0 past the list's end (a
/// trailing comma adds no element, an empty text has none).
std::uint32_t elementValue(std::string const& text, std::uint32_t index)
{
    std::size_t start = 0;
    // Skips `index` commas. In "1,2," element 2 starts at the end of the text and reads 0; in
    // "1,,3" element 1 is empty and also reads 0.
    for (std::uint32_t i = 0; i < index; ++i) {
        std::size_t const comma = text.find(',', start);
        if (comma == std::string::npos)
            return 0;
        start = comma + 1;
    }
    if (start >= text.size())
        return 0;
    std::size_t const end = text.find(',', start);
    std::string const element = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char const* p = element.c_str();
    // Only a lower-case "0x" selects hexadecimal. "0X10" is read as decimal and stops at the X,
    // giving 0.
    if (element.find("0x") == std::string::npos)
        return digits(p, 10);
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (p[0] == '0' && p[1] == 'x')
        p += 2;
    return digits(p, 16);
}

}  // namespace firewall_parameters_detail

using namespace firewall_parameters_detail;

ParameterRow const& parameterRow(ParameterIndex index)
{
    return kRows[index];
}

std::string defaultText(ParameterRow const& row)
{
    std::string result;
    if (!row.list)
        return result;
    for (std::uint32_t i = 0; i < kComponents; ++i) {
        if (i != 0)
            result += ',';
        result += row.element;
    }
    // The extra comma adds no element, since elementValue() finds nothing after it.
    if (row.trailingComma)
        result += ',';
    return result;
}

std::uint32_t listElement(std::string const& text, std::uint32_t index, std::uint32_t minimum, std::uint32_t maximum,
                          std::uint32_t fallback)
{
    // An element past the end counts as 0, not as absent, so it gives the fallback only where 0 is
    // out of range. MXRS, with minimum 5, then reads 12, while PROT_SIZE, with minimum 0, reads 0.
    std::uint32_t const value = elementValue(text, index);
    return value < minimum || value > maximum ? fallback : value;
}

}  // namespace FirewallComponent_ns
