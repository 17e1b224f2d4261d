#ifndef TESTS_PLATFORM_DISPLAY_FAKESDL_H
#define TESTS_PLATFORM_DISPLAY_FAKESDL_H

// A recording fake of the SDL function table. Window, renderer, texture and
// event functions are scripted and recorded as text; surfaces are real SDL
// surfaces (SDL's surface functions need no video subsystem), so pixels that
// the back end draws can be read back. One fake at a time per process.

#include "platform/display/SDLLibrary.h"

#include <SDL2/SDL.h>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace display_test {

class FakeSDL
{
public:
    static constexpr Uint32 kWindowId = 7;
    static constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGB888;

    /// The real library stays loaded while the fake lives, whatever the
    /// back end under test does with its own handle.
    FakeSDL() : realLibrary_(new SDLLibrary()), real(realLibrary_->functions) { current() = this; }
    ~FakeSDL()
    {
        for (SDL_Surface* surface : windowSurfaces)
            real.SDL_FreeSurface(surface);
        current() = nullptr;
    }
    FakeSDL(FakeSDL const&) = delete;
    FakeSDL& operator=(FakeSDL const&) = delete;

    /// A library bound to the real SDL whose window and event functions are
    /// this fake's.
    std::unique_ptr<SDLLibrary> library()
    {
        std::unique_ptr<SDLLibrary> library(new SDLLibrary());
        SDLFunctions& fn = library->functions;
        fn.SDL_Init = &Init;
        fn.SDL_Quit = &Quit;
        fn.SDL_GetError = &GetError;
        fn.SDL_GetWindowWMInfo = &GetWindowWMInfo;
        fn.SDL_CreateWindow = &CreateWindow;
        fn.SDL_CreateRenderer = &CreateRenderer;
        fn.SDL_CreateTexture = &CreateTexture;
        fn.SDL_GetWindowID = &GetWindowID;
        fn.SDL_GetWindowFlags = &GetWindowFlags;
        fn.SDL_DestroyWindow = &DestroyWindow;
        fn.SDL_DestroyRenderer = &DestroyRenderer;
        fn.SDL_DestroyTexture = &DestroyTexture;
        fn.SDL_SetRelativeMouseMode = &SetRelativeMouseMode;
        fn.SDL_RenderCopy = &RenderCopy;
        fn.SDL_UpdateTexture = &UpdateTexture;
        fn.SDL_RenderPresent = &RenderPresent;
        fn.SDL_GetWindowPixelFormat = &GetWindowPixelFormat;
        fn.SDL_GetWindowSurface = &GetWindowSurface;
        fn.SDL_PeepEvents = &PeepEvents;
        fn.SDL_PumpEvents = &PumpEvents;
        fn.SDL_ShowCursor = &ShowCursor;
        fn.SDL_FreeSurface = &FreeSurface;
        fn.SDL_LockSurface = &LockSurface;
        fn.SDL_UnlockSurface = &UnlockSurface;
        fn.SDL_PollEvent = &PollEvent;
        return library;
    }

    /// Frees the window surfaces made so far (SDL frees a window's surface
    /// with the window; the fake frees them here or when it goes). For a fake
    /// that serves many back ends in turn, once each is gone.
    void releaseWindowSurfaces()
    {
        for (SDL_Surface* surface : windowSurfaces)
            real.SDL_FreeSurface(surface);
        windowSurfaces.clear();
    }

    /// Calls recorded since the last take, then forgotten.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    /// The surface of the newest window; null before one was made.
    SDL_Surface* surface() const { return windowSurfaces.empty() ? nullptr : windowSurfaces.back(); }
    Uint32 pixel(int x, int y) const
    {
        SDL_Surface* s = surface();
        return static_cast<Uint32 const*>(s->pixels)[y * s->pitch / 4 + x];
    }

    void pushKey(Uint32 type, int scancode)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = kWindowId;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        events.push_back(e);
    }
    void pushMotion(int x, int y, int xrel, int yrel, Uint32 windowId = kWindowId)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        events.push_back(e);
    }
    void pushButton(Uint32 type, int x, int y, int button)
    {
        SDL_Event e = {};
        e.type = type;
        e.button.windowID = kWindowId;
        e.button.x = x;
        e.button.y = y;
        e.button.button = static_cast<Uint8>(button);
        events.push_back(e);
    }
    void pushWindow(Uint8 sub, Uint32 windowId = kWindowId)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = sub;
        events.push_back(e);
    }
    void pushType(Uint32 type)
    {
        SDL_Event e = {};
        e.type = type;
        events.push_back(e);
    }

    // Script.
    int initResult = 0;
    /// The step that fails: "window", "renderer", "texture", "surface" or empty.
    std::string failAt;
    int peekResult = 1;  ///< used when not 1 (0 forces an empty queue)
    Uint32 windowFlags = 0x604;
    std::deque<SDL_Event> events;

    // Observations.
    std::vector<std::string> calls;
    bool signalsHeldDuringInit = false;
    int wmInfoVersion = -1;
    int freedSurfaces = 0;

private:
    std::unique_ptr<SDLLibrary> realLibrary_;

public:
    SDLFunctions const real;

