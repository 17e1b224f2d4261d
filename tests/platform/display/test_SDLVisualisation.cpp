// The SDL back end through a recording fake of its function table: the exact
// SDL calls, the open and closed states, events and the pixels it draws.

#include "platform/display/SDLVisualisation.h"

#include "FakeSDL.h"
#include "tests/support/ProcessMaps.h"
#include "tests/support/ScopedEnv.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using display_test::FakeSDL;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The order matters, because the expected error text is built from this list and compared as one
// string.
std::vector<std::string> const kCheckedFunctions = {
    "SDL_Init",
    "SDL_Quit",
    "SDL_GetError",
    "SDL_RWFromFile",
    "SDL_CreateWindow",
    "SDL_CreateRenderer",
    "SDL_CreateTexture",
    "SDL_GetWindowID",
    "SDL_GetWindowFlags",
    "SDL_HideWindow",
    "SDL_CreateTextureFromSurface",
    "SDL_DestroyWindow",
    "SDL_DestroyRenderer",
    "SDL_DestroyTexture",
    "SDL_SetRelativeMouseMode",
    "SDL_RenderCopy",
    "SDL_UpdateTexture",
    "SDL_RenderPresent",
    "SDL_GetWindowPixelFormat",
    "SDL_ConvertSurface",
    "SDL_GetWindowSurface",
    "SDL_PeepEvents",
    "SDL_PumpEvents",
    "SDL_UpperBlit",
    "SDL_ShowCursor",
    "SDL_CreateRGBSurface",
    "SDL_CreateRGBSurfaceFrom",
    "SDL_LoadBMP_RW",
    "SDL_MapRGB",
    "SDL_SetColorKey",
    "SDL_FillRect",
    "SDL_PollEvent",
    "SDL_LockSurface",
    "SDL_UnlockSurface",
    "SDL_FreeSurface",
    "SDL_OpenAudio",
    "SDL_CloseAudio",
    "SDL_PauseAudio",
};

std::string missingLines()
{
    std::string lines;
    for (std::string const& name : kCheckedFunctions)
        lines += "##########----- Error loading sdl function " + name + "()\n";
    return lines;
}

// Just the handler is compared, not the mask or flags, which is enough to tell whether SDL has
// replaced it.
struct SignalState
{
    void (*handler)(int);
    bool operator==(SignalState const& other) const { return handler == other.handler; }
};

SignalState signalState(int signal)
{
    // With a null new action, sigaction only reads the current one, so asking changes nothing.
    struct sigaction action;
    sigaction(signal, nullptr, &action);
    return {action.sa_handler};
}

// A handler of the test's own differs from the default and from ignore, so a reset to either of
// those would be noticed.
void someHandler(int) {}

}  // namespace

