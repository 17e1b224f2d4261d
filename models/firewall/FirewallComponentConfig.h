#ifndef MODELS_FIREWALL_FIREWALLCOMPONENTCONFIG_H
#define MODELS_FIREWALL_FIREWALLCOMPONENTCONFIG_H

#include "models/firewall/RegionParserBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zg {
class Component;
class Params;
}  // namespace zg

namespace FirewallComponent_ns {

/// The design-time configuration of one firewall component (FC), read once
/// from the firewall's parameters while the firewall is built (and once more
/// as the firewall-level copy of FC 0's). Field names are the parameters'.
struct FirewallComponentConfig
{
    std::uint32_t SE_LVL = 0;
    std::uint32_t SRE_LVL = 0;
    std::uint32_t LDE_LVL = 0;
    std::uint32_t TE_LVL = 0;
    std::uint32_t RSE_LVL = 0;
    std::uint32_t ME_LVL = 0;
    std::uint32_t PE_LVL = 0;
    /// 1 when SE_LVL is 1 or 2.
    std::uint32_t securitySupported = 0;
    std::uint32_t MA_SPT = 0;
    std::uint32_t SH_SPT = 0;
    std::uint32_t INST_SPT = 0;
    std::uint32_t PRIV_SPT = 0;
    std::uint32_t NUM_MPE = 0;
    std::uint32_t MNRS = 0;
    std::uint32_t NUM_RGN = 0;
    std::uint32_t SINGLE_MST = 0;
    /// The effective protection size (a power of two of bytes).
    std::uint32_t PROT_SIZE = 0;
    std::uint32_t MST_ID_WIDTH = 0;
    std::uint32_t ADDR_WIDTH = 0;
    std::uint32_t MXRS = 0;
    std::uint32_t BYPASS_VLD = 0;
    bool BYPASS_IF_ST = true;
    std::uint32_t NUM_FC = 0;
    /// Empty, or the NUM_RGN + 1 design-time regions of a PE.1 FC other than
    /// FC 0, region 0 first.
    std::vector<RegionParser_ns::Region> regions;
    /// Packed by IIDR ([31:20], [19:16], [15:12], [11:0]) and AIDR.
    std::uint32_t identification[4] = {1, 5, 1, 0x43B};
    std::uint32_t architecture[2] = {0, 0};
    std::uint8_t fcNumber = 0;
    RegionParser_ns::RegionParserBase parser;

    /// MINSZ, 2 to the power (MNRS + 5) bytes.
    std::uint64_t minimumRegionSize() const { return std::uint64_t(1) << ((MNRS + 5) & 63); }
    std::uint32_t iidr() const;
    std::uint32_t aidr() const;
};

/// FC `fc`'s configuration from the firewall's parameters. Integer parameters
/// absent from the set read 0, BYPASS_IF_ST true; list parameters absent from
/// the set read their declared default text. A PE.1 FC other than FC 0 reads
/// its regions from CONFIG_FILE (when the file cannot be opened under that
/// relative path, from the executable's folder, "/" and the text; an absolute
/// path is read as given); the reader's errors
/// and a missing CONFIG_FILE are printed as errors of `owner`.
FirewallComponentConfig readFirewallComponentConfig(std::uint32_t fc, zg::Params const& params, zg::Component& owner);

/// The path the region file of CONFIG_FILE `name` is read from.
std::string regionFilePath(std::string const& name);

}  // namespace FirewallComponent_ns

#endif
