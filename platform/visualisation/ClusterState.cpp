/*
 * Keeps one cluster's counts, run states and clocks and lays them out as panel rows, two per core:
 * label and state glyph on the first, instruction counter on the second. init drops old widgets
 * and zeroes the values, then create_widgets builds the rows and sets widgets_created, which lets
 * the drawing methods through. The counts and run states are public fields that nothing here
 * computes; redraw_values copies them into the widgets. first_visible_core picks the core rows
 * that redraws touch, while scroll_cores moves the widgets to match, so a new value needs both.
 */
#include "platform/visualisation/ClusterState.h"

#include <cstdio>

namespace {

constexpr std::int32_t kRow = 16;
constexpr std::int32_t kCounterWidth = 132;
constexpr int kCounterDigits = 15;
/// Where a counter goes when its core's row scrolled out above.
constexpr std::int32_t kOffPanelY = 2000;

void showMegahertz(Clabel& label, std::uint32_t hertz)
{
    char text[24];
    formatMegahertz(text, hertz);
    label.setLabel(text);
}

std::unique_ptr<Cicount> makeCounter(VisRenderRegion* region, std::int32_t x, std::int32_t y)
{
    std::unique_ptr<Cicount> counter(new Cicount(region, x, y, kCounterDigits));
    counter->width = kCounterWidth;
    counter->setRightJustify();
    return counter;
}

}  // namespace

// The division drops the remainder, so 1,999,999 Hz reads "1MHz". Taking the array by reference
// keeps sizeof at the full 24 bytes; the largest 32-bit value needs only "4294MHz".
void formatMegahertz(char (&text)[24], std::uint32_t hertz)
{
    std::snprintf(text, sizeof text, "%luMHz", static_cast<unsigned long>(hertz / 1000000u));
}

ClusterState::ClusterState()
{
    reset();
}

ClusterState::~ClusterState() = default;

void ClusterState::init(std::uint32_t index_, std::uint32_t numCores, char const* name_, std::int32_t diagnostics_,
                        bool useNameAsIs)
{
    // A null name becomes empty text, since a std::string must not be built from null. Index 2
    // with four cores and the name "big" gives "Cluster2: big".
    std::string const given = name_ != nullptr ? name_ : "";
    index = index_;
    name = numCores == 0 || useNameAsIs ? given : "Cluster" + std::to_string(index_) + ": " + given;
    num_cores = numCores;
    diagnostics = diagnostics_;
    frequency = 0;
    if (diagnostics == 4) {
        std::printf("ClusterState::init(index=%u, name=%s, num_cores=%u)\n", index, name.c_str(), num_cores);
        std::fflush(stdout);
    }
    // num_cores already holds the new count here, so release_widgets walks all kMaxCores slots
    // instead of relying on it.
    release_widgets();
    // A caller that wants clock texts must set this after init and before create_widgets, because
    // a CoreStateDisplay makes its clock label only in its constructor.
    show_core_clock = false;
    reset();
}

void ClusterState::release_widgets()
{
    name_label.reset();
    counter_caption.reset();
    total_counter.reset();
    freq_caption.reset();
    freq_value.reset();
    for (std::uint32_t i = 0; i < kMaxCores; ++i) {
        core_labels[i].reset();
        core_counters[i].reset();
        core_displays[i].reset();
    }
    widgets_created = false;
}

// Leaves frequency and the widgets alone: the panel keeps its old numbers until the next
// redraw_values, and scrolled rows keep their places until scroll_cores or create_widgets.
void ClusterState::reset()
{
    total_instructions = 0;
    delta_instructions = 0;
    instructions_per_second = 0;
    core_state.fill(0);
    core_frequency.fill(0);
    core_frequency_reported.fill(false);
    first_visible_core = 0;
}

std::int32_t ClusterState::coreRowY(std::uint32_t k) const
{
    // The caption, the total and the frequency take the three rows from firstRow_ on. With
    // firstRow_ 1, core row 2 has its label at 16 * (1 + 3 + 4) + 1 = 129.
    return kRow * (firstRow_ + 3 + 2 * static_cast<std::int32_t>(k)) + 1;
}

