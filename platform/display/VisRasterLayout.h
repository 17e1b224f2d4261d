#ifndef PLATFORM_DISPLAY_VISRASTERLAYOUT_H
#define PLATFORM_DISPLAY_VISRASTERLAYOUT_H

#include <cstdint>

/// Where a locked rectangle of window pixels lives and how a pixel is packed.
/// Valid from a successful lockPixels to the matching unlockPixels.
struct VisRasterLayout
{
    void* pixels;         ///< first pixel of the locked rectangle
    std::int32_t pitch;   ///< bytes from one row to the next
    std::int32_t width;   ///< pixels per row available from `pixels`
    std::int32_t height;  ///< rows available from `pixels`
    std::int32_t redBits;
    std::int32_t greenBits;
    std::int32_t blueBits;
    std::int32_t redShift;
    std::int32_t greenShift;
    std::int32_t blueShift;
    std::int32_t bytesPerPixel;
    /// The window was reconfigured since this region's previous lock: the
    /// writer redraws everything.
    bool changed;
    /// Set only by the stand-in layout of a platform without a window.
    bool noDisplay;
};

#endif
