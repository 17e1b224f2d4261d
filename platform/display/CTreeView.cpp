/*
 * Keeps a tree of labels whose places are stored twice, as a row number and as a label's y, and
 * answers clicks, scrolling and drawing from them. A click finds a node by height alone, then
 * either selects it or opens or closes it. Opening and closing change the row counts of the node
 * and its ancestors and shift the nodes that follow, while closed subtrees keep their places for
 * the next opening. Scrolling shifts the whole tree, and drawing picks the labels whose tops lie
 * inside the rectangle.
 */
#include "platform/display/CTreeView.h"

#include "platform/display/Messages.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::int32_t kIndent = 18;
constexpr std::int32_t kRowStep = 14;
/// Rows are a pixel taller when hit-tested than when drawn.
constexpr std::int32_t kHitHeight = 15;
constexpr std::int32_t kExpanderWidth = 12;
constexpr std::int32_t kButtonWidth = 20;
constexpr std::int32_t kButtonHeight = 10;
constexpr unsigned kButtonColourSet = 3;

// Both edges count as inside, so a button at x 100 with width 20 is hit from 100 to 120. The sums
// are made in 64 bits so that they cannot overflow, and a button that does not exist is never hit.
bool onButton(Cbutton const* button, int x, int y)
{
    return button != nullptr && x >= button->x && y >= button->y &&
           std::int64_t{x} <= std::int64_t{button->x} + button->width &&
           std::int64_t{y} <= std::int64_t{button->y} + button->height;
}

/// The rows an opened node shows below itself: its children and their open
/// subtrees.
std::int32_t openedRows(CTreeNode const& node)
{
    // Two children, one of them open with three rows below it, give (1 + 0) + (1 + 3) = 5.
    std::int32_t rows = 0;
    for (auto const& child : node.children)
        rows += 1 + child->rowsBelow;
    return rows;
}

// Row and label must move together, since scrolling reads both. The step is the label's own
// height, so rows stay evenly spaced only while that equals kRowStep.
void moveNode(CTreeNode& node, std::int32_t rows)
{
    node.row += rows;
    node.label->y += rows * node.label->height;
}

}  // namespace

CTreeView::CTreeView(VisRenderRegion* region, char const* rootText, int x, int y, int width, int height)
    : Cui(region, x, y, width, height), root(new CTreeNode)
{
    root->label.reset(new Clabel(region, (std::string(". ") + (rootText != nullptr ? rootText : "")).c_str(), x, y));
}

CTreeView::~CTreeView() = default;

Clabel* CTreeView::rootLabel() const
{
    return root != nullptr ? root->label.get() : nullptr;
}

std::int32_t CTreeView::visibleRowsFromTop() const
{
    if (root == nullptr)
        return 0;
    // Scrolling up makes the root's row negative: with 10 rows below the root and the root at row
    // -3, 10 - 3 + 1 = 8 rows remain from the top edge down.
    return root->rowsBelow - (root->row < 0 ? -root->row : root->row) + 1;
}

// Compares label addresses, not texts, so equal texts are no problem. It searches closed subtrees
// too, but never tests the starting node, which the caller must do.
CTreeNode* CTreeView::findNode(CTreeNode* node, Clabel const* label) const
{
    for (auto const& child : node->children) {
        if (child->label.get() == label)
            return child.get();
        if (CTreeNode* found = findNode(child.get(), label))
            return found;
    }
    return nullptr;
}

