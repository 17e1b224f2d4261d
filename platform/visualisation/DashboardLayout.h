#ifndef PLATFORM_VISUALISATION_DASHBOARDLAYOUT_H
#define PLATFORM_VISUALISATION_DASHBOARDLAYOUT_H

#include <cstdint>

namespace Meridan_NMS {

/// What the window shows: the status panels and the LCD, the LCD alone, or
/// the status panels alone.
enum class DisplayMode : std::uint32_t
{
    PanelsAndLcd = 0,
    LcdOnly = 1,
    PanelsOnly = 2,
};

/// The mode of a display_object value. Construction clamps the parameter to
/// 0..2 but a debugger's write stores it as given; a value above 2 would
/// otherwise make no regions while the refresh still draws into them, so it
/// counts as 2, as construction would have made it.
constexpr DisplayMode displayModeOf(std::uint32_t displayObject)
{
    return displayObject >= 2 ? DisplayMode::PanelsOnly : static_cast<DisplayMode>(displayObject);
}

/// A rectangle in window coordinates; all zero when absent.
struct DashboardRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(DashboardRect const& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

/// The window's regions and size for one mode and LCD size. The panels exist
/// outside LcdOnly, the LCD outside PanelsOnly. The LCD sits right of the
/// panels (at x 0 when there are none); the window's height follows the
/// panels, not the LCD, except in LcdOnly where the window is the LCD's size.
struct DashboardLayout
{
    static constexpr std::int32_t kDefaultLcdWidth = 800;
    static constexpr std::int32_t kDefaultLcdHeight = 600;

    DashboardRect tree;
    DashboardRect general;
    DashboardRect cluster;
    DashboardRect lcd;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;

    bool hasPanels() const { return tree.width != 0; }
    bool hasLcd() const { return lcd.width != 0; }

    static DashboardLayout make(DisplayMode mode, std::int32_t lcdWidth = kDefaultLcdWidth,
                                std::int32_t lcdHeight = kDefaultLcdHeight);
};

}  // namespace Meridan_NMS

#endif
