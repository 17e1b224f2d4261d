// The SDL back end on a real X server (Xvfb): pictures of the window as a
// user sees it, and input sent as a user sends it (xdotool).

#include "platform/display/SDLVisualisation.h"
#include "platform/display/Widgets.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using zg_test::XPicture;

namespace {

/// Writes a BMP file of vertical stripes through bmp.py (beside the program).
void writeBmp(std::string const& path, int width, int height, std::initializer_list<char const*> colours)
{
    // The script path is relative, so this must run while the current directory still holds
    // bmp.py, before any ScopedCurrentDirectory is in force. The path is quoted for the shell, but
    // the colours go in as they are and must be plain hex words. A failure ends only this helper,
    // and the calling test carries on.
    std::string command = "python3 ./bmp.py " + zg_test::XvfbDisplay::quote(path) + " " + std::to_string(width) + " " +
                          std::to_string(height);
    for (char const* colour : colours)
        command += std::string(" ") + colour;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

/// Makes the directory and its missing parents.
void makeDirectories(std::string const& path)
{
    // With -p an existing directory counts as success, so overlapping trees can be made one after
    // the other.
    ASSERT_EQ(std::system(("mkdir -p " + zg_test::XvfbDisplay::quote(path)).c_str()), 0) << path;
}

/// The current directory for a scope.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(std::string const& path)
    {
        // If getcwd fails, previous_ stays empty and the destructor makes no attempt to go back.
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr)
            previous_ = here;
        EXPECT_EQ(chdir(path.c_str()), 0) << path;
    }
    ~ScopedCurrentDirectory()
    {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << previous_;
    }
    // A copy would change the directory back a second time, at a moment nobody expects.
    ScopedCurrentDirectory(ScopedCurrentDirectory const&) = delete;
    ScopedCurrentDirectory& operator=(ScopedCurrentDirectory const&) = delete;

private:
    std::string previous_;
};

// Holds one X server, one SDL window and one render region filling it. A test calls open(), draws
// or sends input, then looks at the result through pictureWhen() or nextOf(). Both take events
// from the same queue, so an event that one of them discards is gone for the other.
class SDLWindow : public testing::Test
{
protected:
    // DISPLAY has to name the Xvfb server before the SDL back end is created, because SDL connects
    // to the display it finds there. If the back end does not open, the assertion leaves only this
    // function and region stays null.
    void open(char const* titleTemplate = "Meridan window test", int width = 640, int height = 480)
    {
        display_.reset(new zg_test::ScopedEnv("DISPLAY", xvfb.name().c_str()));
        back.reset(createSDLVisualisation("Ferrow mid", titleTemplate));
        ASSERT_TRUE(back->isOpen());
        back->openWindow(width, height, 24);
        region = back->newRenderRegion();
        region->show(true);
        region->place(0, 0, width, height);
    }
    // Regions come from the back end and are deleted before it. Tests delete the extra regions
    // they made at their own end for the same reason. A null region, left when open() failed
    // early, is harmless to delete.
    void TearDown() override
    {
        delete region;
        back.reset();
    }
    // Empties the queue and throws the events away. The calls to nextEvent matter, since the
    // window gets to handle its events only while someone asks for them.
    void poll()
    {
        VisEvent event;
        while (back->nextEvent(&event)) {
        }
    }
    // Waits for a picture that satisfies done, polling meanwhile so that the window keeps
    // reacting. Input sent before this call may be swallowed by the polling, so tests that want
    // events from nextOf() send the input afterwards.
    XPicture pictureWhen(std::function<bool(XPicture const&)> const& done)
    {
        return xvfb.pictureWhen(
            back->title(), [this] { poll(); }, done);
    }
    /// The next event of interest, polling for up to ten seconds.
    VisEvent nextOf(std::initializer_list<VisEventType> types)
    {
        VisEvent event{};
        for (int i = 0; i < 1000; ++i) {
            if (back->nextEvent(&event)) {
                for (VisEventType type : types)
                    if (event.eventType == type)
                        return event;
                // Goes straight to the next event without sleeping, so a burst of mouse motion
                // does not use up the waiting time.
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no event of the expected types";
        return VisEvent{};
    }
    // Returns shell text, not a number: the search runs when a shell expands the finished command.
    // The title must therefore match this window alone.
    std::string windowId() const
    {
        return "$(xdotool search --name " + zg_test::XvfbDisplay::quote(back->title()) + ")";
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the window
    // and the environment settings.
    zg_test::XvfbDisplay xvfb;
    zg_test::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    // Filled by open() and not at construction, so that a test that stops before it leaves DISPLAY
    // as it was.
    std::unique_ptr<zg_test::ScopedEnv> display_;
    std::unique_ptr<SDLVisualisation> back;
    VisRenderRegion* region = nullptr;
};

TEST_F(SDLWindow, TitleReplacesTheFirstCpuPlaceholder)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open("Board %cpu% and %cpu%", 200, 100);
    EXPECT_EQ(back->title(), "Board Ferrow mid and %cpu%");
    // The width is the sign that the window is up at its requested size. The height is then
    // checked on the same picture.
    XPicture const shot = pictureWhen([](XPicture const& p) { return p.width == 200; });
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 100);
}

TEST_F(SDLWindow, FillsTextPixelsAndImagesShowAsDrawn)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open();
    VisRenderRegion* lcd = back->newRenderRegion();
    lcd->show(true);
    lcd->place(300, 100, 16, 8);
    back->openWindow(640, 480, 24);  // reconfigured: every region changed
    struct Fill
    {
        std::uint8_t r, g, b;
        int x;
    } const fills[] = {{255, 0, 0, 0}, {0, 255, 0, 20}, {0, 0, 255, 40}, {10, 200, 250, 60}};
    // The four squares lie side by side from x 0 to 79, so the single 80 by 20 dirty rectangle
    // after the loop covers them all.
    for (Fill const& f : fills)
        region->fill(region->colour(f.r, f.g, f.b), f.x, 0, 20, 20);
    region->markDirty(0, 0, 80, 20);

