/*
 * Runs one SDL window and turns SDL's event queue into events for regions. Construction probes SDL
 * with a tiny hidden window and decides whether the back end is open; openWindow then builds the
 * real one. Drawing collects in a single dirty rectangle on the window surface, and each nextEvent
 * call applies a pending layout, presents that rectangle and handles at most one queued event.
 * Mouse events go to a region chosen from the capture, the grab and the region lists. Every path
 * that may reach SDL first depends on the open state, which drops when the X display is lost.
 */
#include "platform/display/SDLVisualisation.h"

#include "platform/display/Messages.h"
#include "platform/display/SDLGlyphSet.h"
#include "platform/display/SDLPushButtonRegion.h"
#include "platform/display/SDLRenderRegion.h"
#include "platform/display/XDisplayWatch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr Uint32 kInitVideo = 0x20;
constexpr int kWindowPosUndefined = 0x1FFF0000;
constexpr Uint32 kFlagsVisible = 0x204;
constexpr Uint32 kFlagsHidden = 0x8;
constexpr Uint32 kRendererSoftware = 1;
constexpr int kTextureStreaming = 1;
constexpr Uint32 kWindowHasInputFocus = 0x200;
constexpr Uint32 kWindowHasMouseFocus = 0x400;
constexpr Uint8 kWindowEventExposed = 3;
constexpr Uint8 kWindowEventClose = 14;
// Size of keyTable and the exclusive upper limit for a scancode; both lookups check against it
// before indexing.
constexpr int kScancodeCount = 512;

/// Process-wide, rebuilt by every construction (simulation thread only).
std::uint8_t keyTable[kScancodeCount];

/// (scancode, key code) pairs of the keys the keyboard models know.
constexpr std::uint16_t kKeyPairs[][2] = {
    {41, 1},   {58, 2},   {59, 3},   {60, 4},   {61, 5},   {62, 6},    {63, 7},   {64, 8},   {65, 9},   {66, 10},
    {67, 11},  {68, 12},  {69, 13},  {154, 14}, {71, 15},  {72, 16},   {104, 17}, {105, 18}, {106, 19}, {53, 20},
    {30, 21},  {31, 22},  {32, 23},  {33, 24},  {34, 25},  {35, 26},   {36, 27},  {37, 28},  {38, 29},  {39, 30},
    {45, 31},  {46, 32},  {42, 33},  {43, 34},  {20, 35},  {26, 36},   {8, 37},   {21, 38},  {23, 39},  {28, 40},
    {24, 41},  {12, 42},  {18, 43},  {19, 44},  {47, 45},  {48, 46},   {49, 47},  {224, 48}, {4, 49},   {22, 50},
    {7, 51},   {9, 52},   {10, 53},  {11, 54},  {13, 55},  {14, 56},   {15, 57},  {51, 58},  {52, 59},  {40, 60},
    {225, 61}, {29, 62},  {27, 63},  {6, 64},   {25, 65},  {5, 66},    {17, 67},  {16, 68},  {54, 69},  {55, 70},
    {56, 71},  {229, 72}, {57, 73},  {226, 74}, {44, 75},  {230, 76},  {228, 77}, {73, 78},  {74, 79},  {75, 80},
    {76, 81},  {77, 82},  {78, 83},  {82, 84},  {80, 85},  {81, 86},   {79, 87},  {83, 88},  {84, 89},  {85, 90},
    {50, 91},  {95, 92},  {96, 93},  {97, 94},  {86, 95},  {92, 96},   {93, 97},  {94, 98},  {87, 99},  {89, 100},
    {90, 101}, {91, 102}, {88, 103}, {98, 104}, {99, 105}, {118, 106},
};
// Checks the number of pairs only; a repeated scancode would pass, and the later pair would win in
// fillKeyTable.
static_assert(sizeof(kKeyPairs) / sizeof(kKeyPairs[0]) == 106, "one pair per key code");

// Clearing first makes each unlisted scancode read as 0. The pair {41, 1}, for example, sets
// keyTable[41] to 1.
void fillKeyTable()
{
    std::memset(keyTable, 0, sizeof(keyTable));
    for (auto const& pair : kKeyPairs)
        keyTable[pair[0]] = static_cast<std::uint8_t>(pair[1]);
}

