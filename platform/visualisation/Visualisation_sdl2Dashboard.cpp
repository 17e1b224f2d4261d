// The window component's dashboard: opening the window, the layout of its
// regions and panels, the status refresh, the LCD port and the clock and
// temperature inputs.

#include "Framework/zg/objects/Messages.h"
#include "platform/display/SDLVisualisation.h"
#include "platform/visualisation/Dashboard.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Meridan_NMS {

namespace {

using W = Component__Visualisation_sdl2;

constexpr char const kSetupFailed[] =
    ":: Visualisation setup failed - the model will run with the Visualisation window disabled\n";
// The depth passed with the window size each time the dashboard opens its window, in
// startDashboard and again in reconfigureWindow.
constexpr std::int32_t kDepth = 24;
/// Rows of the general panel are this far apart.
constexpr std::int32_t kRowPitch = 15;
// Both sides of the square buttons; at 11 they fit within one kRowPitch of 15.
constexpr std::int32_t kButtonSide = 11;
// Two gates slow down unforced refreshes: updateStatus reads the clock on its fourth call only,
// and then goes on only if kRefreshMs have passed. With calls 50 ms apart the clock is read at
// 200, 400 and 600 ms, so the panels are redrawn at 600 ms.
constexpr std::uint32_t kRefreshEveryCalls = 4;
constexpr std::uint32_t kRefreshMs = 500;

/// Fills the part of the rectangle that lies inside the region black and
/// marks it for presentation. (The back end's fill is not clipped to the
/// region: a panel's clearing would otherwise reach into its neighbour.)
void clearRect(VisRenderRegion* region, DashboardRect const& bounds, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height)
{
    // The far edges are taken from the unclamped x and y, so this must come before the clamping
    // below. With x = -5 and width = 20, right is 15 and the fill covers 0 to 14; clamping x first
    // would move the right edge to 20.
    std::int32_t const right = std::min(x + width, bounds.width);
    std::int32_t const bottom = std::min(y + height, bounds.height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    // A rectangle wholly outside the region, or one of zero size, ends with right <= x or bottom
    // <= y and draws nothing.
    if (region == nullptr || right <= x || bottom <= y)
        return;
    region->fill(region->colour(0, 0, 0), x, y, right - x, bottom - y);
    region->markDirty(x, y, right - x, bottom - y);
}

void redrawIf(Cui* widget)
{
    if (widget != nullptr)
        widget->redraw();
}

/// The label's width from its character count, as the panel lays it out.
void fitWidth(Clabel* label)
{
    // One character cell more than the text is counted: 11 characters give 12 times kCharWidth.
    // The width follows the current text, so this has to run again after each setLabel that
    // changes the length.
    if (label != nullptr)
        label->width = static_cast<std::int32_t>(std::char_traits<char>::length(label->text.get()) + 1) *
                       widget_geometry::kCharWidth;
}

}  // namespace

// Gives null for an index that has nothing to show: negative (the tree's root selects -1), beyond
// the clusters counted at start, or a record whose widgets do not exist yet. Callers take null as
// "draw nothing" and need no range check of their own.
ClusterState* Dashboard::shownCluster(std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= clustersShown)
        return nullptr;
    ClusterState& record = clusters[static_cast<std::size_t>(index)];
    return record.widgets_created ? &record : nullptr;
}

