// The window component with a window (SDL's offscreen driver): the layout of
// each display mode, the panels' texts read from their widgets, the status
// refresh, the clock and temperature inputs, the LCD port, and input played
// back from files that visrec.py wrote, acting as a user's would.

#include "platform/visualisation/VisEventRecorder.h"

#include "tests/platform/visualisation/VisrecScript.h"
#include "tests/platform/visualisation/kernel/WindowRig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_visualisation_sdl2_dashboard {

using Log = window_test::Board::Log;
using Meridan_NMS::DisplayMode;
using window_test::parameters;
using window_test::text;
using window_test::WindowRig;

// Every test gets its own environment, kernel harness and, in its body, its own window. The tests
// share one order: build the rig with its parameters, connect ports if needed, elaborate, then
// read the dashboard state.
class Dashboard : public testing::Test
{
protected:
    // Declared before the harness, so the driver name is set before the kernel exists and stays
    // set until the harness is gone.
    zg_test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    kernel_test::KernelHarness harness;
};

TEST_F(Dashboard, DefaultsShowTheTreeTheGeneralPanelAndClusterZero)
{
    WindowRig rig(harness, parameters({}));
    rig.window.elaborate();
    ASSERT_TRUE(rig.component().windowInUse());
    auto const& d = rig.dash();
    // The window is the 456 pixel panel column plus the 800 pixel LCD, which gives 1256. Its
    // height is the LCD's 600 below a top offset of 3, which gives 603.
    EXPECT_EQ(d.layout.windowWidth, 1256);
    EXPECT_EQ(d.layout.windowHeight, 603);
    EXPECT_EQ(d.layout.lcd, (Meridan_NMS::DashboardRect{456, 3, 800, 600}));
    ASSERT_NE(d.treeView, nullptr);
    EXPECT_EQ(text(d.treeView->rootLabel()), "+ Application Processors");
    EXPECT_EQ(d.clustersShown, 1u);
    EXPECT_EQ(text(d.treeClusterLabels[0]), "+ Cluster0: ");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text(d.treeCoreLabels[0][i]), ". Core" + std::to_string(i));
    // A cluster with four cores fills label slots 0 to 3. Slots past the last core stay null, so
    // code that walks the labels must test for that.
    EXPECT_EQ(d.treeCoreLabels[0][4], nullptr);
    EXPECT_EQ(text(d.timeCaption.get()), "Total Time: ");
    EXPECT_EQ(text(d.timeValue.get()), "0s");
    EXPECT_EQ(text(d.rateLabel.get()), "Rate Limit OFF");
    EXPECT_EQ(text(d.grabLabel.get()), "Grab mouse:");
    // The width is 6 pixels per character for one character more than the text: "Grab mouse:" has
    // 11 characters, so 12 * 6 = 72.
    EXPECT_EQ(d.grabLabel->width, 12 * 6);
    EXPECT_EQ(text(d.temperatureValue.get()), "0");
    EXPECT_EQ(d.selectedCluster, 0);
    EXPECT_TRUE(d.clusters[0].widgets_created);
    EXPECT_EQ(d.porButton, nullptr) << "the power-on-reset button is not shown by default";
    EXPECT_EQ(rig.board.only("poreset"), (Log{"poreset 1"})) << "reset drives the clear state";
}

// One display mode with the window size it must give and whether the panels and the LCD region
// exist. The mode is a string because it is passed on as a parameter value.
struct ModeCase
{
    char const* displayObject;
    int width;
    int height;
    bool panels;
    bool lcd;
};

// googletest finds this overload by argument lookup and uses it to name the mode in a failure
// message, where it would otherwise print the raw bytes of the struct.
void PrintTo(ModeCase const& c, std::ostream* out)
{
    *out << "display_object " << c.displayObject;
}

class DashboardModes : public Dashboard, public testing::WithParamInterface<ModeCase>
{};