void ignoreSignal(int) {}

/// A window-manager record to be filled, asking for SDL 2.0.10's layout.
SDLWindowInfo windowInfoRequest()
{
    // SDL reads the version from the caller's record to learn which layout to fill, so it must be
    // set before SDL_GetWindowWMInfo is called.
    SDLWindowInfo info = {};
    info.version.major = 2;
    info.version.minor = 0;
    info.version.patch = 10;
    return info;
}

/// Whether a queued event of this type waits for the window's input focus.
/// Only keys, text and quit belong to the focused window; notices that belong
/// to no window (keymap, clipboard, devices) would otherwise block the queue
/// of a window that never gets the focus.
bool waitsForInputFocus(Uint32 type)
{
    return type == 0x100 || (type >= 0x300 && type <= 0x303);
}

/// True for a variable that is set and not empty.
bool isSet(char const* name)
{
    char const* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

/// SDL settled on one of its drivers that draw into memory (no window a user
/// sees) by itself, as it does when no display answers. A driver the user
/// named in SDL_VIDEODRIVER is theirs to keep: tests and benchmarks draw into
/// memory on purpose.
bool fellBackToNoWindow(SDLLibrary const& library)
{
    if (library.currentVideoDriver == nullptr || isSet("SDL_VIDEODRIVER"))
        return false;
    char const* driver = library.currentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

std::uint32_t sdlScancodeToKeyCode(std::int32_t scancode)
{
    // The range test comes before the lookup, so -1 and 512 both give 0. The table is also all
    // zero until a back end has been constructed.
    return scancode >= 0 && scancode < kScancodeCount ? keyTable[scancode] : 0;
}

SDLVisualisation::SDLVisualisation(std::unique_ptr<SDLLibrary> library, std::string title)
    : library_(std::move(library)), title_(std::move(title))
{
    fillKeyTable();

    // SDL installs its own quit handlers for SIGINT and SIGTERM unless one is
    // in place; a no-op stands there during initialisation and the previous
    // handlers come back afterwards.
    int const signals[2] = {SIGINT, SIGTERM};
    struct sigaction previous[2];
    bool wasDefault[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        struct sigaction quiet = {};
        quiet.sa_handler = ignoreSignal;
        sigemptyset(&quiet.sa_mask);
        sigaction(signals[i], &quiet, &previous[i]);
        // The handler field means something only when SA_SIGINFO is clear, since both handler
        // forms may share storage. Just a default disposition stays replaced by the no-op; a
        // handler the program had installed goes back at once and remains active while SDL starts.
        wasDefault[i] = (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_DFL;
        if (!wasDefault[i])
            sigaction(signals[i], &previous[i], nullptr);
    }

    SDLFunctions const& fn = library_->functions;
#define SDL_VISUALISATION_CHECK(name, checked)                                                                         \
    if ((checked) && fn.name == nullptr && !library_->isWithheld()) {                                                  \
        std::fprintf(stderr, display::msg::kMissingFunction, #name);                                                   \
        std::fflush(stderr);                                                                                           \
    }
    // Expands the check once per function in the list, so each missing one gets its own message. A
    // withheld library is expected to have none and stays quiet.
    SDL_LIBRARY_FUNCTIONS(SDL_VISUALISATION_CHECK)
#undef SDL_VISUALISATION_CHECK

    if (fn.SDL_Init != nullptr) {
        // Before SDL opens the display: a broken connection must not end the
        // process from inside SDL.
        if (!library_->isWithheld())
            XDisplayWatch::prepare();
        if (fn.SDL_Init(kInitVideo) == 0 && !fellBackToNoWindow(*library_)) {
            // The probe shows whether a window, renderer, texture and surface can all be made. Its
            // result must be in open_ before connected() runs, because connected() reports a loss
            // only for an open back end. Asking again after the destruction catches a display that
            // went away during the probe.
            open_ = createWindowObjects(title_.c_str(), 1, 1, false);
            destroyWindowObjects();
            open_ = connected();
        }
        // A back end that stays closed never calls SDL again: what a failed
        // start left behind (error buffers, half-made video) goes now. SDL's
        // shutdown talks to a lost display's server and is left out.
        if (!open_ && !XDisplayWatch::lost() && fn.SDL_Quit != nullptr)
            fn.SDL_Quit();
    }

    // Only signals that had the default disposition still carry the no-op here; the others were
    // put back in the first loop.
    for (int i = 0; i < 2; ++i)
        if (wasDefault[i])
            sigaction(signals[i], &previous[i], nullptr);

    if (open_)
        glyphSets_.reset(new std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<SDLGlyphSet>>());
}

// Pointer, backdrop and glyph sets are let go while SDL is still running, before the window and
// SDL itself. On a lost display the window objects are left alone, as destroying them would talk
// to the server. The regions must already be gone, since their destructors reach back into this
// object.
SDLVisualisation::~SDLVisualisation()
{
    if (grabRegion_ != nullptr)
        releasePointer();
    dropImage(backdrop_);
    backdrop_ = nullptr;
    glyphSets_.reset();
    if (connected()) {
        destroyWindowObjects();
        // The display may go while the window does: SDL's shutdown would
        // talk to the ended server again, also over connections the watch
        // does not know.
        if (library_->functions.SDL_Quit != nullptr && !XDisplayWatch::lost())
            library_->functions.SDL_Quit();
    }
}

bool SDLVisualisation::connected()
{
    // Testing open_ first limits the message to one: the call that notices the loss clears the
    // flag, and later calls skip the block.
    if (open_ && XDisplayWatch::lost()) {
        open_ = false;
        std::fputs(display::msg::kDisplayLost, stderr);
        std::fflush(stderr);
    }
    return open_;
}

void SDLVisualisation::watchDisplay()
{
    // Does nothing without a window, so it has to run after SDL_CreateWindow. Windows of other
    // subsystems, such as Wayland, have no X display to hand over.
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_GetWindowWMInfo == nullptr || window_ == nullptr)
        return;
    SDLWindowInfo info = windowInfoRequest();
    if (fn.SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDLWindowInfo::kX11)
        XDisplayWatch::watch(info.info.x11Display);
}

void SDLVisualisation::printError(char const* format)
{
    SDLFunctions const& fn = library_->functions;
    std::fprintf(stderr, format, fn.SDL_GetError != nullptr ? fn.SDL_GetError() : "");
    std::fflush(stderr);
}

// Builds in order of dependence: the renderer needs the window, and the texture needs the
// renderer. The first failure prints its message and returns false, leaving the objects made so
// far for destroyWindowObjects. The members must be null on entry, because a function absent from
// the library leaves its member as it was and a stale handle would pass for success.
bool SDLVisualisation::createWindowObjects(char const* title, std::int32_t width, std::int32_t height, bool visible)
{
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_CreateWindow != nullptr)
        window_ = fn.SDL_CreateWindow(title, kWindowPosUndefined, kWindowPosUndefined, width, height,
                                      visible ? kFlagsVisible : kFlagsHidden);
    if (window_ == nullptr) {
        printError(display::msg::kWindowFailed);
        return false;
    }
    // Watching starts as soon as the window exists, so a connection that breaks in the steps below
    // is already known to the watch.
    watchDisplay();
    if (fn.SDL_CreateRenderer != nullptr)
        renderer_ = fn.SDL_CreateRenderer(window_, -1, kRendererSoftware);
    if (renderer_ == nullptr) {
        printError(display::msg::kRendererFailed);
        return false;
    }
    // Using the window's own pixel format and size lets present() copy the surface's bytes into
    // the texture without converting them.
    if (fn.SDL_CreateTexture != nullptr && fn.SDL_GetWindowPixelFormat != nullptr)
        texture_ =
            fn.SDL_CreateTexture(renderer_, fn.SDL_GetWindowPixelFormat(window_), kTextureStreaming, width, height);
    if (texture_ == nullptr) {
        printError(display::msg::kTextureFailed);
        return false;
    }
    if (fn.SDL_GetWindowSurface != nullptr)
        surface_ = fn.SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
        printError(display::msg::kSurfaceFailed);
        return false;
    }
    if (fn.SDL_FillRect != nullptr)
        fn.SDL_FillRect(surface_, nullptr, 0);
    return true;
}

// Releases in the reverse order of dependence. The surface belongs to the window and goes with it,
// so its pointer is only cleared. With all handles null afterwards, a repeated call finds nothing
// to destroy.
void SDLVisualisation::destroyWindowObjects()
{
    SDLFunctions const& fn = library_->functions;
    if (texture_ != nullptr && fn.SDL_DestroyTexture != nullptr)
        fn.SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_ != nullptr && fn.SDL_DestroyRenderer != nullptr)
        fn.SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr && fn.SDL_DestroyWindow != nullptr)
        fn.SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    surfaceLocked_ = false;
}

