#ifndef BENCH_PLATFORM_SDLWINDOWS_H
#define BENCH_PLATFORM_SDLWINDOWS_H

#include <cstdint>
#include <dlfcn.h>

namespace platform_bench {

/// Whether SDL, as the dashboard loaded it into this process, holds a
/// window: the dashboard opened its window instead of running on without
/// one. Asked while the simulation is stopped.
inline bool sdlHoldsWindow()
{
    void* const sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl == nullptr)
        return false;
    using WindowFromId = void* (*)(std::uint32_t);
    auto const windowFromId = reinterpret_cast<WindowFromId>(dlsym(sdl, "SDL_GetWindowFromID"));
    bool found = false;
    // SDL numbers its windows from 1; the dashboard makes one, and makes it
    // again when its LCD's size changes.
    for (std::uint32_t id = 1; windowFromId != nullptr && id <= 16 && !found; ++id)
        found = windowFromId(id) != nullptr;
    dlclose(sdl);
    return found;
}

}  // namespace platform_bench

#endif
