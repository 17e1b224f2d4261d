#ifndef PLATFORM_VISUALISATION_CLUSTERSTATE_H
#define PLATFORM_VISUALISATION_CLUSTERSTATE_H

#include "platform/display/Widgets.h"
#include "platform/visualisation/CoreStateDisplay.h"
#include "platform/visualisation/StatusIcon.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

/// The status record of one processor cluster or control processor: the
/// counts of the last refresh, run states and clocks, and the widgets that
/// show them in a panel region (rows of 16 pixels; a window of seven core
/// rows from first_visible_core). The dashboard decides what the values are
/// and when they are drawn; the drawing operations do nothing until the
/// widgets were made, so that a record shown without cores never draws.
/// Simulation thread only.
class ClusterState
{
public:
    static constexpr std::uint32_t kMaxCores = 16;
    /// Core rows shown at a time.
    static constexpr std::uint32_t kVisibleCores = 7;

    ClusterState();
    ~ClusterState();
    ClusterState(ClusterState const&) = delete;
    ClusterState& operator=(ClusterState const&) = delete;

    /// Names the record "Cluster<index>: <name>" unless it has no cores or
    /// useNameAsIs; deletes any widgets; resets.
    void init(std::uint32_t index, std::uint32_t numCores, char const* name, std::int32_t diagnostics,
              bool useNameAsIs);
    /// Counts, run states and per-core clocks to 0 (each core showing the
    /// record's clock until its own is reported again); the window to core 0.
    void reset();
    /// Makes the widgets from row firstRow on (replacing earlier ones);
    /// returns the next free row, 0 for a record without cores.
    std::int32_t create_widgets(VisRenderRegion* region, std::int32_t firstRow, StateIcons const* icons);
    void redraw_labels(bool disp_totals);
    void redraw_values(bool disp_totals);
    /// Moves the core rows so that first_visible_core takes the first place.
    void scroll_cores();
    void redraw_frequency();
    /// Stores a clock reported for one core (Hz), which its clock text shows
    /// from the next refresh on.
    void report_core_frequency(std::uint32_t core, std::uint32_t hertz);
    /// What a core's clock text shows: its own reported clock, else the
    /// record's.
    std::uint32_t core_clock(std::uint32_t core) const;
    /// Deletes the widgets (before the region they draw in goes); the
    /// values stay.
    void release_widgets();

    std::uint32_t index = 0;
    std::string name;
    std::uint32_t num_cores = 0;
    std::unique_ptr<Clabel> name_label;
    std::unique_ptr<Clabel> counter_caption;
    std::unique_ptr<Cicount> total_counter;
    std::array<std::unique_ptr<Clabel>, kMaxCores> core_labels;
    std::array<std::unique_ptr<Cicount>, kMaxCores> core_counters;
    std::unique_ptr<Clabel> freq_caption;
    std::unique_ptr<Clabel> freq_value;
    std::array<std::unique_ptr<CoreStateDisplay>, kMaxCores> core_displays;
    std::array<std::uint32_t, kMaxCores> core_state{};
    std::uint64_t total_instructions = 0;
    std::uint64_t delta_instructions = 0;
    std::uint64_t instructions_per_second = 0;
    std::int32_t diagnostics = 0;
    /// Hz.
    std::uint32_t frequency = 0;
    std::array<std::uint32_t, kMaxCores> core_frequency{};
    /// Which cores reported a clock of their own since the last reset.
    std::array<bool, kMaxCores> core_frequency_reported{};
    bool widgets_created = false;
    bool show_core_clock = false;
    std::uint32_t first_visible_core = 0;

private:
    std::uint32_t shownCores() const { return num_cores < kMaxCores ? num_cores : kMaxCores; }
    /// The y of core row k's label.
    std::int32_t coreRowY(std::uint32_t k) const;

    std::int32_t firstRow_ = 0;
};

/// "<hertz / 1,000,000>MHz", as the panel shows a clock.
void formatMegahertz(char (&text)[24], std::uint32_t hertz);

#endif
