#ifndef PLATFORM_VISUALISATION_STATUSICON_H
#define PLATFORM_VISUALISATION_STATUSICON_H

#include "platform/display/Visualisation.h"

#include <array>
#include <cstdint>
#include <memory>

/// A small picture made in the display back end from text rows: the
/// character at column j of row i gives pixel (j, i), the background colour
/// for a blank, the foreground colour for any other. Each row must be at
/// least `width` characters long. Gives its image back to the back end when
/// deleted; the back end must outlive it.
class StatusIcon
{
public:
    StatusIcon(Visualisation* back, std::uint32_t width, std::uint32_t height, std::uint32_t foreground,
               std::uint32_t background, char const* const* rows);
    ~StatusIcon();
    StatusIcon(StatusIcon const&) = delete;
    StatusIcon& operator=(StatusIcon const&) = delete;

    /// Null on a back end without a window.
    VisImage* image() const { return image_; }

private:
    void release();

    Visualisation* back_;
    VisImage* image_ = nullptr;
};

/// Run states with a glyph: 0 to 8; any other state shows a black cell.
constexpr std::uint32_t kRunStateGlyphs = 9;
using StateIcons = std::array<std::unique_ptr<StatusIcon>, kRunStateGlyphs>;

/// The nine 11 x 11 run-state glyphs in their inks on black, colours from
/// the region's colour operation.
void createStateIcons(Visualisation* back, VisRenderRegion* region, StateIcons& icons);

#endif
