#ifndef PLATFORM_DISPLAY_SDLLIBRARY_H
#define PLATFORM_DISPLAY_SDLLIBRARY_H

// The run-time binding of SDL2. SDL is never linked: its headers give the
// types, and each function is looked up by name when the library loads.

#include "Framework/zg/support/OSLibrary.h"

#include <SDL2/SDL.h>
#include <memory>
#include <string>

/// SDL's window-manager record as far as the back end reads it: the version
/// it asks for, the window system SDL runs on and, for X11, the display
/// connection; the rest is room for what SDL writes.
struct SDLWindowInfo
{
    /// The subsystem value of X11.
    static constexpr int kX11 = 2;

    SDL_version version;
    int subsystem;
    union
    {
        /// The X11 `Display*`, followed by the window.
        void* x11Display;
        unsigned char room[248];
    } info;
};

/// Every function of the table, in table order: X(name, checked at start-up).
#define SDL_LIBRARY_FUNCTIONS(X)                                                                                       \
    X(SDL_Init, true)                                                                                                  \
    X(SDL_Quit, true)                                                                                                  \
    X(SDL_GetError, true)                                                                                              \
    X(SDL_RWFromFile, true)                                                                                            \
    X(SDL_GetWindowWMInfo, false)                                                                                      \
    X(SDL_CreateWindow, true)                                                                                          \
    X(SDL_CreateRenderer, true)                                                                                        \
    X(SDL_CreateTexture, true)                                                                                         \
    X(SDL_GetWindowID, true)                                                                                           \
    X(SDL_GetWindowFlags, true)                                                                                        \
    X(SDL_HideWindow, true)                                                                                            \
    X(SDL_CreateTextureFromSurface, true)                                                                              \
    X(SDL_DestroyWindow, true)                                                                                         \
    X(SDL_DestroyRenderer, true)                                                                                       \
    X(SDL_DestroyTexture, true)                                                                                        \
    X(SDL_SetRelativeMouseMode, true)                                                                                  \
    X(SDL_RenderCopy, true)                                                                                            \
    X(SDL_UpdateTexture, true)                                                                                         \
    X(SDL_RenderPresent, true)                                                                                         \
    X(SDL_GetWindowPixelFormat, true)                                                                                  \
    X(SDL_ConvertSurface, true)                                                                                        \
    X(SDL_GetWindowSurface, true)                                                                                      \
    X(SDL_PeepEvents, true)                                                                                            \
    X(SDL_PumpEvents, true)                                                                                            \
    X(SDL_UpperBlit, true)                                                                                             \
    X(SDL_ShowCursor, true)                                                                                            \
    X(SDL_CreateRGBSurface, true)                                                                                      \
    X(SDL_CreateRGBSurfaceFrom, true)                                                                                  \
    X(SDL_LoadBMP_RW, true)                                                                                            \
    X(SDL_MapRGB, true)                                                                                                \
    X(SDL_SetColorKey, true)                                                                                           \
    X(SDL_FillRect, true)                                                                                              \
    X(SDL_PollEvent, true)                                                                                             \
    X(SDL_LockSurface, true)                                                                                           \
    X(SDL_UnlockSurface, true)                                                                                         \
    X(SDL_FreeSurface, true)                                                                                           \
    X(SDL_OpenAudio, true)                                                                                             \
    X(SDL_CloseAudio, true)                                                                                            \
    X(SDL_PauseAudio, true)