TEST(SDLVisualisationClosed, MissingLibraryGivesLoaderTextAndEveryFunctionThenStaysHarmless)
{
    CaptureStderr();
    SDLVisualisation back(std::unique_ptr<SDLLibrary>(new SDLLibrary("NoSuchSDL.dll")), "Title");
    std::string const err = GetCapturedStderr();
    std::string const lines = missingLines();
    // The system loader's message comes first and its wording varies, so the fixed lines are
    // matched from the end. What is left in front is checked for the library's name and its count
    // of lines.
    ASSERT_GE(err.size(), lines.size());
    EXPECT_EQ(err.substr(err.size() - lines.size()), lines);
    std::string const loader = err.substr(0, err.size() - lines.size());
    EXPECT_NE(loader.find("NoSuchSDL"), std::string::npos) << loader;
    EXPECT_EQ(std::count(loader.begin(), loader.end(), '\n'), 3) << loader;
    EXPECT_FALSE(back.isOpen());

    // This second capture spans every call made on the closed back end, up to the last delete.
    CaptureStderr();
    back.openWindow(320, 200, 24);
    VisRenderRegion* region = back.newRenderRegion();
    region->show(true);
    region->place(0, 0, 100, 50);
    EXPECT_EQ(region->lockPixels(), nullptr);
    region->unlockPixels();
    region->markDirty(0, 0, 10, 10);
    EXPECT_EQ(region->colour(1, 2, 3), 0u);
    region->fill(0, 0, 0, 10, 10);
    // Drawing on a closed back end returns x unchanged, 10 here, where an open one would return 10
    // + 3 * 6 = 28.
    EXPECT_EQ(region->drawText(1, 2, "abc", 10, 0), 10);
    EXPECT_EQ(region->textWidth("abc"), 0);
    // The closed results differ: this call gives an image without a surface, while the keyed
    // reader and createImage give null. Callers cannot take a non-null image as proof that there
    // are pixels.
    VisImage* file = back.readBitmapFile("any.bmp");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->body->surface, nullptr);
    EXPECT_EQ(back.readBitmapFileKeyed("any.bmp", 1, 2, 3), nullptr);
    uint32_t const pixels[4] = {1, 2, 3, 4};
    EXPECT_EQ(back.createImage(2, 2, pixels), nullptr);
    VisImage* cut = back.cutImage(file, 1, 1, 2, 2);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->x, 1);
    // The parent goes first on purpose. The cut must stay usable for drawing and as a backdrop
    // until it is dropped itself.
    back.dropImage(file);
    region->drawImage(cut, 0, 0);
    back.setBackdrop(cut, 0, 0);
    back.dropImage(cut);
    VisPushButtonRegion* button = back.newPushButtonRegion();
    button->setNormalImage(nullptr);
    button->setKeyCode(5);
    button->show(true);
    button->place(0, 0, 10, 10);
    EXPECT_FALSE(back.grabPointer(region));
    back.releasePointer();
    VisEvent event;
    EXPECT_FALSE(back.nextEvent(&event));
    // Restarting does not bring a back end without its library to life.
    back.restartDisplay();
    EXPECT_FALSE(back.isOpen());
    EXPECT_FALSE(back.quitRequested());
    delete button;
    delete region;
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(SDLVisualisationClosed, LibraryWithoutTheFunctionsNamesEachUnresolvedSymbol)
{
    // zlib loads but exports no SDL function, so the failure moves from loading the library to
    // resolving each name.
    CaptureStderr();
    SDLVisualisation back(std::unique_ptr<SDLLibrary>(new SDLLibrary("libz.so.1")), "Title");
    std::string const err = GetCapturedStderr();
    std::string expected;
    for (std::string const& name : kCheckedFunctions) {
        expected += "##########----- Could not resolve symbol '" + name + "'\n";
        // SDL_GetWindowWMInfo is looked up right after SDL_RWFromFile, but it is not among the
        // checked functions. It therefore has a resolve message and no line in the closing list.
        if (name == "SDL_RWFromFile")
            expected += "##########----- Could not resolve symbol 'SDL_GetWindowWMInfo'\n";
    }
    // All names are resolved before the first check is reported, so the two groups of lines do not
    // interleave.
    expected += missingLines();
    EXPECT_EQ(err, expected);
    EXPECT_FALSE(back.isOpen());
}

TEST(SDLVisualisationClosed, VideoDriverNoneClosesSilentlyAndKeepsSignalHandlers)
{
    zg_test::ScopedEnv driver("SDL_VIDEODRIVER", "none");
    // SIGTERM gets a handler of the test's own while SIGINT keeps what the process had, so both a
    // custom and an inherited handler are covered.
    struct sigaction installed = {};
    installed.sa_handler = someHandler;
    struct sigaction before;
    sigaction(SIGTERM, &installed, &before);
    SignalState const intBefore = signalState(SIGINT);
    SignalState const termBefore = signalState(SIGTERM);
    CaptureStderr();
    {
        // The inner block ends the back end's life before the handlers are compared, so its
        // destructor is covered as well.
        std::unique_ptr<SDLVisualisation> back(createSDLVisualisation("cpu", "T"));
        EXPECT_FALSE(back->isOpen());
    }
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(signalState(SIGINT) == intBefore);
    EXPECT_TRUE(signalState(SIGTERM) == termBefore);
    // Signal handlers belong to the process, so the old one is put back for the tests that follow.
    sigaction(SIGTERM, &before, nullptr);
}

