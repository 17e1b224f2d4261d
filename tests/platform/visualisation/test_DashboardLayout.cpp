// The window's regions and size in each display mode, and the mode a
// display_object value gives.

#include "platform/visualisation/DashboardLayout.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_dashboard_layout {

using Meridan_NMS::DashboardLayout;
using Meridan_NMS::DashboardRect;
using Meridan_NMS::DisplayMode;

TEST(DashboardLayout, RegionsAndWindowOfEachMode)
{
    DashboardRect const none{};
    DashboardRect const tree{6, 3, 250, 600};
    DashboardRect const general{256, 3, 200, 300};
    DashboardRect const cluster{256, 303, 200, 400};
    struct Case
    {
        char const* name;
        DisplayMode mode;
        std::int32_t lcdWidth, lcdHeight;
        bool panels;
        DashboardRect lcd;
        std::int32_t width, height;
    };
    Case const cases[] = {
        {"panels and LCD", DisplayMode::PanelsAndLcd, 800, 600, true, {456, 3, 800, 600}, 1256, 603},
        {"LCD only", DisplayMode::LcdOnly, 800, 600, false, {0, 3, 800, 600}, 800, 600},
        {"panels only", DisplayMode::PanelsOnly, 800, 600, true, none, 456, 603},
        {"another LCD size widens the window, its height stays",
         DisplayMode::PanelsAndLcd,
         640,
         480,
         true,
         {456, 3, 640, 480},
         1096,
         603},
        {"a taller LCD does not heighten it",
         DisplayMode::PanelsAndLcd,
         1024,
         768,
         true,
         {456, 3, 1024, 768},
         1480,
         603},
        {"LCD only follows the LCD", DisplayMode::LcdOnly, 640, 480, false, {0, 3, 640, 480}, 640, 480},
        {"panels only ignores the LCD", DisplayMode::PanelsOnly, 640, 480, true, none, 456, 603},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardLayout const layout = DashboardLayout::make(c.mode, c.lcdWidth, c.lcdHeight);
        EXPECT_EQ(layout.hasPanels(), c.panels);
        EXPECT_EQ(layout.tree, c.panels ? tree : none);
        EXPECT_EQ(layout.general, c.panels ? general : none);
        EXPECT_EQ(layout.cluster, c.panels ? cluster : none);
        EXPECT_EQ(layout.lcd, c.lcd);
        EXPECT_EQ(layout.hasLcd(), c.lcd.width != 0);
        EXPECT_EQ(layout.windowWidth, c.width);
        EXPECT_EQ(layout.windowHeight, c.height);
    }
}

TEST(DashboardLayout, DisplayObjectAboveTwoShowsThePanelsOnly)
{
    struct Case
    {
        std::uint32_t value;
        DisplayMode mode;
    };
    Case const cases[] = {{0, DisplayMode::PanelsAndLcd}, {1, DisplayMode::LcdOnly},
                          {2, DisplayMode::PanelsOnly},   {3, DisplayMode::PanelsOnly},
                          {9, DisplayMode::PanelsOnly},   {0xFFFFFFFFu, DisplayMode::PanelsOnly}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Meridan_NMS::displayModeOf(c.value), c.mode);
    }
}

}  // namespace test_dashboard_layout
