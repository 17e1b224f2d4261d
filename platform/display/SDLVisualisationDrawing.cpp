// The images, the backdrop, text and the surface lock of SDLVisualisation.

#include "platform/display/SDLGlyphSet.h"
#include "platform/display/SDLVisualisation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

/// A Windows-style absolute path: "\..." or "X:\...". Everything else,
/// a POSIX "/..." included, is first looked for beside the back end's module.
bool isAbsolutePath(char const* path)
{
    return path[0] == '\\' || (path[0] != '\0' && path[1] == ':' && path[2] == '\\');
}

}  // namespace

VisImage* SDLVisualisation::createImage(std::uint32_t width, std::uint32_t height, std::uint32_t const* pixels)
{
    SDLFunctions const& fn = library_->functions;
    if (!open_ || surface_ == nullptr || fn.SDL_CreateRGBSurface == nullptr)
        return nullptr;
    SDL_PixelFormat const* format = surface_->format;
    SDL_Surface* surface = fn.SDL_CreateRGBSurface(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                   format->Rmask, format->Gmask, format->Bmask, format->Amask);
    if (surface == nullptr)
        return nullptr;
    if (fn.SDL_FillRect != nullptr && pixels != nullptr) {
        for (std::uint32_t i = 0; i < height; ++i) {
            for (std::uint32_t j = 0; j < width; ++j) {
                SDL_Rect const dot = {static_cast<int>(j), static_cast<int>(i), 1, 1};
                fn.SDL_FillRect(surface, &dot, pixels[std::size_t{i} * width + j]);
            }
        }
    }
    return new VisImage{new VisImageBody{this, 1, surface}, 0, 0, surface->w, surface->h};
}

VisImage* SDLVisualisation::readBitmapSurface(char const* path)
{
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_RWFromFile == nullptr || fn.SDL_LoadBMP_RW == nullptr)
        return nullptr;
    auto read = [&](char const* name) -> SDL_Surface* {
        SDL_RWops* stream = fn.SDL_RWFromFile(name, "rb");
        return stream != nullptr ? fn.SDL_LoadBMP_RW(stream, 1) : nullptr;
    };
    SDL_Surface* surface = nullptr;
    if (!isAbsolutePath(path)) {
        std::string const beside = library_->folder() + path;
        surface = read(beside.c_str());
    }
    if (surface == nullptr)
        surface = read(path);
    if (surface == nullptr)
        return nullptr;
    if (fn.SDL_ConvertSurface != nullptr) {
        if (SDL_Surface* converted = fn.SDL_ConvertSurface(surface, surface->format, 0)) {
            if (fn.SDL_FreeSurface != nullptr)
                fn.SDL_FreeSurface(surface);
            surface = converted;
        }
    }
    return new VisImage{new VisImageBody{this, 1, surface}, 0, 0, surface->w, surface->h};
}

VisImage* SDLVisualisation::readBitmapFile(char const* path)
{
    if (!open_)
        return new VisImage{new VisImageBody{this, 1, nullptr}, 0, 0, 0, 0};
    if (path == nullptr)
        return nullptr;
    return readBitmapSurface(path);
}

VisImage* SDLVisualisation::readBitmapFileKeyed(char const* path, std::uint8_t red, std::uint8_t green,
                                                std::uint8_t blue)
{
    VisImage* image = readBitmapFile(path);
    if (image == nullptr)
        return nullptr;
    SDL_Surface* surface = image->body->surface;
    if (surface == nullptr) {
        dropImage(image);
        return nullptr;
    }
    SDLFunctions const& fn = library_->functions;
    if (open_ && fn.SDL_SetColorKey != nullptr && fn.SDL_MapRGB != nullptr)
        fn.SDL_SetColorKey(surface, SDL_TRUE, fn.SDL_MapRGB(surface->format, red, green, blue));
    return image;
}

VisImage* SDLVisualisation::cutImage(VisImage* image, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height)
{
    if (image == nullptr)
        return nullptr;
    ++image->body->count;
    return new VisImage{image->body, clampCoordinate(std::int64_t{image->x} + x),
                        clampCoordinate(std::int64_t{image->y} + y), width, height};
}

VisImage* SDLVisualisation::copyImage(VisImage const* image)
{
    if (image == nullptr)
        return nullptr;
    ++image->body->count;
    return new VisImage(*image);
}

void SDLVisualisation::dropImage(VisImage* image)
{
    if (image == nullptr)
        return;
    VisImageBody* body = image->body;
    delete image;
    if (--body->count != 0)
        return;
    if (body->surface != nullptr && open_ && library_->functions.SDL_FreeSurface != nullptr)
        library_->functions.SDL_FreeSurface(body->surface);
    delete body;
}

void SDLVisualisation::setBackdrop(VisImage* image, std::int32_t x, std::int32_t y)
{
    dropImage(backdrop_);
    backdrop_ = copyImage(image);
    backdropX_ = x;
    backdropY_ = y;
    if (layoutPending_)
        applyPendingLayout();
    else
        paintBackdrop(0, 0, width_, height_);
}