// Replaces any window already there. The layout is marked pending before the open check, and it
// stays pending when creation fails, so that nextEvent applies it later if the back end is still
// open.
void SDLVisualisation::openWindow(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel)
{
    // Nothing to show on a closed back end; the sizes are kept all the same.
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    layoutPending_ = true;
    if (!connected())
        return;
    destroyWindowObjects();
    if (createWindowObjects(title_.c_str(), width, height, true) && connected())
        applyPendingLayout();
}

void SDLVisualisation::applyPendingLayout()
{
    if (!layoutPending_ || !open_)
        return;
    layout_.width = width_;
    layout_.height = height_;
    // The window icon is a Windows resource; this host only asks SDL for the
    // window's record, as the Windows build does before setting the icon.
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_GetWindowWMInfo != nullptr && window_ != nullptr) {
        SDLWindowInfo info = windowInfoRequest();
        fn.SDL_GetWindowWMInfo(window_, &info);
    }
    // Drops the rectangle gathered for the former window. The next addDirty then starts a fresh
    // one instead of growing the old one.
    dirty_ = false;
    // The new surface was cleared on creation, so the backdrop has to be painted again before the
    // regions are told to refresh.
    if (backdrop_ != nullptr)
        paintBackdrop(backdropX_, backdropY_, backdrop_->width, backdrop_->height);
    for (SDLRenderRegion* region : renderRegions_)
        region->setChanged();
    layoutPending_ = false;
}

