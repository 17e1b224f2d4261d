// What a user sees of the window component, on a private X server (Xvfb):
// the dashboard's picture read back through xwd, and a click and keys sent
// with xdotool reaching the component as a user's would.

#include "tests/platform/visualisation/kernel/WindowRig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/XvfbDisplay.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace test_visualisation_sdl2_on_screen {

using Log = window_test::Board::Log;
using window_test::parameters;
using window_test::WindowRig;
using zg_test::XPicture;

constexpr char const kTitle[] = "Velmont - Ferrow mid";

/// The run-state glyphs shown for states 1, 2, 3 and 8: ink and rows, bit
/// (10 - column) of a row for column 0 to 10.
struct Glyph
{
    std::uint32_t ink;
    std::uint16_t rows[11];
};
constexpr Glyph kRunning = {0x00FF00, {0x000, 0x200, 0x380, 0x3E0, 0x3F8, 0x3FE, 0x3F8, 0x3E0, 0x380, 0x200, 0x000}};
constexpr Glyph kHalted = {0xA0A0A0, {0x000, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x000}};
constexpr Glyph kException = {0xFFC000, {0x000, 0x3FE, 0x3FE, 0x300, 0x300, 0x3F8, 0x300, 0x300, 0x3FE, 0x3FE, 0x000}};
constexpr Glyph kBreak = {0x0000FF, {0x000, 0x1F8, 0x18C, 0x186, 0x18C, 0x1F8, 0x18C, 0x186, 0x18C, 0x1F8, 0x000}};

/// "A" of the 7 x 8 font: bit (6 - column) of a row.
constexpr std::uint8_t kLetterA[8] = {0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00};

class OnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        MERIDAN_REQUIRE_DISPLAY(xvfb);
        display.reset(new zg_test::ScopedEnv("DISPLAY", xvfb.name().c_str()));
        rig.reset(new WindowRig(harness, parameters({{"display_object", displayObject()}})));
        unsigned const states[4] = {1, 2, 3, 8};
        for (unsigned i = 0; i < 4; ++i) {
            rig->core[i].state = states[i];
            rig->core[i].count = 100 + i;
        }
        rig->window.elaborate();
        ASSERT_TRUE(rig->component().windowInUse());
        rig->refresh();
    }
    virtual char const* displayObject() const { return "0"; }
    /// Writes a 4 x 2 block of red at (10, 20) of the LCD, as a display
    /// controller does; false when the LCD is not shown.
    bool drawLcdPattern()
    {
        VisRasterLayout const* layout = rig->lcd.lock();
        if (layout == nullptr || layout->noDisplay || layout->bytesPerPixel != 4)
            return false;
        std::uint32_t const red = 0xFFu << layout->redShift;
        for (int y = 20; y < 22; ++y)
            for (int x = 10; x < 14; ++x)
                std::memcpy(static_cast<char*>(layout->pixels) + y * layout->pitch + x * 4, &red, 4);
        rig->lcd.unlock();
        rig->lcd.update(10, 20, 4, 2);
        return true;
    }
    XPicture pictureWhen(std::function<bool(XPicture const&)> const& done)
    {
        return xvfb.pictureWhen(
            kTitle, [this] { rig->poll(); }, done);
    }
    std::string windowId() const
    {
        return std::string("$(xdotool search --name ") + zg_test::XvfbDisplay::quote(kTitle) + ")";
    }

    zg_test::XvfbDisplay xvfb;
    zg_test::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    std::unique_ptr<zg_test::ScopedEnv> display;
    kernel_test::KernelHarness harness;
    std::unique_ptr<WindowRig> rig;
};

