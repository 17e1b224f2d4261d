/*
 * Loads the SDL2 library at run time and fills a table of function pointers from it by name. A
 * failed load ends early and leaves the table null, while a missing function costs only its own
 * entry. The withheld form builds the same object without loading anything.
 */
#include "platform/display/SDLLibrary.h"

#include "platform/display/Messages.h"

#include <cstdio>
#include <sstream>

namespace {

/// An address inside this module, for the loader's module-folder search.
char const kModuleAnchor = 0;

}  // namespace

// Value-initialising `functions` sets every entry to null.
SDLLibrary::SDLLibrary(Withheld) : functions(), currentVideoDriver(nullptr), withheld_(true), handle_(nullptr) {}

std::unique_ptr<SDLLibrary> SDLLibrary::withheld()
{
    return std::unique_ptr<SDLLibrary>(new SDLLibrary(Withheld()));
}

SDLLibrary::SDLLibrary(std::string const& fileName) : functions(), currentVideoDriver(nullptr), handle_(nullptr)
{
    std::ostringstream diagnostics;
    handle_ = os_load_library(&kModuleAnchor, fileName, diagnostics, false);
    // The second attempt writes nothing to `diagnostics`, so if both fail, the message printed is
    // that of the first.
    if (handle_ == nullptr && fileName == "SDL2.dll")
        handle_ = os_load_library_by_name("libSDL2-2.0.so.0");
    if (handle_ == nullptr) {
        std::fprintf(stderr, display::msg::kLoaderError, diagnostics.str().c_str());
        std::fflush(stderr);
        return;
    }
    os_get_module_dir(&kModuleAnchor, &folder_);
// The entry's name serves as both the table member and the symbol looked up, so it must be spelled
// exactly as SDL exports it.
#define SDL_LIBRARY_LOOKUP(name, checked)                                                                              \
    functions.name = reinterpret_cast<decltype(functions.name)>(os_get_proc_address(handle_, #name));                  \
    if (functions.name == nullptr) {                                                                                   \
        std::fprintf(stderr, display::msg::kUnresolvedSymbol, #name);                                                  \
        std::fflush(stderr);                                                                                           \
    }
    SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_LOOKUP)
#undef SDL_LIBRARY_LOOKUP
    currentVideoDriver =
        reinterpret_cast<decltype(currentVideoDriver)>(os_get_proc_address(handle_, "SDL_GetCurrentVideoDriver"));
}

// Pointers taken from the table must not be called after this.
SDLLibrary::~SDLLibrary()
{
    if (handle_ != nullptr)
        os_free_library(handle_);
}
