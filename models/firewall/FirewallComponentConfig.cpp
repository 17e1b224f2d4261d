/*
 * Builds the configuration of one firewall component from the firewall's parameters. Single values
 * are read as they are, while list values are picked by component number and replaced by their
 * fallback when out of range. Some fields are then derived from others, so the order of the reads
 * matters. For a component at PE_LVL 1 other than component 0, the design-time regions are also
 * parsed from a file, with errors reported through the owning component.
 */
#include "models/firewall/FirewallComponentConfig.h"

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/parameters/ParameterDefaults.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSLibrary.h"
#include "models/firewall/FirewallParameters.h"
#include "models/firewall/Messages.h"

#include <fstream>

namespace FirewallComponent_ns {

namespace firewall_config_detail {

/// An integer parameter: 0 when absent.
std::uint32_t integer(zg::Params const& params, ParameterIndex index)
{
    return zg::getIntParameterOrDefault(params, parameterRow(index).name, 0);
}

/// Element `fc` of a list parameter; an absent parameter reads its declared
/// default text.
std::uint32_t element(zg::Params const& params, ParameterIndex index, std::uint32_t fc)
{
    ParameterRow const& row = parameterRow(index);
    std::string const text = zg::getStringParameterOrDefault(params, row.name, defaultText(row));
    return listElement(text, fc, row.minimum, row.maximum, row.fallback);
}

/// The effective protection size from the element `p` of PROT_SIZE.
std::uint32_t effectiveProtectionSize(std::uint32_t p, FirewallComponentConfig const& config)
{
    // The lower bound is applied first and the upper one second, so MXRS wins if they conflict.
    // With MNRS 3 and MXRS 12, a value of 6 is raised to 8 and 32 is cut to 12. At PE_LVL 1 the
    // result is MXRS whatever was given.
    if (p == 0 || p - 5 < config.MNRS)
        p = config.MNRS + 5;
    if (p > config.MXRS || config.PE_LVL == 1)
        p = config.MXRS;
    return p;
}

}  // namespace firewall_config_detail

using namespace firewall_config_detail;

// The default identification {1, 5, 1, 0x43B} packs to 0x0015143B. The first field needs no mask,
// as the shift drops everything above its 12 bits.
std::uint32_t FirewallComponentConfig::iidr() const
{
    return (identification[0] << 20) | ((identification[1] & 0xF) << 16) | ((identification[2] & 0xF) << 12) |
           (identification[3] & 0xFFF);
}

std::uint32_t FirewallComponentConfig::aidr() const
{
    return ((architecture[0] & 0xF) << 4) | (architecture[1] & 0xF);
}

std::string regionFilePath(std::string const& name)
{
    // An absolute path names the file wherever the program runs.
    if (std::ifstream(name).good() || (!name.empty() && name.front() == '/'))
        return name;
    std::string directory;
    // If the executable's folder is unknown, the name is returned unchanged.
    if (os_get_executable_dir(&directory) != 0)
        return name;
    return directory + "/" + name;
}

FirewallComponentConfig readFirewallComponentConfig(std::uint32_t fc, zg::Params const& params, zg::Component& owner)
{
    FirewallComponentConfig config;
    config.fcNumber = static_cast<std::uint8_t>(fc);
    config.SE_LVL = integer(params, P_SE_LVL);
    config.SRE_LVL = integer(params, P_SRE_LVL);
    config.LDE_LVL = integer(params, P_LDE_LVL);
    config.ME_LVL = element(params, P_ME_LVL, fc);
    config.PE_LVL = element(params, P_PE_LVL, fc);
    config.BYPASS_VLD = integer(params, P_BYPASS_VLD);
    config.BYPASS_IF_ST = zg::getBoolParameterOrDefault(params, parameterRow(P_BYPASS_IF_ST).name, true);
    config.MNRS = element(params, P_MNRS, fc);
    // At PE_LVL 0 these fields stay 0 whatever the parameters say. TE_LVL is among them, so MA_SPT
    // and SH_SPT below stay 0 too.
    if (config.PE_LVL != 0) {
        config.RSE_LVL = element(params, P_RSE_LVL, fc);
        config.TE_LVL = element(params, P_TE_LVL, fc);
        config.NUM_MPE = element(params, P_NUM_MPE, fc);
        config.MXRS = element(params, P_MXRS, fc);
        // Must follow the reads of PE_LVL, MNRS and MXRS, which the helper takes from `config`.
        config.PROT_SIZE = effectiveProtectionSize(element(params, P_PROT_SIZE, fc), config);
    }
    config.securitySupported = config.SE_LVL == 1 || config.SE_LVL == 2 ? 1 : 0;
    if (config.TE_LVL != 0) {
        config.MA_SPT = element(params, P_MA_SPT, fc);
        config.SH_SPT = element(params, P_SH_SPT, fc);
    }
    config.INST_SPT = element(params, P_INST_SPT, fc);
    config.PRIV_SPT = element(params, P_PRIV_SPT, fc);
    config.NUM_RGN = element(params, P_NUM_RGN, fc);
    config.SINGLE_MST = element(params, P_SINGLE_MST, fc);
    config.MST_ID_WIDTH = element(params, P_MST_ID_WIDTH, fc);
    config.ADDR_WIDTH = element(params, P_ADDR_WIDTH, fc);
    config.NUM_FC = integer(params, P_NUM_FC);
    std::string const file = zg::getStringParameterOrDefault(params, Firewall_ns::msg::kConfigFile, "");
    if (config.PE_LVL == 1 && fc != 0) {
        if (file.empty()) {
            owner.message(Firewall_ns::msg::kNoDefaultRegions, zg::Component::kSeverityError);
        } else {
            config.parser.setErrorHandler([&owner](std::string const& text) {
                // The report ends with its line end; the message adds its own.
                owner.message(text.substr(0, text.size() - 1), zg::Component::kSeverityError);
            });
            std::vector<RegionParser_ns::Region> read = config.parser.parse(regionFilePath(file), fc, config.NUM_RGN);
            // The handler refers to `owner`, and the parser is returned inside the configuration;
            // clearing it keeps that reference from leaving this function.
            config.parser.setErrorHandler(nullptr);
            // Keeps region 0 plus NUM_RGN others: with NUM_RGN 3, six parsed regions are cut to
            // four. A shorter result is not padded.
            if (read.size() > config.NUM_RGN)
                read.resize(config.NUM_RGN + 1);
            config.regions = std::move(read);
        }
    }
    // Comes last to override the value read above; with NUM_MPE 0, matching looks at entry 0
    // alone.
    if (config.SINGLE_MST == 1)
        config.NUM_MPE = 0;
    return config;
}

}  // namespace FirewallComponent_ns
