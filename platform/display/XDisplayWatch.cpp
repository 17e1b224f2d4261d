#include "platform/display/XDisplayWatch.h"

#include "Framework/zg/support/OSLibrary.h"

#include <atomic>
#include <mutex>

namespace x_display_watch_detail {

// The X library's handler types and setters, a `Display*` as an opaque
// pointer: no X header is needed, and the library is found at run time.
using IOErrorHandler = int (*)(void* display);
using IOErrorExitHandler = void (*)(void* display, void* data);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler handler);
using SetIOErrorExitHandler = void (*)(void* display, IOErrorExitHandler handler, void* data);
using UnlockDisplay = int (*)(void* display);

/// The library's file name, as SDL loads it.
constexpr char kLibraryName[] = "libX11.so.6";

struct State
{
    /// Written once by prepare, before any handler is installed.
    SetIOErrorHandler setHandler = nullptr;
    SetIOErrorExitHandler setExitHandler = nullptr;
    UnlockDisplay unlockDisplay = nullptr;
    /// The handler in place before ours: it answers for displays not watched.
    std::atomic<IOErrorHandler> previous{nullptr};
    std::atomic<void*> watched{nullptr};
    std::atomic<bool> lost{false};
};

State& state()
{
    static State shared;
    return shared;
}

// Called by the library for every broken connection, before the display's
// exit handler. For the watched display it only returns: the exit handler,
// ours too, comes next. Any other display gets the answer it had before.
int onIOError(void* display)
{
    State& s = state();
    if (display != nullptr && display == s.watched.load())
        return 0;
    IOErrorHandler const previous = s.previous.load();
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
        auto const setHandler =
            reinterpret_cast<detail::SetIOErrorHandler>(os_get_proc_address(library, "XSetIOErrorHandler"));
        auto const setExitHandler =
            reinterpret_cast<detail::SetIOErrorExitHandler>(os_get_proc_address(library, "XSetIOErrorExitHandler"));
        auto const unlockDisplay =
            reinterpret_cast<detail::UnlockDisplay>(os_get_proc_address(library, "XUnlockDisplay"));
        if (setHandler == nullptr || setExitHandler == nullptr || unlockDisplay == nullptr) {
            os_free_library(library);
            return;
        }
        s.setHandler = setHandler;
        s.setExitHandler = setExitHandler;
        s.unlockDisplay = unlockDisplay;
        s.previous.store(setHandler(&detail::onIOError));
    });
}

void XDisplayWatch::watch(void* display)
{
    namespace detail = x_display_watch_detail;
    detail::State& s = detail::state();
    if (display == nullptr || s.setExitHandler == nullptr)
        return;
    s.watched.store(display);
    s.setExitHandler(display, &detail::onIOErrorExit, nullptr);
    // Whoever replaced the process-wide handler since (SDL may install its
    // own) keeps answering for the other displays.
    detail::IOErrorHandler const current = s.setHandler(&detail::onIOError);
    if (current != &detail::onIOError)
        s.previous.store(current);
}

bool XDisplayWatch::lost()
{
    return x_display_watch_detail::state().lost.load();
}
