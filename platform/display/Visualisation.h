#ifndef PLATFORM_DISPLAY_VISUALISATION_H
#define PLATFORM_DISPLAY_VISUALISATION_H

// The display back end as the window component sees it: one host window,
// rectangular regions in it, images, and the input that reaches the window.
// Every operation runs on the simulation thread. On a back end that is not
// open every operation is harmless and returns false, 0 or null.

#include "platform/display/VisEvent.h"
#include "platform/display/VisImage.h"
#include "platform/display/VisRasterLayout.h"

#include <cstdint>

/// A rectangle of the window, in window coordinates. Made hidden, 0 x 0 at
/// (0, 0); the creator owns it and deletes it before the back end.
class VisRegion
{
public:
    virtual ~VisRegion() = default;
    virtual void show(bool visible) = 0;
    virtual void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
};

/// A region that widgets and devices draw in. Coordinates are relative to the
/// region's top-left corner; drawing reaches the screen at the next poll for
/// events once marked dirty.
class VisRenderRegion : public VisRegion
{
public:
    /// Locks the window's pixels from this region's corner on; null when the
    /// lock is refused or the corner lies beyond the window (nothing to unlock).
    virtual VisRasterLayout const* lockPixels() = 0;
    virtual void unlockPixels() = 0;
    /// Adds the area, clipped to the region, to what the next poll presents.
    virtual void markDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    /// Draws 7 x 8 cells advancing 6 pixels per character, paper included;
    /// returns the x after the text. Not clipped, nothing marked dirty.
    virtual std::int32_t drawText(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x,
                                  std::int32_t y) = 0;
    /// 6 per character once text was drawn in this window, 0 before.
    virtual std::int32_t textWidth(char const* text) = 0;
    /// Draws the image's part that fits right and below (x, y); marks it dirty.
    virtual void drawImage(VisImage* image, std::int32_t x, std::int32_t y) = 0;
    /// The pixel value of a colour in the window's format.
    virtual std::uint32_t colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
    /// Not clipped to the region, nothing marked dirty.
    virtual void fill(std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) = 0;
};

/// A region showing one image per state (normal, hover, pressed) whose clicks
/// arrive as key events with its key code.
class VisPushButtonRegion : public VisRegion
{
public:
    virtual void setNormalImage(VisImage* image) = 0;
    virtual void setPressedImage(VisImage* image) = 0;
    virtual void setHoverImage(VisImage* image) = 0;
    virtual void setKeyCode(std::int32_t code) = 0;
};

class Visualisation
{
public:
    virtual ~Visualisation() = default;
    /// (Re)creates the visible window; the depth has no effect.
    virtual void openWindow(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) = 0;
    /// Pixel (j, i) is pixels[i * width + j]; null without a window.
    virtual VisImage* createImage(std::uint32_t width, std::uint32_t height, std::uint32_t const* pixels) = 0;
    /// A BMP file; a relative path is looked for beside the back end's module
    /// first. Null when unreadable.
    virtual VisImage* readBitmapFile(char const* path) = 0;
    /// As readBitmapFile, with the colour transparent when blitted.
    virtual VisImage* readBitmapFileKeyed(char const* path, std::uint8_t red, std::uint8_t green,
                                          std::uint8_t blue) = 0;
    /// A new handle on a rectangle of the image's surface; null for null.
    virtual VisImage* cutImage(VisImage* image, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) = 0;
    /// Releases and deletes a handle; null is ignored.
    virtual void dropImage(VisImage* image) = 0;
    /// The window background (the back end keeps its own copy); null removes it.
    virtual void setBackdrop(VisImage* image, std::int32_t x, std::int32_t y) = 0;
    virtual VisRenderRegion* newRenderRegion() = 0;
    virtual VisPushButtonRegion* newPushButtonRegion() = 0;
    /// Presents what was drawn, then fills the record from one queued event
    /// of this window (type None when of no interest); false when none.
    virtual bool nextEvent(VisEvent* event) = 0;
    /// Routes the mouse to the region in relative mode; true for a push button.
    virtual bool grabPointer(VisRegion* region) = 0;
    virtual void releasePointer() = 0;
    /// True once a quit or a close of this window was seen; stays true.
    virtual bool quitRequested() = 0;
    /// True while the back end has a display; it closes for good when the
    /// display goes away (the X server ended) and says so once.
    virtual bool isOpen() = 0;
    /// Restarts the host's video; the window comes back with the next openWindow.
    virtual void restartDisplay() = 0;
};

#endif
