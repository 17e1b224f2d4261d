/*
 * Gives drawing code a window part with its own coordinates, whose origin is the region's top left
 * corner. Each drawing call shifts its position by the region's place and passes it to the owner
 * or to SDL. Direct pixel access goes through lockPixels and unlockPixels, which pair the owner's
 * surface lock with `locked_`.
 */
#include "platform/display/SDLRenderRegion.h"

#include "platform/display/SDLVisualisation.h"

#include <algorithm>

SDLRenderRegion::~SDLRenderRegion()
{
    // A region deleted while locked would otherwise leave the surface locked.
    if (locked_)
        owner_.unlockSurface();
    owner_.forgetRegion(this);
}

void SDLRenderRegion::show(bool visible)
{
    visible_ = visible;
    owner_.applyPendingLayout();
}

void SDLRenderRegion::place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    if (visible_)
        owner_.applyPendingLayout();
}

VisRasterLayout const* SDLRenderRegion::lockPixels()
{
    VisRasterLayout const* surface = owner_.lockSurface();
    if (surface == nullptr)
        return nullptr;
    layout_ = *surface;
    // The unsigned casts reject negative positions: -1 becomes 4294967295, more than any surface
    // width. A region starting exactly at the right edge passes and gets width 0.
    bool const inside = std::int64_t{x_} + width_ >= 0 && std::int64_t{y_} + height_ >= 0 &&
                        static_cast<std::uint32_t>(x_) <= static_cast<std::uint32_t>(layout_.width) &&
                        static_cast<std::uint32_t>(y_) <= static_cast<std::uint32_t>(layout_.height);
    if (!inside) {
        layout_.width = 0;
        layout_.height = 0;
        layout_.changed = false;
        changed_ = false;
        locked_ = false;
        // The surface is already locked here, and with `locked_` false unlockPixels would not
        // release it.
        owner_.unlockSurface();
        return nullptr;
    }
    // Moves the pointer to the region's first pixel: x 10, y 2 with 4 bytes a pixel and a pitch of
    // 3200 gives 40 + 6400 = 6440 bytes. The pitch stays the surface's, so callers must step rows
    // by it and not by the width.
    layout_.pixels = static_cast<char*>(layout_.pixels) + std::int64_t{x_} * layout_.bytesPerPixel +
                     std::int64_t{y_} * layout_.pitch;
    // A region at x 700 with width 200 on a surface 800 wide gets 100 columns.
    layout_.width = std::int64_t{x_} + width_ > layout_.width ? layout_.width - x_ : width_;
    layout_.height = std::int64_t{y_} + height_ > layout_.height ? layout_.height - y_ : height_;
    // The change is reported to one successful lock and then cleared.
    layout_.changed = changed_;
    changed_ = false;
    locked_ = true;
    return &layout_;
}

void SDLRenderRegion::unlockPixels()
{
    if (locked_)
        owner_.unlockSurface();
    locked_ = false;
}

// Clips in region coordinates before shifting to the window's: x -5 with width 20 becomes 0 to 15.
// An area wholly outside marks nothing.
void SDLRenderRegion::markDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    std::int64_t const left = std::max<std::int64_t>(x, 0);
    std::int64_t const top = std::max<std::int64_t>(y, 0);
    std::int64_t const right = std::min<std::int64_t>(std::int64_t{x} + width, width_);
    std::int64_t const bottom = std::min<std::int64_t>(std::int64_t{y} + height, height_);
    if (right <= left || bottom <= top)
        return;
    owner_.addDirty(clampCoordinate(left + x_), clampCoordinate(top + y_), static_cast<std::int32_t>(right - left),
                    static_cast<std::int32_t>(bottom - top));
}

std::int32_t SDLRenderRegion::drawText(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x,
                                       std::int32_t y)
{
    // The owner works in window coordinates, so the end position is shifted back: in a region at x
    // 100, text from 30 that ends at window x 160 returns 60.
    std::int32_t const end = owner_.drawTextAt(ink, paper, text, clampCoordinate(std::int64_t{x} + x_),
                                               clampCoordinate(std::int64_t{y} + y_));
    return clampCoordinate(std::int64_t{end} - x_);
}

std::int32_t SDLRenderRegion::textWidth(char const* text)
{
    return owner_.textWidth(text);
}

void SDLRenderRegion::drawImage(VisImage* image, std::int32_t x, std::int32_t y)
{
    if (image == nullptr || x > width_ || y > height_)
        return;
    // Cuts the image at the region's right and bottom edges: 50 pixels wide at x 180 in a region
    // of 200 leaves 20. The smaller size goes into a local VisImage, so the caller's image keeps
    // its own.
    std::int32_t const width =
        clampCoordinate(std::int64_t{x} + image->width > width_ ? std::int64_t{width_} - x : image->width);
    std::int32_t const height =
        clampCoordinate(std::int64_t{y} + image->height > height_ ? std::int64_t{height_} - y : image->height);
    VisImage part{image->body, image->x, image->y, width, height};
    std::int32_t const left = clampCoordinate(std::int64_t{x} + x_);
    std::int32_t const top = clampCoordinate(std::int64_t{y} + y_);
    owner_.blitImage(&part, left, top);
    owner_.addDirty(left, top, width, height);
}

// The value is encoded for the window surface's pixel format, and is 0 while there is no open
// window to take that format from.
std::uint32_t SDLRenderRegion::colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    SDL_Surface* surface = owner_.windowSurface();
    SDLFunctions const& fn = owner_.library().functions;
    if (!owner_.isOpen() || surface == nullptr || fn.SDL_MapRGB == nullptr)
        return 0;
    return fn.SDL_MapRGB(surface->format, red, green, blue);
}

// Unlike drawImage, this neither clips to the region nor marks the area dirty; markDirty is a
// separate call.
void SDLRenderRegion::fill(std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height)
{
    SDL_Surface* surface = owner_.windowSurface();
    SDLFunctions const& fn = owner_.library().functions;
    if (!owner_.isOpen() || surface == nullptr || fn.SDL_FillRect == nullptr)
        return;
    SDL_Rect const area = {static_cast<std::int16_t>(clampCoordinate(std::int64_t{x} + x_)),
                           static_cast<std::int16_t>(clampCoordinate(std::int64_t{y} + y_)),
                           static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    fn.SDL_FillRect(surface, &area, colour);
}
