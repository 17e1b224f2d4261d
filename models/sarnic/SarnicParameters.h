#ifndef MODELS_SARNIC_SARNICPARAMETERS_H
#define MODELS_SARNIC_SARNICPARAMETERS_H

#include <cstddef>
#include <cstdint>
#include <string>

class Sarnic_core;

namespace ns_Sarnic {

/// The seventeen parameters of the crypto accelerator in declaration order,
/// which is also the order the component reads them in and hands them to the
/// core. The factory's description and the component both read these rows.
struct ParameterRow
{
    enum Kind
    {
        Text,
        Flag,
        Number,
    };

    char const* name;
    Kind kind;
    /// Text parameters.
    char const* defaultText;
    /// Flag and number parameters (the range only for numbers).
    std::int64_t defaultValue;
    std::int64_t minimum;
    std::int64_t maximum;
    char const* description;
    /// The core's configuration setter of the parameter: one of the three,
    /// the one of its kind.
    void (Sarnic_core::*text)(std::string);
    void (Sarnic_core::*flag)(bool);
    void (Sarnic_core::*number)(std::uint32_t);
};

extern ParameterRow const kParameterRows[];
extern std::size_t const kParameterCount;

}  // namespace ns_Sarnic

#endif