// Checks first the regions made at elaboration, then how the same mode reacts to a new LCD size.
// Modes without panels or without an LCD must leave the matching pointers null.
TEST_P(DashboardModes, EachModeMakesItsRegionsAndWindow)
{
    ModeCase const& c = GetParam();
    WindowRig rig(harness, parameters({{"display_object", c.displayObject}}));
    rig.window.elaborate();
    auto const& d = rig.dash();
    EXPECT_EQ(d.layout.windowWidth, c.width);
    EXPECT_EQ(d.layout.windowHeight, c.height);
    EXPECT_EQ(d.treeRegion != nullptr, c.panels);
    EXPECT_EQ(d.treeView != nullptr, c.panels);
    EXPECT_EQ(d.lcdRegion != nullptr, c.lcd);
    if (c.lcd) {
        // With panels the LCD starts right of their 456 pixel column; alone it starts at the
        // window's left edge.
        EXPECT_EQ(d.layout.lcd.x, c.panels ? 456 : 0);
    }
    VisRasterLayout const* layout = rig.lcd.lock();
    // The lock gives a layout in every mode, so an LCD model can rely on the pointer and has to
    // look at noDisplay before it draws.
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->noDisplay, !c.lcd) << "without an LCD region the LCD acts as without a window";
    if (c.lcd) {
        EXPECT_NE(layout->pixels, nullptr);
        rig.lcd.unlock();
    }

    // Another LCD size rebuilds the window at the next poll.
    rig.poll();
    // The request alone does not resize anything; the poll after it does. Polling once before the
    // request shows that the change comes from the new size.
    rig.lcd.setPreferredLayout(640, 480, 16);
    rig.poll();
    // Three outcomes for a 640 pixel LCD: mode 0 becomes 456 + 640 = 1096 wide, mode 1 becomes
    // 640, and modes 2 and 7 keep 456 because no LCD is part of their window.
    EXPECT_EQ(rig.dash().layout.windowWidth, !c.lcd ? c.width : c.panels ? 456 + 640 : 640);
}

// Mode 7 expects the same result as mode 2, panels without an LCD. The generator at the end names
// each case after its mode, such as display_object_2.
INSTANTIATE_TEST_SUITE_P(, DashboardModes,
                         testing::Values(ModeCase{"0", 1256, 603, true, true}, ModeCase{"1", 800, 600, false, true},
                                         ModeCase{"2", 456, 603, true, false}, ModeCase{"7", 456, 603, true, false}),
                         [](testing::TestParamInfo<ModeCase> const& info) {
                             return std::string("display_object_") + info.param.displayObject;
                         });