// Widgets go first and regions last, because each widget was built with a pointer to the region it
// draws in. The back end itself is left in place. Every pointer is empty afterwards, so a second
// call does no harm.
void Dashboard::destroyWidgets()
{
    scp.release_widgets();
    mcp.release_widgets();
    for (ClusterState& record : clusters)
        record.release_widgets();
    // These are plain pointers to labels handed out by treeView, so they are cleared before the
    // tree goes and cannot be followed afterwards.
    treeClusterLabels.fill(nullptr);
    for (auto& cores : treeCoreLabels)
        cores.fill(nullptr);
    treeView.reset();
    treeSeparator.reset();
    rateLabel.reset();
    rateButton.reset();
    porLabel.reset();
    porButton.reset();
    timeCaption.reset();
    timeValue.reset();
    grabLabel.reset();
    keysLabel.reset();
    temperatureCaption.reset();
    temperatureValue.reset();
    panelSeparator.reset();
    clusterHorizontal.reset();
    clusterVertical.reset();
    for (auto& icon : stateIcons)
        icon.reset();
    // Lets buildClusterPanel make the icons again for the next set of regions.
    iconsCreated = false;
    treeRegion.reset();
    generalRegion.reset();
    clusterRegion.reset();
    lcdRegion.reset();
}

// Prepares the cluster and control processor records from parameters and ports first, then tries
// to open the window. The records are filled even when there will be no window; layout, timing
// state, regions and widgets follow only once setupVisualisation has succeeded, and must be set in
// that order, since reconfigureWindow at the end reads them all.
void W::startDashboard()
{
    Dashboard& d = *dash_;
    d.clusterNames[0] = cluster_name[0];
    // A cluster without a name of its own takes cluster 0's name, which may itself be empty.
    for (std::size_t k = 1; k < kClusters; ++k)
        d.clusterNames[k] = cluster_name[k].empty() ? cluster_name[0] : cluster_name[k];
    auto const diag = static_cast<std::int32_t>(diagnostics);
    // Counts the clusters with at least one connected instruction counter. Later loops and
    // shownCluster use the count as an upper bound for the cluster index, which relies on the
    // connected clusters coming first, without gaps.
    d.clustersShown = 0;
    for (std::size_t i = 0; i < kClusters; ++i) {
        std::uint32_t count = 0;
        for (InstructionCount_63& port : cluster_ticks[i])
            count += port.getValue.isUnbound() ? 0 : 1;
        d.coresPerCluster[i] = count;
        if (count == 0)
            continue;
        ClusterState& record = d.clusters[i];
        record.init(static_cast<std::uint32_t>(i), count, d.clusterNames[i].c_str(), diag, is_heterogeneous_cluster);
        // The frequency callbacks drop values that arrive before the widgets exist, so the
        // starting frequency is fetched here, provided something answers the port.
        if (cluster_freq[i].getValue.reachesImplementation())
            record.frequency = cluster_freq[i].getValue();
        record.show_core_clock = per_core_clock;
        ++d.clustersShown;
    }
    d.iconsCreated = false;
    d.scp.init(0, 1, scp_name.c_str(), diag, true);
    if (scp_freq.getValue.reachesImplementation())
        d.scp.frequency = scp_freq.getValue();
    // The mcp record is prepared, given widgets and drawn only when there is more than one control
    // processor; the same test guards its other uses in this file.
    if (num_cps > 1) {
        d.mcp.init(0, 1, mcp_name.c_str(), diag, true);
        if (mcp_freq.getValue.reachesImplementation())
            d.mcp.frequency = mcp_freq.getValue();
    }
    d.setupFailed = false;
    if (!setupVisualisation())
        return;
    initLayout();
    d.trapArmed = false;
    d.pointerGrabbed = false;
    std::uint32_t const now = ticks_->nowMs();
    d.startTick = now;
    // Starting from the present time keeps the first refresh from counting the host time before
    // the window opened as elapsed.
    d.lastRefreshTick = now;
    limiter_.restart(now);
    limiter_.setOn(rate_limit_enable, now);
    d.refreshCalls = 0;
    d.perfIndex = 0;
    d.porPressed = false;
    d.dispTotals.fill(true);
    d.scpDispTotals = true;
    d.mcpDispTotals = true;
    d.showTotalTime = true;
    d.temperatures.fill(0);
    // The window is open before any region is asked of the back end. reconfigureWindow then opens
    // it again at the same size, places the regions and builds the widgets; that way the first
    // build and a later change of the LCD size share one path.
    d.backEnd->openWindow(d.layout.windowWidth, d.layout.windowHeight, kDepth);
    createRegions();
    reconfigureWindow();
}

