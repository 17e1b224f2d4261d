#ifndef STAND_INS_ZENTRA_EVENTSCRIPT_H
#define STAND_INS_ZENTRA_EVENTSCRIPT_H

#include "stand-ins/zentra/TraceSources.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zentra_standin {

/// What a script may name: the platform's cores and its traced components.
class ScriptTargets
{
public:
    virtual ~ScriptTargets() = default;
    /// The index of the core of that path, or -1.
    virtual int coreIndex(std::string const& path) = 0;
    /// The sources of the traced component of that path, or null.
    virtual ComponentSources const* component(std::string const& path) = 0;
};

/// One recorded event: the core of index `core` fires it on `source` during
/// its instruction `count`, with one value per field of the source.
struct ScriptEvent
{
    std::size_t core;
    std::uint64_t count;
    TableSource* source;
    std::vector<TraceValue> values;
};

/// A file of recorded events, one a line:
///   <core path> <count> <instance path> <source> [FIELD=value]...
/// Integers are decimal or "0x" hexadecimal (an enumeration also takes an
/// element's name); texts are "quoted", with \" and \\ inside; byte arrays
/// are "#" and pairs of hex digits, first byte first. Fields not named are 0
/// or empty. Blank lines are skipped. Counts of one core never go back.
class EventScript
{
public:
    EventScript() = default;
    // Values point into the script's own storage.
    EventScript(EventScript const&) = delete;
    EventScript& operator=(EventScript const&) = delete;

    /// The longest line and the longest value (a text's or a byte array's
    /// bytes) a script may hold.
    static constexpr std::size_t kMaxLine = std::size_t{1} << 20;
    static constexpr std::size_t kMaxValue = 65535;

    /// Reads `text` into `script` (replacing what it held). A bad line refuses
    /// the whole text: false, `script` empty, and `error` "line N: " and the
    /// reason.
    static bool parse(std::string const& text, ScriptTargets& targets, EventScript* script, std::string* error);

    /// In file order.
    std::vector<ScriptEvent> const& events() const { return events_; }

private:
    /// The reason a line is refused; empty when it is good.
    std::string parseLine(std::string const& line, ScriptTargets& targets, std::vector<std::uint64_t>& lastCounts);

    std::vector<ScriptEvent> events_;
    /// The texts and byte arrays the values point at (stable addresses).
    std::deque<std::string> storage_;
};

}  // namespace zentra_standin

#endif