    // The order matters here: the width is 0 before the first drawText and 3 * 6 = 18 after it,
    // for the same string.
    EXPECT_EQ(region->textWidth("abc"), 0);
    std::uint32_t const ink = region->colour(192, 192, 192);
    std::uint32_t const paper = region->colour(0, 0, 10);
    // The result is the x just past the last cell: 10 + 3 * 6 = 28. The tab and the 0x80 byte
    // below also take a cell each, giving 10 + 2 * 6 = 22.
    EXPECT_EQ(region->drawText(ink, paper, "a b", 10, 30), 28);
    EXPECT_EQ(region->textWidth("abc"), 18);
    EXPECT_EQ(region->drawText(ink, paper, "\t\x80", 10, 50), 22);
    EXPECT_EQ(region->drawText(ink, paper, "!0Ag>", 100, 30), 130);
    region->markDirty(0, 30, 200, 40);

    // A pattern written straight into the surface.
    VisRasterLayout const* layout = lcd->lockPixels();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->changed);
    for (int y = 0; y < layout->height; ++y) {
        // The pitch counts bytes and may exceed width * 4, so the row address is worked out on a
        // char pointer before the cast to pixels.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<char*>(layout->pixels) + std::ptrdiff_t{y} * layout->pitch);
        // A chequerboard: an even x + y gives red and an odd one green. The shifts come from the
        // layout because the channel order belongs to the surface. Local (15, 7) sums to 22, so
        // window pixel (315, 107) must be red.
        for (int x = 0; x < layout->width; ++x)
            row[x] = ((x + y) & 1) != 0 ? 0xFFu << layout->greenShift : 0xFFu << layout->redShift;
    }
    lcd->unlockPixels();
    lcd->markDirty(0, 0, 16, 8);
    // The changed flag is reported once per reconfiguration: the first lock after openWindow saw
    // it set, this one must not.
    EXPECT_FALSE(lcd->lockPixels()->changed);
    lcd->unlockPixels();

    // A 50-pixel image at x 30 of a 60-pixel region: its left 30 columns.
    std::vector<std::uint32_t> pixels(std::size_t{50} * 4, region->colour(255, 255, 0));
    VisImage* image = back->createImage(50, 4, pixels.data());
    VisRenderRegion* narrow = back->newRenderRegion();
    narrow->show(true);
    narrow->place(400, 200, 60, 10);
    // Only 60 - 30 = 30 of the 50 columns fit, so the image covers window x 430 to 459 and the
    // other 20 are cut off. No markDirty follows, unlike after fill, so drawImage has to get its
    // pixels shown by itself.
    narrow->drawImage(image, 30, 0);
    back->dropImage(image);

    XPicture const shot = pictureWhen([](XPicture const& p) { return p.at(301, 100) == 0x00FF00; });
    EXPECT_EQ(shot.at(5, 5), 0xFF0000u);
    EXPECT_EQ(shot.at(25, 5), 0x00FF00u);
    EXPECT_EQ(shot.at(45, 5), 0x0000FFu);
    EXPECT_EQ(shot.at(65, 5), 0x0AC8FAu);
    EXPECT_EQ(shot.at(85, 5), 0u);

    // "a b": two cells, the space's free columns untouched (black).
    EXPECT_EQ(shot.at(10, 31), 0x00000Au);
    EXPECT_EQ(shot.at(22, 31), 0x00000Au);
    // The cells start at x 10, 16 and 22. Column 16 belongs to the seventh column of the "a",
    // which leaves 17 to 21 as the part of the space that nothing paints.
    for (int x = 17; x < 22; ++x)
        EXPECT_EQ(shot.at(x, 34), 0u) << x;
    // Characters without a glyph move the position on but paint neither ink nor paper, so both
    // cells stay black.
    for (int x = 10; x < 22; ++x)
        EXPECT_EQ(shot.at(x, 54), 0u) << x;
    std::uint8_t const rows[5][8] = {
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x00, 0x08, 0x00}, {0x1C, 0x22, 0x26, 0x2A, 0x32, 0x22, 0x1C, 0x00},
        {0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00}, {0x00, 0x00, 0x1E, 0x22, 0x22, 0x1E, 0x02, 0x1C},
        {0x00, 0x60, 0x18, 0x06, 0x18, 0x60, 0x00, 0x00},
    };
    // Text placed at y 30 has its first glyph row at y 31. Bit 6 of a row byte is the leftmost
    // column: 0x08 has bit 3 set, so column 6 - 3 = 3 is ink, which for glyph 2 is x 100 + 12 + 3
    // = 115.
    for (int glyph = 0; glyph < 5; ++glyph) {
        SCOPED_TRACE(glyph);
        // Each cell's 7th column is overwritten by the next, except the last.
        int const columns = glyph == 4 ? 7 : 6;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < columns; ++column)
                EXPECT_EQ(shot.at(100 + glyph * 6 + column, 31 + row),
                          (rows[glyph][row] >> (6 - column) & 1) != 0 ? 0xC0C0C0u : 0x00000Au)
                    << row << " " << column;
    }
    EXPECT_EQ(shot.at(300, 100), 0xFF0000u);
    EXPECT_EQ(shot.at(301, 100), 0x00FF00u);
    EXPECT_EQ(shot.at(315, 107), 0xFF0000u);
    EXPECT_EQ(shot.at(316, 100), 0u);
    // The edges on both sides: 429 is just left of the image, and 460 is the first column outside
    // the region that clipped it.
    EXPECT_EQ(shot.at(429, 200), 0u);
    EXPECT_EQ(shot.at(430, 200), 0xFFFF00u);
    EXPECT_EQ(shot.at(459, 203), 0xFFFF00u);
    EXPECT_EQ(shot.at(460, 200), 0u);
    delete narrow;
    delete lcd;
}

