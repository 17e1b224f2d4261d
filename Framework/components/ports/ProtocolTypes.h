#ifndef FRAMEWORK_COMPONENTS_PORTS_PROTOCOLTYPES_H
#define FRAMEWORK_COMPONENTS_PORTS_PROTOCOLTYPES_H

// Types of the peripheral and scheduler protocols that the generated ports
// only carry. The libraries of the keyboard, the PS/2 line, the memory card,
// the flash loader, the display and the scheduler define them; the enumerations' width is
// fixed here so that the ports can be built before those libraries.

#include <cstdint>

/// A key of the AT keyboard.
enum ATKeyCode : std::uint32_t;
/// The state of the PS/2 clock and data lines.
enum ps2clockdata_state : std::uint32_t;
/// A memory card command and the card's response kind.
enum mmc_cmd_t : std::uint32_t;
enum mmc_resp_t : std::uint32_t;

/// Passed by pointer only.
class FlashLoader;

/// The display's input event, region and pixel-access description
/// (platform/display); passed by pointer only.
struct VisEvent;
class VisRegion;
struct VisRasterLayout;

namespace zg {
/// The settings of a scheduler thread; passed by pointer only.
struct SchedulerThreadParameters;
}  // namespace zg

#endif
