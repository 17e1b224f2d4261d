#ifndef MODELS_PPU_PPUPARAMETERS_H
#define MODELS_PPU_PPUPARAMETERS_H

// The declared parameters of a power policy unit, in declaration order (their
// ids): the factory describes them from this table, and a unit built from a
// parameter set that lacks one takes the default declared here.

#include <cstdint>
#include <string>

namespace zg {
class Params;
}

namespace PPUBaseNS {

enum ParameterId : std::uint32_t
{
    kIsCorePpu,
    kDeviceChannels,
    kDefaultPowerStateOn,
    kDefaultPwrDynEn,
    kFuncRet,
    kMemOff,
    kFullRet,
    kMemRet,
    kOffEmu,
    kDbgRecov,
    kMemRetEmu,
    kDynamicOff,
    kDynamicOn,
    kLogicRet,
    kDynamicWarmReset,
    kUseActiveSignal,
    kDefaultOpDynEn,
    kDefaultOpPolicy,
    kOpActiveCfg,
    kNumOpmodeCfg,
    kLockSupport,
    kRevDSupport,
    kRevision,
    kParameterCount
};

struct ParameterRow
{
    enum Kind
    {
        Bool,
        Int,
        Text,
    };
    char const* name;
    Kind kind;
    std::int64_t minimum;
    std::int64_t maximum;
    /// For Bool and Int.
    std::int64_t defaultValue;
    /// For Text.
    char const* defaultText;
    char const* description;
};

extern ParameterRow const kParameters[kParameterCount];

/// The parameter as zg::Params::ConstEntry::getUint32 reads it, or its
/// declared default.
std::uint32_t readUint(zg::Params const& params, ParameterId id);
/// As zg::Params::ConstEntry::getBool reads it, or its declared default.
bool readBool(zg::Params const& params, ParameterId id);
std::string readText(zg::Params const& params, ParameterId id);

}  // namespace PPUBaseNS

#endif
