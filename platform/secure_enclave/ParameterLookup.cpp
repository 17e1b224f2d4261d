/*
 * Turns a parameter name into its id by scanning the type's parameter rows in order, the first
 * exact match winning.
 */
#include "platform/secure_enclave/ParameterLookup.h"

namespace secure_enclave {

std::uint32_t lookupParameterId(Meridan_NMS::GeneratedTypeDescription const& type, std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    for (std::size_t i = 0; i < type.parameterCount; ++i)
        if (name == type.parameters[i].name)
            return type.parameters[i].id;
    return 0;
}

}  // namespace secure_enclave
