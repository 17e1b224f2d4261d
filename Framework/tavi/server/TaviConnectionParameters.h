#ifndef FRAMEWORK_TAVI_SERVER_TAVICONNECTIONPARAMETERS_H
#define FRAMEWORK_TAVI_SERVER_TAVICONNECTIONPARAMETERS_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace tavi {
namespace impl {

/// A parsed connection spec such as "tcpserver,port=7200,allowRemote":
/// name=value items, a name alone standing for the value "1". The reader
/// takes out the names it understands; describeUnused then names the rest,
/// so that a misspelt name is reported instead of being ignored.
/// Errors are TaviErrorExceptionString with E_syntax_error.
class TaviConnectionParameters
{
public:
    /// Splits `text` at every `separator` (empty items are skipped); each
    /// item is split at its first "=" and both sides are trimmed. A later
    /// item overrides an earlier one of the same (case-sensitive) name.
    void parse(std::string const& text, char separator);

    /// Whether `name` was given; marks it read.
    bool take(std::string const& name);
    /// The value of `name` as an unsigned number (base 0, with an optional
    /// binary suffix k to E), or `defaultValue` when not given; marks it read.
    uint64_t getUint(std::string const& name, uint64_t defaultValue);
    /// The value of `name` as a truth value, or `defaultValue`; marks it read.
    bool getBool(std::string const& name, bool defaultValue);
    /// Empty when every given name has been read; otherwise `prefix`,
    /// "Unused parameter(s): " and the unread names in name order.
    std::string describeUnused(std::string const& prefix) const;

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> unread_;
};

}  // namespace impl
}  // namespace tavi

#endif
