// The status-panel widgets drawing into a recording region: what each draws,
// when it skips a redraw, counters, switches, LEDs and the tree view.

#include "platform/display/CTreeView.h"
#include "platform/display/Widgets.h"

#include "RecordingRegion.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using display_test::RecordingRegion;
using Calls = std::vector<std::string>;

// Each test builds a widget on a RecordingRegion, drives it and compares two records: the ordered
// list of drawing calls, which take() hands over and empties, and the pixel colours that at()
// still reads back afterwards. Since take() empties the list, a check covers only the calls made
// since the previous one, so an added draw or take() between two steps changes what the later
// checks see. Where a sequence is compared in full, it ends with a dirty call for the rectangle
// just filled. The tree tests get a fresh region and tree from their fixture, and each click
// builds on the rows left by the clicks before it.
TEST(Cbutton, DrawsOnceForEachChangeInItsColourSet)
{
    struct Case
    {
        unsigned set;
        std::uint32_t on;
        // The off colour is a quarter of the on colour in each channel: 0xff8040 gives 0xff / 4 =
        // 0x3f, 0x80 / 4 = 0x20 and 0x40 / 4 = 0x10. Set 9 shares the white of set 4.
        std::uint32_t off;
    } const cases[] = {{0, 0xff0000, 0x3f0000}, {1, 0xffff00, 0x3f3f00}, {2, 0xff8040, 0x3f2010},
                       {3, 0x00ff00, 0x003f00}, {4, 0xffffff, 0x3f3f3f}, {9, 0xffffff, 0x3f3f3f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.set);
        RecordingRegion region;
        Cbutton button(&region, 5, 6, 20, 10, false, c.set);
        EXPECT_TRUE(region.take().empty()) << "a button draws only when asked";
        EXPECT_TRUE(button.setState(true)) << "never drawn: drawn even though the state does not change";
        EXPECT_FALSE(button.setState(true));
        EXPECT_TRUE(button.setState(false));
        char on[64];
        char off[64];
        std::snprintf(on, sizeof on, "fill 0x%06x 5 6 20 10", c.on);
        std::snprintf(off, sizeof off, "fill 0x%06x 5 6 20 10", c.off);
        // Three setState calls leave only two draws in the list: the first call and the real
        // change to false. The repeated false in between added nothing.
        EXPECT_EQ(region.take(), (Calls{on, "dirty 5 6 20 10", off, "dirty 5 6 20 10"}));
    }
}

TEST(Clabel, DrawsAtConstructionAndJustifiesByItsText)
{
    RecordingRegion region;
    // This constructor takes a length in characters before x and y. A cell is 6 pixels wide and 14
    // high, so ten characters make a width of 60.
    Clabel label(&region, 10, 20, 30);
    EXPECT_EQ(label.width, 60);
    EXPECT_EQ(label.height, 14);
    EXPECT_EQ(label.getLength(), 10u);
    EXPECT_EQ(region.take(),
              (Calls{"fill 0x000000 20 30 60 14", "text 0xc0c0c0 0x000000 20 30 ''", "dirty 20 30 60 14"}));

    // setLabel redraws by itself, while the justify setters only change where the next redraw puts
    // the text. That is why the text is still at x 20 here.
    label.setLabel("ab");
    label.setRightJustify();
    EXPECT_EQ(region.take(),
              (Calls{"fill 0x000000 20 30 60 14", "text 0xc0c0c0 0x000000 20 30 'ab'", "dirty 20 30 60 14"}))
        << "alignment waits for the next redraw";
    label.redraw();
    // Index 1 is the text call, between the background fill and the dirty rectangle. Right
    // justification skips the unused cells: 20 + (10 - 2) * 6 = 68.
    EXPECT_EQ(region.take()[1], "text 0xc0c0c0 0x000000 68 30 'ab'") << "x + 48: ten cells, two used";
    label.setLeftJustify();
    label.setLabel("0123456789abc");
    EXPECT_EQ(region.take()[1], "text 0xc0c0c0 0x000000 20 30 '0123456789'") << "the first ten characters kept";

    // Index 3 lies inside the ten cells, 10 is the first index past them and 4000000000 is far
    // outside. None of the three may draw, whether or not the index is in range.
    label.setLabelChar(3, 'X');
    label.setLabelChar(10, 'Y');
    label.setLabelChar(4000000000u, 'Z');
    EXPECT_TRUE(region.take().empty()) << "no redraw";
    label.setLabel(nullptr);
    label.setLabelChar(1, 'Q');
    label.redraw();
    EXPECT_EQ(region.take()[1], "text 0xc0c0c0 0x000000 20 30 ''") << "a character after the first zero stays unseen";

    // The constructor that takes a text derives the length from it: "Cluster0: " has ten
    // characters including the trailing space, hence the same width of 60.
    Clabel text(&region, "Cluster0: ", 1, 2);
    EXPECT_EQ(text.getLength(), 10u);
    EXPECT_EQ(region.take(),
              (Calls{"fill 0x000000 1 2 60 14", "text 0xc0c0c0 0x000000 1 2 'Cluster0: '", "dirty 1 2 60 14"}));
}