TEST_F(OnScreen, TheDashboardShowsTheTreeButtonsGlyphsAndTheLcd)
{
    ASSERT_TRUE(drawLcdPattern());
    EXPECT_EQ(rig->board.only("layout"), (Log{"layout 10 20 4 2"}));

    XPicture const shot = pictureWhen([](XPicture const& p) { return p.at(456 + 10, 3 + 20) == 0xFF0000u; });
    ASSERT_EQ(shot.width, 1256);
    ASSERT_EQ(shot.height, 603);

    // The LCD's pixels at (456, 3) onward.
    EXPECT_EQ(shot.at(456 + 13, 3 + 21), 0xFF0000u);
    EXPECT_EQ(shot.at(456 + 14, 3 + 21), 0u);
    EXPECT_EQ(shot.at(456 + 9, 3 + 20), 0u);

    // The tree's separator: two white columns.
    for (int y : {3, 100, 602}) {
        EXPECT_EQ(shot.at(254, y), 0xFFFFFFu) << y;
        EXPECT_EQ(shot.at(255, y), 0xFFFFFFu) << y;
        EXPECT_EQ(shot.at(253, y), 0u) << y;
    }
    // The rate button, off.
    for (int y = 6; y <= 16; ++y)
        for (int x = 426; x <= 436; ++x)
            ASSERT_EQ(shot.at(x, y), 0x3F0000u) << x << "," << y;
    EXPECT_EQ(shot.at(437, 11), 0u);

    // The run-state glyphs of cores 0 to 3, pixel for pixel.
    Glyph const* glyphs[4] = {&kRunning, &kHalted, &kException, &kBreak};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        for (int row = 0; row < 11; ++row)
            for (int column = 0; column < 11; ++column)
                ASSERT_EQ(shot.at(334 + column, 383 + 32 * k + row),
                          (glyphs[k]->rows[row] >> (10 - column) & 1) != 0 ? glyphs[k]->ink : 0u)
                    << column << "," << row;
    }

    // The "A" of "+ Application Processors".
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(shot.at(24 + column, 7 + row), (kLetterA[row] >> (6 - column) & 1) != 0 ? 0xC0C0C0u : 0u)
                << column << "," << row;
}

TEST_F(OnScreen, AClickOnTheRateButtonAndTypedKeysReachTheComponent)
{
    pictureWhen([](XPicture const& p) { return p.at(430, 10) == 0x3F0000u; });
    ASSERT_EQ(xvfb.xdotool("mousemove --window " + windowId() + " 431 11 click 1"), 0);
    XPicture const shot = pictureWhen([](XPicture const& p) { return p.at(430, 10) == 0xFF0000u; });
    EXPECT_EQ(shot.at(426, 6), 0xFF0000u);
    EXPECT_EQ(shot.at(436, 16), 0xFF0000u);
    EXPECT_TRUE(rig->component().rateLimiter().on());
    EXPECT_STREQ(rig->dash().rateLabel->text.get(), "Rate Limit  ON");

    ASSERT_EQ(xvfb.xdotool("windowfocus --sync " + windowId()), 0);
    ASSERT_EQ(xvfb.xdotool("key a"), 0);
    for (int i = 0; i < 1000 && rig->board.only("up").empty(); ++i) {
        rig->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(rig->board.only("down"), (Log{"down 49"}));
    EXPECT_EQ(rig->board.only("up"), (Log{"up 49"}));
}

/// The other two modes: the LCD alone at (0, 3) in a window of its size, or
/// the panels alone with no LCD to draw into.
class OnScreenModes : public OnScreen, public testing::WithParamInterface<char const*>
{
protected:
    char const* displayObject() const override { return GetParam(); }
};

TEST_P(OnScreenModes, TheWindowShowsWhatTheModeChooses)
{
    bool const lcdOnly = std::string(GetParam()) == "1";
    EXPECT_EQ(drawLcdPattern(), lcdOnly);
    XPicture const shot = pictureWhen(
        [lcdOnly](XPicture const& p) { return lcdOnly ? p.at(10, 23) == 0xFF0000u : p.at(335, 384) == 0x00FF00u; });
    if (lcdOnly) {
        EXPECT_EQ(shot.width, 800);
        EXPECT_EQ(shot.height, 600);
        EXPECT_EQ(shot.at(13, 24), 0xFF0000u);
        EXPECT_EQ(shot.at(14, 24), 0u);
        EXPECT_EQ(shot.at(430, 10), 0u) << "no panels";
    } else {
        EXPECT_EQ(shot.width, 456);
        EXPECT_EQ(shot.height, 603);
        EXPECT_EQ(shot.at(254, 100), 0xFFFFFFu);
        EXPECT_EQ(shot.at(255, 100), 0xFFFFFFu);
        EXPECT_EQ(shot.at(430, 10), 0x3F0000u);
        EXPECT_EQ(shot.at(335, 384), 0x00FF00u) << "core 0's glyph, running: its tip";
    }
}

INSTANTIATE_TEST_SUITE_P(, OnScreenModes, testing::Values("1", "2"),
                         [](testing::TestParamInfo<char const*> const& info) {
                             return std::string("display_object_") + info.param;
                         });

}  // namespace test_visualisation_sdl2_on_screen
