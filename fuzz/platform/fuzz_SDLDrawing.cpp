// The display back end's drawing with coordinates, sizes, texts and images
// from the input: regions placed anywhere, fills, text, pixel locks written
// in full, images created, cut, drawn, dropped and used as backdrop and
// push-button images, windows reopened, polls presenting. The window
// surfaces are plain SDL surfaces (no video subsystem) on buffers with guard
// bands: nothing may be touched outside them.

#include "platform/display/SDLVisualisation.h"

#include "fuzz/InputFields.h"
#include "tests/platform/display/FakeSDL.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace fuzz_sdl_drawing {

/// The input's fields, and coordinates: small values mostly, any 32-bit
/// value after a 0xFF byte.
class Input : public fuzz_input::InputFields
{
public:
    using InputFields::InputFields;
    // The byte is read as signed and tripled, so the short form runs from -384 to 381 in steps of
    // 3: 0x28 gives 120, 0x80 gives -384. That reaches past both edges of windows that are at most
    // 200 pixels a side.
    std::int32_t coordinate()
    {
        std::uint8_t const head = u8();
        if (head == 0xFF)
            return i32();
        return static_cast<std::int8_t>(head) * 3;
    }
    /// Four coordinates: x, y, width, height.
    struct Box
    {
        std::int32_t x, y, width, height;
    };
    Box box()
    {
        Box b{};
        b.x = coordinate();
        b.y = coordinate();
        b.width = coordinate();
        b.height = coordinate();
        return b;
    }
};

constexpr std::size_t kGuardBytes = 256;
constexpr std::uint8_t kGuard = 0xA5;

/// A window surface on a buffer of its own with guard bands on both sides.
struct GuardedSurface
{
    // SDL_CreateRGBSurfaceFrom neither copies nor owns the pixels, so this vector must keep its
    // size and outlive the surface that points into it.
    std::vector<std::uint8_t> buffer;
    SDL_Surface* surface = nullptr;
};

display_test::FakeSDL& fake()
{
    // One instance serves every input and is never deleted, so whatever a run leaves in it must be
    // released at the end of that run.
    static display_test::FakeSDL* const instance = new display_test::FakeSDL();
    return *instance;
}

// Holds every surface made during the current input, including those of windows since reopened, so
// checkGuards still covers the old ones.
std::vector<std::unique_ptr<GuardedSurface>>& surfaces()
{
    static std::vector<std::unique_ptr<GuardedSurface>> made;
    return made;
}

// Carries the size from createWindow to windowSurface, which is handed only a window pointer.
int& nextWidth()
{
    static int width = 0;
    return width;
}
int& nextHeight()
{
    static int height = 0;
    return height;
}

/// Stands in for the fake's: the window's size as the back end asked for it.
SDL_Window* SDLCALL createWindow(char const*, int, int, int w, int h, Uint32)
{
    nextWidth() = w;
    nextHeight() = h;
    // Any non-null value reads as success; windowSurface ignores the handle.
    return reinterpret_cast<SDL_Window*>(0x1000);
}

