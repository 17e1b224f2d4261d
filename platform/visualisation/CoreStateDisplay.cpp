/*
 * Paints a core's run state by clearing its cell and drawing the glyph that the state number
 * selects from the icon table. Both redraw and a changed state end in renderCore, which leaves the
 * optional clock label alone: ClusterState writes and moves that text itself.
 */
#include "platform/visualisation/CoreStateDisplay.h"

#include "platform/visualisation/MethodLog.h"

#include <cstdio>

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 13;
constexpr int kGlyphTop = 4;

void printFlushed(char const* format, long a, long b = 0, long c = 0)
{
    // A format may use fewer than three values, as printf ignores surplus arguments.
    std::printf(format, a, b, c);
    std::fflush(stdout);
}

}  // namespace

CoreStateDisplay::CoreStateDisplay(VisRenderRegion* region, int x, int y, StateIcons const* icons, bool showClock,
                                   std::int32_t diagnostics)
    : Cui(region, x, y, kCellWidth, kCellHeight), icons(icons), diagnostics(diagnostics), show_clock(showClock)
{
    if (diagnostics == 4) {
        MethodLog log("CoreStateDisplay::CoreStateDisplay");
        printFlushed("    params(x=%ld, y=%ld)\n", x, y);
    }
    if (show_clock)
        clock_label.reset(new Clabel(region, 10, x + 14, y + kGlyphTop));
}

CoreStateDisplay::~CoreStateDisplay() = default;

void CoreStateDisplay::redraw()
{
    renderCore();
}

void CoreStateDisplay::renderCore()
{
    region->fill(backColour, x, y, kCellWidth, kCellHeight);
    if (diagnostics == 4) {
        MethodLog log("CoreStateDisplay::renderCore");
        printFlushed("    params(x=%ld, y=%ld, state=%ld)\n", x, y + kGlyphTop, static_cast<long>(state));
    }
    // The range test comes first because state indexes the table. A state beyond it, or an empty
    // slot, leaves the cell as filled above.
    if (state < kRunStateGlyphs && icons != nullptr && (*icons)[state] != nullptr)
        region->drawImage((*icons)[state]->image(), x, y + kGlyphTop);
    region->markDirty(x, y, kCellWidth, kCellHeight);
    drawn = true;
}

void CoreStateDisplay::setCoreState(std::uint32_t state_)
{
    if (diagnostics == 4) {
        MethodLog log("CoreStateDisplay::setCoreState");
        printFlushed("    params(state_=%ld)\n", static_cast<long>(state_));
    }
    if (state_ == state)
        return;
    state = state_;
    renderCore();
}
