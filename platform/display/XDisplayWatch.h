#ifndef PLATFORM_DISPLAY_XDISPLAYWATCH_H
#define PLATFORM_DISPLAY_XDISPLAYWATCH_H

/// Keeps the end of SDL's X display from ending the process.
///
/// The X library answers trouble with a display inside whatever call met it,
/// and by default ends the process there: a broken connection (the server
/// ended, the socket closed) through its I/O error handler, which prints its
/// own text, and then its exit handler, which calls exit(1); a request the
/// server refused (as it does while it ends and destroys the window) through
/// its error handler, which prints the error and calls exit(1). Nothing of
/// the run's end (images, recordings, statistics) would happen. SDL reaches X
/// through that library, which it loads at run time by name; the watch loads
/// the same library and takes the three handlers over for the display SDL
/// opened: the call that met the trouble returns, and the display counts as
/// lost from then on. Its owner must call nothing that reaches X again (SDL's
/// shutdown included) and ends the run itself. Other displays keep the
/// answers they had.
///
/// Taking over needs XSetIOErrorExitHandler (libX11 1.7 or later): before
/// it, the exit could not be refused, and a display keeps the library's own
/// answers. Without the X library nothing changes.
///
/// The process has one X library and SDL one connection at a time, so the
/// state is process-wide, and a lost display stays lost. prepare and watch
/// run on the thread that calls SDL, and so do the handlers (on the thread
/// that met the trouble); lost may be asked from any thread.
class XDisplayWatch
{
public:
    /// Loads the X library and installs the process-wide error handlers,
    /// once per process. Call before SDL opens its display.
    static void prepare();
    /// Takes over the errors of `display` (an X `Display*`, as SDL's window
    /// information gives it) until another display is watched.
    static void watch(void* display);
    /// True once a watched display broke its connection or refused a
    /// request.
    static bool lost();
};

#endif