TEST(Cicount, GroupsThousandsAndKeepsTheLowestDigits)
{
    struct Case
    {
        std::uint64_t value;
        // Digits are counted without separators, and the label gets one more cell for each full
        // group: 4 digits need 5 cells, 20 digits need 26. Digits beyond the limit are cut from
        // the left, so 1234567 with 4 digits shows 4,567, and 1000 with 3 keeps its zeros as 000.
        int digits;
        char const* shown;
    } const cases[] = {
        {1234, 3, "234"},
        {1234, 4, "1,234"},
        {1000000, 7, "1,000,000"},
        {1234567, 9, "1,234,567"},
        {1234567, 4, "4,567"},
        {0, 5, "0"},
        {999, 3, "999"},
        {1000, 3, "000"},
        {18446744073709551615ull, 20, "18,446,744,073,709,551,615"},
        {18446744073709551615ull, 30, "18,446,744,073,709,551,615"},
        {5, 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordingRegion region;
        Cicount count(&region, 0, 0, c.digits);
        // Discards the draw made at construction, so that the three calls counted below come from
        // setCount alone.
        region.take();
        EXPECT_TRUE(count.setCount(c.value));
        Calls const calls = region.take();
        // Fatal because the next check reads calls[1]. The size is 3 even for zero digits, where
        // the text is empty but the fill and the dirty rectangle are still made.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1], "text 0xc0c0c0 0x000000 0 0 '" + std::string(c.shown) + "'");
        EXPECT_FALSE(count.setCount(c.value));
        EXPECT_TRUE(region.take().empty());
    }
}

TEST(Cicount, FirstCountAlwaysDraws)
{
    RecordingRegion region;
    Cicount count(&region, 0, 0, 9);
    EXPECT_EQ(count.width, 66) << "nine digits and two separators";
    EXPECT_EQ(region.take().size(), 3u) << "drawn at construction, as every label";
    // The draw at construction does not set this flag. The first setCount therefore draws even for
    // 0, and only later calls can skip on an equal count.
    EXPECT_FALSE(count.drawn);
    EXPECT_TRUE(count.setCount(0));
    EXPECT_EQ(region.take()[1], "text 0xc0c0c0 0x000000 0 0 '0'");
}

TEST(Cdipswitch, HitsSetTheUpperAndClearTheLowerHalfOfASwitch)
{
    RecordingRegion region;
    // Four switches at the origin with initial state 0x10 and a size of 8. Each takes 9 pixels
    // across, so the width is 4 * 9 + 1 = 37, and the two halves make the height 16. Bit 4 is set
    // although only switches 0 to 3 are drawn.
    Cdipswitch bank(&region, 0, 0, 4, 0x10, 8);
    EXPECT_EQ(bank.width, 37);
    EXPECT_EQ(bank.height, 16);
    Calls drawn = region.take();
    ASSERT_EQ(drawn.size(), 6u) << "drawn at construction";
    EXPECT_EQ(drawn[1], "fill 0xc8c8c8 0 8 8 8") << "switch 0 down";

    // The rows run in order on one bank, and each expected state builds on the row before. At x 10
    // the index is 10 / 9 = 1, so y 3 sets bit 1 (0x10 becomes 0x12) and y 12 clears it again. At
    // x 37 the index is 4, which clears the undrawn bit 4.
    struct Case
    {
        int x, y;
        bool hit;
        unsigned state;
        bool redrawn;
    } const cases[] = {
        {10, 3, true, 0x12, true},    // switch 1 up
        {10, 3, true, 0x12, false},   // unchanged: no redraw
        {10, 12, true, 0x10, true},   // switch 1 down
        {37, 16, true, 0x00, true},   // the corner counts as inside: index 4, lower half
        {0, 0, true, 0x01, true},     // switch 0 up
        {38, 0, false, 0x01, false},  // right of the bank
        {-1, 0, false, 0x01, false}, {0, 17, false, 0x01, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // isHit tells whether the point lies in the bank, not whether something changed: the
        // second row returns true with the state and the picture untouched.
        EXPECT_EQ(bank.isHit(c.x, c.y), c.hit);
        EXPECT_EQ(bank.getState(), c.state);
        EXPECT_EQ(!region.take().empty(), c.redrawn);
    }
    // Read from the pixels, since the loop has already taken the calls. Switch 1 starts at x 9,
    // and its lower half at y 8.
    EXPECT_EQ(region.at(0, 0), 0xc8c8c8u) << "switch 0 drawn up";
    EXPECT_EQ(region.at(0, 8), 0x000000u);
    EXPECT_EQ(region.at(9, 8), 0xc8c8c8u) << "switch 1 drawn down";

    EXPECT_FALSE(bank.setState(0x01));
    // Bit 5 has no switch, yet it makes the state differ from 0x01, so setState reports a change
    // while the picture stays as it was.
    EXPECT_TRUE(bank.setState(0x21));
    EXPECT_EQ(region.at(9, 8), 0xc8c8c8u) << "bit 5 belongs to no drawn switch";
}

TEST(Cled, LightsEachLedInTheColourOfItsPositionModuloFour)
{
    RecordingRegion region;
    // Five LEDs of size 4 with one pixel between them: 5 * 5 + 1 = 26 wide, and twice the size
    // high. State 0x11 lights LEDs 0 and 4.
    Cled leds(&region, 10, 20, 5, 0x11, 4);
    EXPECT_EQ(leds.width, 26);
    EXPECT_EQ(leds.height, 8);
    EXPECT_TRUE(region.take().empty()) << "drawn only when asked";
    EXPECT_TRUE(leds.setState(0x11));
    EXPECT_FALSE(leds.setState(0x11));
    // LED 4 takes colour 4 % 4 = 0 and is lit, so it repeats the red of LED 0. LEDs 1 to 3 are off
    // and show the dim colours of sets 1 to 3 of the buttons.
    std::uint32_t const expected[] = {0xff0000, 0x3f3f00, 0x3f2010, 0x003f00, 0xff0000};
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(region.at(static_cast<std::int32_t>(10 + i * 5), 20), expected[i]);
        EXPECT_EQ(region.at(static_cast<std::int32_t>(13 + i * 5), 23), expected[i]);
        EXPECT_EQ(region.at(static_cast<std::int32_t>(14 + i * 5), 20), 0x000000u) << "one pixel between LEDs";
    }
    EXPECT_EQ(region.at(10, 24), 0x000000u) << "the lower half is background";
    EXPECT_TRUE(leds.setState(0));
    EXPECT_EQ(region.at(10, 20), 0x3f0000u);

    // With size 2 an LED takes 3 pixels, which puts LED 32 at x 96. The state has 32 bits, so the
    // index wraps: 32 % 32 = 0, the one bit that is set.
    Cled wide(&region, 0, 40, 33, 1, 2);
    wide.redraw();
    EXPECT_EQ(region.at(96, 40), 0xff0000u) << "LED 32 follows bit 0";
}

TEST(Cseparateline, FillsItsRectangleWhite)
{
    RecordingRegion region;
    Cseparateline line(&region, 254, 0, 2, 603);
    EXPECT_TRUE(region.take().empty());
    line.redraw();
    EXPECT_EQ(region.take(), (Calls{"fill 0xffffff 254 0 2 603", "dirty 254 0 2 603"}));
    EXPECT_TRUE(line.drawn);
}

namespace {

/// A tree "Application Processors" with clusters and their cores.
class TreeView : public testing::Test
{
protected:
    std::string text(Clabel const* label) const { return label->text.get(); }
    // The check is an EXPECT because a fatal ASSERT returns without a value and does not compile
    // in a function that returns a label. After a failure the test goes on with a null label.
    Clabel* add(Clabel const* parent, char const* name)
    {
        Clabel* label = tree.createChildLabel(parent, name);
        EXPECT_NE(label, nullptr) << name;
        return label;
    }

    // Declared before the tree, which receives its address: members are built in this order and
    // destroyed in reverse, so the region outlives the tree.
    RecordingRegion region;
    CTreeView tree{&region, "Application Processors", 0, 0, 250, 100};
};

TEST_F(TreeView, MarkersAndRowsFollowOpening)
{
    Clabel* root = tree.rootLabel();
    EXPECT_EQ(text(root), ". Application Processors");
    Clabel* c0 = add(root, "Cluster0");
    EXPECT_EQ(text(root), "+ Application Processors");
    Clabel* c1 = add(root, "Cluster1");
    Clabel* c2 = add(root, "Cluster2");
    EXPECT_EQ(tree.nodeCount, 4);
    // Children get their indent and row while the parent is still closed: x 18, and 14 pixels a
    // row, so the second child is at y 28.
    EXPECT_EQ(c1->x, 18);
    EXPECT_EQ(c1->y, 28);

    // Starts as the opposite of the expected result, so the check below shows that clickAt really
    // wrote false.
    bool selection = true;
    EXPECT_EQ(tree.clickAt(5, 3, selection), root);
    EXPECT_FALSE(selection);
    EXPECT_EQ(text(root), "- Application Processors");
    // rowsBelow counts the rows shown beneath a node, 3 for the open root. visibleRowsFromTop adds
    // the root's own row.
    EXPECT_EQ(tree.root->rowsBelow, 3);
    EXPECT_EQ(tree.visibleRowsFromTop(), 4);
    for (Clabel* child : {c0, c1, c2})
        EXPECT_EQ(text(child)[0], '.');
    EXPECT_EQ((std::vector<std::int32_t>{c0->y, c1->y, c2->y}), (std::vector<std::int32_t>{14, 28, 42}));

    EXPECT_EQ(tree.clickAt(12, 3, selection), root) << "the expander's right edge";
    EXPECT_EQ(text(root), "+ Application Processors");
    EXPECT_EQ(tree.root->rowsBelow, 0);
}

TEST_F(TreeView, OpeningMovesOnlyTheNodesAfterTheOpenedSubtree)
{
    Clabel* root = tree.rootLabel();
    Clabel* a = add(root, "A");
    Clabel* b = add(root, "B");
    Clabel* c = add(root, "C");
    Clabel* a1 = add(a, "A1");
    Clabel* b1 = add(b, "B1");
    Clabel* b2 = add(b, "B2");
    Clabel* c1 = add(c, "C1");
    bool selection = false;
    tree.clickAt(5, 0, selection);                  // open the root
    // The hidden A1 has the same y as B, 28, so the point also lies in A1's row. The hit must go
    // to B, because A is closed.
    ASSERT_EQ(tree.clickAt(23, 30, selection), b);  // open B, after a closed A with a child
    EXPECT_FALSE(selection);
    EXPECT_EQ(text(b), "- B");
    EXPECT_EQ(tree.root->rowsBelow, 5);
    EXPECT_EQ(a->y, 14) << "an earlier sibling stays";
    EXPECT_EQ(a1->y, 28) << "a hidden child of an earlier sibling stays";
    // B's two children push C from 42 to 70, and C's hidden child moves with it, so that it is in
    // place once C opens.
    EXPECT_EQ((std::vector<std::int32_t>{b1->y, b2->y, c->y, c1->y}), (std::vector<std::int32_t>{42, 56, 70, 84}));

    ASSERT_EQ(tree.clickAt(23, 16, selection), a);  // open A: B and its subtree move down a row
    EXPECT_EQ((std::vector<std::int32_t>{a1->y, b->y, b1->y, b2->y, c->y}),
              (std::vector<std::int32_t>{28, 42, 56, 70, 84}));
    ASSERT_EQ(tree.clickAt(23, 44, selection), b);  // close B
    EXPECT_EQ(text(b), "+ B");
    EXPECT_EQ(c->y, 56);
    // Five rows, plus A1 when A opened, minus B1 and B2 when B closed.
    EXPECT_EQ(tree.root->rowsBelow, 4);
}

TEST_F(TreeView, ClickRightOfTheExpanderSelectsAndPaintsTheLabel)
{
    Clabel* root = tree.rootLabel();
    Clabel* c0 = add(root, "Cluster0");
    Clabel* c1 = add(root, "Cluster1");
    // Gives Cluster0 an expander, while Cluster1 stays a leaf. The clicks below depend on this
    // difference.
    add(c0, "Core0");
    bool selection = false;
    tree.clickAt(1, 0, selection);
    region.take();

    // Rows are 14 pixels apart but are hit over 15, so y 14 belongs to both the root and Cluster0.
    // The upper row wins.
    EXPECT_EQ(tree.clickAt(40, 14, selection), root) << "rows hit-test 15 pixels high: the root's reaches y 14";
    EXPECT_EQ(tree.clickAt(40, 20, selection), c0);
    EXPECT_TRUE(selection);
    EXPECT_EQ(c0->backColour, 0x000afau);
    EXPECT_EQ(tree.root->label->backColour, 0x000000u) << "the root lost its selection";
    EXPECT_EQ(tree.clickAt(40, 20, selection), c0) << "already selected";
    EXPECT_TRUE(selection);
    // x 30 is 18 + 12, the last pixel of the expander area. A leaf has nothing to open, so the
    // click selects it.
    EXPECT_EQ(tree.clickAt(30, 34, selection), c1) << "no children: the expander area selects";
    EXPECT_TRUE(selection);
    EXPECT_EQ(c0->backColour, 0x000000u);
    EXPECT_EQ(c1->backColour, 0x000afau);
    EXPECT_TRUE(region.take().empty()) << "clickAt draws nothing";

    EXPECT_EQ(tree.clickAt(18, 20, selection), c0) << "on the label's x: selects";
    EXPECT_TRUE(selection);
    EXPECT_EQ(tree.clickAt(19, 20, selection), c0);
    EXPECT_FALSE(selection) << "the 12 pixels right of the label's x open it";
    EXPECT_EQ(text(c0), "- Cluster0");
    EXPECT_EQ(c1->y, 42);

    // Opening Cluster0 moved Cluster1 to y 42. Its 15 pixels end at y 56, one above this click.
    EXPECT_EQ(tree.clickAt(40, 57, selection), nullptr) << "below the last row";
    EXPECT_EQ(tree.clickAt(251, 20, selection), nullptr) << "right of the tree";
    // The whole tree is also limited to 15 pixels a node: 4 nodes reach to y 60.
    EXPECT_EQ(tree.clickAt(40, 61, selection), nullptr) << "beyond 15 pixels a node";
}

TEST_F(TreeView, UnknownParentIsReportedAndChangesNothing)
{
    Clabel stranger(&region, "x", 0, 0);
    // The casts give both list elements one type. A bare nullptr beside a label pointer would
    // leave the list's type undeducible.
    for (Clabel const* parent : {static_cast<Clabel const*>(nullptr), static_cast<Clabel const*>(&stranger)}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(tree.createChildLabel(parent, "Core9"), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error: In CTreeView::createChildLabel(). Parent label not found. Could not create child label "
                  "'Core9' in the treeView!\n");
    }
    EXPECT_EQ(tree.nodeCount, 1);
    EXPECT_EQ(text(tree.rootLabel()), ". Application Processors");
}

TEST_F(TreeView, ScrollButtonsAndHintAppearWhileRowsDoNotFit)
{
    Clabel* root = tree.rootLabel();
    std::vector<Clabel*> cores;
    cores.reserve(8);
    for (int i = 0; i < 8; ++i)
        cores.push_back(add(root, ("Core" + std::to_string(i)).c_str()));
    tree.redraw();
    EXPECT_EQ(tree.hint, nullptr) << "closed, everything fits";
    EXPECT_EQ(tree.upButton, nullptr);
    bool selection = false;
    // Opens the root, so nine rows of 14 need 126 pixels where the tree has 100.
    tree.clickAt(3, 0, selection);
    region.take();

    tree.redraw();  // eight rows of 14 below the root exceed 100 pixels
    ASSERT_NE(tree.hint, nullptr);
    EXPECT_EQ(text(tree.hint.get()), "GRAB TO SCROLL");
    ASSERT_NE(tree.upButton, nullptr);
    ASSERT_NE(tree.downButton, nullptr);
    EXPECT_EQ(region.at(220, 6), 0x003f00u) << "up button, green set, off";
    EXPECT_EQ(region.at(239, 84), 0x003f00u) << "down button";
    EXPECT_EQ(region.at(6, 50), 0xc80a0au) << "the hint over the rows, drawn last";
    Calls const calls = region.take();
    EXPECT_EQ(calls.back(), "dirty 6 50 84 14");
    int labels = 0;
    for (std::string const& call : calls)
        labels += call.find("Core") != std::string::npos || call.find("Application") != std::string::npos ? 1 : 0;
    // Row 7 starts at y 98 and is drawn, while the last core at y 112 is not. The count is thus
    // the root and Core0 to Core6.
    EXPECT_EQ(labels, 8) << "rows 0 to 7 start inside the 100 pixels";

    tree.redraw();
    EXPECT_EQ(tree.hint, nullptr) << "the hint lasts one redraw";
    EXPECT_NE(tree.upButton, nullptr);

    EXPECT_TRUE(tree.isOnUpButton(220, 6));
    EXPECT_TRUE(tree.isOnUpButton(240, 16)) << "edges included";
    EXPECT_FALSE(tree.isOnUpButton(241, 16));
    // The point also lies in the root's row, y 0 to 14, so the button has to be tested before the
    // rows.
    EXPECT_EQ(tree.clickAt(230, 10, selection), nullptr) << "a click on a button is no node";

    EXPECT_TRUE(tree.pressScrollButton(220, 6)) << "up: nothing hidden above, the rows stay";
    EXPECT_EQ(root->y, 0);
    EXPECT_TRUE(tree.upButton->state);
    // A press on the down button moves the rows up by one: the root goes to -14 and the last core
    // from 112 to 98. Eight rows then remain from the top edge on.
    EXPECT_TRUE(tree.pressScrollButton(225, 90));
    EXPECT_EQ(root->y, -14);
    EXPECT_EQ(cores[7]->y, 98);
    EXPECT_EQ(tree.visibleRowsFromTop(), 8);
    EXPECT_FALSE(tree.pressScrollButton(100, 50));
    tree.releaseScrollButtons();
    EXPECT_FALSE(tree.upButton->state);
    EXPECT_FALSE(tree.downButton->state);

    tree.scrollRow(false);  // 8 rows of 14 still reach 100: up once more
    EXPECT_EQ(root->y, -28);
    tree.scrollRow(false);
    EXPECT_EQ(root->y, -28) << "7 x 14 = 98 < 100 stops it";
    // Three steps back from -28 give -14, 0 and again 0. The root has to be back at y 0 for the
    // closing click below to hit it.
    tree.scrollRow(true);
    tree.scrollRow(true);
    tree.scrollRow(true);
    EXPECT_EQ(root->y, 0) << "nothing hidden above any more";
    EXPECT_EQ(cores[0]->y, 14);

    tree.clickAt(3, 0, selection);  // close: everything fits again
    tree.redraw();
    EXPECT_EQ(tree.upButton, nullptr);
    EXPECT_EQ(tree.downButton, nullptr);
    EXPECT_EQ(tree.hint, nullptr);
}

}  // namespace