// Follows the two ways values reach the screen: counts, run states, time and temperature are read
// after a refresh, while clock values show as soon as the port is written.
TEST_F(Dashboard, TheRefreshShowsCountsRunStatesTimeAndTemperature)
{
    WindowRig rig(harness, parameters({{"per_core_clock", "true"}}));
    Meridan_NMS::ValueState_63 clusterClock;
    Meridan_NMS::ValueState_63 coreClock;
    Meridan_NMS::ValueState_63 outOfRange;
    std::array<Meridan_NMS::ValueState_63, 2> temperatures;
    ASSERT_TRUE(zg::Port::connectToWithResult(&clusterClock, rig.component().getIndexedPort("cluster_freq", 0)));
    ASSERT_TRUE(zg::Port::connectToWithResult(&coreClock, rig.component().getIndexedPort("c0_core_freq", 2)));
    // Index 7 has a port although only cluster 0 is shown, so a write to it must be accepted and
    // then dropped.
    ASSERT_TRUE(zg::Port::connectToWithResult(&outOfRange, rig.component().getIndexedPort("cluster_freq", 7)));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            zg::Port::connectToWithResult(&temperatures[i], rig.component().getIndexedPort("sys_temperature", i)));
    rig.window.elaborate();
    auto const& d = rig.dash();
    ClusterState const& cluster = d.clusters[0];

    // The counts are 1000, 2000, 3000 and 4000, so the cluster total must be 10000. The states are
    // 1, 2 and 3, and the last core gets 12.
    for (unsigned i = 0; i < 4; ++i) {
        rig.core[i].count = 1000 * (i + 1);
        rig.core[i].state = i == 3 ? 12 : i + 1;
    }
    rig.scp.count = 77;
    // A refresh needs both a fourth poll and 500 ms since the last one. Only 100 ms pass here, so
    // the fourth poll meets the first condition and fails the second.
    rig.ticks.now += 100;
    for (int i = 0; i < 3; ++i)
        rig.poll();
    EXPECT_EQ(cluster.total_instructions, 0u) << "three polls do not refresh";
    rig.poll();
    EXPECT_EQ(cluster.total_instructions, 0u) << "nor does the fourth within 500 ms";
    rig.refresh();
    EXPECT_EQ(cluster.total_instructions, 10000u);
    EXPECT_EQ(cluster.total_counter->value, 10000u);
    EXPECT_EQ(cluster.core_counters[1]->value, 2000u);
    EXPECT_EQ(cluster.core_displays[0]->state, 1u);
    EXPECT_EQ(cluster.core_displays[3]->state, 12u) << "a state without glyph, drawn as a black cell";
    EXPECT_EQ(d.scp.total_counter->value, 77u);
    EXPECT_EQ(text(cluster.counter_caption.get()), "Total Instr:");

    // 61 s of running: the minutes form.
    for (unsigned i = 0; i < 4; ++i)
        rig.core[i].count += 1;
    // Each core has just counted one more instruction, which is enough to make this interval count
    // as running time. Without that the clock would stand still, as the next step shows.
    rig.ticks.now += 61000 - 600 - 100;
    rig.refresh();
    EXPECT_EQ(text(d.timeValue.get()), "1m 01s");
    // An interval without instructions does not count.
    rig.ticks.now += 5000;
    // The counts are unchanged, so these 5 s are idle: the time stays at 1m 01s and the
    // performance index is zero.
    rig.refresh();
    EXPECT_EQ(text(d.timeValue.get()), "1m 01s");
    EXPECT_EQ(d.perfIndex, 0.0f);

    // No refresh follows, so the label has to change within the port write itself. The value is in
    // Hz and the label in MHz: 1500000000 gives 1500MHz.
    clusterClock.setValue(1500000000u);
    EXPECT_EQ(text(cluster.freq_value.get()), "1500MHz");
    coreClock.setValue(800000000u);
    EXPECT_EQ(cluster.core_frequency[2], 800000000u);
    EXPECT_EQ(text(cluster.freq_value.get()), "1500MHz") << "the label shows the cluster's clock";
    outOfRange.setValue(5u);
    EXPECT_EQ(d.clusters[7].frequency, 0u) << "cluster 7 is not shown";

    // Only cluster 0 is shown, so only its 40 goes into the average. If index 1 counted as well,
    // the label would read 45.
    temperatures[0].setValue(40);
    temperatures[1].setValue(50);
    rig.refresh();
    EXPECT_EQ(text(d.temperatureValue.get()), "40") << "one cluster shown: index 1 is ignored";
}

TEST_F(Dashboard, TheLcdDrawsIntoItsRegionAndReportsTheRectangle)
{
    WindowRig rig(harness, parameters({}));
    rig.window.elaborate();
    VisRasterLayout const* layout = rig.lcd.lock();
    ASSERT_NE(layout, nullptr);
    ASSERT_FALSE(layout->noDisplay);
    EXPECT_EQ(layout->width, 800);
    EXPECT_EQ(layout->height, 600);
    EXPECT_EQ(layout->bytesPerPixel, 4);
    rig.lcd.unlock();
    // The rectangle is reported in the LCD's own coordinates, without the region's offset of 456
    // and 3 in the window.
    rig.lcd.update(10, 20, 30, 40);
    EXPECT_EQ(rig.board.only("layout"), (Log{"layout 10 20 30 40"}));
    // The depth of 16 differs from the 4 bytes per pixel of the raster, yet no rebuild is pending:
    // only a change of width or height calls for one.
    rig.lcd.setPreferredLayout(800, 600, 16);
    EXPECT_FALSE(rig.dash().reconfigurePending) << "the same size changes nothing";
}

/// The dashboard after playing the events back: they come 10 us into the run.
class Replay : public Dashboard
{
protected:
    // Writes the events to a file, builds a rig that plays it back, and runs until they have been
    // handled. Tests then check the state that is left. It returns void because ASSERT_EQ can only
    // be used in such a function.
    void play(std::vector<std::string> const& events, std::vector<std::pair<char const*, std::string>> given = {})
    {
        std::string specs;
        for (std::string const& event : events)
            specs += " 1000,0," + event;
        ASSERT_EQ(visrec_test::runScript("events " + visrec_test::quoted(file) + specs).status, 0);
        // The list is taken by value so that the playback file can be added to the test's own
        // parameters. The rig is built only now because its constructor takes the full set.
        given.emplace_back("recorder.playbackFileName", file);
        rig.reset(new WindowRig(harness, parameters(given)));
        // A lambda without captures can serve as a plain callback, so the counter travels as the
        // void pointer beside it.
        rig->window.parent().quit.bind(&quits, [](void* count) { ++*static_cast<int*>(count); });
        rig->window.elaborate();
        // Elaboration already logs entries such as "poreset 1". Clearing them leaves only what the
        // played events cause.
        rig->board.log.clear();
        // 10 ms is far beyond the 10 us at which the events come, so the whole list is handled
        // before the checks.
        harness.run(sc_core::sc_time(10, sc_core::SC_MS));
    }