TEST_F(SDLWindow, KeysAndClicksArriveAsEvents)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open();
    region->place(100, 100, 200, 100);
    VisPushButtonRegion* first = back->newPushButtonRegion();
    first->place(400, 100, 50, 50);
    first->setKeyCode(60);
    VisPushButtonRegion* second = back->newPushButtonRegion();
    second->place(420, 100, 50, 50);
    second->setKeyCode(61);
    VisPushButtonRegion* hidden = back->newPushButtonRegion();  // over the render region, never shown
    hidden->place(100, 180, 20, 20);
    hidden->setKeyCode(62);
    first->show(true);
    second->show(true);
    // Waits until the window is up, since it cannot take the focus before that, and clears the
    // events of its opening from the queue.
    pictureWhen([](XPicture const& p) { return p.width == 640; });
    ASSERT_EQ(xvfb.xdotool("windowfocus --sync " + windowId()), 0);

    // A key whose code is 0 still has to arrive as a pair of down and up events.
    struct Key
    {
        char const* name;
        std::uint32_t code;
    } const keys[] = {{"a", 49}, {"F12", 13}, {"Super_L", 0}};
    for (Key const& k : keys) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(xvfb.xdotool(std::string("key ") + k.name), 0);
        VisEvent down = nextOf({VisEventKeyDown});
        EXPECT_EQ(down.keysym, k.code);
        VisEvent up = nextOf({VisEventKeyUp});
        EXPECT_EQ(up.keysym, k.code);
    }

    // A click in the render region.
    xvfb.xdotool("mousemove --window " + windowId() + " 150 120 click 1");
    // Coordinates are relative to the region: window (150, 120) minus its corner (100, 100) is
    // (50, 20).
    VisEvent down = nextOf({VisEventMouseButtonDown});
    EXPECT_EQ(down.region, region);
    EXPECT_EQ(down.abs_x, 50);
    EXPECT_EQ(down.abs_y, 20);
    EXPECT_EQ(down.button, 1);
    VisEvent up = nextOf({VisEventMouseButtonUp});
    EXPECT_EQ(up.region, region);

    // A drag out of it stays with it, clamped, until the button-up.
    xvfb.xdotool("mousemove --window " + windowId() + " 150 120 mousedown 1");
    EXPECT_EQ(nextOf({VisEventMouseButtonDown}).region, region);
    xvfb.xdotool("mousemove --window " + windowId() + " 20 300");
    // Window (20, 300) would be (-80, 200) in the region and is clamped to (0, 99), as the region
    // is 100 high. Earlier motion events may still be queued, so the loop skips them until the
    // clamped position turns up.
    VisEvent drag = nextOf({VisEventMouseMotion});
    while (drag.abs_x != 0 || drag.abs_y != 99)
        drag = nextOf({VisEventMouseMotion});
    EXPECT_EQ(drag.region, region);
    xvfb.xdotool("mouseup 1");
    up = nextOf({VisEventMouseButtonUp});
    EXPECT_EQ(up.region, region);
    EXPECT_EQ(up.abs_x, 0);
    EXPECT_EQ(up.abs_y, 99);

    // Overlapping push buttons: the first made wins; a click is a key.
    xvfb.xdotool("mousemove --window " + windowId() + " 430 120 click 1");
    // The buttons cover x 400 to 449 and 420 to 469, so 430 lies in both.
    down = nextOf({VisEventKeyDown});
    EXPECT_EQ(down.keysym, 60u);
    up = nextOf({VisEventKeyUp});
    EXPECT_EQ(up.keysym, 60u);

    // A hidden push button still hides the render region below it.
    xvfb.xdotool("mousemove --window " + windowId() + " 105 185 click 1");
    // Both event kinds are accepted so that a click reaching the render region would be caught by
    // the comparison, not skipped as uninteresting.
    EXPECT_EQ(nextOf({VisEventKeyDown, VisEventMouseButtonDown}).keysym, 62u);
    EXPECT_EQ(nextOf({VisEventKeyUp, VisEventMouseButtonUp}).keysym, 62u);
    delete hidden;
    delete second;
    delete first;
}