// Answers whether a window is open. A disabled window is refused silently, whereas a failed one is
// reported as a warning and remembered in setupFailed.
bool W::setupVisualisation()
{
    Dashboard& d = *dash_;
    if (disable_visualisation)
        return false;
    d.backEnd.reset(createSDLVisualisation(torv_spec.c_str(), window_title.c_str()));
    // An object alone is not enough: a back end can exist without having opened its display. Such
    // a one is discarded below, leaving backEnd null.
    if (d.backEnd != nullptr && d.backEnd->isOpen())
        return true;
    message(zg::instancePathBelowRoot(this) + kSetupFailed, kSeverityWarning);
    d.setupFailed = true;
    d.backEnd.reset();
    return false;
}

// Runs before the regions exist, so widgets left from an earlier tree or cluster panel are dropped
// here, and cluster 0 becomes the selected one.
void W::initLayout()
{
    Dashboard& d = *dash_;
    d.layout = DashboardLayout::make(displayMode(), d.lcdWidth, d.lcdHeight);
    if (d.layout.hasPanels()) {
        d.treeView.reset();
        d.treeSeparator.reset();
        d.treeClusterLabels.fill(nullptr);
        for (auto& cores : d.treeCoreLabels)
            cores.fill(nullptr);
        d.clusterHorizontal.reset();
        d.clusterVertical.reset();
        d.selectedCluster = 0;
    }
}

void W::createRegions()
{
    Dashboard& d = *dash_;
    // The region stays owned by the dashboard; the recorder is given only its address and a name.
    // If the back end makes no region, nothing is registered and the pointer stays null, which the
    // later users of the regions test for.
    auto make = [&](std::unique_ptr<VisRenderRegion>& region, DashboardRect const& rect, char const* name) {
        region.reset(d.backEnd->newRenderRegion());
        if (region == nullptr)
            return;
        region->show(true);
        region->place(rect.x, rect.y, rect.width, rect.height);
        recorder_control.registerVisRegion(region.get(), name);
    };
    if (d.layout.hasPanels()) {
        make(d.treeRegion, d.layout.tree, "render_torvtreeview");
        make(d.generalRegion, d.layout.general, "render_generalpanel");
        make(d.clusterRegion, d.layout.cluster, "render_clusterstatus");
    }
    if (d.layout.hasLcd())
        make(d.lcdRegion, d.layout.lcd, "render_lcd");
}

// Fits window, regions and widgets to the current LCD size. It moves the existing regions instead
// of making new ones, so the addresses registered with the recorder stay valid, while the panel
// widgets are all built anew. After start it runs from processEvents when lcdSetPreferredLayout
// has left a request.
void W::reconfigureWindow()
{
    Dashboard& d = *dash_;
    if (diagnostics != 0)
        message(zg::instancePathBelowRoot(this) + "::reconfigureWindow( width=" + std::to_string(d.lcdWidth) +
                    ", height=" + std::to_string(d.lcdHeight) + ")\n",
                kSeverityInfo);
    d.reconfigurePending = false;
    d.layout = DashboardLayout::make(displayMode(), d.lcdWidth, d.lcdHeight);
    d.backEnd->openWindow(d.layout.windowWidth, d.layout.windowHeight, kDepth);
    auto place = [](std::unique_ptr<VisRenderRegion> const& region, DashboardRect const& rect) {
        if (region != nullptr)
            region->place(rect.x, rect.y, rect.width, rect.height);
    };
    place(d.treeRegion, d.layout.tree);
    place(d.generalRegion, d.layout.general);
    place(d.clusterRegion, d.layout.cluster);
    place(d.lcdRegion, d.layout.lcd);
    // The three panels are built together or not at all, because the build functions use their
    // regions without testing them.
    if (d.layout.hasPanels() && d.treeRegion != nullptr && d.generalRegion != nullptr && d.clusterRegion != nullptr) {
        buildTreePanel();
        buildGeneralPanel();
        buildClusterPanel();
    }
}