// Without a display the back end stays closed and silent rather than let SDL
// settle on a driver that draws into memory; a driver the user names is
// kept. Each case runs in a fresh process (SDL's state and what the process
// mapped are process-wide) that leaves with _exit: the memory drivers' own
// allocations are not this program's to check.
TEST(SDLVisualisationNoDisplay, ClosesSilentlyUnlessTheUserChoseTheDriver)
{
    // The threadsafe style runs the test binary anew for each death test instead of just forking,
    // so a libSDL2 mapped by an earlier test is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The mapped column tells how far creation got. Without a display or a chosen driver it stops
    // before libSDL2 is loaded, whereas the driver "none" is turned down after loading.
    struct Case
    {
        char const* what;
        char const* display;
        char const* driver;
        bool open;
        bool mapped;
        char const* stderrPattern;
    } const cases[] = {
        {"no display, no driver chosen", nullptr, nullptr, false, false, "^$"},
        {"a display nobody serves", ":1987", nullptr, false, true, ""},
        {"the user's memory driver", nullptr, "offscreen", true, true, "^$"},
        {"the user's choice of none", nullptr, "none", false, true, "^$"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        zg_test::ScopedEnv display("DISPLAY", c.display);
        zg_test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        zg_test::ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        // The child folds its checks into the exit code, 0 when all hold. Because _exit runs no
        // destructors and flushes no streams, the back end is destroyed and stderr flushed by hand
        // before it.
        EXPECT_EXIT(
            {
                bool const before = zg_test::mapsLibrary("libSDL2");
                std::unique_ptr<SDLVisualisation> back(createSDLVisualisation("cpu", "No display"));
                bool const open = back->isOpen();
                bool const mapped = zg_test::mapsLibrary("libSDL2");
                back.reset();
                std::fflush(stderr);
                _exit(!before && open == c.open && mapped == c.mapped ? 0 : 1);
            },
            testing::ExitedWithCode(0), c.stderrPattern);
    }
}

TEST(SDLVisualisationTitle, FirstCpuPlaceholderIsReplaced)
{
    // The title is worked out even when the back end stays closed, so the driver "none" lets this
    // run without a display.
    zg_test::ScopedEnv driver("SDL_VIDEODRIVER", "none");
    // Text around the first placeholder is kept and a second placeholder stays as written. A
    // template without one passes through unchanged.
    struct Case
    {
        char const* templ;
        char const* title;
    } const cases[] = {
        {"Meridan %cpu% / %cpu%", "Meridan Ferrow mid / %cpu%"},
        {"Meridan", "Meridan"},
        {"%cpu%", "Ferrow mid"},
        {"", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.templ);
        std::unique_ptr<SDLVisualisation> back(createSDLVisualisation("Ferrow mid", c.templ));
        EXPECT_EQ(back->title(), c.title);
    }
}

class SDLVisualisationFake : public testing::Test
{
protected:
    // The new back end is built before reset destroys the old one, so a live old one would log its
    // SDL_Quit after the new one's calls. Tests that compare the whole log therefore empty back
    // first.
    void start(char const* title = "Board") { back.reset(new SDLVisualisation(fake.library(), title)); }
    void openWindow(int width = 640, int height = 480)
    {
        start();
        back->openWindow(width, height, 24);
        // This drops the calls of the constructor's probe and of opening the window, so tests
        // start from an empty log.
        fake.take();
    }
    /// The RenderCopy rectangles of one poll.
    std::vector<std::string> presented()
    {
        VisEvent event;
        // Presenting happens inside nextEvent, so one poll is what turns a dirty rectangle into a
        // copy.
        back->nextEvent(&event);
        std::vector<std::string> copies;
        // Taking the log also discards the calls that are not copies, so a test that wants those
        // must read the log itself.
        for (std::string const& call : fake.take())
            if (call.rfind("SDL_RenderCopy", 0) == 0)
                copies.push_back(call);
        return copies;
    }

    // The fake is declared first and so outlives the back end, whose destructor still calls into
    // it.
    FakeSDL fake;
    std::unique_ptr<SDLVisualisation> back;
};

TEST_F(SDLVisualisationFake, ProbeMakesAndDestroysOneHiddenPixelWithSignalsHeld)
{
    SignalState const intBefore = signalState(SIGINT);
    SignalState const termBefore = signalState(SIGTERM);
    CaptureStderr();
    start("Probe title");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(back->isOpen());
    EXPECT_TRUE(fake.signalsHeldDuringInit);
    EXPECT_TRUE(signalState(SIGINT) == intBefore);
    EXPECT_TRUE(signalState(SIGTERM) == termBefore);
    // The probe takes down texture, renderer and window in reverse order of creation. SDL itself
    // stays initialised, and the single SDL_Quit comes with the destructor.
    std::vector<std::string> const expected = {
        "SDL_Init(0x20)",
        "SDL_CreateWindow(Probe title, 0x1fff0000, 0x1fff0000, 1, 1, 0x8)",
        "SDL_CreateRenderer(-1, 1)",
        "SDL_CreateTexture(0x16161804, 1, 1, 1)",
        "SDL_GetWindowSurface()",
        "SDL_DestroyTexture()",
        "SDL_DestroyRenderer()",
        "SDL_DestroyWindow()",
    };
    EXPECT_EQ(fake.take(), expected);
    back.reset();
    EXPECT_EQ(fake.take(), std::vector<std::string>{"SDL_Quit()"});
}

TEST_F(SDLVisualisationFake, FailedInitClosesSilentlyAndReleasesWhatSdlMade)
{
    fake.initResult = -1;
    CaptureStderr();
    start();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(back->isOpen());
    // SDL_Quit follows even a failed SDL_Init, to release what it had set up by then. No probe
    // window is tried, and the destructor does not quit a second time.
    std::vector<std::string> const expected = {"SDL_Init(0x20)", "SDL_Quit()"};
    EXPECT_EQ(fake.take(), expected);
    back.reset();
    EXPECT_EQ(fake.take(), std::vector<std::string>{});
}

TEST_F(SDLVisualisationFake, OpenWindowIsVisibleBlackAndAsksForTheWindowRecordOfVersion2010)
{
    start();
    fake.take();
    back->openWindow(320, 200, 24);
    std::vector<std::string> const expected = {
        "SDL_CreateWindow(Board, 0x1fff0000, 0x1fff0000, 320, 200, 0x204)",
        "SDL_CreateRenderer(-1, 1)",
        "SDL_CreateTexture(0x16161804, 1, 320, 200)",
        "SDL_GetWindowSurface()",
    };
    EXPECT_EQ(fake.take(), expected);
    // SDL_GetWindowWMInfo reads a version that its caller must store in the record beforehand. The
    // call is absent from the log, so the fake keeps that version apart.
    EXPECT_EQ(fake.wmInfoVersion, 20010);
    EXPECT_EQ(fake.pixel(319, 199), 0u);
    // Opening again first destroys the old texture, renderer and window, then creates the new set
    // without another SDL_Init.
    back->openWindow(100, 50, 24);
    std::vector<std::string> const again = {
        "SDL_DestroyTexture()",      "SDL_DestroyRenderer()",
        "SDL_DestroyWindow()",       "SDL_CreateWindow(Board, 0x1fff0000, 0x1fff0000, 100, 50, 0x204)",
        "SDL_CreateRenderer(-1, 1)", "SDL_CreateTexture(0x16161804, 1, 100, 50)",
        "SDL_GetWindowSurface()",
    };
    EXPECT_EQ(fake.take(), again);
}

// Each step is made to fail twice: in the constructor's probe, which closes the back end and quits
// SDL, and in openWindow, which prints the same message but leaves the back end open.
TEST_F(SDLVisualisationFake, EachFailingStepPrintsItsTextAndKeepsWhatWasMade)
{
    struct Case
    {
        char const* step;
        char const* message;
        bool probeOpen;
    } const cases[] = {
        {"window", "Window could not be created! SDL Error: scripted failure\n", false},
        {"renderer", "Renderer could not be created! SDL Error: scripted failure\n", false},
        {"texture", "Texture could not be created! SDL Error: scripted failure\n", false},
        {"surface", "Window surface could not be returned! SDL Error: scripted failure\n", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.step);
        // In the probe: closed.
        fake.failAt = c.step;
        CaptureStderr();
        start();
        EXPECT_EQ(GetCapturedStderr(), c.message);
        EXPECT_EQ(back->isOpen(), c.probeOpen);
        EXPECT_EQ(fake.take().back(), "SDL_Quit()");
        // As the failed probe has already quit SDL, the destructor must add no call.
        back.reset();
        EXPECT_EQ(fake.take(), std::vector<std::string>{});
        // In openWindow: open, without a window surface, layout still pending.
        fake.failAt.clear();
        start();
        // The failure is set only after start, or the probe would meet it and the back end would
        // be closed before openWindow ran.
        fake.failAt = c.step;
        CaptureStderr();
        back->openWindow(320, 200, 24);
        EXPECT_EQ(GetCapturedStderr(), c.message);
        EXPECT_TRUE(back->isOpen());
        VisRenderRegion* region = back->newRenderRegion();
        // Without a window surface, regions behave as on a closed back end: no lock, and colour 0
        // even for white.
        EXPECT_EQ(region->lockPixels(), nullptr);
        EXPECT_EQ(region->colour(255, 255, 255), 0u);
        delete region;
        // The log is emptied after the back end is gone, so its closing calls do not leak into the
        // next case.
        back.reset();
        fake.failAt.clear();
        fake.take();
    }
}

TEST_F(SDLVisualisationFake, DirtyRectangleIsClippedMergedAndPresentedOncePerPoll)
{
    openWindow(640, 480);
    EXPECT_EQ(presented(), std::vector<std::string>{});  // openWindow's layout cleared dirty
    VisRenderRegion* region = back->newRenderRegion();
    region->show(true);
    region->place(600, 400, 100, 100);
    // The region clips this to 0 0 20 10 and the next one to 30 60 70 40. Their union is 0 0 100
    // 100, at window position 600 400, and the 640 x 480 window leaves 40 x 80 of it.
    region->markDirty(-10, -10, 30, 20);  // clipped to the region first
    region->markDirty(30, 60, 200, 200);  // beyond the window
    VisEvent event;
    back->nextEvent(&event);
    std::vector<std::string> const expected = {"SDL_UpdateTexture(all, surface, 2560)",
                                               "SDL_RenderCopy(600 400 40 80, 600 400 40 80)", "SDL_RenderPresent()"};
    EXPECT_EQ(fake.take(), expected);
    // Presenting clears the dirty rectangle, so a second poll copies nothing.
    EXPECT_EQ(presented(), std::vector<std::string>{});

    // An exposed notice presents the last rectangle again.
    fake.pushWindow(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(back->nextEvent(&event));
    EXPECT_EQ(event.eventType, VisEventNone);
    // The log has not been taken since the exposed notice was polled, so it covers both polls.
    // Together they may copy just once, from a rectangle remembered after it was cleared.
    EXPECT_EQ(presented(), std::vector<std::string>{"SDL_RenderCopy(600 400 40 80, 600 400 40 80)"});

    // fill neither clips nor marks anything dirty.
    uint32_t const red = region->colour(255, 0, 0);
    // Relative to the region at (600, 400), this lands on window pixel (0, 0), well outside the
    // region. Callers of fill must keep within bounds and mark the area dirty themselves.
    region->fill(red, -600, -400, 10, 10);
    EXPECT_EQ(fake.pixel(0, 0), red);
    EXPECT_EQ(presented(), std::vector<std::string>{});
    delete region;
}

TEST_F(SDLVisualisationFake, EventQueueErrorAndUnknownScancodesAreReported)
{
    openWindow();
    VisEvent event;
    // A negative peek result stands for a failing queue. It is reported and treated as no event,
    // and the value is then set back so that the pushed keys can be read.
    fake.peekResult = -1;
    CaptureStderr();
    EXPECT_FALSE(back->nextEvent(&event));
    EXPECT_EQ(GetCapturedStderr(), "Error reading the event queue: scripted failure\n");
    fake.peekResult = 1;

    // Scancodes up to 511 are in range, and one without a mapping still arrives as a key with
    // keysym 0. Scancode 0 gives no key event, and 512 is the first to draw the warning.
    struct Case
    {
        Uint32 type;
        int scancode;
        VisEventType eventType;
        uint32_t keysym;
        char const* err;
    } const cases[] = {
        {SDL_KEYDOWN, 4, VisEventKeyDown, 49, ""},     // a
        {SDL_KEYUP, 4, VisEventKeyUp, 49, ""},         // a
        {SDL_KEYDOWN, 69, VisEventKeyDown, 13, ""},    // F12
        {SDL_KEYDOWN, 227, VisEventKeyDown, 0, ""},    // left GUI, unlisted
        {SDL_KEYDOWN, 118, VisEventKeyDown, 106, ""},  // menu
        {SDL_KEYDOWN, 511, VisEventKeyDown, 0, ""},
        {SDL_KEYDOWN, 0, VisEventNone, 0, ""},
        {SDL_KEYDOWN, 512, VisEventNone, 0, "Warning! Undefined scan symbol: '512'. Event will be discarded!\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.scancode);
        fake.pushKey(c.type, c.scancode);
        CaptureStderr();
        // The result is true even for a discarded key, since an event was taken from the queue.
        // Callers must look at eventType to know whether there is anything to handle.
        EXPECT_TRUE(back->nextEvent(&event));
        EXPECT_EQ(GetCapturedStderr(), c.err);
        EXPECT_EQ(event.eventType, c.eventType);
        EXPECT_EQ(event.keysym, c.keysym);
    }
    EXPECT_FALSE(back->nextEvent(&event));
}

TEST_F(SDLVisualisationFake, QuitAndCloseOfThisWindowRequestQuitForGood)
{
    openWindow();
    VisEvent event;
    fake.pushWindow(SDL_WINDOWEVENT_CLOSE, FakeSDL::kWindowId + 1);  // another window's
    EXPECT_FALSE(back->nextEvent(&event));
    // The other window's event is left in the queue and not thrown away, so the test has to clear
    // it before going on.
    EXPECT_EQ(fake.events.size(), 1u);
    fake.events.clear();
    fake.pushWindow(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(back->nextEvent(&event));
    EXPECT_EQ(event.eventType, VisEventQuit);
    EXPECT_TRUE(back->quitRequested());
    fake.pushKey(SDL_KEYDOWN, 4);
    EXPECT_TRUE(back->nextEvent(&event));
    // A later key does not reset the request: once set, it lasts as long as this back end.
    EXPECT_TRUE(back->quitRequested());

    // This builds a new back end, whose quit flag starts out false.
    openWindow();
    fake.pushType(SDL_QUIT);
    // Queuing the event is not enough; the flag changes when nextEvent takes it.
    EXPECT_FALSE(back->quitRequested());
    EXPECT_TRUE(back->nextEvent(&event));
    EXPECT_EQ(event.eventType, VisEventQuit);
    EXPECT_TRUE(back->quitRequested());
}

TEST_F(SDLVisualisationFake, NoticesOfNoWindowPassWithoutFocusWhileKeysWaitForIt)
{
    openWindow();
    VisEvent event;
    fake.windowFlags = 0;  // neither input nor mouse focus
    VisRenderRegion* region = back->newRenderRegion();
    region->show(true);
    region->place(0, 0, 640, 480);
    // A keymap change ahead of a motion: both arrive.
    fake.pushType(SDL_KEYMAPCHANGED);
    fake.pushType(SDL_CLIPBOARDUPDATE);
    fake.pushType(SDL_AUDIODEVICEADDED);
    fake.pushMotion(5, 6, 1, 1);
    // Each notice takes one poll, which returns true with no event to handle, and the motion
    // behind them is reached on the fourth.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(back->nextEvent(&event));
        EXPECT_EQ(event.eventType, VisEventNone);
    }
    EXPECT_TRUE(back->nextEvent(&event));
    EXPECT_EQ(event.eventType, VisEventMouseMotion);

    // A key, text and quit still wait for the focus, and hold what follows.
    for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_TEXTINPUT}, Uint32{SDL_QUIT}}) {
        SCOPED_TRACE(type);
        fake.windowFlags = 0;
        // The motion left over from the round before is removed, so the event under test is at the
        // head of the queue.
        fake.events.clear();
        if (type == SDL_KEYDOWN)
            fake.pushKey(type, 4);
        else
            fake.pushType(type);
        fake.pushMotion(5, 6, 1, 1);
        // Polling twice shows that a waiting event is neither dropped nor passed over for the
        // motion behind it.
        EXPECT_FALSE(back->nextEvent(&event));
        EXPECT_FALSE(back->nextEvent(&event));
        // With the focus flag back, the next poll takes the waiting event alone, and the motion
        // remains as the one entry left.
        fake.windowFlags = 0x200;
        EXPECT_TRUE(back->nextEvent(&event));
        EXPECT_EQ(fake.events.size(), 1u);
    }
    delete region;
}