Clabel* CTreeView::createChildLabel(Clabel const* parentLabel, char const* text)
{
    CTreeNode* parent = nullptr;
    if (parentLabel != nullptr && root != nullptr)
        parent = root->label.get() == parentLabel ? root.get() : findNode(root.get(), parentLabel);
    if (parent == nullptr) {
        std::fprintf(stderr, display::msg::kTreeParentNotFound, text != nullptr ? text : "");
        return nullptr;
    }
    ++nodeCount;
    std::unique_ptr<CTreeNode> node(new CTreeNode);
    node->depth = parent->depth + 1;
    // Under a parent at row 2 that already has one child, the new node gets row 2 + 1 + 1 = 4.
    // Children of a closed node may share row numbers with the nodes after it until opening moves
    // those away.
    node->row = parent->row + static_cast<std::int32_t>(parent->children.size()) + 1;
    node->parent = parent;
    node->label.reset(new Clabel(region, (std::string(". ") + (text != nullptr ? text : "")).c_str(),
                                 x + kIndent * node->depth, y + kRowStep * node->row));
    // Must come before the push below, because an empty list is what marks the first child.
    if (parent->children.empty())
        parent->label->setLabelChar(0, '+');
    // The list takes ownership and leaves `node` null, so the label is read back through the list.
    // Nodes live on the heap, so growth of the list leaves parent and label pointers valid.
    parent->children.push_back(std::move(node));
    return parent->children.back()->label.get();
}

void CTreeView::moveNodesAfter(CTreeNode const* node, std::int32_t rows)
{
    // Depth first from the root's children; the node's own subtree is skipped.
    bool after = false;
    struct Walk
    {
        CTreeNode const* target;
        std::int32_t rows;
        // A reference shared by all levels of the recursion: once the target is found deep in the
        // tree, the later siblings of its ancestors move as well. For the root it is never set, so
        // nothing moves.
        bool& after;
        void visit(CTreeNode& current) const
        {
            for (auto const& child : current.children) {
                if (child.get() == target) {
                    after = true;
                    continue;
                }
                if (after)
                    moveNode(*child, rows);
                visit(*child);
            }
        }
    };
    Walk{node, rows, after}.visit(*root);
}

void CTreeView::openNode(CTreeNode* node)
{
    // Opening an open node again would count its rows twice.
    if (node->children.empty() || node->expanded)
        return;
    std::int32_t const rows = openedRows(*node);
    // Starts at the node itself and runs up to the root, whose total decides about scrolling.
    // Clicks reach only nodes whose ancestors are all open, so these rows are visible in each of
    // them.
    for (CTreeNode* n = node; n != nullptr; n = n->parent)
        n->rowsBelow += rows;
    moveNodesAfter(node, rows);
    node->label->setLabelChar(0, '-');
    node->expanded = true;
}

void CTreeView::closeNode(CTreeNode* node)
{
    std::int32_t const rows = openedRows(*node);
    // The last test keeps the row counts from going below zero.
    if (node->children.empty() || !node->expanded || node->rowsBelow < rows)
        return;
    for (CTreeNode* n = node; n != nullptr; n = n->parent)
        n->rowsBelow -= rows;
    // Takes back the shift made by openNode. Open nodes inside the closed one keep their own state
    // and row counts, so opening it again shows the same rows.
    moveNodesAfter(node, -rows);
    node->label->setLabelChar(0, '+');
    node->expanded = false;
}

// Walks the visible nodes from top to bottom. Hit areas overlap by one pixel at 14-pixel spacing:
// a label at y 28 takes 28 to 42, and 42 goes to it rather than to the next row because it is
// tested first.
CTreeNode* CTreeView::hitNode(CTreeNode* node, int py) const
{
    Clabel const& label = *node->label;
    if (label.y <= py && std::int64_t{py} < std::int64_t{label.y} + kHitHeight)
        return node;
    if (!node->expanded)
        return nullptr;
    for (auto const& child : node->children)
        if (CTreeNode* hit = hitNode(child.get(), py))
            return hit;
    return nullptr;
}

Clabel* CTreeView::clickAt(int px, int py, bool& selection)
{
    selection = false;
    if (root == nullptr || px > width || py > height || std::int64_t{py} > std::int64_t{kHitHeight} * nodeCount ||
        onButton(upButton.get(), px, py) || onButton(downButton.get(), px, py))
        return nullptr;
    CTreeNode* node = hitNode(root.get(), py);
    if (node == nullptr)
        return nullptr;
    Clabel* label = node->label.get();
    // For a label at x 36 this covers 37 to 48. A node without children falls through and is
    // selected instead.
    if (label->x < px && std::int64_t{px} <= std::int64_t{label->x} + kExpanderWidth && !node->children.empty()) {
        if (node->expanded)
            closeNode(node);
        else
            openNode(node);
        return label;
    }
    // Set before the early return, so that a click on the node already selected also reports a
    // selection.
    selection = true;
    if (node->selected)
        return label;
    // At most one node is selected, so the old one gives up its flag and colour before
    // selectedNode changes.
    if (selectedNode != nullptr) {
        selectedNode->selected = false;
        selectedNode->label->backColour = region->colour(0, 0, 0);
    }
    label->backColour = region->colour(0, 10, 250);
    node->selected = true;
    selectedNode = node;
    return label;
}

