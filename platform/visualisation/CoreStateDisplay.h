#ifndef PLATFORM_VISUALISATION_CORESTATEDISPLAY_H
#define PLATFORM_VISUALISATION_CORESTATEDISPLAY_H

#include "platform/display/Widgets.h"
#include "platform/visualisation/StatusIcon.h"

#include <cstdint>
#include <memory>

/// One core's run state as its 11 x 11 glyph in a 9 x 13 cell (a black cell
/// for a state without glyph), with an optional 10-character clock text to
/// its right. The icons belong to the dashboard and outlive the display.
class CoreStateDisplay : public Cui
{
public:
    CoreStateDisplay(VisRenderRegion* region, int x, int y, StateIcons const* icons, bool showClock,
                     std::int32_t diagnostics);
    ~CoreStateDisplay() override;

    /// renderCore.
    void redraw() override;
    void renderCore();
    /// Stores and renders a state that differs from the one shown.
    void setCoreState(std::uint32_t state_);

    std::uint32_t state = 0;
    StateIcons const* icons;
    std::int32_t diagnostics;
    bool show_clock;
    /// At (x + 14, y + 4); only with show_clock.
    std::unique_ptr<Clabel> clock_label;
};

#endif
