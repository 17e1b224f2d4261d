#include "Framework/trace/plugins/ToggleRUVOMatcher.h"

#include "Framework/trace/plugins/Messages.h"
#include "Framework/trace/plugins/ToggleRUVOVisitor.h"
#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONValue.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <sstream>
#include <utility>

namespace ToggleInterface {

namespace toggle_ruvo_matcher_detail {

// Member names of a profile besides the token keys.
constexpr char const kUnitsKey[] = "units";
constexpr char const kRequiredKey[] = "required";
// Method names after a token key's prefix and separator.
constexpr char const kExactName[] = "exact";
constexpr char const kSubstrName[] = "substr";

bool beginsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace toggle_ruvo_matcher_detail

using zg::JSONValue;

ToggleRUVOMatcher::ToggleRUVOMatcher(std::string separator, std::string startPrefix, std::string stopPrefix)
    : separator_(std::move(separator)), startPrefix_(std::move(startPrefix)), stopPrefix_(std::move(stopPrefix))
{
}

void ToggleRUVOMatcher::configure(std::string const& text, zg::ComponentRegistry* registry)
{
    // The serial port configures at every reset with its parameter: the same
    // text again only re-arms what it installed.
    if (!configured_ || text != lastText_) {
        configured_ = true;
        lastText_ = text;
        install(text, registry);
    }
    for (ToggleRUVOProfile& profile : profiles_) {
        bool const starting = profile.startToken.empty();
        if (profile.enabled != starting)
            switchUnits(profile, starting);
    }
}

void ToggleRUVOMatcher::install(std::string const& text, zg::ComponentRegistry* registry)
{
    if (registry == nullptr)
        errors_ += zg::msg::plugins::kToggleNoRegistry;

    // Text after the top-level value is refused like a syntax error: what
    // follows is most likely a profile the user meant to give.
    std::istringstream input(text);
    zg::JSONStreamReader reader(input);
    JSONValue root;
    if (!reader.parse(root, false) || !reader.atEnd()) {
        errors_ += reader.errorText();
        errors_ += '\n';
    } else if (root.type() == JSONValue::TypeArray) {
        for (JSONValue const& element : root.asArray())
            parseProfile(element, registry);
    } else if (root.type() == JSONValue::TypeObject) {
        parseProfile(root, registry);
    } else {
        warnings_ += zg::msg::plugins::kToggleTopLevel;
    }
}

void ToggleRUVOMatcher::processLine(std::string const& line)
{
    for (ToggleRUVOProfile& profile : profiles_) {
        bool matched = profile.enabled ? matches(line, profile.stopToken, profile.stopMethod)
                                       : matches(line, profile.startToken, profile.startMethod);
        if (matched)
            switchUnits(profile, !profile.enabled);
    }
}

bool ToggleRUVOMatcher::matches(std::string const& line, std::string const& token, int32_t method)
{
    if (method == ToggleRUVOProfile::kSubstr)
        return line.find(token) != std::string::npos;
    if (method != ToggleRUVOProfile::kExact)
        return false;
    size_t begin = !line.empty() && line.front() == '\n' ? 1 : 0;
    size_t end = line.size();
    if (end > begin && line[end - 1] == '\n')
        --end;
    return line.compare(begin, end - begin, token) == 0;
}

void ToggleRUVOMatcher::parseProfile(JSONValue const& object, zg::ComponentRegistry* registry)
{
    ToggleRUVOProfile profile;
    bool startTaken = false;
    bool stopTaken = false;
    // An array element that is no object is a profile without members.
    if (object.type() == JSONValue::TypeObject) {
        for (auto member = object.membersBegin(); member != object.membersEnd(); ++member) {
            std::string const& key = member->first;
            bool isStart = toggle_ruvo_matcher_detail::beginsWith(key, startPrefix_);
            if (isStart || toggle_ruvo_matcher_detail::beginsWith(key, stopPrefix_)) {
                std::string const& prefix = isStart ? startPrefix_ : stopPrefix_;
                bool& taken = isStart ? startTaken : stopTaken;
                if (taken) {
                    warnings_ += tq::formatString(zg::msg::plugins::kToggleMultipleTokens, prefix.c_str());
                    continue;
                }
                taken = true;
                int32_t method = methodOf(key, prefix);
                (isStart ? profile.startMethod : profile.stopMethod) = method;
                (isStart ? profile.startToken : profile.stopToken) = readString(key, member->second);
            } else if (key == toggle_ruvo_matcher_detail::kUnitsKey) {
                addUnits(profile, object, member->second, registry);
            } else if (key != toggle_ruvo_matcher_detail::kRequiredKey) {
                errors_ += tq::formatString(zg::msg::plugins::kToggleInvalidParameter, key.c_str());
            }
        }
    }

    if (profile.units.empty() && registry != nullptr) {
        ToggleRUVOVisitor visitor;
        registry->visitComponents(&visitor);
        profile.units = visitor.units();
    }
    if (profile.startToken.empty() && profile.stopToken.empty()) {
        warnings_ += tq::formatString(zg::msg::plugins::kToggleEmptyTokens, profiles_.size());
        return;
    }
    if (errors_.empty())
        profiles_.push_back(std::move(profile));
}

int32_t ToggleRUVOMatcher::methodOf(std::string const& key, std::string const& prefix)
{
    if (!toggle_ruvo_matcher_detail::beginsWith(key, prefix + separator_))
        return ToggleRUVOProfile::kExact;
    std::string const name = key.substr(prefix.size() + separator_.size());
    if (name == toggle_ruvo_matcher_detail::kExactName)
        return ToggleRUVOProfile::kExact;
    if (name == toggle_ruvo_matcher_detail::kSubstrName)
        return ToggleRUVOProfile::kSubstr;
    warnings_ += tq::formatString(zg::msg::plugins::kToggleBadMethod, name.c_str());
    return ToggleRUVOProfile::kExact;
}

void ToggleRUVOMatcher::addUnits(ToggleRUVOProfile& profile, JSONValue const& object, JSONValue const& names,
                                 zg::ComponentRegistry* registry)
{
    for (JSONValue const& element : readArray(toggle_ruvo_matcher_detail::kUnitsKey, names)) {
        std::string const name = readString(toggle_ruvo_matcher_detail::kUnitsKey, element);
        if (name.empty())
            continue;
        ToggleRUVOInterface* unit = nullptr;
        if (registry != nullptr) {
            std::string const componentName = ToggleRUVOInterface::IFNAME() + name;
            vexal::Plexon* component = registry->findComponent(componentName.c_str());
            if (component != nullptr) {
                unit = static_cast<ToggleRUVOInterface*>(component->ObtainInterface(
                    ToggleRUVOInterface::IFNAME(), ToggleRUVOInterface::IFREVISION(), nullptr));
                if (unit == nullptr)
                    errors_ += tq::formatString(zg::msg::plugins::kToggleNoInterface, componentName.c_str());
            }
        }
        bool required = true;
        if (object.hasMember(toggle_ruvo_matcher_detail::kRequiredKey))
            required = readBool(toggle_ruvo_matcher_detail::kRequiredKey,
                                object.getMember(toggle_ruvo_matcher_detail::kRequiredKey));
        if (unit == nullptr && required)
            errors_ += tq::formatString(zg::msg::plugins::kToggleMissingPlugin, name.c_str());
        if (unit != nullptr && errors_.empty())
            profile.units.push_back(unit);
    }
}

void ToggleRUVOMatcher::switchUnits(ToggleRUVOProfile& profile, bool enable)
{
    profile.enabled = enable;
    for (ToggleRUVOInterface* unit : profile.units) {
        if (enable)
            unit->Enable();
        else
            unit->Disable();
    }
}

std::string ToggleRUVOMatcher::readString(std::string const& key, JSONValue const& value)
{
    if (value.type() == JSONValue::TypeString)
        return value.asString();
    warnType(key, JSONValue::TypeString, value.type());
    return std::string();
}

JSONValue::Array const& ToggleRUVOMatcher::readArray(std::string const& key, JSONValue const& value)
{
    static const JSONValue::Array kNone;
    if (value.type() == JSONValue::TypeArray)
        return value.asArray();
    warnType(key, JSONValue::TypeArray, value.type());
    return kNone;
}

bool ToggleRUVOMatcher::readBool(std::string const& key, JSONValue const& value)
{
    if (value.type() == JSONValue::TypeTrue || value.type() == JSONValue::TypeFalse)
        return value.asBool();
    warnType(key, JSONValue::TypeTrue, value.type());
    return true;
}

void ToggleRUVOMatcher::warnType(std::string const& key, uint32_t expected, uint32_t actual)
{
    warnings_ += tq::formatString(zg::msg::plugins::kToggleWrongType, key.c_str(),
                                  JSONValue::WrongType::typeName(expected), JSONValue::WrongType::typeName(actual));
}

}  // namespace ToggleInterface
