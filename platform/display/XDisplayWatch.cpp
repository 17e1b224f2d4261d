#include "platform/display/XDisplayWatch.h"

#include "Framework/zg/support/OSLibrary.h"

#include <atomic>
#include <mutex>

namespace x_display_watch_detail {

// The X library's handler types and setters, a `Display*` and an
// `XErrorEvent*` as opaque pointers: no X header is needed, and the library
// is found at run time.
using ErrorHandler = int (*)(void* display, void* error);
using IOErrorHandler = int (*)(void* display);
using IOErrorExitHandler = void (*)(void* display, void* data);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler handler);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler handler);
using SetIOErrorExitHandler = void (*)(void* display, IOErrorExitHandler handler, void* data);
using UnlockDisplay = int (*)(void* display);

/// The library's file name, as SDL loads it.
constexpr char kLibraryName[] = "libX11.so.6";

struct State
{
    /// Written once by prepare, before any handler is installed.
    SetErrorHandler setErrorHandler = nullptr;
    SetIOErrorHandler setIOErrorHandler = nullptr;
    SetIOErrorExitHandler setIOErrorExitHandler = nullptr;
    UnlockDisplay unlockDisplay = nullptr;
    /// The process-wide handlers in place before ours: they answer for the
    /// displays not watched.
    std::atomic<ErrorHandler> previousError{nullptr};
    std::atomic<IOErrorHandler> previousIOError{nullptr};
    std::atomic<void*> watched{nullptr};
    std::atomic<bool> lost{false};
};

State& state()
{
    static State shared;
    return shared;
}

bool watched(void* display)
{
    return display != nullptr && display == state().watched.load();
}

// Called by the library for every request a server refused. The watched
// display is of no more use (its server refuses what the window needs, as
// when it ends): lost; the library goes on as after any handler that
// returns.
int onError(void* display, void* error)
{
    State& s = state();
    if (watched(display)) {
        s.lost.store(true);
        return 0;
    }
    ErrorHandler const previous = s.previousError.load();
    return previous != nullptr ? previous(display, error) : 0;
}

// Called by the library for every broken connection, before the display's
// exit handler. For the watched display it only returns: the exit handler,
// ours too, comes next.
int onIOError(void* display)
{
    State& s = state();
    if (watched(display))
        return 0;
    IOErrorHandler const previous = s.previousIOError.load();
    return previous != nullptr ? previous(display) : 0;
}

// The watched display's exit handler: returning keeps the process; the call
// that met the error returns to SDL and every later one fails at once.
void onIOErrorExit(void* display, void* /*data*/)
{
    State& s = state();
    s.lost.store(true);
    // Before the exit handler the library takes the display's user lock for
    // this thread, expecting it to run the process's exit. The process goes
    // on: the lock is given back, or any other thread's later use of the
    // display (the GL library's clean-up at exit) would wait for it for ever.
    s.unlockDisplay(display);
}

/// Puts our process-wide handlers in place; whatever replaced one since
/// (SDL installs its own error handler) answers for the other displays.
void takeHandlers()
{
    State& s = state();
    ErrorHandler const error = s.setErrorHandler(&onError);
    if (error != &onError)
        s.previousError.store(error);
    IOErrorHandler const io = s.setIOErrorHandler(&onIOError);
    if (io != &onIOError)
        s.previousIOError.store(io);
}

}  // namespace x_display_watch_detail

void XDisplayWatch::prepare()
{
    namespace detail = x_display_watch_detail;
    static std::once_flag once;
    std::call_once(once, [] {
        detail::State& s = detail::state();
        // Kept loaded for the life of the process: its handlers point here.
        os_library_t const library = os_load_library_by_name(detail::kLibraryName);
        if (library == nullptr)
            return;
        auto lookUp = [library](char const* name) { return os_get_proc_address(library, name); };
        auto const setError = reinterpret_cast<detail::SetErrorHandler>(lookUp("XSetErrorHandler"));
        auto const setIOError = reinterpret_cast<detail::SetIOErrorHandler>(lookUp("XSetIOErrorHandler"));
        auto const setIOErrorExit = reinterpret_cast<detail::SetIOErrorExitHandler>(lookUp("XSetIOErrorExitHandler"));
        auto const unlockDisplay = reinterpret_cast<detail::UnlockDisplay>(lookUp("XUnlockDisplay"));
        if (setError == nullptr || setIOError == nullptr || setIOErrorExit == nullptr || unlockDisplay == nullptr) {
            os_free_library(library);
            return;
        }
        s.setErrorHandler = setError;
        s.setIOErrorHandler = setIOError;
        s.setIOErrorExitHandler = setIOErrorExit;
        s.unlockDisplay = unlockDisplay;
        detail::takeHandlers();
    });
}

void XDisplayWatch::watch(void* display)
{
    namespace detail = x_display_watch_detail;
    detail::State& s = detail::state();
    if (display == nullptr || s.setIOErrorExitHandler == nullptr)
        return;
    s.watched.store(display);
    s.setIOErrorExitHandler(display, &detail::onIOErrorExit, nullptr);
    detail::takeHandlers();
}

bool XDisplayWatch::lost()
{
    return x_display_watch_detail::state().lost.load();
}