// Keeps one bounding rectangle with exclusive right and bottom edges, clipped to the window. In a
// 640 wide window, x -10 with width 50 gives 0 to 40; adding 100 to 200 afterwards gives 0 to 200,
// including the gap. An area of zero width or height is ignored.
void SDLVisualisation::addDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (width == 0 || height == 0 || !open_)
        return;
    auto clip = [](std::int64_t value, std::int32_t limit) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(value, 0), limit));
    };
    std::int32_t const left = clip(x, width_);
    // The sum is taken in 64 bits: x 2147483647 plus width 10 would overflow 32 bits, but here it
    // clips to width_.
    std::int32_t const right = clip(std::int64_t{x} + width, width_);
    std::int32_t const top = clip(y, height_);
    std::int32_t const bottom = clip(std::int64_t{y} + height, height_);
    if (!dirty_) {
        dirtyLeft_ = left;
        dirtyTop_ = top;
        dirtyRight_ = right;
        dirtyBottom_ = bottom;
    } else {
        dirtyLeft_ = std::min(dirtyLeft_, left);
        dirtyTop_ = std::min(dirtyTop_, top);
        dirtyRight_ = std::max(dirtyRight_, right);
        dirtyBottom_ = std::max(dirtyBottom_, bottom);
    }
    dirty_ = true;
}

// Uploads the whole surface but copies just the dirty rectangle, from and to the same place, so
// pixels are neither moved nor scaled. Edges 0 and 40 become a width of 40.
void SDLVisualisation::present()
{
    if (!open_ || !dirty_ || surface_ == nullptr)
        return;
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_UpdateTexture != nullptr)
        fn.SDL_UpdateTexture(texture_, nullptr, surface_->pixels, surface_->pitch);
    SDL_Rect const r = {dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_, dirtyBottom_ - dirtyTop_};
    if (fn.SDL_RenderCopy != nullptr)
        fn.SDL_RenderCopy(renderer_, texture_, &r, &r);
    if (fn.SDL_RenderPresent != nullptr)
        fn.SDL_RenderPresent(renderer_);
    dirty_ = false;
}

