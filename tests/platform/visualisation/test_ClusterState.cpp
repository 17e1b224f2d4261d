// The cluster status record, its run-state cells and glyphs and the method
// trace, drawing into a recording region; images come from a fake back end
// that tags each image with its creation number.

#include "platform/visualisation/ClusterState.h"
#include "platform/visualisation/CoreStateDisplay.h"
#include "platform/visualisation/MethodLog.h"
#include "platform/visualisation/StatusIcon.h"

#include "tests/platform/display/RecordingRegion.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_cluster_state {

using display_test::RecordingRegion;

/// Makes images tagged 0, 1, ... in their x and keeps their pixels.
class ImageBack : public Visualisation
{
public:
    ~ImageBack() override
    {
        for (VisImage* image : live)
            delete image;
    }
    VisImage* createImage(std::uint32_t width, std::uint32_t height, std::uint32_t const* pixels) override
    {
        pictures.emplace_back(pixels, pixels + static_cast<std::size_t>(width) * height);
        auto* image = new VisImage{nullptr, static_cast<std::int32_t>(pictures.size() - 1), 0,
                                   static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
        live.push_back(image);
        return image;
    }
    void dropImage(VisImage* image) override
    {
        for (auto& slot : live)
            if (slot == image) {
                delete slot;
                slot = nullptr;
                ++dropped;
            }
    }
    void openWindow(std::int32_t, std::int32_t, std::int32_t) override {}
    VisImage* readBitmapFile(char const*) override { return nullptr; }
    VisImage* readBitmapFileKeyed(char const*, std::uint8_t, std::uint8_t, std::uint8_t) override { return nullptr; }
    VisImage* cutImage(VisImage*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return nullptr; }
    void setBackdrop(VisImage*, std::int32_t, std::int32_t) override {}
    VisRenderRegion* newRenderRegion() override { return nullptr; }
    VisPushButtonRegion* newPushButtonRegion() override { return nullptr; }
    bool nextEvent(VisEvent*) override { return false; }
    bool grabPointer(VisRegion*) override { return false; }
    void releasePointer() override {}
    bool quitRequested() override { return false; }
    bool isOpen() override { return true; }
    void restartDisplay() override {}

    std::vector<std::vector<std::uint32_t>> pictures;
    std::vector<VisImage*> live;
    int dropped = 0;
};

class StatusDisplay : public testing::Test
{
protected:
    void SetUp() override { createStateIcons(&back, &region, icons); }
    void TearDown() override
    {
        for (auto& icon : icons)
            icon.reset();
    }
    /// The texts drawn, in order.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (std::string const& call : region.take())
            if (call.rfind("text ", 0) == 0)
                out.push_back(call.substr(call.find(' ', 21) + 1));
        return out;
    }

    ImageBack back;
    RecordingRegion region;
    StateIcons icons;
};

}  // namespace test_cluster_state

using test_cluster_state::StatusDisplay;

TEST(ClusterStateInit, NamesClustersByIndexUnlessToldOtherwise)
{
    struct Case
    {
        std::uint32_t index, cores;
        char const* name;
        bool asIs;
        char const* shown;
    } const cases[] = {
        {3, 4, "big", false, "Cluster3: big"},
        {3, 0, "big", false, "big"},
        {0, 1, "SCP: Vantel-L17", true, "SCP: Vantel-L17"},
        {12, 2, "", false, "Cluster12: "},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.shown);
        ClusterState record;
        record.init(c.index, c.cores, c.name, 0, c.asIs);
        EXPECT_EQ(record.name, c.shown);
        EXPECT_FALSE(record.widgets_created);
    }
}

TEST_F(StatusDisplay, GlyphsFollowTheirRowMasksInTheirInks)
{
    ASSERT_EQ(back.pictures.size(), 9u);
    // State 1, the triangle, row 5 (mask 3FE) and row 1 (mask 200).
    std::vector<std::uint32_t> const& play = back.pictures[1];
    for (int j = 0; j < 11; ++j) {
        EXPECT_EQ(play[5 * 11 + j], (j >= 1 && j <= 9) ? 0x00ff00u : 0u) << j;
        EXPECT_EQ(play[1 * 11 + j], j == 1 ? 0x00ff00u : 0u) << j;
    }
    EXPECT_EQ(back.pictures[8][1 * 11 + 2], 0x0000ffu) << "B's first row starts at column 2 (mask 1F8)";
    EXPECT_EQ(back.pictures[0][0 * 11 + 3], 0xffffffu) << "question mark, mask 0F0: columns 3 to 6";
    EXPECT_EQ(back.pictures[0][0 * 11 + 6], 0xffffffu);
    EXPECT_EQ(back.pictures[0][0 * 11 + 2], 0u);
    EXPECT_EQ(back.pictures[0][0 * 11 + 7], 0u);
    for (auto& icon : icons)
        icon.reset();
    EXPECT_EQ(back.dropped, 9);
}