private:
    static FakeSDL*& current()
    {
        static FakeSDL* fake = nullptr;
        return fake;
    }
    static FakeSDL& self() { return *current(); }
    static void record(char const* format, ...) __attribute__((format(printf, 1, 2)))
    {
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        self().calls.emplace_back(line);
    }
    static bool failing(char const* step) { return self().failAt == step; }
    static SDL_Window* windowHandle() { return reinterpret_cast<SDL_Window*>(0x1000); }
    static SDL_Renderer* rendererHandle() { return reinterpret_cast<SDL_Renderer*>(0x2000); }
    static SDL_Texture* textureHandle() { return reinterpret_cast<SDL_Texture*>(0x3000); }

    static int SDLCALL Init(Uint32 flags)
    {
        struct sigaction action;
        sigaction(SIGINT, nullptr, &action);
        bool held = action.sa_handler != SIG_DFL;
        sigaction(SIGTERM, nullptr, &action);
        self().signalsHeldDuringInit = held && action.sa_handler != SIG_DFL;
        record("SDL_Init(0x%x)", flags);
        return self().initResult;
    }
    static void SDLCALL Quit() { record("SDL_Quit()"); }
    static char const* SDLCALL GetError() { return "scripted failure"; }
    static SDL_bool SDLCALL GetWindowWMInfo(SDL_Window*, SDLWindowInfo* info)
    {
        self().wmInfoVersion = info->version.major * 10000 + info->version.minor * 100 + info->version.patch;
        return SDL_FALSE;
    }
    static SDL_Window* SDLCALL CreateWindow(char const* title, int x, int y, int w, int h, Uint32 flags)
    {
        record("SDL_CreateWindow(%s, 0x%x, 0x%x, %d, %d, 0x%x)", title, x, y, w, h, flags);
        if (failing("window"))
            return nullptr;
        self().windowWidth = w;
        self().windowHeight = h;
        return windowHandle();
    }
    static SDL_Renderer* SDLCALL CreateRenderer(SDL_Window*, int index, Uint32 flags)
    {
        record("SDL_CreateRenderer(%d, %u)", index, flags);
        return failing("renderer") ? nullptr : rendererHandle();
    }
    static SDL_Texture* SDLCALL CreateTexture(SDL_Renderer*, Uint32 format, int access, int w, int h)
    {
        record("SDL_CreateTexture(0x%x, %d, %d, %d)", format, access, w, h);
        return failing("texture") ? nullptr : textureHandle();
    }
    static Uint32 SDLCALL GetWindowID(SDL_Window*) { return kWindowId; }
    static Uint32 SDLCALL GetWindowFlags(SDL_Window*) { return self().windowFlags; }
    static void SDLCALL DestroyWindow(SDL_Window*) { record("SDL_DestroyWindow()"); }
    static void SDLCALL DestroyRenderer(SDL_Renderer*) { record("SDL_DestroyRenderer()"); }
    static void SDLCALL DestroyTexture(SDL_Texture*) { record("SDL_DestroyTexture()"); }
    static int SDLCALL SetRelativeMouseMode(SDL_bool on)
    {
        record("SDL_SetRelativeMouseMode(%d)", on);
        return 0;
    }
    static int SDLCALL RenderCopy(SDL_Renderer*, SDL_Texture*, SDL_Rect const* from, SDL_Rect const* to)
    {
        record("SDL_RenderCopy(%d %d %d %d, %d %d %d %d)", from->x, from->y, from->w, from->h, to->x, to->y, to->w,
               to->h);
        return 0;
    }
    static int SDLCALL UpdateTexture(SDL_Texture*, SDL_Rect const* rect, void const* pixels, int pitch)
    {
        record("SDL_UpdateTexture(%s, %s, %d)", rect == nullptr ? "all" : "part",
               self().surface() != nullptr && pixels == self().surface()->pixels ? "surface" : "other", pitch);
        return 0;
    }
    static void SDLCALL RenderPresent(SDL_Renderer*) { record("SDL_RenderPresent()"); }
    static Uint32 SDLCALL GetWindowPixelFormat(SDL_Window*) { return kFormat; }
    static SDL_Surface* SDLCALL GetWindowSurface(SDL_Window*)
    {
        record("SDL_GetWindowSurface()");
        if (failing("surface"))
            return nullptr;
        FakeSDL& fake = self();
        SDL_Surface* surface = fake.real.SDL_CreateRGBSurface(0, fake.windowWidth, fake.windowHeight, 32, 0x00FF0000,
                                                              0x0000FF00, 0x000000FF, 0);
        fake.windowSurfaces.push_back(surface);
        return surface;
    }
    static int SDLCALL PeepEvents(SDL_Event* out, int count, SDL_eventaction action, Uint32 first, Uint32 last)
    {
        FakeSDL& fake = self();
        if (count != 1 || action != SDL_PEEKEVENT || first != 0 || last != 0xFFFF)
            record("SDL_PeepEvents(unexpected %d %d 0x%x 0x%x)", count, action, first, last);
        if (fake.peekResult != 1)
            return fake.peekResult;
        if (fake.events.empty())
            return 0;
        *out = fake.events.front();
        return 1;
    }
    static void SDLCALL PumpEvents() {}
    static int SDLCALL ShowCursor(int toggle)
    {
        record("SDL_ShowCursor(%d)", toggle);
        return 0;
    }
    static void SDLCALL FreeSurface(SDL_Surface* surface)
    {
        ++self().freedSurfaces;
        self().real.SDL_FreeSurface(surface);
    }
    static int SDLCALL LockSurface(SDL_Surface* surface)
    {
        record("SDL_LockSurface()");
        return self().real.SDL_LockSurface(surface);
    }
    static void SDLCALL UnlockSurface(SDL_Surface* surface)
    {
        record("SDL_UnlockSurface()");
        self().real.SDL_UnlockSurface(surface);
    }
    static int SDLCALL PollEvent(SDL_Event* out)
    {
        FakeSDL& fake = self();
        if (fake.events.empty())
            return 0;
        *out = fake.events.front();
        fake.events.pop_front();
        return 1;
    }

    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<SDL_Surface*> windowSurfaces;
};

}  // namespace display_test

#endif
