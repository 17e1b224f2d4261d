#ifndef FRAMEWORK_COMPONENTS_GENERATED_VALUEFORMATTERS_H
#define FRAMEWORK_COMPONENTS_GENERATED_VALUEFORMATTERS_H

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// Replaces `out` with "0x" and the value in lower-case hexadecimal without
/// leading zeros ("0x0" for zero) and returns it. The component is not used.
std::string& formatHex64(void* component, std::string& out, std::uint64_t const* value);
/// Replaces `out` with the value in decimal, "-" first when negative, and
/// returns it. The component is not used.
std::string& formatDecimal32(void* component, std::string& out, std::int32_t const* value);

}  // namespace Meridan_NMS

#endif
