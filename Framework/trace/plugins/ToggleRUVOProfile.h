#ifndef FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOPROFILE_H
#define FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOPROFILE_H

#include "Framework/trace/plugins/ToggleRUVOInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ToggleInterface {

/// One start/stop group of a toggle configuration: the tokens that switch its
/// units and how each token is compared with an output line.
struct ToggleRUVOProfile
{
    /// Matching methods of a token.
    static constexpr int32_t kExact = 0;
    static constexpr int32_t kSubstr = 1;

    /// Empty: none. Without a start token the profile starts enabled.
    std::string startToken;
    /// Empty: none. Without a stop token the profile is never disabled.
    std::string stopToken;
    /// Not owned: the plug-ins live as long as the simulation. In the order
    /// found; a unit named twice is switched twice.
    std::vector<ToggleRUVOInterface*> units;
    int32_t startMethod = kExact;
    int32_t stopMethod = kExact;
    bool enabled = true;
};

}  // namespace ToggleInterface

#endif
