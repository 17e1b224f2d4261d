#include "platform/display/VisEvent.h"

#include <cstring>

namespace vis_event_detail {

// Indexed by type value.
char const* const kTypeNames[kVisEventTypeCount] = {
    "None", "KEYDOWN", "KEYUP", "MOUSEBUTTONDOWN", "MOUSEBUTTONUP", "MOUSEMOTION", "QUIT",
};

}  // namespace vis_event_detail

char const* visEventTypeName(std::uint32_t type)
{
    return type < kVisEventTypeCount ? vis_event_detail::kTypeNames[type] : nullptr;
}

bool visEventTypeFromName(char const* name, std::size_t length, VisEventType& type)
{
    for (std::uint32_t i = 0; i < kVisEventTypeCount; ++i) {
        char const* const candidate = vis_event_detail::kTypeNames[i];
        if (std::strlen(candidate) == length && std::memcmp(candidate, name, length) == 0) {
            type = static_cast<VisEventType>(i);
            return true;
        }
    }
    return false;
}
