#ifndef PLATFORM_DISPLAY_CTREEVIEW_H
#define PLATFORM_DISPLAY_CTREEVIEW_H

#include "platform/display/Widgets.h"

#include <cstdint>
#include <memory>
#include <vector>

/// One entry of a tree view. Its label starts with a marker and a space: "."
/// without children, "+" closed, "-" open.
class CTreeNode
{
public:
    /// Counted from the root's row 0; moved by scrolling, opening and closing.
    std::int32_t row = 0;
    std::unique_ptr<Clabel> label;
    bool selected = false;
    bool expanded = false;
    std::int32_t depth = 0;
    CTreeNode* parent = nullptr;
    /// In creation order.
    std::vector<std::unique_ptr<CTreeNode>> children;
    /// Visible rows that the node's open subtree occupies below it.
    std::int32_t rowsBelow = 0;
};

/// A scrollable tree of labels, indented 18 pixels a level, rows 14 pixels
/// apart. Nodes are only added (build the tree before opening nodes: adding
/// moves no other node); clicks open, close and select them. Scroll buttons
/// and a "GRAB TO SCROLL" hint appear while the rows do not fit.
///
/// Drawing is the owner's to ask for: clickAt and the node changes redraw
/// nothing, and redraw does not clear the rectangle (the owner fills it when
/// rows have moved). Labels draw themselves once when made.
class CTreeView : public Cui
{
public:
    /// The root node ". <rootText>" at (x, y), closed, unselected.
    CTreeView(VisRenderRegion* region, char const* rootText, int x, int y, int width, int height);
    ~CTreeView() override;

    /// Draws the visible nodes, making or removing the scroll buttons and the
    /// hint; leaves `drawn` alone.
    void redraw() override;
    /// A new last child of the node labelled `parentLabel`; null, with a
    /// message on stderr, when no node has that label.
    Clabel* createChildLabel(Clabel const* parentLabel, char const* text);
    Clabel* rootLabel() const;
    std::int32_t visibleRowsFromTop() const;
    /// The label of the node at (x, y): a click on the 12 pixels right of its
    /// label's x opens or closes a node with children (selection false),
    /// elsewhere it selects the node (selection true). Null for no node.
    Clabel* clickAt(int x, int y, bool& selection);
    /// Moves every node one row down (revealAbove, while rows are hidden
    /// above) or up (while rows are hidden below).
    void scrollRow(bool revealAbove);
    /// Presses the scroll button at (x, y) and scrolls; false when none.
    bool pressScrollButton(int x, int y);
    void releaseScrollButtons();
    bool isOnUpButton(int x, int y) const;
    bool isOnDownButton(int x, int y) const;

    std::unique_ptr<Cbutton> upButton;
    std::unique_ptr<Cbutton> downButton;
    std::unique_ptr<Clabel> hint;
    std::unique_ptr<CTreeNode> root;
    CTreeNode* selectedNode = nullptr;
    std::int32_t nodeCount = 1;
    /// Set by the owner while the pointer is held down in the tree's region.
    bool pointerHeld = false;

private:
    CTreeNode* findNode(CTreeNode* node, Clabel const* label) const;
    CTreeNode* hitNode(CTreeNode* node, int y) const;
    void openNode(CTreeNode* node);
    void closeNode(CTreeNode* node);
    /// Moves every node after `node`'s subtree in depth-first order by rows.
    void moveNodesAfter(CTreeNode const* node, std::int32_t rows);
    void moveAll(CTreeNode* node, std::int32_t rows);
    void drawNodes(CTreeNode* node);
};

#endif
