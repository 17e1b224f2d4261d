#ifndef FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOCONTROL_H
#define FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOCONTROL_H

#include "Framework/trace/plugins/ToggleRUVOMatcher.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"

#include <string>
#include <utility>

namespace ToggleInterface {

/// Switches trace plug-ins on and off by tokens in the text a serial port
/// prints. The port owns one control for its lifetime, configures it from its
/// parameter at reset and hands it each completed output line while active.
///
/// Simulation thread only, not locked. Units are called synchronously from
/// `configure` and `processLine` and must not call back into the control.
class ToggleRUVOControl
{
public:
    ToggleRUVOControl();

    /// What the parameter accepts, shown when its value is "help".
    static char const* helpText();

    /// Adds the profiles of a JSON configuration (none when the text equals
    /// the previous one) and re-arms all; registry (may be null) holds the
    /// units. Returns every warning and every error collected so far by this
    /// control, in that order, each text empty when there was none.
    std::pair<std::string, std::string> configure(std::string const& text, zg::ComponentRegistry* registry);
    /// One completed output line: not empty, no control character but tabs.
    void processLine(std::string const& line);
    /// False until a configuration installed a profile or ended without errors.
    bool isActive() const { return active_; }

    ToggleRUVOMatcher const& matcher() const { return matcher_; }

private:
    ToggleRUVOMatcher matcher_;
    bool active_ = false;
};

}  // namespace ToggleInterface

#endif