/// One pointer per function; null when the library or the function is
/// missing, and every caller skips a null entry.
struct SDLFunctions
{
    using SDL_GetWindowWMInfo_t = SDL_bool(SDLCALL*)(SDL_Window*, SDLWindowInfo*);
    decltype(&::SDL_Init) SDL_Init;
    decltype(&::SDL_Quit) SDL_Quit;
    decltype(&::SDL_GetError) SDL_GetError;
    decltype(&::SDL_RWFromFile) SDL_RWFromFile;
    SDL_GetWindowWMInfo_t SDL_GetWindowWMInfo;
    decltype(&::SDL_CreateWindow) SDL_CreateWindow;
    decltype(&::SDL_CreateRenderer) SDL_CreateRenderer;
    decltype(&::SDL_CreateTexture) SDL_CreateTexture;
    decltype(&::SDL_GetWindowID) SDL_GetWindowID;
    decltype(&::SDL_GetWindowFlags) SDL_GetWindowFlags;
    decltype(&::SDL_HideWindow) SDL_HideWindow;
    decltype(&::SDL_CreateTextureFromSurface) SDL_CreateTextureFromSurface;
    decltype(&::SDL_DestroyWindow) SDL_DestroyWindow;
    decltype(&::SDL_DestroyRenderer) SDL_DestroyRenderer;
    decltype(&::SDL_DestroyTexture) SDL_DestroyTexture;
    decltype(&::SDL_SetRelativeMouseMode) SDL_SetRelativeMouseMode;
    decltype(&::SDL_RenderCopy) SDL_RenderCopy;
    decltype(&::SDL_UpdateTexture) SDL_UpdateTexture;
    decltype(&::SDL_RenderPresent) SDL_RenderPresent;
    decltype(&::SDL_GetWindowPixelFormat) SDL_GetWindowPixelFormat;
    decltype(&::SDL_ConvertSurface) SDL_ConvertSurface;
    decltype(&::SDL_GetWindowSurface) SDL_GetWindowSurface;
    decltype(&::SDL_PeepEvents) SDL_PeepEvents;
    decltype(&::SDL_PumpEvents) SDL_PumpEvents;
    decltype(&::SDL_UpperBlit) SDL_UpperBlit;
    decltype(&::SDL_ShowCursor) SDL_ShowCursor;
    decltype(&::SDL_CreateRGBSurface) SDL_CreateRGBSurface;
    decltype(&::SDL_CreateRGBSurfaceFrom) SDL_CreateRGBSurfaceFrom;
    decltype(&::SDL_LoadBMP_RW) SDL_LoadBMP_RW;
    decltype(&::SDL_MapRGB) SDL_MapRGB;
    decltype(&::SDL_SetColorKey) SDL_SetColorKey;
    decltype(&::SDL_FillRect) SDL_FillRect;
    decltype(&::SDL_PollEvent) SDL_PollEvent;
    decltype(&::SDL_LockSurface) SDL_LockSurface;
    decltype(&::SDL_UnlockSurface) SDL_UnlockSurface;
    decltype(&::SDL_FreeSurface) SDL_FreeSurface;
    decltype(&::SDL_OpenAudio) SDL_OpenAudio;
    decltype(&::SDL_CloseAudio) SDL_CloseAudio;
    decltype(&::SDL_PauseAudio) SDL_PauseAudio;
};

/// The library handle, the folder of the module holding the back end, and
/// the function table. Made and used on the simulation thread.
class SDLLibrary
{
public:
    /// Loads the library the framework's way (module folder, executable
    /// folder, plain name). Only "SDL2.dll" falls back to the SDL runtime's
    /// own file name, so that a machine without the development files still
    /// gets a window. Missing pieces are reported on stderr.
    explicit SDLLibrary(std::string const& fileName = "SDL2.dll");
    /// A library left unloaded on purpose (no host display to open a window
    /// on): every function null, nothing reported.
    static std::unique_ptr<SDLLibrary> withheld();
    ~SDLLibrary();
    SDLLibrary(SDLLibrary const&) = delete;
    SDLLibrary& operator=(SDLLibrary const&) = delete;

    os_library_t handle() const { return handle_; }
    /// True for a library made by withheld().
    bool isWithheld() const { return withheld_; }
    /// Ends with "/"; empty when the library did not load.
    std::string const& folder() const { return folder_; }

    /// Public so that a test may replace entries before the back end starts.
    SDLFunctions functions;
    /// SDL_GetCurrentVideoDriver, outside the table: looked up without a
    /// report, since the back end only uses it to tell SDL's windowless
    /// drivers from a real window. Null when missing.
    char const*(SDLCALL* currentVideoDriver)();

private:
    struct Withheld
    {};
    explicit SDLLibrary(Withheld);

    bool withheld_ = false;
    os_library_t handle_;
    std::string folder_;
};

#endif