TEST_F(SDLVisualisationFake, RestartDisplayReinitialisesOrProbes)
{
    openWindow();
    back->restartDisplay();
    // A successful restart ends with SDL_Init and makes no probe window. The back end counts as
    // open but has nothing to draw on.
    std::vector<std::string> const expected = {"SDL_DestroyTexture()", "SDL_DestroyRenderer()", "SDL_DestroyWindow()",
                                               "SDL_Quit()", "SDL_Init(0x20)"};
    EXPECT_EQ(fake.take(), expected);
    EXPECT_TRUE(back->isOpen());
    VisRenderRegion* region = back->newRenderRegion();
    EXPECT_EQ(region->lockPixels(), nullptr);  // no window until openWindow
    back->openWindow(64, 48, 24);
    // The region was made before the window existed and works once there is one, so regions need
    // not be created again after a restart.
    EXPECT_NE(region->lockPixels(), nullptr);
    region->unlockPixels();
    fake.take();

    // Here a failed SDL_Init is followed by the one-pixel probe, unlike in the constructor, where
    // it ends the attempt. The probe is made to fail too, and that closes the back end.
    fake.initResult = -1;
    fake.failAt = "window";
    CaptureStderr();
    back->restartDisplay();
    EXPECT_EQ(GetCapturedStderr(), "Window could not be created! SDL Error: scripted failure\n");
    std::vector<std::string> const failed = {
        "SDL_DestroyTexture()", "SDL_DestroyRenderer()", "SDL_DestroyWindow()",
        "SDL_Quit()",           "SDL_Init(0x20)",        "SDL_CreateWindow(, 0x1fff0000, 0x1fff0000, 1, 1, 0x8)"};
    EXPECT_EQ(fake.take(), failed);
    EXPECT_FALSE(back->isOpen());
    delete region;
}

TEST_F(SDLVisualisationFake, PointerGrabHidesTheCursorInRelativeMode)
{
    openWindow();
    VisPushButtonRegion* button = back->newPushButtonRegion();
    VisRenderRegion* region = back->newRenderRegion();
    // The result tells a push button from a plain region, not whether the pointer was taken: both
    // calls hide the cursor and enter relative mode.
    EXPECT_TRUE(back->grabPointer(button));
    EXPECT_FALSE(back->grabPointer(region));
    // One release undoes both grabs, in reverse order: relative mode ends before the cursor is
    // shown again.
    back->releasePointer();
    std::vector<std::string> const expected = {"SDL_ShowCursor(0)",           "SDL_SetRelativeMouseMode(1)",
                                               "SDL_ShowCursor(0)",           "SDL_SetRelativeMouseMode(1)",
                                               "SDL_SetRelativeMouseMode(0)", "SDL_ShowCursor(1)"};
    EXPECT_EQ(fake.take(), expected);
    delete region;
    delete button;
}
