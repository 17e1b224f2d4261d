#include "Framework/components/TraceFieldInfo.h"

namespace zg {

TraceFieldInfo::TraceFieldInfo(std::string description) : description_(std::move(description)) {}

TraceFieldInfo& TraceFieldInfo::addEnumValue(int32_t value, char const* name)
{
    entries_.emplace_back(value, name != nullptr ? name : "");
    return *this;
}

char const* TraceFieldInfo::hasEnumValue(int32_t value) const
{
    for (EnumEntry const& entry : entries_) {
        if (entry.first == value)
            return entry.second.c_str();
    }
    return nullptr;
}

}  // namespace zg
