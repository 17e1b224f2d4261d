/*
 * Computes the window's rectangles for a mode, panels first, because the LCD's x and the window's
 * width are sums over the panel rectangles, which stay zero in LcdOnly.
 */
#include "platform/visualisation/DashboardLayout.h"

namespace Meridan_NMS {

DashboardLayout DashboardLayout::make(DisplayMode mode, std::int32_t lcdWidth, std::int32_t lcdHeight)
{
    DashboardLayout layout;
    if (mode != DisplayMode::LcdOnly) {
        layout.tree = {6, 3, 250, 600};
        layout.general = {256, 3, 200, 300};
        layout.cluster = {256, 303, 200, 400};
    }
    if (mode != DisplayMode::PanelsOnly)
        layout.lcd = {layout.general.width + layout.tree.width + layout.tree.x, 3, lcdWidth, lcdHeight};
    if (mode == DisplayMode::LcdOnly) {
        layout.windowWidth = lcdWidth;
        layout.windowHeight = lcdHeight;
    } else {
        // 200 + 250 + 6 + 800 = 1256 with the default LCD; 456 in PanelsOnly, where lcd.width is
        // 0.
        layout.windowWidth = layout.general.width + layout.tree.width + layout.tree.x + layout.lcd.width;
        layout.windowHeight = layout.tree.height + layout.tree.y;
    }
    return layout;
}

}  // namespace Meridan_NMS
