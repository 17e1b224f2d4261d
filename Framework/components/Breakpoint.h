#ifndef FRAMEWORK_COMPONENTS_BREAKPOINT_H
#define FRAMEWORK_COMPONENTS_BREAKPOINT_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

namespace zg {

class VOKABase;

/// One breakpoint a debug view keeps. Entries are copied in and out of the
/// view's lists under the view's breakpoint lock.
struct Breakpoint
{
    uint32_t id = 0;
    vexal::VOKABptRequest_t request{};
    uint32_t byteSize = 0;  ///< of the watched value
    uint32_t bitWidth = 0;  ///< of the watched value
    /// Cleared when the entry is made and on reset; not otherwise used by the view.
    uint32_t scratch = 0;
    uint64_t currentValue = 0;

    /// The watched memory or register value, read through the view's own
    /// VOKAMemRead or VOKARegRead (so it reaches the simulation thread); 0 for
    /// other types and on failure, which records the view's last error text.
    /// The caller must not hold the view's breakpoint lock.
    uint64_t GetCurrentValue(VOKABase& view) const;
};

}  // namespace zg

#endif