std::int32_t ClusterState::create_widgets(VisRenderRegion* region, std::int32_t firstRow, StateIcons const* icons)
{
    if (num_cores == 0)
        return 0;
    firstRow_ = firstRow;
    std::int32_t const top = kRow * firstRow;
    // Emptying the pointer first destroys the old widget before its successor is constructed;
    // reset(new ...) alone would build the new one while the old still exists. The widgets below
    // follow the same order.
    name_label.reset();
    name_label.reset(new Clabel(region, name.c_str(), 6, top - 15));
    name_label->width = static_cast<std::int32_t>(name.size() + 1) * 6;
    counter_caption.reset();
    // Made with room for 12 characters and no text yet; both captions that redraw_labels can set
    // are exactly that long.
    counter_caption.reset(new Clabel(region, 12, 18, top + 1));
    counter_caption->width = 78;
    total_counter.reset();
    total_counter = makeCounter(region, 6, top + 17);
    freq_caption.reset();
    freq_caption.reset(new Clabel(region, "Freq. ", 18, top + 33));
    freq_value.reset();
    freq_value.reset(new Clabel(region, 12, 66, top + 33));
    showMegahertz(*freq_value, frequency);
    for (std::uint32_t i = 0; i < shownCores(); ++i) {
        std::int32_t const y = coreRowY(i);
        char text[24];
        std::snprintf(text, sizeof text, "Core %d", static_cast<int>(i));
        core_labels[i].reset();
        core_labels[i].reset(new Clabel(region, text, 18, y));
        core_labels[i]->width = 114;
        core_displays[i].reset();
        // A new display starts in state 0 whatever core_state holds; the next redraw_values brings
        // it up to date.
        core_displays[i].reset(new CoreStateDisplay(region, 78, y - 5, icons, show_core_clock, diagnostics));
        if (core_displays[i]->clock_label != nullptr)
            showMegahertz(*core_displays[i]->clock_label, core_clock(i));
        core_counters[i].reset();
        core_counters[i] = makeCounter(region, 6, y + 16);
    }
    first_visible_core = 0;
    widgets_created = true;
    // From firstRow 1 with four cores this is 1 + 3 + 8 + 1 = 13; cores outside the visible window
    // count too.
    return firstRow + 3 + 2 * static_cast<std::int32_t>(num_cores) + 1;
}

void ClusterState::redraw_labels(bool disp_totals)
{
    if (!widgets_created)
        return;
    name_label->setLabel(name.c_str());
    counter_caption->setLabel(disp_totals ? "Total Instr:" : "Instr / sec:");
    if (num_cores > 1) {
        freq_caption->redraw();
        for (std::uint32_t i = first_visible_core; i < first_visible_core + kVisibleCores && i < shownCores(); ++i) {
            core_labels[i]->redraw();
            core_displays[i]->renderCore();
            core_counters[i]->redraw();
        }
    } else {
        core_displays[0]->renderCore();
    }
}

void ClusterState::redraw_values(bool disp_totals)
{
    if (!widgets_created)
        return;
    if (diagnostics == 4) {
        std::printf("ClusterState::redraw_values(disp_totals=%d)  Cluster: %s\n", disp_totals ? 1 : 0, name.c_str());
        std::fflush(stdout);
    }
    total_counter->setCount(disp_totals ? total_instructions : instructions_per_second);
    for (std::uint32_t i = first_visible_core; i < first_visible_core + kVisibleCores && i < shownCores(); ++i) {
        // setCoreState renders only on a change, so the renderCore after it repaints an unchanged
        // glyph as well.
        core_displays[i]->setCoreState(core_state[i]);
        core_displays[i]->renderCore();
        if (core_displays[i]->clock_label != nullptr)
            showMegahertz(*core_displays[i]->clock_label, core_clock(i));
    }
}

void ClusterState::scroll_cores()
{
    // The comparison with shownCores() has to precede the subtraction, which is unsigned and would
    // wrap to a huge number. With 16 cores the last start accepted is 10, as 16 - 10 = 6; with 11
    // the rows stay put.
    if (!widgets_created || num_cores <= kVisibleCores || first_visible_core > shownCores() ||
        shownCores() - first_visible_core < 6)
        return;
    // Only the counters of cores scrolled past are parked off the panel; scrolling back gives them
    // their x and y again in the loop below.
    for (std::uint32_t i = 0; i < first_visible_core; ++i) {
        core_counters[i]->y = kOffPanelY;
        core_counters[i]->redraw();
    }
    for (std::uint32_t i = first_visible_core; i < shownCores(); ++i) {
        std::int32_t const y = coreRowY(i - first_visible_core);
        core_labels[i]->x = 18;
        core_labels[i]->y = y;
        core_labels[i]->redraw();
        CoreStateDisplay& display = *core_displays[i];
        display.x = 78;
        display.y = y - 5;
        if (display.clock_label != nullptr) {
            // Same offsets as in the CoreStateDisplay constructor: 78 + 14 = 92 and (y - 5) + 4 =
            // y - 1. The label has coordinates of its own, so moving the display does not move it.
            display.clock_label->x = 92;
            display.clock_label->y = y - 1;
            showMegahertz(*display.clock_label, core_clock(i));
        }
        core_counters[i]->x = 6;
        core_counters[i]->y = y + 16;
        core_counters[i]->redraw();
    }
}

void ClusterState::redraw_frequency()
{
    if (!widgets_created)
        return;
    showMegahertz(*freq_value, frequency);
}

void ClusterState::report_core_frequency(std::uint32_t core, std::uint32_t hertz)
{
    if (core >= kMaxCores)
        return;
    core_frequency[core] = hertz;
    // The flag, not a nonzero value, marks a clock as reported, so a core that reports 0 Hz shows
    // 0MHz and not its cluster's clock.
    core_frequency_reported[core] = true;
}

std::uint32_t ClusterState::core_clock(std::uint32_t core) const
{
    // A core runs on its cluster's clock until a clock of its own is
    // reported: most platforms report only the cluster's.
    return core < kMaxCores && core_frequency_reported[core] ? core_frequency[core] : frequency;
}