// False means that nothing could be delivered now, perhaps with an event still queued. True means
// that one event was taken, though it may carry nothing for the caller, as with an ignored window
// notice. A caller draining the queue should therefore go on until false, not stop at the first
// empty event.
bool SDLVisualisation::nextEvent(VisEvent* event)
{
    *event = VisEvent{};
    if (!connected())
        return false;
    applyPendingLayout();
    present();
    SDLFunctions const& fn = library_->functions;
    if (fn.SDL_PumpEvents != nullptr)
        fn.SDL_PumpEvents();
    // Pumping talks to the display and may be what reveals its loss, so the state is asked again
    // before SDL is used further.
    if (!connected())
        return false;
    if (fn.SDL_PeepEvents == nullptr || fn.SDL_PollEvent == nullptr)
        return false;
    SDL_Event peeked;
    // Peeks without removing, so the returns in the switch below leave an event in the queue when
    // it is not yet this window's turn.
    int const count = fn.SDL_PeepEvents(&peeked, 1, SDL_PEEKEVENT, 0, 0xFFFF);
    if (count == 0)
        return false;
    if (count < 0) {
        printError(display::msg::kEventQueueError);
        return false;
    }
    Uint32 const windowId = window_ != nullptr && fn.SDL_GetWindowID != nullptr ? fn.SDL_GetWindowID(window_) : 0;
    auto flags = [&]() -> Uint32 {
        return window_ != nullptr && fn.SDL_GetWindowFlags != nullptr ? fn.SDL_GetWindowFlags(window_) : 0;
    };
    bool closeRequest = false;
    switch (peeked.type) {
    case SDL_WINDOWEVENT:
        if (peeked.window.event == kWindowEventClose) {
            // A close notice for another window stays queued. For this window, closeRequest
            // carries the decision to the second switch, which acts once the event has been
            // removed.
            if (peeked.window.windowID != windowId)
                return false;
            closeRequest = true;
        } else if (peeked.window.event == kWindowEventExposed) {
            dirty_ = true;
        }
        break;
    case SDL_MOUSEMOTION:
        if (peeked.motion.windowID != windowId)
            return false;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Button events are judged by whether the window has the mouse focus, not by the window
        // number they carry as motion is.
        if ((flags() & kWindowHasMouseFocus) == 0)
            return false;
        break;
    default:
        if (waitsForInputFocus(peeked.type) && (flags() & kWindowHasInputFocus) == 0)
            return false;
        break;
    }
    SDL_Event taken;
    if (fn.SDL_PollEvent(&taken) != 1)
        return false;
    switch (taken.type) {
    case SDL_QUIT:
        quit_ = true;
        event->eventType = VisEventQuit;
        break;
    case SDL_WINDOWEVENT:
        if (closeRequest && taken.window.event == kWindowEventClose) {
            quit_ = true;
            event->eventType = VisEventQuit;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::int32_t const scancode = taken.key.keysym.scancode;
        // Scancode 0 is swallowed without a message, and one outside the table with a message. A
        // scancode within the table but unlisted still yields a key event, with keysym 0; listed
        // scancode 41 yields keysym 1.
        if (scancode == 0)
            break;
        if (scancode >= kScancodeCount || scancode < 0) {
            std::fprintf(stderr, display::msg::kUndefinedScancode, scancode);
            std::fflush(stderr);
            break;
        }
        event->eventType = taken.type == SDL_KEYDOWN ? VisEventKeyDown : VisEventKeyUp;
        event->keysym = keyTable[scancode];
        break;
    }
    case SDL_MOUSEMOTION:
        event->eventType = VisEventMouseMotion;
        dispatchMouse(taken, event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        event->eventType = VisEventMouseButtonDown;
        dispatchMouse(taken, event);
        break;
    case SDL_MOUSEBUTTONUP:
        event->eventType = VisEventMouseButtonUp;
        dispatchMouse(taken, event);
        break;
    default:
        break;
    }
    return true;
}

// Picks the target in this order: capture, grabbed push button, push button under the pointer,
// other grabbed region, render region under the pointer. overPushButton_ records which kind was
// found and decides the cast further down, so it must always agree with the target.
void SDLVisualisation::dispatchMouse(SDL_Event const& sdlEvent, VisEvent* event)
{
    bool const down = sdlEvent.type == SDL_MOUSEBUTTONDOWN;
    bool const motion = sdlEvent.type == SDL_MOUSEMOTION;
    std::int32_t const px = motion ? sdlEvent.motion.x : sdlEvent.button.x;
    std::int32_t const py = motion ? sdlEvent.motion.y : sdlEvent.button.y;

    VisRegion* target = nullptr;
    // Motion and release follow the region that took the press, even outside its bounds.
    // overPushButton_ is left alone here, as it still describes that region from the press. A new
    // press skips this branch and chooses afresh.
    if (!down && captureRegion_ != nullptr) {
        target = captureRegion_;
    } else if (grabRegion_ != nullptr && grabIsPushButton_) {
        target = grabRegion_;
        overPushButton_ = true;
    } else {
        // The lists are in order of creation, so where regions overlap, the one created first gets
        // the event.
        auto button = std::find_if(pushButtons_.begin(), pushButtons_.end(),
                                   [&](SDLPushButtonRegion const* region) { return region->contains(px, py); });
        if (button != pushButtons_.end()) {
            target = *button;
            overPushButton_ = true;
        } else {
            overPushButton_ = false;
            if (grabRegion_ != nullptr) {
                target = grabRegion_;
            } else {
                auto render = std::find_if(renderRegions_.begin(), renderRegions_.end(),
                                           [&](SDLRenderRegion const* region) { return region->contains(px, py); });
                if (render != renderRegions_.end())
                    target = *render;
            }
        }
    }
    // A press on empty space stores null, so the motion that follows is resolved by position
    // again.
    if (down)
        captureRegion_ = target;
    else if (sdlEvent.type == SDL_MOUSEBUTTONUP)
        captureRegion_ = nullptr;

    // Resets the button the pointer has left before the new target is handled, so the old one does
    // not keep its hover look.
    if (highlighted_ != nullptr && highlighted_ != target) {
        highlighted_->setState(SDLPushButtonRegion::kNormal);
        highlighted_ = nullptr;
    }
    if (target == nullptr) {
        event->eventType = VisEventNone;
        return;
    }
    if (overPushButton_) {
        auto* button = static_cast<SDLPushButtonRegion*>(target);
        if (motion) {
            // Motion over a push button changes only its look; the caller gets an empty event. The
            // state is set on entry alone, so a highlighted button that is held down keeps its
            // pressed look while the mouse moves.
            event->eventType = VisEventNone;
            if (highlighted_ != button) {
                button->setState(SDLPushButtonRegion::kHover);
                highlighted_ = button;
            }
        } else if (down) {
            // A click on a push button reaches the caller as a key press with the button's own
            // code, and the release as the matching key release.
            event->eventType = VisEventKeyDown;
            event->keysym = static_cast<std::uint32_t>(button->keyCode());
            button->setState(SDLPushButtonRegion::kPressed);
        } else {
            event->eventType = VisEventKeyUp;
            event->keysym = static_cast<std::uint32_t>(button->keyCode());
            button->setState(SDLPushButtonRegion::kHover);
        }
        return;
    }
    auto* region = static_cast<SDLRenderRegion*>(target);
    // Captured or grabbed events can lie outside the region, so they are pulled to its edge. For a
    // region at x 100 with width 50, pointer 170 gives 70 and then 49, and pointer 90 gives -10
    // and then 0. A width of 0 gives 0.
    auto clamp = [](std::int32_t value, std::int32_t size) {
        return static_cast<std::int32_t>(
            std::max<std::int64_t>(0, std::min<std::int64_t>(value, std::int64_t{size} - 1)));
    };
    event->region = region;
    event->abs_x = clamp(clampCoordinate(std::int64_t{px} - region->x()), region->width());
    event->abs_y = clamp(clampCoordinate(std::int64_t{py} - region->y()), region->height());
    if (motion) {
        event->rel_x = sdlEvent.motion.xrel;
        event->rel_y = sdlEvent.motion.yrel;
    } else {
        event->button = sdlEvent.button.button;
    }
}

// The grab is recorded even on a closed back end; only the cursor calls are left out. Membership
// in pushButtons_ tells the kind of region, which dispatchMouse relies on for its cast and which
// is also the return value.
bool SDLVisualisation::grabPointer(VisRegion* region)
{
    SDLFunctions const& fn = library_->functions;
    if (connected()) {
        if (fn.SDL_ShowCursor != nullptr)
            fn.SDL_ShowCursor(0);
        if (fn.SDL_SetRelativeMouseMode != nullptr)
            fn.SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    grabRegion_ = region;
    grabIsPushButton_ =
        std::find(pushButtons_.begin(), pushButtons_.end(), static_cast<VisRegion*>(region)) != pushButtons_.end();
    return grabIsPushButton_;
}

void SDLVisualisation::releasePointer()
{
    SDLFunctions const& fn = library_->functions;
    if (connected()) {
        if (fn.SDL_SetRelativeMouseMode != nullptr)
            fn.SDL_SetRelativeMouseMode(SDL_FALSE);
        if (fn.SDL_ShowCursor != nullptr)
            fn.SDL_ShowCursor(1);
    }
    // grabIsPushButton_ may keep its old value, since it is read only while grabRegion_ is set.
    grabRegion_ = nullptr;
}

bool SDLVisualisation::quitRequested()
{
    return quit_;
}

bool SDLVisualisation::isOpen()
{
    // More than a plain read: this call may itself discover the loss, close the back end and print
    // the message.
    return connected();
}

void SDLVisualisation::restartDisplay()
{
    if (!connected())
        return;
    SDLFunctions const& fn = library_->functions;
    // The window objects must go before SDL_Quit, which would leave their handles pointing at
    // things SDL has already torn down.
    destroyWindowObjects();
    if (fn.SDL_Quit != nullptr)
        fn.SDL_Quit();
    if (fn.SDL_Init != nullptr && fn.SDL_Init(kInitVideo) == 0)
        return;
    open_ = createWindowObjects("", 1, 1, false);
    destroyWindowObjects();
}

VisRenderRegion* SDLVisualisation::newRenderRegion()
{
    auto* region = new SDLRenderRegion(*this);
    // The list holds plain pointers and does not own the region. The caller deletes it, and
    // forgetRegion must take it off the list.
    renderRegions_.push_back(region);
    return region;
}

VisPushButtonRegion* SDLVisualisation::newPushButtonRegion()
{
    auto* region = new SDLPushButtonRegion(*this);
    pushButtons_.push_back(region);
    return region;
}

// Clears each pointer through which a later mouse event could reach the deleted region. The
// pointer passed in is only compared, never followed, so this can run from the region's
// destructor.
void SDLVisualisation::forgetRegion(SDLRenderRegion* region)
{
    renderRegions_.erase(std::remove(renderRegions_.begin(), renderRegions_.end(), region), renderRegions_.end());
    if (grabRegion_ == region)
        grabRegion_ = nullptr;
    if (captureRegion_ == region)
        captureRegion_ = nullptr;
}

void SDLVisualisation::forgetRegion(SDLPushButtonRegion* region)
{
    pushButtons_.erase(std::remove(pushButtons_.begin(), pushButtons_.end(), region), pushButtons_.end());
    if (grabRegion_ == region)
        grabRegion_ = nullptr;
    if (captureRegion_ == region)
        captureRegion_ = nullptr;
    // Without this, the next mouse event on another target would call setState on a deleted
    // button.
    if (highlighted_ == region)
        highlighted_ = nullptr;
}

// Builds the title and never returns null; a failed start shows only through isOpen. The template
// "Model %cpu%" with CPU "X1" gives "Model X1". A null CPU just removes the placeholder, and a
// null template gives an empty title.
SDLVisualisation* createSDLVisualisation(char const* cpu, char const* titleTemplate)
{
    std::string title = titleTemplate != nullptr ? titleTemplate : "";
    std::string::size_type const at = title.find("%cpu%");
    if (at != std::string::npos)
        title.replace(at, 5, cpu != nullptr ? cpu : "");
    // Without a display named and without a driver chosen by the user, SDL
    // would probe its drivers (printing what some of them fail on) and then
    // draw into memory: the back end stays closed and silent instead, SDL
    // unloaded, and the caller runs without a window.
    if (!isSet("SDL_VIDEODRIVER") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return new SDLVisualisation(SDLLibrary::withheld(), title);
    return new SDLVisualisation(std::unique_ptr<SDLLibrary>(new SDLLibrary()), title);
}