void W::buildTreePanel()
{
    Dashboard& d = *dash_;
    VisRenderRegion* const region = d.treeRegion.get();
    DashboardRect const& rect = d.layout.tree;
    // Cleared before the tree is replaced, so no entry outlives the label it points to.
    d.treeClusterLabels.fill(nullptr);
    for (auto& cores : d.treeCoreLabels)
        cores.fill(nullptr);
    // The separate reset() destroys the old widget before the new one is constructed. A single
    // reset(new ...) would construct first, and for a moment two widgets would share the same
    // place in the region. The other panels do the same.
    d.treeView.reset();
    d.treeView.reset(new CTreeView(region, platform_name.c_str(), 6, 3, rect.width, rect.height));
    Clabel* const root = d.treeView->rootLabel();
    // All cluster labels are made in a first pass, and the cores are then hung below them in a
    // second, since each core needs its cluster's label as parent.
    for (std::uint32_t i = 0; i < d.clustersShown && i < kClusters; ++i) {
        std::string const number = "Cluster" + std::to_string(i);
        std::string const text = is_heterogeneous_cluster ? d.clusterNames[i] : number + ": " + d.clusterNames[i];
        d.treeClusterLabels[i] = d.treeView->createChildLabel(root, text.c_str());
    }
    for (std::uint32_t i = 0; i < d.clustersShown && i < kClusters; ++i) {
        for (std::uint32_t j = 0; j < d.coresPerCluster[i]; ++j) {
            // Normally each cluster counts its cores from 0. In a heterogeneous system the numbers
            // run on, offset by i times the previous cluster's core count: with clusters of 4 and
            // 2 cores, the second one shows Core4 and Core5.
            std::uint32_t const n = is_heterogeneous_cluster && i > 0 ? j + i * d.coresPerCluster[i - 1] : j;
            std::string const text = "Core" + std::to_string(n);
            d.treeCoreLabels[i][j] = d.treeView->createChildLabel(d.treeClusterLabels[i], text.c_str());
        }
    }
    d.treeSeparator.reset();
    d.treeSeparator.reset(new Cseparateline(region, 248, 0, 2, rect.height));
    redrawTree();
}

void W::redrawTree()
{
    Dashboard& d = *dash_;
    if (d.treeView == nullptr)
        return;
    // The old rows are wiped first, as the tree may now have fewer of them. The separator is drawn
    // last because it lies in the same region and the clearing can pass over it.
    clearTreeArea();
    d.treeView->redraw();
    redrawIf(d.treeSeparator.get());
}

