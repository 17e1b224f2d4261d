#ifndef PLATFORM_DISPLAY_SDLVISUALISATION_H
#define PLATFORM_DISPLAY_SDLVISUALISATION_H

// The display back end on SDL2: one window whose surface is the backing
// store, presented through a streaming texture at each poll for events.

#include "Framework/zg/support/Export.h"
#include "platform/display/SDLLibrary.h"
#include "platform/display/Visualisation.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SDLVisualisation;
class SDLRenderRegion;
class SDLPushButtonRegion;
struct SDLGlyphSet;

struct VisImageBody
{
    SDLVisualisation* owner;
    std::uint32_t count;
    SDL_Surface* surface;  ///< may be null (closed back end)
};

class KELVANE_EXPORT SDLVisualisation : public Visualisation
{
public:
    /// Takes the library; stays closed when SDL or a probe window is missing.
    SDLVisualisation(std::unique_ptr<SDLLibrary> library, std::string title);
    ~SDLVisualisation() override;
    SDLVisualisation(SDLVisualisation const&) = delete;
    SDLVisualisation& operator=(SDLVisualisation const&) = delete;

    void openWindow(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) override;
    VisImage* createImage(std::uint32_t width, std::uint32_t height, std::uint32_t const* pixels) override;
    VisImage* readBitmapFile(char const* path) override;
    VisImage* readBitmapFileKeyed(char const* path, std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
    VisImage* cutImage(VisImage* image, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) override;
    void dropImage(VisImage* image) override;
    void setBackdrop(VisImage* image, std::int32_t x, std::int32_t y) override;
    VisRenderRegion* newRenderRegion() override;
    VisPushButtonRegion* newPushButtonRegion() override;
    bool nextEvent(VisEvent* event) override;
    bool grabPointer(VisRegion* region) override;
    void releasePointer() override;
    bool quitRequested() override;
    bool isOpen() override;
    void restartDisplay() override;

    std::string const& title() const { return title_; }

    // For the regions of this back end.
    SDLLibrary& library() { return *library_; }
    SDL_Surface* windowSurface() const { return surface_; }
    void addDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void applyPendingLayout();
    /// Locks the window surface; null on refusal.
    VisRasterLayout const* lockSurface();
    void unlockSurface();
    /// Paints the backdrop over the area (or only marks it dirty).
    void paintBackdrop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    /// Blits the image's rectangle at window (x, y).
    void blitImage(VisImage const* image, std::int32_t x, std::int32_t y);
    std::int32_t drawTextAt(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x, std::int32_t y);
    std::int32_t textWidth(char const* text) const;
    /// A new handle sharing the image's body; null for null.
    VisImage* copyImage(VisImage const* image);
    void forgetRegion(SDLRenderRegion* region);
    void forgetRegion(SDLPushButtonRegion* region);

private:
    /// Whether the back end is open, closing it (with the one message) when
    /// its X display was lost: from then on nothing calls SDL again.
    bool connected();
    /// Hands the window's X display, if it is one, to XDisplayWatch.
    void watchDisplay();
    bool createWindowObjects(char const* title, std::int32_t width, std::int32_t height, bool visible);
    void destroyWindowObjects();
    void present();
    void dispatchMouse(SDL_Event const& sdlEvent, VisEvent* event);
    VisImage* readBitmapSurface(char const* path);
    void printError(char const* format);

    std::unique_ptr<SDLLibrary> library_;
    std::vector<SDLRenderRegion*> renderRegions_;
    std::vector<SDLPushButtonRegion*> pushButtons_;
    VisImage* backdrop_ = nullptr;
    std::int32_t backdropX_ = 0;
    std::int32_t backdropY_ = 0;
    VisRegion* grabRegion_ = nullptr;
    VisRegion* captureRegion_ = nullptr;
    SDLPushButtonRegion* highlighted_ = nullptr;
    bool grabIsPushButton_ = false;
    bool overPushButton_ = false;
    /// Becomes false for good when the display is lost (connected()).
    bool open_ = false;
    bool quit_ = false;
    bool dirty_ = true;
    bool layoutPending_ = true;
    std::int32_t width_ = 640;
    std::int32_t height_ = 20;
    std::int32_t bitsPerPixel_ = 32;
    std::int32_t dirtyLeft_ = 0;
    std::int32_t dirtyTop_ = 0;
    std::int32_t dirtyRight_ = 640;
    std::int32_t dirtyBottom_ = 20;
    /// Present only while open; keyed by (ink, paper).
    std::unique_ptr<std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<SDLGlyphSet>>> glyphSets_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool surfaceLocked_ = false;
    VisRasterLayout layout_{};
    std::string title_;
};

/// A sum of coordinates within 32 bits. Callers may pass any coordinate; one
/// beyond the range lies as far off the window as the limit does.
inline std::int32_t clampCoordinate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(value, INT32_MIN), INT32_MAX));
}

/// The back end of the window component: the title is the template with its
/// first "%cpu%" replaced by the CPU text. The caller asks isOpen and deletes
/// the back end after its regions.
KELVANE_EXPORT SDLVisualisation* createSDLVisualisation(char const* cpu, char const* titleTemplate);

/// The system key code of an SDL scancode (0 when unlisted or out of range).
std::uint32_t sdlScancodeToKeyCode(std::int32_t scancode);

#endif
