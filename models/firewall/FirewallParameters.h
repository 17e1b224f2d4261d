#ifndef MODELS_FIREWALL_FIREWALLPARAMETERS_H
#define MODELS_FIREWALL_FIREWALLPARAMETERS_H

#include <cstdint>
#include <string>

namespace FirewallComponent_ns {

/// The firewall's declared parameters, in declaration order (ids 1 to 22).
enum ParameterIndex : std::uint32_t
{
    P_SE_LVL,
    P_SRE_LVL,
    P_LDE_LVL,
    P_TE_LVL,
    P_RSE_LVL,
    P_ME_LVL,
    P_PE_LVL,
    P_MA_SPT,
    P_SH_SPT,
    P_INST_SPT,
    P_PRIV_SPT,
    P_NUM_MPE,
    P_MNRS,
    P_NUM_RGN,
    P_SINGLE_MST,
    P_PROT_SIZE,
    P_MST_ID_WIDTH,
    P_ADDR_WIDTH,
    P_MXRS,
    P_NUM_FC,
    P_BYPASS_VLD,
    P_BYPASS_IF_ST,
    kParameterCount,
};

/// One declared parameter. An integer parameter holds one value for the
/// firewall; a list parameter (a text) holds one value per firewall component,
/// comma-separated, and its range and default apply to each element. A list's
/// default text is `element` 32 times, comma-separated, with one more comma
/// when `trailingComma` is set.
struct ParameterRow
{
    char const* name;
    bool list;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t fallback;
    char const* element;
    bool trailingComma;
    char const* description;
};

ParameterRow const& parameterRow(ParameterIndex index);
/// The declared default text ("" for integer parameters).
std::string defaultText(ParameterRow const& row);

/// Element `index` of a comma-separated list as the firewall reads it: an
/// element containing "0x" is hexadecimal (leading blanks skipped, the prefix
/// accepted), any other decimal; an element that does not start with a number,
/// and one past the end of the list, read 0; a value outside [minimum,
/// maximum] gives `fallback`.
std::uint32_t listElement(std::string const& text, std::uint32_t index, std::uint32_t minimum, std::uint32_t maximum,
                          std::uint32_t fallback);

}  // namespace FirewallComponent_ns

#endif
