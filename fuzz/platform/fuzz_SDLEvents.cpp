// The display back end's nextEvent over SDL events from the input, through
// the recording fake of SDL's function table: any type, window id, focus,
// scancode, coordinates and pointer grab. No event may crash the back end,
// and every event it gives is valid: a known type, a key code only for keys
// and push buttons, a render region of its own with a position inside it.

#include "platform/display/SDLVisualisation.h"

#include "fuzz/InputFields.h"
#include "tests/platform/display/FakeSDL.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz_sdl_events {

using Input = fuzz_input::InputFields;

/// The types a window meets, in the seeds' numbering (index into this table;
/// the last index reads a raw 16-bit type).
Uint32 const kTypes[] = {SDL_QUIT,
                         SDL_WINDOWEVENT,
                         SDL_KEYDOWN,
                         SDL_KEYUP,
                         SDL_TEXTINPUT,
                         SDL_MOUSEMOTION,
                         SDL_MOUSEBUTTONDOWN,
                         SDL_MOUSEBUTTONUP,
                         SDL_MOUSEWHEEL,
                         SDL_KEYMAPCHANGED,
                         SDL_CLIPBOARDUPDATE,
                         SDL_JOYAXISMOTION,
                         SDL_AUDIODEVICEADDED,
                         SDL_USEREVENT};
constexpr std::size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

struct Rect
{
    std::int32_t x, y, width, height;
};
Rect const kRender[] = {{0, 0, 320, 100}, {50, 50, 100, 100}, {300, 200, 0, 0}};
Rect const kButtons[] = {{400, 100, 50, 50}, {420, 100, 50, 50}, {100, 180, 20, 20}};

display_test::FakeSDL& fake()
{
    static display_test::FakeSDL* const instance = new display_test::FakeSDL();
    return *instance;
}

/// One record: type, flags (this window, input focus, mouse focus, grab,
/// window sub-event), two 16-bit values (scancode or x, y), relative motion
/// and the button.
SDL_Event readEvent(Input& in, std::uint8_t& flags)
{
    std::uint8_t const kind = in.u8();
    flags = in.u8();
    std::uint16_t const a = in.u16();
    std::uint16_t const b = in.u16();
    std::int8_t const xrel = static_cast<std::int8_t>(in.u8());
    std::int8_t const yrel = static_cast<std::int8_t>(in.u8());
    std::uint8_t const button = in.u8();

    SDL_Event e = {};
    e.type = kind % (kTypeCount + 1) < kTypeCount ? kTypes[kind % (kTypeCount + 1)] : a;
    Uint32 const windowId = (flags & 1) != 0 ? display_test::FakeSDL::kWindowId : 8;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        e.window.windowID = windowId;
        e.window.event = static_cast<Uint8>(flags >> 4);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.key.windowID = windowId;
        // SDL's scancodes are below 512; the back end must also survive the
        // rest of what the field's type holds.
        e.key.keysym.scancode = static_cast<SDL_Scancode>(a & 0x3FF);
        break;
    case SDL_MOUSEMOTION:
        e.motion.windowID = windowId;
        e.motion.x = static_cast<std::int16_t>(a);
        e.motion.y = static_cast<std::int16_t>(b);
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.button.windowID = windowId;
        e.button.x = static_cast<std::int16_t>(a);
        e.button.y = static_cast<std::int16_t>(b);
        e.button.button = button;
        break;
    default:
        break;
    }
    return e;
}

void check(VisEvent const& event, VisRenderRegion* const (&regions)[3])
{
    if (event.eventType >= kVisEventTypeCount)
        std::abort();
    if (event.keysym != 0 && event.eventType != VisEventKeyDown && event.eventType != VisEventKeyUp)
        std::abort();
    if (event.region == nullptr)
        return;
    if (event.eventType < VisEventMouseButtonDown || event.eventType > VisEventMouseMotion)
        std::abort();
    for (std::size_t i = 0; i < 3; ++i) {
        if (event.region == regions[i]) {
            std::int32_t const width = kRender[i].width > 0 ? kRender[i].width : 1;
            std::int32_t const height = kRender[i].height > 0 ? kRender[i].height : 1;
            if (event.abs_x < 0 || event.abs_x >= width || event.abs_y < 0 || event.abs_y >= height)
                std::abort();
            return;
        }
    }
    std::abort();  // a region not of this window
}

}  // namespace fuzz_sdl_events

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace fuzz_sdl_events;
    display_test::FakeSDL& sdl = fake();
    sdl.events.clear();
    {
        SDLVisualisation back(sdl.library(), "Events");
        back.openWindow(640, 480, 24);
        std::unique_ptr<VisRenderRegion> owned[3];
        VisRenderRegion* regions[3];
        for (std::size_t i = 0; i < 3; ++i) {
            owned[i].reset(back.newRenderRegion());
            regions[i] = owned[i].get();
            regions[i]->place(kRender[i].x, kRender[i].y, kRender[i].width, kRender[i].height);
            regions[i]->show(true);
        }
        std::unique_ptr<VisPushButtonRegion> buttons[3];
        for (std::size_t i = 0; i < 3; ++i) {
            buttons[i].reset(back.newPushButtonRegion());
            buttons[i]->place(kButtons[i].x, kButtons[i].y, kButtons[i].width, kButtons[i].height);
            buttons[i]->setKeyCode(60 + static_cast<std::int32_t>(i));
            buttons[i]->show(i != 2);
        }
        Input in(data, size);
        while (!in.empty()) {
            std::uint8_t flags = 0;
            sdl.events.push_back(readEvent(in, flags));
            sdl.windowFlags = 0x4u | ((flags & 2) != 0 ? 0x200u : 0u) | ((flags & 4) != 0 ? 0x400u : 0u);
            if ((flags & 8) != 0) {
                if ((flags & 0x10) != 0)
                    back.grabPointer((flags & 0x20) != 0 ? static_cast<VisRegion*>(buttons[0].get()) : regions[1]);
                else
                    back.releasePointer();
            }
            VisEvent event;
            for (int i = 0; i < 4 && !sdl.events.empty(); ++i) {
                if (back.nextEvent(&event))
                    check(event, regions);
            }
            // An event the back end leaves queued (one of another window,
            // or input without focus) is dropped here, so later ones run.
            if (!sdl.events.empty())
                sdl.events.pop_front();
        }
        sdl.take();
    }
    sdl.releaseWindowSurfaces();
    return 0;
}