    // The order matters: file is initialised from dir, and the rig, declared after both, is
    // destroyed before the directory that holds its playback file.
    zg_test::TempDir dir{"dash"};
    std::string const file = dir.file("events.txt");
    std::unique_ptr<WindowRig> rig;
    int quits = 0;
};

// Key 48 is still down when key 74 arrives, and that combination grabs the pointer. The grab does
// not swallow the keys: the board sees them as well.
TEST_F(Replay, LeftCtrlThenTheTrapKeyGrabsAndReleasesThePointer)
{
    play({"KEYDOWN,48,0,0,0,0,0,NULL", "KEYDOWN,74,0,0,0,0,0,NULL", "KEYUP,74,0,0,0,0,0,NULL"});
    EXPECT_TRUE(rig->dash().pointerGrabbed);
    EXPECT_EQ(text(rig->dash().grabLabel.get()), "Release mouse:");
    // The label is widened for its longer text: 14 characters plus one, times 6 pixels, is 90.
    EXPECT_EQ(rig->dash().grabLabel->width, 15 * 6);
    EXPECT_EQ(rig->board.only("down"), (Log{"down 48", "down 74"})) << "both keys reach the keyboard";
    EXPECT_EQ(rig->board.only("up"), (Log{"up 74"}));
}

// Key 48 is released before key 74 goes down. What counts is that it is held at that moment, not
// that it was pressed earlier.
TEST_F(Replay, TheTrapKeyAloneOnlyReachesTheKeyboard)
{
    play({"KEYDOWN,48,0,0,0,0,0,NULL", "KEYUP,48,0,0,0,0,0,NULL", "KEYDOWN,74,0,0,0,0,0,NULL"});
    EXPECT_FALSE(rig->dash().pointerGrabbed);
    EXPECT_EQ(text(rig->dash().grabLabel.get()), "Grab mouse:");
}

// Without an LCD region there is nothing to type into, so the keys are neither sent to the board
// nor used for the grab.
TEST_F(Replay, InPanelsOnlyModeKeysStayInTheWindow)
{
    play({"KEYDOWN,48,0,0,0,0,0,NULL", "KEYDOWN,74,0,0,0,0,0,NULL"}, {{"display_object", "2"}});
    EXPECT_TRUE(rig->board.only("down").empty());
    EXPECT_FALSE(rig->dash().pointerGrabbed);
}

// This mode has no panels and so no grab label. The grab code must therefore cope with a null
// label while it still changes the pointer state.
TEST_F(Replay, InLcdOnlyModeTheGrabWorksWithoutLabels)
{
    play({"KEYDOWN,48,0,0,0,0,0,NULL", "KEYDOWN,74,0,0,0,0,0,NULL"}, {{"display_object", "1"}});
    EXPECT_TRUE(rig->dash().pointerGrabbed);
    EXPECT_EQ(rig->dash().grabLabel, nullptr);
    EXPECT_EQ(rig->board.only("down"), (Log{"down 48", "down 74"}));
}

TEST_F(Replay, ThePowerOnResetButtonPulsesPoresetOnRelease)
{
    // Pressed inside, released on its corner (edges count).
    play({"MOUSEBUTTONDOWN,0,0,0,175,23,1,render_generalpanel", "MOUSEBUTTONUP,0,0,0,181,29,1,render_generalpanel"},
         {{"display_poreset_button", "true"}});
    ASSERT_NE(rig->dash().porButton, nullptr);
    EXPECT_EQ(text(rig->dash().porLabel.get()), "Power-On Reset");
    EXPECT_FALSE(rig->dash().porPressed);
    EXPECT_FALSE(rig->dash().porButton->state);
    // The release drives the signal low and then high again, so the board sees a full pulse. The
    // press adds nothing to the log.
    EXPECT_EQ(rig->board.only("poreset"), (Log{"poreset 0", "poreset 1"}));
}