// Builds the panel from top to bottom, then fills it. Labels made with a number instead of a text
// get their wording from updateLabels and updateTimeAndTemperature at the end, so those calls must
// follow the creation of the widgets.
void W::buildGeneralPanel()
{
    Dashboard& d = *dash_;
    VisRenderRegion* const region = d.generalRegion.get();
    std::int32_t const width = d.layout.general.width;
    clearRect(region, d.layout.general, 0, 0, width, d.layout.general.height);
    d.rateLabel.reset();
    d.rateLabel.reset(new Clabel(region, 14, 6, 3));
    d.rateButton.reset();
    d.rateButton.reset(new Cbutton(region, width - 30, 3, kButtonSide, kButtonSide, limiter_.on(), 0));
    std::int32_t rows = 1;
    d.porLabel.reset();
    d.porButton.reset();
    if (display_poreset_button) {
        d.porLabel.reset(new Clabel(region, "Power-On Reset", 6, 18));
        d.porButton.reset(new Cbutton(region, width - 30, 18, kButtonSide, kButtonSide, d.porPressed, 0));
        rows = 2;
    }
    // The lines below the buttons move down by one pitch when the reset button is shown: h is 15
    // or 30, which puts the grab label at y = 18 or 33 and the temperature at 63 or 78.
    std::int32_t const h = kRowPitch * rows;
    d.grabLabel.reset();
    d.grabLabel.reset(new Clabel(region, 14, 6, h + 3));
    d.keysLabel.reset();
    d.keysLabel.reset(new Clabel(region, "  LeftCtrl+LeftAlt", 6, h + 18));
    d.timeCaption.reset();
    d.timeCaption.reset(new Clabel(region, 12, 6, h + 33));
    d.timeValue.reset();
    d.timeValue.reset(new Clabel(region, 10, 84, h + 33));
    d.temperatureCaption.reset();
    d.temperatureCaption.reset(new Clabel(region, "System temperature:", 6, h + 48));
    d.temperatureValue.reset();
    d.temperatureValue.reset(new Clabel(region, 6, 126, h + 48));
    // The last entry, porLabel, is null when the reset button is not shown, hence the test in the
    // loop.
    for (Clabel* label : {d.rateLabel.get(), d.grabLabel.get(), d.keysLabel.get(), d.timeCaption.get(),
                          d.timeValue.get(), d.temperatureCaption.get(), d.temperatureValue.get(), d.porLabel.get()})
        if (label != nullptr)
            label->setLeftJustify();
    // The control processors start at row 7, or 8 with the reset button. The value returned for
    // scp tells where its rows end, and mcp is placed one further.
    std::int32_t const next = d.scp.create_widgets(region, rows + 6, &d.stateIcons);
    if (num_cps > 1)
        d.mcp.create_widgets(region, next + 1, &d.stateIcons);
    d.panelSeparator.reset();
    d.panelSeparator.reset(new Cseparateline(region, width - 3, 0, 2, d.layout.general.height));
    d.panelSeparator->redraw();
    updateLabels();
    d.rateButton->setState(limiter_.on());
    if (d.porButton != nullptr)
        d.porButton->setState(d.porPressed);
    updateTimeAndTemperature(ticks_->nowMs());
}

void W::buildClusterPanel()
{
    Dashboard& d = *dash_;
    VisRenderRegion* const region = d.clusterRegion.get();
    std::int32_t const width = d.layout.cluster.width;
    std::int32_t const height = d.layout.cluster.height;
    // The icons are kept across rebuilds and made again only after destroyWidgets. The records are
    // given the array's address, so those built in buildGeneralPanel before this point see the
    // icons once they are filled in.
    if (!d.iconsCreated) {
        createStateIcons(d.backEnd.get(), d.generalRegion.get(), d.stateIcons);
        d.iconsCreated = true;
    }
    d.clusterHorizontal.reset();
    d.clusterHorizontal.reset(new Cseparateline(region, 0, 0, width - 5, 2));
    d.clusterVertical.reset();
    d.clusterVertical.reset(new Cseparateline(region, width - 3, 0, 2, height));
    d.clusterVertical->redraw();
    d.clusterHorizontal->redraw();
    // Every shown cluster gets its widgets now, all at the same starting row; choosing another
    // cluster later only changes which record is drawn.
    for (std::uint32_t i = 0; i < d.clustersShown && i < kClusters; ++i)
        if (d.clusters[i].num_cores > 0)
            d.clusters[i].create_widgets(region, 2, &d.stateIcons);
    // Leaves the shared rows blank after the widgets of several clusters were made on top of each
    // other. The selected cluster's labels and values appear with the next updateStatus that gets
    // past its gates.
    clearRect(region, d.layout.cluster, 6, 6, width, height);
    d.clusterVertical->redraw();
    d.clusterHorizontal->redraw();
    d.clusterVertical->redraw();
}

void W::clearClusterPanel()
{
    Dashboard& d = *dash_;
    // Starting at 6,6 spares the horizontal separator along the top, but the clearing runs to the
    // right edge and over the vertical one, which is therefore drawn again.
    clearRect(d.clusterRegion.get(), d.layout.cluster, 6, 6, d.layout.cluster.width, d.layout.cluster.height);
    redrawIf(d.clusterVertical.get());
}

