#ifndef PLATFORM_DISPLAY_XDISPLAYWATCH_H
#define PLATFORM_DISPLAY_XDISPLAYWATCH_H

/// Keeps a broken connection to the X server from ending the process.
///
/// The X library answers a broken connection (the server ended, the socket
/// closed) inside whatever call met it: its I/O error handler prints its own
/// text and then its exit handler calls exit(1), so nothing of the run's end
/// (images, recordings, statistics) would happen. SDL reaches X through that
/// library, which it loads at run time by name; the watch loads the same
/// library and takes both handlers over for the display SDL opened: the call
/// that met the error returns, and the display counts as lost from then on.
/// Its owner must call nothing that reaches X again (SDL's shutdown included)
/// and ends the run itself.
///
/// Taking over needs XSetIOErrorExitHandler (libX11 1.7 or later): before
/// it, the exit could not be refused, and a display keeps the library's own
/// answer. Without the X library nothing changes.
///
/// The process has one X library and SDL one connection at a time, so the
/// state is process-wide, and a lost display stays lost. prepare and watch
/// run on the thread that calls SDL, and so do the handlers (on the thread
/// that met the error); lost may be asked from any thread.
class XDisplayWatch
{
public:
    /// Loads the X library and installs the process-wide I/O error handler,
    /// once per process. Call before SDL opens its display.
    static void prepare();
    /// Takes over the I/O errors of `display` (an X `Display*`, as SDL's
    /// window information gives it) until another display is watched.
    static void watch(void* display);
    /// True once the connection of a watched display broke.
    static bool lost();
};

#endif