SDL_Surface* SDLCALL windowSurface(SDL_Window*)
{
    std::unique_ptr<GuardedSurface> made(new GuardedSurface);
    int const width = nextWidth();
    int const height = nextHeight();
    // Widened before multiplying. A 160 by 120 window takes 76800 bytes, 77312 with both bands.
    std::size_t const bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    made->buffer.assign(bytes + 2 * kGuardBytes, kGuard);
    // The pitch is exactly width * 4, so the byte after the last row is already the first of the
    // rear band.
    made->surface = fake().real.SDL_CreateRGBSurfaceFrom(made->buffer.data() + kGuardBytes, width, height, 32,
                                                         width * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    // Read out first, because the move leaves made empty.
    SDL_Surface* surface = made->surface;
    surfaces().push_back(std::move(made));
    return surface;
}

void checkGuards()
{
    for (std::unique_ptr<GuardedSurface> const& made : surfaces()) {
        std::vector<std::uint8_t> const& buffer = made->buffer;
        // One index walks the front band forwards and the rear band backwards from the buffer's
        // end.
        for (std::size_t i = 0; i < kGuardBytes; ++i)
            if (buffer[i] != kGuard || buffer[buffer.size() - 1 - i] != kGuard)
                std::abort();
    }
}

void releaseSurfaces()
{
    for (std::unique_ptr<GuardedSurface> const& made : surfaces())
        fake().real.SDL_FreeSurface(made->surface);
    surfaces().clear();
}

}  // namespace fuzz_sdl_drawing

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace fuzz_sdl_drawing;
    display_test::FakeSDL& sdl = fake();
    std::unique_ptr<SDLLibrary> library = sdl.library();
    library->functions.SDL_CreateWindow = &createWindow;
    library->functions.SDL_GetWindowSurface = &windowSurface;
    {
        // The inner block destroys the back end before releaseSurfaces frees the surfaces it was
        // given.
        SDLVisualisation back(std::move(library), "Drawing");
        back.openWindow(160, 120, 24);
        std::unique_ptr<VisRenderRegion> region(back.newRenderRegion());
        region->show(true);
        region->place(10, 10, 100, 80);
        std::unique_ptr<VisPushButtonRegion> button(back.newPushButtonRegion());
        button->show(true);
        // A null slot is empty, and is passed to the back end like any other.
        VisImage* images[4] = {nullptr, nullptr, nullptr, nullptr};
        std::vector<std::uint32_t> pixels;

        Input in(data, size);
        while (!in.empty()) {
            std::uint8_t const op = in.u8();
            // The slot bits overlap the action number: 0x15 is 21, so action 8 (21 % 13) on slot
            // 1.
            VisImage*& slot = images[(op >> 4) & 3];
            switch (op % 13) {
            case 0: {
                Input::Box const b = in.box();
                region->place(b.x, b.y, b.width, b.height);
                break;
            }
            case 1: {
                std::uint32_t const colour = static_cast<std::uint32_t>(in.i32());
                Input::Box const b = in.box();
                region->fill(colour, b.x, b.y, b.width, b.height);
                break;
            }
            case 2: {
                // At most 16 bytes are filled, so the text stays terminated; a zero byte from the
                // input ends it sooner.
                char text[17] = {};
                std::size_t const length = in.u8() % 17;
                for (std::size_t i = 0; i < length; ++i)
                    text[i] = static_cast<char>(in.u8());
                std::uint32_t const ink = static_cast<std::uint32_t>(in.i32());
                // Read in its own statement because the evaluation order of arguments is
                // unspecified; two reads inside the call could swap x and y between builds.
                std::int32_t const x = in.coordinate();
                region->drawText(ink, 0, text, x, in.coordinate());
                break;
            }
            case 3: {
                Input::Box const b = in.box();
                region->markDirty(b.x, b.y, b.width, b.height);
                break;
            }
            case 4:
                // A device writes every pixel it was given.
                if (VisRasterLayout const* layout = region->lockPixels()) {
                    // Rows advance by the pitch but only width * bytesPerPixel bytes are written.
                    // A negative width counts as zero, since the cast would turn it into a huge
                    // length. The fill 0x3C differs from the guard value, so a stray write shows.
                    for (std::int32_t row = 0; row < layout->height; ++row)
                        std::memset(static_cast<char*>(layout->pixels) + std::ptrdiff_t{row} * layout->pitch, 0x3C,
                                    static_cast<std::size_t>(layout->width > 0 ? layout->width : 0) *
                                        static_cast<std::size_t>(layout->bytesPerPixel));
                    region->unlockPixels();
                }
                break;
            case 5: {
                // Sides run from 0 to 47, so images without pixels occur too.
                std::uint32_t const w = in.u8() % 48;
                std::uint32_t const h = in.u8() % 48;
                pixels.assign(std::size_t{w} * h, static_cast<std::uint32_t>(in.i32()));
                // Dropped before the slot is overwritten, which would lose the handle. The image
                // may still be the backdrop or the button's.
                back.dropImage(slot);
                slot = back.createImage(w, h, pixels.data());
                break;
            }
            case 6: {
                Input::Box const b = in.box();
                // Cut before the target is dropped, as both may be the same slot: op 0x06 uses
                // slot 0 twice, while 0x61 cuts slot 2 into slot 1.
                VisImage* cut = back.cutImage(slot, b.x, b.y, b.width, b.height);
                VisImage*& target = images[(op >> 6) & 3];
                back.dropImage(target);
                target = cut;
                break;
            }
            case 7: {
                std::int32_t const x = in.coordinate();
                region->drawImage(slot, x, in.coordinate());
                break;
            }
            case 8:
                back.dropImage(slot);
                // Cleared so that neither a later step nor the final loop drops the image again.
                slot = nullptr;
                break;
            case 9: {
                std::int32_t const x = in.coordinate();
                back.setBackdrop(slot, x, in.coordinate());
                break;
            }
            case 10: {
                VisEvent event;
                back.nextEvent(&event);
                sdl.take();
                break;
            }
            case 11: {
                // Sides run from 1 to 200, never zero. The regions keep their places and may now
                // lie outside the window.
                std::int32_t const w = 1 + in.u8() % 200;
                back.openWindow(w, 1 + in.u8() % 200, 24);
                break;
            }
            default: {
                Input::Box const b = in.box();
                button->place(b.x, b.y, b.width, b.height);
                button->setNormalImage(slot);
                break;
            }
            }
            // Checked after every step, so an abort points at the operation that wrote outside.
            checkGuards();
        }
        for (VisImage* image : images)
            back.dropImage(image);
        button.reset();
        region.reset();
        sdl.take();
    }
    // Must follow the block above: the pixel buffers go away here together with their surfaces.
    releaseSurfaces();
    sdl.releaseWindowSurfaces();
    return 0;
}