// The first half of the click: the button is marked and lit, but the signal must not move until
// the release.
TEST_F(Replay, PressingThePowerOnResetButtonOnlyLightsIt)
{
    play({"MOUSEBUTTONDOWN,0,0,0,175,23,1,render_generalpanel"}, {{"display_poreset_button", "true"}});
    EXPECT_TRUE(rig->dash().porPressed);
    EXPECT_TRUE(rig->dash().porButton->state);
    EXPECT_TRUE(rig->board.only("poreset").empty());
}

TEST_F(Replay, ButtonsSwitchTheRateLimiterTimeLineAndCounters)
{
    // The rate button gets a press and a release. The time line and the counter caption get a
    // press only, so those two switch on the press.
    play({"MOUSEBUTTONDOWN,0,0,0,175,8,1,render_generalpanel", "MOUSEBUTTONUP,0,0,0,175,8,1,render_generalpanel",
          "MOUSEBUTTONDOWN,0,0,0,10,53,1,render_generalpanel", "MOUSEBUTTONDOWN,0,0,0,20,35,1,render_clusterstatus"});
    auto const& d = rig->dash();
    EXPECT_TRUE(rig->component().rateLimiter().on());
    EXPECT_TRUE(d.rateButton->state);
    // The two spaces keep the text at 14 characters, as long as "Rate Limit OFF".
    EXPECT_EQ(text(d.rateLabel.get()), "Rate Limit  ON");
    EXPECT_EQ(rig->component().rateLimiter().slackMs(), 0);
    EXPECT_FALSE(d.showTotalTime);
    EXPECT_EQ(text(d.timeCaption.get()), "Perf Index:");
    EXPECT_EQ(text(d.timeValue.get()), "0.00");
    EXPECT_FALSE(d.dispTotals[0]);
    EXPECT_EQ(text(d.clusters[0].counter_caption.get()), "Instr / sec:");
}

TEST_F(Replay, APointerJumpInTheLcdMovesTheMouseInSteps)
{
    // The pointer jumps 250 pixels at once. Relative moves are cut into steps of at most 100,
    // giving 100, 100 and 50, followed by the absolute position.
    play({"MOUSEMOTION,0,0,0,250,0,0,render_lcd", "MOUSEBUTTONDOWN,0,0,0,250,0,1,render_lcd",
          "MOUSEBUTTONUP,0,0,0,250,0,1,render_lcd"});
    // The press and the release happen where the pointer already is, so they add no relative move.
    // Each repeats the absolute position first, then reports the button and the touch state.
    EXPECT_EQ(rig->board.log, (Log{"move 100 0", "move 100 0", "move 50 0", "abs 250 0", "abs 250 0", "button 1 1",
                                   "touch 1 1", "abs 250 0", "button 1 0", "touch 1 0"}));
}

TEST_F(Replay, SelectingTheRootEmptiesTheClusterPanel)
{
    // The root's row is at y 3 of the tree; its label right of the marker.
    play({"MOUSEBUTTONDOWN,0,0,0,60,5,1,render_torvtreeview", "MOUSEBUTTONUP,0,0,0,60,5,1,render_torvtreeview",
          "MOUSEMOTION,0,0,-20,20,300,0,render_clusterstatus"});
    // -1 stands for no cluster selected. The motion over the cluster panel comes after that, so
    // its handler must not use the selection as an index.
    EXPECT_EQ(rig->dash().selectedCluster, -1);
    EXPECT_EQ(rig->dash().clusters[0].first_visible_core, 0u);
}

// A tree row is selected only when press and release hit the same point; here y goes from 5 to 6.
// The release still ends the hold, so the next click starts afresh.
TEST_F(Replay, APressAndAReleaseOnePixelApartSelectNothing)
{
    play({"MOUSEBUTTONDOWN,0,0,0,60,5,1,render_torvtreeview", "MOUSEBUTTONUP,0,0,0,60,6,1,render_torvtreeview"});
    EXPECT_EQ(rig->dash().selectedCluster, 0);
    EXPECT_FALSE(rig->dash().treeView->pointerHeld);
}

// The quit request goes out through the control port and is counted once. It does not stop
// playback: the key after it still reaches the board.
TEST_F(Replay, QuitReachesTheControlPortAndHandlingGoesOn)
{
    play({"QUIT,0,0,0,0,0,0,NULL", "KEYDOWN,49,0,0,0,0,0,NULL"});
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(rig->board.only("down"), (Log{"down 49"}));
}