TEST_F(StatusDisplay, TenCoresShowSevenRowsAndScrollByOne)
{
    ClusterState record;
    record.init(3, 10, "big", 0, false);
    EXPECT_EQ(record.create_widgets(&region, 2, &icons), 2 + 3 + 20 + 1);
    EXPECT_EQ(record.name_label->y, 17);
    EXPECT_EQ(record.counter_caption->y, 33);
    EXPECT_EQ(record.total_counter->y, 49);
    EXPECT_EQ(record.freq_value->y, 65);
    EXPECT_EQ(record.core_labels[0]->y, 81);
    EXPECT_EQ(record.core_labels[1]->y, 113);
    EXPECT_EQ(record.core_displays[0]->y, 76);
    EXPECT_EQ(record.core_counters[0]->y, 97);
    region.take();

    record.redraw_labels(true);
    std::vector<std::string> drawn = texts();
    EXPECT_EQ(drawn.front(), "6 17 'Cluster3: big'");
    EXPECT_EQ(drawn[1], "18 33 'Total Instr:'");
    std::vector<std::string> cores;
    for (std::string const& text : drawn)
        if (text.find("'Core") != std::string::npos)
            cores.push_back(text);
    EXPECT_EQ(cores.size(), 7u);
    EXPECT_EQ(cores.back(), "18 273 'Core 6'");

    record.core_state[6] = 8;
    record.core_state[7] = 8;
    record.redraw_values(false);
    int glyphs = 0;
    for (std::string const& call : region.take())
        glyphs += call.rfind("image 8 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(glyphs, 2) << "core 6 rendered twice (setCoreState, renderCore), core 7 not shown";

    record.first_visible_core = 1;
    record.scroll_cores();
    EXPECT_EQ(record.core_counters[0]->y, 2000);
    EXPECT_EQ(record.core_labels[1]->y, 81);
    EXPECT_EQ(record.core_labels[7]->y, 273);
    EXPECT_EQ(record.core_displays[1]->y, 76);
    EXPECT_EQ(record.core_counters[1]->y, 97);
    region.take();
    record.redraw_labels(false);
    cores.clear();
    for (std::string const& text : texts())
        if (text.find("'Core") != std::string::npos)
            cores.push_back(text);
    ASSERT_EQ(cores.size(), 7u);
    EXPECT_EQ(cores.front(), "18 81 'Core 1'");
    EXPECT_EQ(cores.back(), "18 273 'Core 7'");
}

TEST_F(StatusDisplay, AStateWithoutGlyphIsABlackCell)
{
    CoreStateDisplay display(&region, 78, 76, &icons, false, 0);
    display.setCoreState(12);
    EXPECT_EQ(region.take(), (std::vector<std::string>{"fill 0x000000 78 76 9 13", "dirty 78 76 9 13"}));
    display.setCoreState(12);
    EXPECT_TRUE(region.take().empty()) << "unchanged";
    display.setCoreState(1);
    EXPECT_EQ(region.take(),
              (std::vector<std::string>{"fill 0x000000 78 76 9 13", "image 1 78 80", "dirty 78 76 9 13"}));
}

TEST_F(StatusDisplay, CoreClocksShowTheClustersClockUntilTheirOwnIsReported)
{
    ClusterState record;
    record.init(0, 2, "big", 0, false);
    record.show_core_clock = true;
    record.frequency = 2000000000u;
    record.create_widgets(&region, 2, &icons);
    ASSERT_NE(record.core_displays[0]->clock_label, nullptr);
    ASSERT_NE(record.core_displays[1]->clock_label, nullptr);
    EXPECT_EQ(record.core_displays[1]->clock_label->x, 92);
    auto clocks = [&] {
        return std::vector<std::string>{record.core_displays[0]->clock_label->text.get(),
                                        record.core_displays[1]->clock_label->text.get()};
    };
    EXPECT_EQ(clocks(), (std::vector<std::string>{"2000MHz", "2000MHz"}));
    record.redraw_values(true);
    EXPECT_EQ(clocks(), (std::vector<std::string>{"2000MHz", "2000MHz"})) << "no core reported a clock";

    record.report_core_frequency(1, 1500000000u);
    record.redraw_values(true);
    EXPECT_EQ(clocks(), (std::vector<std::string>{"2000MHz", "1500MHz"}));
    record.report_core_frequency(0, 0);
    record.redraw_values(true);
    EXPECT_EQ(clocks(), (std::vector<std::string>{"0MHz", "1500MHz"})) << "a stopped core's own clock";

    record.reset();
    record.redraw_values(true);
    EXPECT_EQ(clocks(), (std::vector<std::string>{"2000MHz", "2000MHz"})) << "after a reset";

    record.frequency = 999999;
    record.redraw_frequency();
    record.redraw_values(true);
    EXPECT_EQ(std::string(record.freq_value->text.get()), "0MHz");
    EXPECT_EQ(clocks(), (std::vector<std::string>{"0MHz", "0MHz"}));
}

TEST_F(StatusDisplay, ARecordWithoutWidgetsDrawsNothing)
{
    ClusterState record;
    record.init(2, 4, "gap", 0, false);
    record.first_visible_core = 1;
    record.redraw_labels(true);
    record.redraw_values(true);
    record.redraw_frequency();
    record.scroll_cores();
    EXPECT_TRUE(region.take().empty());
}

TEST_F(StatusDisplay, DiagnosticsFourTracesEntryAndExitWithIndents)
{
    CoreStateDisplay display(&region, 78, 76, &icons, false, 4);
    testing::internal::CaptureStdout();
    display.renderCore();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "==Method entry== CoreStateDisplay::renderCore()\n"
                                                      "    params(x=78, y=80, state=0)\n"
                                                      "==Method exit==  CoreStateDisplay::renderCore()\n");
    testing::internal::CaptureStdout();
    {
        MethodLog outer("Dashboard::refresh");
        display.setCoreState(2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "==Method entry== Dashboard::refresh()\n"
                                                      "    ==Method entry== CoreStateDisplay::setCoreState()\n"
                                                      "    params(state_=2)\n"
                                                      "    ==Method exit==  CoreStateDisplay::setCoreState()\n"
                                                      "    ==Method entry== CoreStateDisplay::renderCore()\n"
                                                      "    params(x=78, y=80, state=2)\n"
                                                      "    ==Method exit==  CoreStateDisplay::renderCore()\n"
                                                      "==Method exit==  Dashboard::refresh()\n");
    EXPECT_EQ(MethodLog::depth(), 0u);
}
