#ifndef PLATFORM_SECURE_ENCLAVE_PARAMETERLOOKUP_H
#define PLATFORM_SECURE_ENCLAVE_PARAMETERLOOKUP_H

#include "Framework/components/generated/GeneratedComponent.h"

#include <cstdint>
#include <string>

namespace secure_enclave {

/// The id of the parameter of `type` named exactly `name` (case and length
/// count); 0 for another non-empty name, 0xFFFFFFFF for the empty name.
std::uint32_t lookupParameterId(Meridan_NMS::GeneratedTypeDescription const& type, std::string const& name);

}  // namespace secure_enclave

#endif
