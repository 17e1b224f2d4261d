#ifndef FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOMATCHER_H
#define FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOMATCHER_H

#include "Framework/trace/plugins/ToggleRUVOProfile.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/serialization/JSONValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ToggleInterface {

/// Reads toggle configurations (JSON text from the user) into profiles and
/// switches their units when output lines match their tokens.
///
/// Problems in a configuration never stop anything: they are collected as
/// warnings (a value replaced by its default, one profile dropped) and errors.
/// Once the errors hold any text, no further unit or profile is accepted, over
/// every later configuration too. Profiles and both texts accumulate over
/// configurations of differing texts; the same text twice in a row re-arms.
///
/// Simulation thread only; units are called synchronously. Not locked.
class ToggleRUVOMatcher
{
public:
    /// separator joins a key prefix and a method name ("start_substr"); the
    /// prefixes begin the keys of the start and stop tokens.
    ToggleRUVOMatcher(std::string separator, std::string startPrefix, std::string stopPrefix);

    /// Parses text and installs its profiles (units looked up in registry,
    /// which may be null), unless text equals that of the previous call, which
    /// installs nothing and adds no message. Then puts every installed profile
    /// in its starting state, switching only the units of a profile that is
    /// not in it: disabled with a start token, enabled without one.
    void configure(std::string const& text, zg::ComponentRegistry* registry);
    /// Compares one completed output line with the token of each profile's
    /// state and flips the profiles it matches, calling their units in order.
    void processLine(std::string const& line);

    /// Whether line matches token by method: substr anywhere in the line (an
    /// empty token matches every line), exact the line without one leading and
    /// one trailing "\n" equal to the token. Other methods match nothing.
    static bool matches(std::string const& line, std::string const& token, int32_t method);

    std::vector<ToggleRUVOProfile> const& profiles() const { return profiles_; }
    std::string const& warnings() const { return warnings_; }
    std::string const& errors() const { return errors_; }

private:
    void install(std::string const& text, zg::ComponentRegistry* registry);
    void parseProfile(zg::JSONValue const& object, zg::ComponentRegistry* registry);
    /// The method named by a token key: exact for the bare prefix, else the
    /// name after prefix and separator (exact with a warning when unknown).
    int32_t methodOf(std::string const& key, std::string const& prefix);
    void addUnits(ToggleRUVOProfile& profile, zg::JSONValue const& object, zg::JSONValue const& names,
                  zg::ComponentRegistry* registry);
    static void switchUnits(ToggleRUVOProfile& profile, bool enable);

    // Typed member reads: a value of another JSON type adds the type warning
    // and gives the default (empty text, empty array, true).
    std::string readString(std::string const& key, zg::JSONValue const& value);
    zg::JSONValue::Array const& readArray(std::string const& key, zg::JSONValue const& value);
    bool readBool(std::string const& key, zg::JSONValue const& value);
    void warnType(std::string const& key, uint32_t expected, uint32_t actual);

    std::string separator_;
    std::string startPrefix_;
    std::string stopPrefix_;
    std::vector<ToggleRUVOProfile> profiles_;
    std::string warnings_;
    std::string errors_;
    std::string lastText_;
    bool configured_ = false;
};

}  // namespace ToggleInterface

#endif
