#include "Framework/components/generated/ValueFormatters.h"

#include <cinttypes>
#include <cstdio>

namespace Meridan_NMS {

std::string& formatHex64(void* /*component*/, std::string& out, std::uint64_t const* value)
{
    char text[sizeof "0x" + 16];
    int const length = std::snprintf(text, sizeof text, "0x%" PRIx64, *value);
    out.assign(text, static_cast<std::size_t>(length));
    return out;
}

std::string& formatDecimal32(void* /*component*/, std::string& out, std::int32_t const* value)
{
    char text[sizeof "-2147483648"];
    int const length = std::snprintf(text, sizeof text, "%" PRId32, *value);
    out.assign(text, static_cast<std::size_t>(length));
    return out;
}

}  // namespace Meridan_NMS