TEST_F(SDLWindow, WidgetPanelShowsItsColoursAsDrawn)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open();
    Cbutton on(region, 10, 10, 20, 10, true, 0);
    Cbutton off(region, 40, 10, 20, 10, false, 3);
    // The value 0x5 has bits 0 and 2 set, so LEDs 0 and 2 are lit. They are 6 pixels square and
    // start 7 apart, at x 10, 17, 24 and 31, which leaves column 16 as the first gap.
    Cled leds(region, 10, 30, 4, 0x5, 6);
    Cseparateline line(region, 100, 0, 2, 60);
    Clabel label(region, "A", 10, 50);
    // The label is not in this list, yet its pixels are checked below: it has to appear without a
    // call to redraw().
    for (Cui* widget : std::initializer_list<Cui*>{&on, &off, &leds, &line})
        widget->redraw();

    // The separator is the last of the four to be redrawn, so its white tells that the others are
    // drawn too.
    XPicture const shot = pictureWhen([](XPicture const& p) { return p.at(100, 5) == 0xFFFFFF; });
    struct Pixel
    {
        int x, y;
        std::uint32_t rgb;
        char const* what;
    } const pixels[] = {
        {15, 15, 0xFF0000, "red button on"},
        {45, 15, 0x003F00, "green button off"},
        {10, 30, 0xFF0000, "LED 0 lit red"},
        {17, 30, 0x3F3F00, "LED 1 off yellow"},
        {24, 35, 0xFF8040, "LED 2 lit orange"},
        {31, 30, 0x003F00, "LED 3 off green"},
        {16, 30, 0x000000, "between LEDs"},
        {10, 36, 0x000000, "below the LEDs"},
        {100, 5, 0xFFFFFF, "separator"},
        {101, 59, 0xFFFFFF, "separator"},
        {102, 5, 0x000000, "right of the separator"},
        {13, 51, 0xC0C0C0, "A's apex in label ink"},
        {12, 50, 0x000000, "label paper"},
        {11, 55, 0xC0C0C0, "A's bar"},
    };
    for (Pixel const& p : pixels)
        EXPECT_EQ(shot.at(p.x, p.y), p.rgb) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(SDLWindow, PushButtonShowsTheImageOfEachStateFromItsOwnCopies)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open("Meridan push button test", 240, 160);
    // One sheet, red, green and blue squares; each state's image is a cut of it.
    std::uint32_t const colours[3] = {region->colour(255, 0, 0), region->colour(0, 255, 0), region->colour(0, 0, 255)};
    std::vector<std::uint32_t> sheet(std::size_t{60} * 20);
    // The column within the row, divided by 20, picks the colour: i = 85 is column 25, and 25 / 20
    // = 1 is green.
    for (std::size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = colours[i % 60 / 20];
    VisImage* whole = back->createImage(60, 20, sheet.data());
    ASSERT_NE(whole, nullptr);
    // A cut dropped first leaves its parent whole.
    back->dropImage(back->cutImage(whole, 0, 0, 60, 20));
    region->drawImage(whole, 100, 130);

    VisPushButtonRegion* button = back->newPushButtonRegion();
    button->show(true);
    button->place(200, 100, 20, 20);
    button->setKeyCode(60);
    VisImage* states[3] = {back->cutImage(whole, 0, 0, 20, 20), back->cutImage(whole, 20, 0, 20, 20),
                           back->cutImage(whole, 40, 0, 20, 20)};
    button->setNormalImage(states[0]);
    button->setHoverImage(states[1]);
    button->setPressedImage(states[2]);
    // The parent first, then its cuts: the button's copies keep the surface.
    back->dropImage(whole);
    for (VisImage* image : states)
        back->dropImage(image);

    XPicture shot = pictureWhen([](XPicture const& p) { return p.at(210, 110) == 0xFF0000; });
    EXPECT_EQ(shot.at(210, 110), 0xFF0000u) << "normal";
    EXPECT_EQ(shot.at(100, 130), 0xFF0000u);
    EXPECT_EQ(shot.at(125, 140), 0x00FF00u);
    EXPECT_EQ(shot.at(159, 149), 0x0000FFu);
    EXPECT_EQ(shot.at(220, 110), 0u);

    // Each step starts from the state the previous one left, so the order is fixed. Releasing the
    // button gives hover, not normal, because the pointer is still over it.
    struct Step
    {
        char const* input;
        std::uint32_t rgb;
        char const* state;
    } const steps[] = {
        {"mousemove --window %w 210 110", 0x00FF00, "hover"},
        {"mousedown 1", 0x0000FF, "pressed"},
        {"mouseup 1", 0x00FF00, "hover again"},
        {"mousemove --window %w 50 50", 0xFF0000, "normal again"},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.state);
        std::string input = step.input;
        std::string::size_type const at = input.find("%w");
        // The mousedown and mouseup steps carry no placeholder, and replace would throw if given
        // npos.
        if (at != std::string::npos)
            input.replace(at, 2, windowId());
        ASSERT_EQ(xvfb.xdotool(input), 0) << input;
        std::uint32_t const rgb = step.rgb;
        // The button changes its picture only as events are handled, which the polling in here
        // takes care of.
        shot = pictureWhen([rgb](XPicture const& p) { return p.at(210, 110) == rgb; });
        EXPECT_EQ(shot.at(210, 110), rgb);
        EXPECT_EQ(shot.at(219, 119), rgb);
        EXPECT_EQ(shot.at(220, 110), 0u);
    }
    delete button;
}

