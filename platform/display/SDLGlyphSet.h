#ifndef PLATFORM_DISPLAY_SDLGLYPHSET_H
#define PLATFORM_DISPLAY_SDLGLYPHSET_H

#include <SDL2/SDL.h>
#include <cstdint>

class SDLLibrary;

/// The 95 glyphs of 0x20 ... 0x7E, 8 rows each from the top; bit 6 is the
/// leftmost of 7 columns.
extern std::uint8_t const kSDLGlyphFont[95][8];

/// The font rendered once for one (ink, paper) pair: glyph i at
/// ((i mod 4) x 7, (i div 4) x 8) of a 28 x 192 surface.
struct SDLGlyphSet
{
    static constexpr std::uint16_t kAdvance = 6;
    static constexpr std::uint16_t kGlyphWidth = 7;
    static constexpr std::uint16_t kGlyphHeight = 8;

    /// Renders the set in the window surface's masks; null surface when SDL
    /// refuses it.
    SDLGlyphSet(SDLLibrary& library, SDL_PixelFormat const* windowFormat, std::uint32_t ink, std::uint32_t paper);
    ~SDLGlyphSet();
    SDLGlyphSet(SDLGlyphSet const&) = delete;
    SDLGlyphSet& operator=(SDLGlyphSet const&) = delete;

    SDLLibrary& library;
    SDL_Surface* surface;
};

#endif
