// The window component's event loop: host input from the window (or played
// back by the recorder) to the board's keyboard, mouse and touch screen, the
// dashboard's buttons, tree and cluster panel, and the pointer grab.

#include "platform/visualisation/Dashboard.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include <algorithm>
#include <cstdlib>

namespace Meridan_NMS {

namespace {

using W = Component__Visualisation_sdl2;

/// Left Ctrl: arms the pointer grab's key combination.
constexpr std::uint32_t kLeftCtrl = 48;
/// Largest step of one relative mouse move, per axis.
constexpr std::int32_t kMaxMouseStep = 100;

}  // namespace

// Empties the chosen source completely before returning, so one poll handles all waiting input. A
// pending change of size is carried out first, so that the events are handled with the regions and
// widgets in their new places.
void W::processEvents(bool fromRecorder)
{
    Dashboard& d = *dash_;
    if (d.windowOpen() && d.reconfigurePending)
        reconfigureWindow();
    VisEvent event{};
    for (;;) {
        if (fromRecorder) {
            if (recorder_control.getEvent.isUnbound() || !recorder_control.getEvent(&event))
                return;
        } else if (!d.windowOpen() || !d.backEnd->nextEvent(&event)) {
            return;
        }
        // The recorder receives the event before it takes effect, whichever source it came from.
        if (!recorder_control.putEvent.isUnbound())
            recorder_control.putEvent(&event);
        handleEvent(event);
    }
}

void W::handleEvent(VisEvent const& event)
{
    switch (event.eventType) {
    case VisEventKeyDown:
        handleKey(event, true);
        break;
    case VisEventKeyUp:
        handleKey(event, false);
        break;
    case VisEventMouseButtonDown:
        handleButton(event, true);
        break;
    case VisEventMouseButtonUp:
        handleButton(event, false);
        break;
    case VisEventMouseMotion:
        handleMotion(event);
        break;
    case VisEventQuit:
        if (!controlPort().quit.isUnbound())
            controlPort().quit();
        break;
    default:
        break;
    }
}

void W::handleKey(VisEvent const& event, bool down)
{
    Dashboard& d = *dash_;
    bool const window = d.windowOpen();
    // Without a window the recorder's keys still reach the board; with one,
    // a window of panels alone keeps its keys.
    if (window && displayMode() == DisplayMode::PanelsOnly)
        return;
    // Releases go to the board whether or not a window is open, and letting go of the left Ctrl
    // key ends the grab combination.
    if (!down) {
        if (!keyboard.keyUp.isUnbound())
            keyboard.keyUp(static_cast<ATKeyCode>(event.keysym));
        if (event.keysym == kLeftCtrl)
            d.trapArmed = false;
        return;
    }
    // The board gets each key before the combination is looked at, so it also sees the keys that
    // grab or release the pointer.
    if (!keyboard.keyDown.isUnbound())
        keyboard.keyDown(static_cast<ATKeyCode>(event.keysym));
    if (!window)
        return;
    if (event.keysym == kLeftCtrl)
        d.trapArmed = true;
    // While left Ctrl is held, each press of trap_key switches the grab: the first takes the
    // pointer for the LCD region, a second one gives it back. Without Ctrl it is an ordinary key.
    if (event.keysym != trap_key || !d.trapArmed)
        return;
    d.pointerGrabbed = !d.pointerGrabbed;
    if (d.pointerGrabbed)
        d.backEnd->grabPointer(d.lcdRegion.get());
    else
        d.backEnd->releasePointer();
    // Only this mode has both an LCD to grab for and a panel whose label names the next action.
    if (displayMode() == DisplayMode::PanelsAndLcd)
        updateLabels();
}

// The region an event belongs to decides who gets it: one of the panels, or the board through the
// LCD. Events without a region, or without an open window, are dropped.
void W::handleButton(VisEvent const& event, bool pressed)
{
    Dashboard& d = *dash_;
    if (!d.windowOpen() || event.region == nullptr)
        return;
    bool const panels = displayMode() != DisplayMode::LcdOnly;
    if (panels && event.region == d.generalRegion.get()) {
        if (pressed) {
            handleGeneralPanelPress(event);
        } else if (d.porButton != nullptr && hits(d.porButton.get(), event.abs_x, event.abs_y)) {
            // The reset goes out on release, not on press: pressing only changes the button's
            // look, and letting go over it sends Set followed at once by Clear, a single pulse.
            d.porPressed = false;
            d.porButton->setState(false);
            if (poreset.setValue.reachesImplementation()) {
                poreset.setValue(zg::Signal::Set);
                poreset.setValue(zg::Signal::Clear);
            }
        }
    } else if (panels && event.region == d.clusterRegion.get()) {
        ClusterState* const record = d.shownCluster(d.selectedCluster);
        if (pressed && record != nullptr && hits(record->counter_caption.get(), event.abs_x, event.abs_y)) {
            // A reference into dispTotals, so the flip is remembered for this cluster and returns
            // when it is selected again.
            bool& totals = d.dispTotals[static_cast<std::size_t>(d.selectedCluster)];
            totals = !totals;
            record->redraw_labels(totals);
            updateStatus(true);
        }
    } else if (panels && event.region == d.treeRegion.get() && d.treeView != nullptr) {
        if (pressed) {
            d.treeView->pointerHeld = true;
            // The height of the press is the reference for what follows: a release at the same
            // height can count as a click, and moving a row away from it scrolls.
            d.treePressY = event.abs_y;
            if (d.treeView->pressScrollButton(event.abs_x, event.abs_y))
                redrawTree();
        } else {
            handleTreeRelease(event);
        }
    } else if (event.region == d.lcdRegion.get()) {
        // The position is sent before the button, so the board registers the click where the
        // pointer is now and not at its previous place.
        forwardPointerMotion(event);
        auto const button = static_cast<unsigned char>(event.button);
        if (!mouse.mouseButton.isUnbound())
            mouse.mouseButton(button, pressed);
        if (!touch_screen.mouseButton.isUnbound())
            touch_screen.mouseButton(button, pressed);
    }
}

// The first widget hit takes the press. The display switches change the captions first and then
// force a refresh, so that caption and value agree without waiting for the next poll.
void W::handleGeneralPanelPress(VisEvent const& event)
{
    Dashboard& d = *dash_;
    std::int32_t const x = event.abs_x;
    std::int32_t const y = event.abs_y;
    if (hits(d.rateButton.get(), x, y)) {
        limiter_.setOn(!limiter_.on(), ticks_->nowMs());
        d.rateButton->setState(limiter_.on());
        updateLabels();
    } else if (d.porButton != nullptr && hits(d.porButton.get(), x, y)) {
        d.porPressed = true;
        d.porButton->setState(true);
    } else if (hits(d.timeCaption.get(), x, y) || hits(d.timeValue.get(), x, y)) {
        d.showTotalTime = !d.showTotalTime;
        updateLabels();
        updateStatus(true);
    } else if (d.scp.widgets_created && hits(d.scp.counter_caption.get(), x, y)) {
        d.scpDispTotals = !d.scpDispTotals;
        updateLabels();
        updateStatus(true);
    } else if (d.mcp.widgets_created && hits(d.mcp.counter_caption.get(), x, y)) {
        d.mcpDispTotals = !d.mcpDispTotals;
        updateLabels();
        updateStatus(true);
    }
}

void W::handleTreeRelease(VisEvent const& event)
{
    Dashboard& d = *dash_;
    CTreeView& tree = *d.treeView;
    std::int32_t const x = event.abs_x;
    std::int32_t const y = event.abs_y;
    bool selection = false;
    Clabel* label = nullptr;
    // A click counts only if the button went down in the tree, came up at the same height, missed
    // both scroll buttons and lies on a visible row. With the tree at y = 3, rows of 15 and 10 of
    // them visible, y from 3 to 152 is accepted.
    if (tree.pointerHeld && !tree.isOnUpButton(x, y) && !tree.isOnDownButton(x, y) && y == d.treePressY &&
        tree.y <= y && y < tree.y + tree.rootLabel()->height * tree.visibleRowsFromTop()) {
        label = tree.clickAt(x, y, selection);
        redrawTree();
    }
    // Done for every release, click or not, so that a drag ends and no scroll button stays
    // pressed.
    tree.pointerHeld = false;
    tree.releaseScrollButtons();
    if (!selection || label == nullptr)
        return;
    if (label == tree.rootLabel()) {
        clearClusterPanel();
        // With -1 shownCluster gives null, so the panel stays empty and the refresh skips the
        // clusters until another label is chosen.
        d.selectedCluster = -1;
        return;
    }
    for (std::uint32_t i = 0; i < d.clustersShown && i < kClusters; ++i) {
        if (label == d.treeClusterLabels[i]) {
            clearClusterPanel();
            d.selectedCluster = static_cast<std::int32_t>(i);
            d.clusters[i].redraw_labels(d.dispTotals[i]);
            return;
        }
        // A core has no view of its own: choosing it selects the cluster it belongs to.
        for (std::uint32_t j = 0; j < d.coresPerCluster[i] && j < kCoresPerCluster; ++j) {
            if (label == d.treeCoreLabels[i][j]) {
                d.selectedCluster = static_cast<std::int32_t>(i);
                clearClusterPanel();
                return;
            }
        }
    }
}

void W::handleMotion(VisEvent const& event)
{
    Dashboard& d = *dash_;
    if (!d.windowOpen() || event.region == nullptr)
        return;
    bool const panels = displayMode() != DisplayMode::LcdOnly;
    if (panels && event.region == d.treeRegion.get() && d.treeView != nullptr) {
        CTreeView& tree = *d.treeView;
        if (!tree.pointerHeld)
            return;
        std::int32_t const row = tree.rootLabel()->height;
        bool scrolled = false;
        // Moving a full row from the reference height scrolls by one row, however far the pointer
        // went. With rows of 15 and a press at 100, y <= 85 scrolls one way and y >= 115 the
        // other; the new height then becomes the reference.
        if (event.abs_y <= d.treePressY - row) {
            tree.scrollRow(false);
            scrolled = true;
        } else if (event.abs_y >= d.treePressY + row) {
            tree.scrollRow(true);
            scrolled = true;
        }
        if (scrolled) {
            d.treePressY = event.abs_y;
            // The rows moved: show them where they are now.
            redrawTree();
        } else if (d.treeSeparator != nullptr) {
            d.treeSeparator->redraw();
        }
    } else if (panels && event.region == d.clusterRegion.get()) {
        ClusterState* const record = d.shownCluster(d.selectedCluster);
        if (record == nullptr)
            return;
        // The list follows the pointer's direction, one core per event and without a button held.
        // Seven cores fit: with 16 of them first_visible_core stops at 9, which shows 9 to 15, and
        // it never goes below 0.
        if (event.abs_y < d.lastClusterPanelY && record->num_cores > record->first_visible_core + 7) {
            ++record->first_visible_core;
            record->scroll_cores();
        } else if (event.abs_y > d.lastClusterPanelY && record->first_visible_core > 0) {
            --record->first_visible_core;
            record->scroll_cores();
        }
        d.lastClusterPanelY = event.abs_y;
    } else if (event.region == d.lcdRegion.get()) {
        forwardPointerMotion(event);
    }
}

void W::forwardPointerMotion(VisEvent const& event)
{
    Dashboard& d = *dash_;
    // 64-bit: a replayed file may hold any coordinates.
    std::int64_t dx = static_cast<std::int64_t>(event.abs_x) - d.lastPointerX;
    std::int64_t dy = static_cast<std::int64_t>(event.abs_y) - d.lastPointerY;
    // Remembered even when no mouse is connected, so the next difference starts from the latest
    // position.
    d.lastPointerX = event.abs_x;
    d.lastPointerY = event.abs_y;
    if (!mouse.mouseMove.isUnbound()) {
        // A long way is sent as several steps of at most kMaxMouseStep per axis: dx = 250 and dy =
        // -30 become (100, -30), (100, 0) and (50, 0). Without movement nothing is sent.
        while (dx != 0 || dy != 0) {
            std::int64_t const sx = std::clamp<std::int64_t>(dx, -kMaxMouseStep, kMaxMouseStep);
            std::int64_t const sy = std::clamp<std::int64_t>(dy, -kMaxMouseStep, kMaxMouseStep);
            mouse.mouseMove(static_cast<int>(sx), static_cast<int>(sy));
            dx -= sx;
            dy -= sy;
        }
    }
    // The touch screen takes the absolute position, so it gets one call, even when the pointer has
    // not moved.
    if (!touch_screen.mouseMove.isUnbound())
        touch_screen.mouseMove(event.abs_x, event.abs_y);
}

}  // namespace Meridan_NMS