TEST_F(Dashboard, HeterogeneousClustersNumberTheirCoresAcross)
{
    // The last two arguments give the cores of cluster 0 and of the clusters after it, so this
    // makes two clusters of four cores.
    WindowRig rig(
        harness,
        parameters({{"is_heterogeneous_cluster", "true"}, {"cluster0_name", "LITTLE"}, {"cluster1_name", "big"}}), 4,
        {4});
    rig.window.elaborate();
    auto const& d = rig.dash();
    EXPECT_EQ(text(d.treeClusterLabels[0]), "+ LITTLE");
    EXPECT_EQ(text(d.treeClusterLabels[1]), "+ big");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(d.treeCoreLabels[0][i]), ". Core" + std::to_string(i));
        // Numbering carries on from the first cluster: the second one's cores are Core4 to Core7.
        // Its own label array still starts at index 0.
        EXPECT_EQ(text(d.treeCoreLabels[1][i]), ". Core" + std::to_string(i + 4));
    }
}

TEST_F(Dashboard, ClustersWithAGapAreNumberedByCount)
{
    // Clusters 0 and 2 connected, cluster 1 not: the dashboard shows
    // clusters 0 and 1, the second without cores.
    WindowRig rig(harness, parameters({{"cluster0_name", "a"}, {"cluster2_name", "c"}}), 4, {0, 2});
    rig.window.elaborate();
    auto const& d = rig.dash();
    EXPECT_EQ(d.clustersShown, 2u);
    // The marker is a dot instead of a plus because this row has no cores below it.
    EXPECT_EQ(text(d.treeClusterLabels[1]), ". Cluster1: a");
    EXPECT_EQ(d.treeClusterLabels[2], nullptr);
    // Widgets are made only for a cluster with cores, so its widget pointers must not be used
    // without checking this flag.
    EXPECT_FALSE(d.clusters[1].widgets_created);
}

TEST_F(Replay, TheSelectedClusterTakesItsClocksAndTheTemperatureIsTheAverage)
{
    // Open the root (its marker), then select cluster 3 on the tree's fifth row.
    std::vector<std::string> const events = {
        "MOUSEBUTTONDOWN,0,0,0,10,5,1,render_torvtreeview", "MOUSEBUTTONUP,0,0,0,10,5,1,render_torvtreeview",
        "MOUSEBUTTONDOWN,0,0,0,80,62,1,render_torvtreeview", "MOUSEBUTTONUP,0,0,0,80,62,1,render_torvtreeview"};
    std::string specs;
    for (std::string const& event : events)
        specs += " 1000,0," + event;
    ASSERT_EQ(visrec_test::runScript("events " + visrec_test::quoted(file) + specs).status, 0);
    // The test builds its own rig instead of calling play, because it needs four clusters of one
    // core each and ports connected before elaboration.
    WindowRig rig(harness, parameters({{"recorder.playbackFileName", file}}), 1, {1, 1, 1});
    Meridan_NMS::ValueState_63 coreClock;
    Meridan_NMS::ValueState_63 clusterClock;
    ASSERT_TRUE(zg::Port::connectToWithResult(&coreClock, rig.component().getIndexedPort("c3_core_freq", 5)));
    ASSERT_TRUE(zg::Port::connectToWithResult(&clusterClock, rig.component().getIndexedPort("cluster_freq", 3)));
    std::array<Meridan_NMS::ValueState_63, 5> temperatures;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(
            zg::Port::connectToWithResult(&temperatures[i], rig.component().getIndexedPort("sys_temperature", i)));
    rig.window.elaborate();
    harness.run(sc_core::sc_time(10, sc_core::SC_MS));
    auto const& d = rig.dash();
    // Clusters are listed below the root, so cluster 3 is on row five, and only once the first
    // click has opened the root. The checks below depend on this selection.
    ASSERT_EQ(d.selectedCluster, 3);

    clusterClock.setValue(1000000000u);
    coreClock.setValue(800000000u);
    EXPECT_EQ(d.clusters[3].core_frequency[5], 800000000u);
    EXPECT_EQ(text(d.clusters[3].freq_value.get()), "1000MHz") << "the cluster's clock, not the core's";

    for (int i = 0; i < 5; ++i)
        temperatures[i].setValue(i % 2 == 0 ? 40 : 50);
    // Clusters 0 to 3 have 40, 50, 40 and 50, which average 180 / 4 = 45. The 1000 at index 4 is
    // large enough to show at once if it were included: 1180 / 5 = 236.
    temperatures[4].setValue(1000);
    rig.refresh();
    EXPECT_EQ(text(d.temperatureValue.get()), "45") << "index 4 is not a shown cluster";
}

