#ifndef PLATFORM_DISPLAY_VISEVENT_H
#define PLATFORM_DISPLAY_VISEVENT_H

// The input event that travels between the display back end, the window
// component and the event recorder, and the names under which a recording
// file stores its type.

#include <cstddef>
#include <cstdint>

/// A display region of the window; the display back end defines it.
class VisRegion;

/// The kind of an input event; any value outside 0 ... 6 is invalid.
enum VisEventType : std::uint32_t
{
    VisEventNone = 0,             ///< no event, or an input to be ignored
    VisEventKeyDown = 1,          ///< keysym
    VisEventKeyUp = 2,            ///< keysym
    VisEventMouseButtonDown = 3,  ///< abs_x, abs_y, button, region
    VisEventMouseButtonUp = 4,    ///< abs_x, abs_y, button, region
    VisEventMouseMotion = 5,      ///< rel_x, rel_y, abs_x, abs_y, region
    VisEventQuit = 6              ///< none
};

/// Number of valid event types.
constexpr std::uint32_t kVisEventTypeCount = 7;

/// One input event; zero-filled it is a "None" event. Plain data: whoever
/// fills it owns it, and a region pointer stays valid while the window keeps
/// the region.
struct VisEvent
{
    VisEventType eventType;
    /// Key code (ATKeyCode numbering) of a key event or of a clicked push
    /// button; 0 otherwise.
    std::uint32_t keysym;
    /// Pointer movement in window pixels since the previous motion event.
    std::int32_t rel_x;
    std::int32_t rel_y;
    /// Pointer position inside `region`, clamped to the region.
    std::int32_t abs_x;
    std::int32_t abs_y;
    /// Host mouse button number (1 left, 2 middle, 3 right); 0 for motion.
    std::int32_t button;
    /// The region the mouse event belongs to, or null.
    VisRegion* region;
};

/// The recording-file name of a type ("None", "KEYDOWN", ...); null for an
/// invalid value.
char const* visEventTypeName(std::uint32_t type);

/// The type whose name is exactly the `length` bytes at `name` (case
/// included); false, leaving `type` alone, when no type has that name.
bool visEventTypeFromName(char const* name, std::size_t length, VisEventType& type);

#endif
