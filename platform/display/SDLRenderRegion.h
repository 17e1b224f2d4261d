/*
 * Holds one rectangle of the window, in window coordinates, and declares the drawing calls on it.
 * The owner hit-tests mouse positions against it and subtracts its origin to get region
 * coordinates. A new region has zero size, so it matches no point until its rectangle changes.
 * Copying is disabled because the owner keeps a plain pointer to each region.
 */
#ifndef PLATFORM_DISPLAY_SDLRENDERREGION_H
#define PLATFORM_DISPLAY_SDLRENDERREGION_H

#include "platform/display/Visualisation.h"

#include <cstdint>

class SDLVisualisation;

/// A render region of the SDL back end; removes itself from its owner when
/// deleted, which must happen before the owner goes.
class SDLRenderRegion : public VisRenderRegion
{
public:
    explicit SDLRenderRegion(SDLVisualisation& owner) : owner_(owner) {}
    ~SDLRenderRegion() override;
    SDLRenderRegion(SDLRenderRegion const&) = delete;
    SDLRenderRegion& operator=(SDLRenderRegion const&) = delete;

    void show(bool visible) override;
    void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    VisRasterLayout const* lockPixels() override;
    void unlockPixels() override;
    void markDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    std::int32_t drawText(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x,
                          std::int32_t y) override;
    std::int32_t textWidth(char const* text) override;
    void drawImage(VisImage* image, std::int32_t x, std::int32_t y) override;
    std::uint32_t colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
    void fill(std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;

    // Half-open on both axes: with x_ 10 and width_ 20, 10 to 29 are inside and 30 is not. The
    // sums are 64-bit so a region near the largest coordinate does not wrap.
    bool contains(std::int32_t px, std::int32_t py) const
    {
        return x_ <= px && px < std::int64_t{x_} + width_ && y_ <= py && py < std::int64_t{y_} + height_;
    }
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // The owner calls this for its render regions after a new layout, when the window surface
    // starts out blank.
    void setChanged() { changed_ = true; }

private:
    SDLVisualisation& owner_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool visible_ = false;
    bool changed_ = false;
    bool locked_ = false;
    VisRasterLayout layout_{};
};

#endif