TEST_F(SDLWindow, BitmapFilesShowAsDrawnKeyedAndARelativePathIsFoundBesideTheLibraryFirst)
{
    MERIDAN_REQUIRE_DISPLAY(xvfb);
    open("Meridan bitmap test", 100, 40);
    zg_test::TempDir files("bmp");
    writeBmp(files.file("beside.bmp"), 8, 8, {"FF0000"});
    writeBmp(files.file("keyed.bmp"), 8, 8, {"0A141E", "00FF00"});

    // A relative path from the library's folder up to the root and down to
    // the file. From a current directory as deep below another scratch
    // folder the same path names a blue file there, which must lose.
    char folder[PATH_MAX];
    // Links are resolved first, because the system follows ".." through the real directories and
    // the count below must match their depth.
    ASSERT_NE(realpath(back->library().folder().c_str(), folder), nullptr) << back->library().folder();
    std::string relative;
    std::string deep;
    for (char const* c = folder; *c != '\0'; ++c) {
        // One step up for each path component, with a trailing slash not counted: "/a/b" gives
        // "../../" and "/d/d". From the folder "/d/d" under the scratch directory, the same steps
        // end at the scratch directory itself.
        if (*c == '/' && c[1] != '\0') {
            relative += "../";
            deep += "/d";
        }
    }
    // The leading slash is dropped so that the absolute path continues from the root the steps
    // have reached.
    relative += files.file("beside.bmp").substr(1);
    zg_test::TempDir elsewhere("bmp");
    makeDirectories(elsewhere.path() + deep);
    makeDirectories(elsewhere.path() + files.path());
    writeBmp(elsewhere.path() + files.file("beside.bmp"), 8, 8, {"0000FF"});
    writeBmp(elsewhere.path() + deep + "/here.bmp", 8, 8, {"FFFF00"});

    VisImage* beside = nullptr;
    VisImage* here = nullptr;
    {
        // Only the reads need this directory. It is left again before the scratch folders are
        // removed at the end of the test.
        ScopedCurrentDirectory cwd(elsewhere.path() + deep);
        beside = back->readBitmapFile(relative.c_str());
        here = back->readBitmapFile("here.bmp");  // not beside the library: the current directory's
        EXPECT_EQ(back->readBitmapFile("missing.bmp"), nullptr);
    }
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(beside->width, 8);
    EXPECT_EQ(beside->height, 8);
    region->drawImage(beside, 10, 10);
    region->drawImage(here, 30, 10);
    back->dropImage(beside);
    back->dropImage(here);

    // Keyed: the key colour (the left half) leaves what was there.
    VisImage* keyed = back->readBitmapFileKeyed(files.file("keyed.bmp").c_str(), 10, 20, 30);
    ASSERT_NE(keyed, nullptr);
    region->fill(region->colour(255, 255, 255), 50, 10, 8, 8);
    region->markDirty(50, 10, 8, 8);
    region->drawImage(keyed, 50, 10);
    back->dropImage(keyed);
    // The same file without a key, to show that its first stripe is then painted like any other
    // colour.
    VisImage* plain = back->readBitmapFile(files.file("keyed.bmp").c_str());
    region->drawImage(plain, 70, 10);
    back->dropImage(plain);

    // This is the far corner of the last image drawn, so the earlier ones are in the picture as
    // well.
    XPicture const shot = pictureWhen([](XPicture const& p) { return p.at(77, 17) == 0x00FF00; });
    EXPECT_EQ(shot.at(10, 10), 0xFF0000u) << "beside the library";
    EXPECT_EQ(shot.at(17, 17), 0xFF0000u);
    EXPECT_EQ(shot.at(18, 10), 0u);
    EXPECT_EQ(shot.at(30, 10), 0xFFFF00u) << "current directory";
    EXPECT_EQ(shot.at(50, 10), 0xFFFFFFu) << "key colour transparent";
    EXPECT_EQ(shot.at(53, 17), 0xFFFFFFu);
    EXPECT_EQ(shot.at(54, 10), 0x00FF00u);
    EXPECT_EQ(shot.at(70, 10), 0x0A141Eu) << "unkeyed";
    EXPECT_EQ(shot.at(77, 17), 0x00FF00u);
}

}  // namespace