void W::clearTreeArea()
{
    Dashboard& d = *dash_;
    if (d.treeView != nullptr)
        clearRect(d.treeRegion.get(), d.layout.tree, d.treeView->x, d.treeView->y, d.treeView->width,
                  d.treeView->height);
}

// Reads the counters of the selected cluster and the control processors, works out rates, and
// redraws what changed on the panels. With force, both gates are skipped, so a click shows its
// effect at once.
void W::updateStatus(bool force)
{
    Dashboard& d = *dash_;
    if (!d.layout.hasPanels() || d.timeValue == nullptr)
        return;
    ++d.refreshCalls;
    if (d.refreshCalls < kRefreshEveryCalls && !force)
        return;
    // Reset before the time test: a call that comes too early by the clock costs another
    // kRefreshEveryCalls calls before the next look.
    d.refreshCalls = 0;
    std::uint32_t const now = ticks_->nowMs();
    // Unsigned subtraction stays right when the 32-bit millisecond count wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32.
    std::uint32_t const elapsed = now - d.lastRefreshTick;
    if (elapsed < kRefreshMs && !force)
        return;
    bool ran = false;
    // Books the growth of a counter since the last booking and tells whether there was any.
    // 3,000,000 instructions in 500 ms give 6,000,000 per second. A forced refresh can come within
    // the same millisecond, so with elapsed at 0 the previous rate is kept rather than dividing by
    // zero.
    auto account = [elapsed](ClusterState& record, std::uint64_t sum) {
        std::uint64_t const delta = sum - record.total_instructions;
        record.total_instructions = sum;
        record.delta_instructions = delta;
        if (elapsed != 0)
            record.instructions_per_second = delta * 1000u / elapsed;
        return delta != 0;
    };
    ClusterState* const selected = d.shownCluster(d.selectedCluster);
    if (selected != nullptr) {
        auto const cluster = static_cast<std::size_t>(d.selectedCluster);
        std::uint64_t sum = 0;
        std::uint64_t count = 0;
        for (std::uint32_t i = 0; i < selected->num_cores && i < ClusterState::kMaxCores; ++i) {
            InstructionCount_63& port = cluster_ticks[cluster][i];
            if (!port.getValue.isUnbound()) {
                count = port.getValue();
                selected->core_state[i] = port.getRunState.isUnbound() ? 0 : port.getRunState();
                sum += count;
            } else {
                // A row without a core: no count and no glyph.
                count = 0;
                selected->core_state[i] = kRunStateGlyphs;
            }
            if (selected->core_counters[i] != nullptr)
                selected->core_counters[i]->setCount(count);
        }
        ran = account(*selected, sum);
    }
    auto control = [&](InstructionCount_63& port, ClusterState& record) {
        if (port.getValue.isUnbound())
            return;
        // account stands on the left so that it runs even when ran is already true; the other way
        // round, || would skip it and the record would miss this interval.
        ran = account(record, port.getValue()) || ran;
        if (!port.getRunState.isUnbound())
            record.core_state[0] = port.getRunState();
    };
    control(scp_ticks, d.scp);
    control(mcp_ticks, d.mcp);
    limiter_.takePerformanceIndex(d.perfIndex);
    // Time in which none of the counters read here moved does not count towards the total. Moving
    // startTick along by the same amount holds the display still: with start 1000, last refresh
    // 5000 and now 5500, the start becomes 1500 and the total stays at 4 seconds.
    if (!ran) {
        d.startTick += elapsed;
        d.perfIndex = 0;
    }
    d.lastRefreshTick = now;
    updateTimeAndTemperature(now);
    if (selected != nullptr) {
        bool const totals = d.dispTotals[static_cast<std::size_t>(d.selectedCluster)];
        selected->redraw_labels(totals);
        selected->redraw_values(totals);
        selected->redraw_frequency();
    }
}