void CTreeView::drawNodes(CTreeNode* node)
{
    Clabel& label = *node->label;
    if (y <= label.y && std::int64_t{label.y} < std::int64_t{y} + height)
        label.redraw();
    // Children are visited even when their parent lies outside the rectangle, since a parent
    // scrolled off the top can have children in view.
    if (node->expanded)
        for (auto const& child : node->children)
            drawNodes(child.get());
}

void CTreeView::redraw()
{
    if (root == nullptr)
        return;
    Clabel const& top = *root->label;
    // With 14-pixel rows and a height of 100, eight rows below the root (112) need scrolling and
    // seven (98) do not. The second test keeps the buttons while the root is above the top edge,
    // so that the user can still scroll back after closing nodes.
    bool const scrolling = std::int64_t{root->rowsBelow} * top.height > std::int64_t{height} || top.y < y;
    if (scrolling) {
        // The hint lasts for one redraw: the first one that scrolls makes it, the next removes it.
        // This must run before the buttons are made, because their absence marks that first
        // redraw.
        if (hint != nullptr) {
            hint.reset();
        } else if (upButton == nullptr && downButton == nullptr) {
            hint.reset(new Clabel(region, "GRAB TO SCROLL", 6, height / 2));
            hint->foreColour = region->colour(200, 200, 200);
            hint->backColour = region->colour(200, 10, 10);
        }
        if (upButton == nullptr)
            upButton.reset(new Cbutton(region, width - 30, 6, kButtonWidth, kButtonHeight, false, kButtonColourSet));
        if (downButton == nullptr)
            downButton.reset(
                new Cbutton(region, width - 30, height - 16, kButtonWidth, kButtonHeight, false, kButtonColourSet));
        upButton->redraw();
        downButton->redraw();
    } else {
        upButton.reset();
        downButton.reset();
        hint.reset();
    }
    drawNodes(root.get());
    // Drawn after the nodes so that it lies on top of them.
    if (hint != nullptr)
        hint->redraw();
}

// Closed subtrees move too, otherwise their rows would appear in the wrong place when opened after
// scrolling.
void CTreeView::moveAll(CTreeNode* node, std::int32_t rows)
{
    moveNode(*node, rows);
    for (auto const& child : node->children)
        moveAll(child.get(), rows);
}

void CTreeView::scrollRow(bool revealAbove)
{
    if (root == nullptr)
        return;
    Clabel const& top = *root->label;
    if (revealAbove) {
        if (top.y >= y)
            return;
        moveAll(root.get(), 1);
    } else {
        // With a height of 100 and 14-pixel rows, eight remaining rows (112) still allow a step;
        // the seven left after it (98) do not.
        if (std::int64_t{visibleRowsFromTop()} * top.height < std::int64_t{height})
            return;
        moveAll(root.get(), -1);
    }
}

bool CTreeView::pressScrollButton(int px, int py)
{
    if (onButton(upButton.get(), px, py)) {
        upButton->setState(true);
        scrollRow(true);
        return true;
    }
    if (onButton(downButton.get(), px, py)) {
        downButton->setState(true);
        scrollRow(false);
        return true;
    }
    return false;
}

void CTreeView::releaseScrollButtons()
{
    // A button that is drawn and not pressed is left alone.
    for (Cbutton* button : {upButton.get(), downButton.get()})
        if (button != nullptr && (!button->drawn || button->state))
            button->setState(false);
}

bool CTreeView::isOnUpButton(int px, int py) const
{
    return onButton(upButton.get(), px, py);
}

bool CTreeView::isOnDownButton(int px, int py) const
{
    return onButton(downButton.get(), px, py);
}
