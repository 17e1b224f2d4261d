#ifndef FRAMEWORK_TRACE_FORMAT_SOURCEDESCRIPTION_H
#define FRAMEWORK_TRACE_FORMAT_SOURCEDESCRIPTION_H

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zg {

/// The description text of a trace source split into its prose and the
/// formatting directives it may carry.
struct SourceDescription
{
    /// Prose lines joined by line feeds.
    std::string text;
    /// Display template, from its first non-blank character; unset when blank.
    std::optional<std::string> display;
    /// Name of the field identifying the same message.
    std::optional<std::string> primaryKey;
    std::unordered_set<std::string> tags;
    /// Empty unless DISPLAY or PRIMARY KEY was given more than once.
    std::string error;
};

SourceDescription parseSourceDescription(std::string_view description);

}  // namespace zg

#endif