TEST_F(Dashboard, DiagnosticsReportEachWindowRebuildWithTheLcdSize)
{
    WindowRig rig(harness, parameters({{"diagnostics", "4"}}));
    rig.window.elaborate();
    rig.poll();
    rig.lcd.setPreferredLayout(640, 480, 16);
    rig.poll();
    std::vector<std::pair<std::string, int>> rebuilds;
    // Other messages may appear at this diagnostics level, so only those about a rebuild are kept,
    // in the order they came.
    for (auto const& entry : rig.window.messages)
        if (entry.first.find("reconfigureWindow(") != std::string::npos)
            rebuilds.push_back(entry);
    std::vector<std::pair<std::string, int>> const expected = {
        {"vis_dashboard::reconfigureWindow( width=800, height=600)\n", 1},
        {"vis_dashboard::reconfigureWindow( width=640, height=480)\n", 1}};
    EXPECT_EQ(rebuilds, expected);
    // The messages give the LCD's size, while the window is wider by the panel column: 456 + 640 =
    // 1096.
    EXPECT_EQ(rig.dash().layout.windowWidth, 456 + 640);
}

// The limiter on the running kernel, called by the timer on a 50 Hz clock
// every fifth tick (100 ms simulated). Host time here passes only in the
// limiter's sleeps, so each call finds simulated time 100 ms ahead and sleeps
// exactly that: a second simulated takes a second on the host.
TEST_F(Dashboard, TheLimiterOnA50HzClockHoldsSimulatedTimeToHostTime)
{
    WindowRig rig(harness, parameters({{"rate_limit-enable", "true"}}));
    components_kernel_test::ClockSource clock(50.0);
    clock.drive(rig.window.port("clock_50Hz"), true);
    // Makes each sleep move the fake host clock forward. Without it host time would stand still
    // and the limiter would never catch up.
    rig.ticks.sleepMoves = true;
    rig.window.elaborate();
    std::uint32_t const start = rig.ticks.now;
    // Calls come every 100 ms, so the tenth is at about 1000 ms and the eleventh would be at 1100
    // ms. Stopping at 1050 ms keeps well clear of both.
    harness.run(sc_core::sc_time(1050, sc_core::SC_MS));
    // The round brackets matter: they make ten elements of 100, where braces would make the two
    // elements 10 and 100.
    EXPECT_EQ(rig.ticks.slept, std::vector<std::uint32_t>(10, 100));
    EXPECT_EQ(rig.ticks.now - start, 1000u);
    EXPECT_EQ(rig.component().rateLimiter().slackMs(), 100);
}

TEST_F(Dashboard, WithoutAVideoDriverTheSetupFailsOnceAndTheRunGoesOn)
{
    // Replaces the fixture's offscreen driver for this test. It has to come before the window is
    // elaborated, since the driver is chosen during setup.
    zg_test::ScopedEnv none("SDL_VIDEODRIVER", "none");
    WindowRig rig(harness, parameters({}));
    rig.window.elaborate();
    EXPECT_FALSE(rig.component().windowInUse());
    std::vector<std::pair<std::string, int>> const expected = {
        {"vis_dashboard:: Visualisation setup failed - the model will run with the Visualisation window disabled\n",
         0}};
    // The whole message list is compared, so a second report or any further message fails the
    // test.
    EXPECT_EQ(rig.window.messages, expected);
    VisRasterLayout const* layout = rig.lcd.lock();
    // A failed setup looks to the LCD like a mode without an LCD region: the lock still gives a
    // layout, with noDisplay set.
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->noDisplay);
    rig.poll();
    // With a window a reset drives "poreset 1". With the window disabled, neither the poll nor the
    // reset may reach the signal, and the run after them must still finish.
    rig.window.parent().reset(0);
    EXPECT_TRUE(rig.board.only("poreset").empty());
    harness.run(sc_core::sc_time(10, sc_core::SC_MS));
}

}  // namespace test_visualisation_sdl2_dashboard