void SDLVisualisation::paintBackdrop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (backdrop_ != nullptr && open_) {
        VisImage part{backdrop_->body, clampCoordinate(std::int64_t{backdrop_->x} + x - backdropX_),
                      clampCoordinate(std::int64_t{backdrop_->y} + y - backdropY_), width, height};
        blitImage(&part, x, y);
    }
    addDirty(x, y, width, height);
}

void SDLVisualisation::blitImage(VisImage const* image, std::int32_t x, std::int32_t y)
{
    SDLFunctions const& fn = library_->functions;
    SDL_Surface* const from = image != nullptr && image->body != nullptr ? image->body->surface : nullptr;
    if (!open_ || surface_ == nullptr || from == nullptr || fn.SDL_UpperBlit == nullptr)
        return;
    // Clipped to both surfaces here, in 64 bits: the blit's own clipping
    // overflows for coordinates near the ends of int, which a device may
    // give, and then copies from outside the image.
    std::int64_t sourceX = image->x;
    std::int64_t sourceY = image->y;
    std::int64_t targetX = x;
    std::int64_t targetY = y;
    std::int64_t width = image->width;
    std::int64_t height = image->height;
    auto clip = [](std::int64_t& at, std::int64_t& other, std::int64_t& size, std::int64_t limit) {
        if (at < 0) {
            size += at;
            other -= at;
            at = 0;
        }
        size = std::min(size, limit - at);
    };
    clip(sourceX, targetX, width, from->w);
    clip(sourceY, targetY, height, from->h);
    clip(targetX, sourceX, width, surface_->w);
    clip(targetY, sourceY, height, surface_->h);
    if (width <= 0 || height <= 0)
        return;
    SDL_Rect source = {static_cast<int>(sourceX), static_cast<int>(sourceY), static_cast<int>(width),
                       static_cast<int>(height)};
    SDL_Rect target = {static_cast<int>(targetX), static_cast<int>(targetY), static_cast<int>(width),
                       static_cast<int>(height)};
    fn.SDL_UpperBlit(from, &source, surface_, &target);
}

std::int32_t SDLVisualisation::drawTextAt(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x,
                                          std::int32_t y)
{
    if (!glyphSets_ || surface_ == nullptr || text == nullptr)
        return x;
    std::unique_ptr<SDLGlyphSet>& slot = (*glyphSets_)[std::make_pair(ink, paper)];
    if (!slot)
        slot.reset(new SDLGlyphSet(*library_, surface_->format, ink, paper));
    SDLFunctions const& fn = library_->functions;
    std::int64_t pen = x;
    std::uint16_t const top = static_cast<std::uint16_t>(std::int64_t{y} + 1);
    for (char const* at = text; *at != '\0'; ++at) {
        unsigned const code = static_cast<unsigned char>(*at);
        if (code >= 0x21 && code <= 0x7E && slot->surface != nullptr && fn.SDL_UpperBlit != nullptr) {
            unsigned const index = code - 32;
            SDL_Rect source = {static_cast<int>(index % 4) * SDLGlyphSet::kGlyphWidth,
                               static_cast<int>(index / 4) * SDLGlyphSet::kGlyphHeight, SDLGlyphSet::kGlyphWidth,
                               SDLGlyphSet::kGlyphHeight};
            SDL_Rect target = {static_cast<std::uint16_t>(pen), top, SDLGlyphSet::kGlyphWidth,
                               SDLGlyphSet::kGlyphHeight};
            fn.SDL_UpperBlit(slot->surface, &source, surface_, &target);
        }
        pen += SDLGlyphSet::kAdvance;
    }
    return clampCoordinate(pen);
}

std::int32_t SDLVisualisation::textWidth(char const* text) const
{
    if (!glyphSets_ || glyphSets_->empty() || text == nullptr)
        return 0;
    return static_cast<std::int32_t>(std::strlen(text)) * SDLGlyphSet::kAdvance;
}

VisRasterLayout const* SDLVisualisation::lockSurface()
{
    applyPendingLayout();
    SDLFunctions const& fn = library_->functions;
    if (!open_ || surface_ == nullptr || fn.SDL_LockSurface == nullptr || fn.SDL_LockSurface(surface_) != 0)
        return nullptr;
    SDL_PixelFormat const* format = surface_->format;
    if (format->palette == nullptr) {
        layout_.redBits = 8 - format->Rloss;
        layout_.greenBits = 8 - format->Gloss;
        layout_.blueBits = 8 - format->Bloss;
        layout_.redShift = format->Rshift;
        layout_.greenShift = format->Gshift;
        layout_.blueShift = format->Bshift;
        layout_.bytesPerPixel = format->BytesPerPixel;
    } else if (format->BitsPerPixel < 8) {
        if (fn.SDL_UnlockSurface != nullptr)
            fn.SDL_UnlockSurface(surface_);
        return nullptr;
    }
    layout_.pitch = surface_->pitch;
    layout_.pixels = surface_->pixels;
    surfaceLocked_ = true;
    return &layout_;
}

void SDLVisualisation::unlockSurface()
{
    if (open_ && surfaceLocked_ && surface_ != nullptr && library_->functions.SDL_UnlockSurface != nullptr)
        library_->functions.SDL_UnlockSurface(surface_);
    surfaceLocked_ = false;
}