// Expects the caller's time, so that updateStatus shows the total for the same instant it used for
// its rates. The total is cut to whole seconds.
void W::updateTimeAndTemperature(std::uint32_t now)
{
    Dashboard& d = *dash_;
    d.scp.redraw_values(d.scpDispTotals);
    if (num_cps > 1)
        d.mcp.redraw_values(d.mcpDispTotals);
    if (d.timeValue != nullptr) {
        std::string const text =
            d.showTotalTime ? totalTimeText((now - d.startTick) / 1000u) : performanceIndexText(d.perfIndex);
        d.timeValue->setLabel(text.c_str());
    }
    if (d.temperatureValue != nullptr) {
        std::uint32_t sum = 0;
        // The sum may run over the whole array because entries from clustersShown upwards stay 0:
        // startDashboard zeroes them and temperature() refuses those indices. Three clusters at
        // 40, 42 and 45 give 127 / 3, shown as 42.
        for (std::uint32_t value : d.temperatures)
            sum += value;
        // With no cluster shown there is nothing to average: 0.
        std::uint32_t const average = d.clustersShown == 0 ? 0 : sum / d.clustersShown;
        // The largest 32-bit value has ten digits, so 24 characters leave ample room.
        char text[24];
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(average));
        d.temperatureValue->setLabel(text);
    }
}

void W::updateLabels()
{
    Dashboard& d = *dash_;
    d.scp.redraw_labels(d.scpDispTotals);
    if (num_cps > 1)
        d.mcp.redraw_labels(d.mcpDispTotals);
    if (d.timeCaption != nullptr)
        d.timeCaption->setLabel(d.showTotalTime ? "Total Time: " : "Perf Index:");
    // Both texts are 14 characters long, the number rateLabel was made with; the double space
    // before ON keeps them equal.
    if (d.rateLabel != nullptr)
        d.rateLabel->setLabel(limiter_.on() ? "Rate Limit  ON" : "Rate Limit OFF");
    if (d.grabLabel != nullptr)
        d.grabLabel->setLabel(d.pointerGrabbed ? "Release mouse:" : "Grab mouse:");
    fitWidth(d.grabLabel.get());
    fitWidth(d.keysLabel.get());
}

// Brings the dashboard back to its state at the start of a run while keeping window, regions,
// selection and the user's display choices. Without a window it does nothing, and the limiter's
// timer is not set either.
void W::resetWindowState()
{
    Dashboard& d = *dash_;
    if (!d.windowOpen())
        return;
    if (displayMode() != DisplayMode::LcdOnly) {
        if (poreset.setValue.reachesImplementation())
            poreset.setValue(zg::Signal::Clear);
        d.scp.reset();
        if (num_cps > 1)
            d.mcp.reset();
        for (std::uint32_t i = 0; i < d.clustersShown && i < kClusters; ++i)
            d.clusters[i].reset();
    }
    // A tick count still pending from before the reset is cancelled, so the next limiter call
    // comes a full kLimiterTicks from now.
    timer_control_out.cancel();
    timer_control_out.set(kLimiterTicks);
    std::uint32_t const now = ticks_->nowMs();
    limiter_.restart(now);
    d.refreshCalls = 0;
    d.perfIndex = 0;
    // The next pointer event is measured from 0,0 again, so the board's mouse receives the whole
    // way from there as movement.
    d.lastPointerX = 0;
    d.lastPointerY = 0;
    d.startTick = now;
    d.lastRefreshTick = now;
}

// Null both without a window and in a window that shows no LCD. The LCD functions below rely on
// this one test to do nothing in either case.
VisRenderRegion* W::lcdRegion() const
{
    return dash_->windowOpen() ? dash_->lcdRegion.get() : nullptr;
}

VisRasterLayout const* W::lcdLock()
{
    VisRenderRegion* const region = lcdRegion();
    return region != nullptr ? region->lockPixels() : &noDisplay_;
}

