#ifndef FRAMEWORK_ZG_PARAMETERS_PARAMETERDEFAULTS_H
#define FRAMEWORK_ZG_PARAMETERS_PARAMETERDEFAULTS_H

// The parameter-or-default reads of hand-written components: the named
// parameter's value, or the given default when the set has no such entry.
// Values are read as Params::ConstEntry reads them ("true" is 1, numbers take
// a base prefix).

#include "Framework/zg/parameters/Params.h"

#include <cstdint>
#include <string>
#include <utility>

namespace zg {

/// As an unsigned 32-bit number (ConstEntry::getUint32).
inline std::uint32_t getIntParameterOrDefault(Params const& params, std::string const& name, std::uint32_t fallback)
{
    return Params::getUint32Or(params, name, fallback);
}

/// As an unsigned 64-bit number (ConstEntry::getUint64Field) cut to its low
/// 32 bits.
inline std::uint32_t getUintParameterOrDefault(Params const& params, std::string const& name, std::uint32_t fallback)
{
    std::uint64_t value = fallback;
    Params::ConstEntry(params, name).getUint64Field(value);
    return static_cast<std::uint32_t>(value);
}

inline std::string getStringParameterOrDefault(Params const& params, std::string const& name, std::string fallback)
{
    return Params::getStringOr(params, name, std::move(fallback));
}

/// As a boolean (ConstEntry::getBool).
inline bool getBoolParameterOrDefault(Params const& params, std::string const& name, bool fallback)
{
    return Params::getBoolOr(params, name, fallback);
}

}  // namespace zg

#endif
