#include "Framework/tavi/server/TaviConnectionParameters.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/server/Messages.h"

#include <string_view>

namespace tavi {
namespace impl {

namespace {
namespace connection_spec {

constexpr char const kGivenWithoutValue[] = "1";

[[noreturn]] void throwBadValue(char const* head, std::string const& value, std::string const& name)
{
    throw q0lyn::TaviErrorExceptionString(
        q0lyn::E_syntax_error, head + value + msg::kSpecOfParameter + name + msg::kSpecClosingQuote, std::string());
}

}  // namespace connection_spec
}  // namespace

void TaviConnectionParameters::parse(std::string const& text, char separator)
{
    std::string_view rest(text);
    for (;;) {
        const size_t end = rest.find(separator);
        const std::string_view item = rest.substr(0, end);
        if (!item.empty()) {
            const size_t equals = item.find('=');
            const std::string name = q0lyn::trim(item.substr(0, equals));
            if (name.empty()) {
                throw q0lyn::TaviErrorExceptionString(q0lyn::E_syntax_error,
                                                      msg::kSpecEmptyName + std::string(item) + msg::kSpecEmptyNameTail,
                                                      std::string());
            }
            values_[name] = equals == std::string_view::npos ? std::string(connection_spec::kGivenWithoutValue)
                                                             : q0lyn::trim(item.substr(equals + 1));
            unread_.insert(name);
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

bool TaviConnectionParameters::take(std::string const& name)
{
    unread_.erase(name);
    return values_.count(name) != 0;
}

uint64_t TaviConnectionParameters::getUint(std::string const& name, uint64_t defaultValue)
{
    unread_.erase(name);
    auto it = values_.find(name);
    const std::string value = it != values_.end() ? it->second : std::to_string(defaultValue);
    bool error = false;
    const uint64_t result = q0lyn::parseU64WithSuffix(value, error);
    if (error)
        connection_spec::throwBadValue(msg::kSpecBadUint, value, name);
    return result;
}

bool TaviConnectionParameters::getBool(std::string const& name, bool defaultValue)
{
    unread_.erase(name);
    auto it = values_.find(name);
    const std::string value = it != values_.end() ? it->second : std::string(defaultValue ? "true" : "false");
    bool error = false;
    bool const result = q0lyn::parseBool(value, error);
    if (error)
        connection_spec::throwBadValue(msg::kSpecBadBool, value, name);
    return result;
}

std::string TaviConnectionParameters::describeUnused(std::string const& prefix) const
{
    if (unread_.empty())
        return std::string();
    std::string text = prefix + msg::kSpecUnused;
    char const* separator = "";
    for (std::string const& name : unread_) {
        text += separator;
        text += name;
        separator = msg::kSpecUnusedSeparator;
    }
    return text;
}

}  // namespace impl
}  // namespace tavi