void W::lcdUnlock()
{
    if (VisRenderRegion* const region = lcdRegion())
        region->unlockPixels();
}

void W::lcdUpdate(int x, int y, unsigned width, unsigned height)
{
    VisRenderRegion* const region = lcdRegion();
    if (region == nullptr)
        return;
    // The layout listener hears of the changed area before it is marked for presentation, and only
    // when there is an LCD region.
    if (!lcd_layout.setLayoutInfo.isUnbound())
        lcd_layout.setLayoutInfo(x, y, width, height);
    region->markDirty(x, y, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

// Only notes the new size. The window is rebuilt at the start of the next processEvents, not
// inside the LCD's call. Asking for the current size again changes nothing and spares the rebuild.
void W::lcdSetPreferredLayout(unsigned width, unsigned height, unsigned /*depth*/)
{
    Dashboard& d = *dash_;
    if (lcdRegion() == nullptr)
        return;
    if (static_cast<std::int32_t>(width) == d.lcdWidth && static_cast<std::int32_t>(height) == d.lcdHeight)
        return;
    d.lcdWidth = static_cast<std::int32_t>(width);
    d.lcdHeight = static_cast<std::int32_t>(height);
    d.reconfigurePending = true;
}

void W::guiCallback()
{
    Dashboard& d = *dash_;
    if (!d.windowOpen() || d.displayLost)
        return;
    processEvents(false);
    // A back end closes for good when its display goes away (the X server
    // ended): the window the user ran with is gone, and the run ends as
    // failed, through the same end as any other request.
    if (!d.backEnd->isOpen()) {
        // Set before the request goes out; later callbacks return at the top, so the end of the
        // run is requested once.
        d.displayLost = true;
        controlPort().callSimEngine(zg::msg::kRequestEndRunAsFailed);
        return;
    }
    updateStatus(false);
}

void W::clusterFrequency(std::int32_t index, std::uint32_t hertz)
{
    Dashboard& d = *dash_;
    ClusterState* const record = d.shownCluster(index);
    if (record == nullptr)
        return;
    // Stored for any shown cluster, but drawn only for the selected one, since all clusters share
    // the same panel area.
    record->frequency = hertz;
    if (index == d.selectedCluster)
        record->redraw_frequency();
}

void W::coreFrequencyOf(std::size_t cluster, std::int32_t index, std::uint32_t hertz)
{
    Dashboard& d = *dash_;
    ClusterState& record = d.clusters[cluster];
    // The cluster number comes from the port array and is in range, whereas the index is supplied
    // by the caller and has to be checked.
    if (!record.widgets_created || index < 0 || static_cast<std::uint32_t>(index) >= ClusterState::kMaxCores)
        return;
    record.report_core_frequency(static_cast<std::uint32_t>(index), hertz);
    if (static_cast<std::int32_t>(cluster) == d.selectedCluster)
        record.redraw_frequency();
}

void W::scpFrequency(std::uint32_t hertz)
{
    Dashboard& d = *dash_;
    if (!d.scp.widgets_created)
        return;
    d.scp.frequency = hertz;
    d.scp.redraw_frequency();
}

void W::mcpFrequency(std::uint32_t hertz)
{
    Dashboard& d = *dash_;
    if (mcp_ticks.getValue.isUnbound() || !d.mcp.widgets_created)
        return;
    d.mcp.frequency = hertz;
    d.mcp.redraw_frequency();
}

// Accepting only indices below clustersShown is what keeps the average in updateTimeAndTemperature
// correct.
void W::temperature(std::int32_t index, std::uint32_t value)
{
    Dashboard& d = *dash_;
    if (index >= 0 && static_cast<std::uint32_t>(index) < d.clustersShown &&
        static_cast<std::size_t>(index) < kClusters)
        d.temperatures[static_cast<std::size_t>(index)] = value;
}

}  // namespace Meridan_NMS
