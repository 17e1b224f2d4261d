#ifndef PLATFORM_DISPLAY_VISIMAGE_H
#define PLATFORM_DISPLAY_VISIMAGE_H

#include <cstdint>

/// The shared, reference-counted pixel surface behind image handles; the
/// display back end defines it.
struct VisImageBody;

/// A handle on a rectangle of a shared surface. Handles that the back end
/// returns are deleted only through Visualisation::dropImage; cutting one
/// copies no pixels.
class VisImage
{
public:
    VisImageBody* body;
    std::int32_t x;  ///< top-left corner within the surface
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

#endif
