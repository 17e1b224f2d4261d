#ifndef FRAMEWORK_COMPONENTS_TRACEFIELDINFO_H
#define FRAMEWORK_COMPONENTS_TRACEFIELDINFO_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zg {

/// The description of one trace field as a model's describe operation builds
/// it on its stack: a text and, for fields whose values have names, the
/// value names in the order added (duplicates kept).
class TraceFieldInfo
{
public:
    using EnumEntry = std::pair<int32_t, std::string>;

    explicit TraceFieldInfo(std::string description = std::string());

    /// Appends the pair with a copy of `name`; returns this description.
    TraceFieldInfo& addEnumValue(int32_t value, char const* name);
    /// The name of the first entry with `value`, or null. Valid while the
    /// description is unchanged.
    char const* hasEnumValue(int32_t value) const;

    std::string const& description() const { return description_; }
    std::vector<EnumEntry> const& enumEntries() const { return entries_; }

private:
    std::string description_;
    std::vector<EnumEntry> entries_;
};

}  // namespace zg

#endif
