#ifndef PLATFORM_DISPLAY_WIDGETS_H
#define PLATFORM_DISPLAY_WIDGETS_H

// The small drawing objects of the window's status panel. Each draws into one
// render region (not owned, never null, deleted after the widget) in
// coordinates relative to that region, with the region's fill, drawText and
// markDirty and colours from its colour operation. Called only from the
// thread that drives the display back end; no locks.
//
// The dashboard creates and places them, reads their rectangles for hit
// tests, sets colours directly and asks them to redraw: the fields are
// public for that reason.

#include "Framework/zg/support/Export.h"
#include "platform/display/Visualisation.h"

#include <cstdint>
#include <memory>

/// Geometry shared by the widgets and their owner.
namespace widget_geometry {
constexpr std::int32_t kCharWidth = 6;
constexpr std::int32_t kLabelHeight = 14;
}  // namespace widget_geometry

/// The on colour of a colour set (0 red, 1 yellow, 2 orange, 3 green, 4 and
/// above white) and its off colour, every component shifted right by 2.
void widgetColourSet(VisRenderRegion* region, unsigned colourSet, std::uint32_t& on, std::uint32_t& off);

/// The base of every widget: its rectangle, two colours (white on black
/// unless a subclass sets others) and whether it was drawn since it was made.
class Cui
{
public:
    Cui(VisRenderRegion* region, int x, int y, int width, int height);
    virtual ~Cui();
    Cui(Cui const&) = delete;
    Cui& operator=(Cui const&) = delete;

    /// Draws the whole widget and sets `drawn`; nothing here.
    virtual void redraw();

    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t foreColour;
    std::uint32_t backColour;
    VisRenderRegion* region;
    /// Set by every redraw; the state setters skip a redraw of a drawn
    /// widget whose value does not change.
    bool drawn;
};

/// A filled rectangle in its colour set's on colour (`state` true) or off
/// colour. Not drawn until the first redraw or setState.
class KELVANE_EXPORT Cbutton : public Cui
{
public:
    Cbutton(VisRenderRegion* region, int x, int y, int width, int height, bool state, unsigned colourSet);
    void redraw() override;
    /// False, drawing nothing, when drawn and unchanged; else stores, redraws.
    bool setState(bool state);

    bool state;
};

/// A fixed-length text box, 6 pixels per character and 14 high, drawn at
/// construction; (192, 192, 192) on black.
class KELVANE_EXPORT Clabel : public Cui
{
public:
    /// An empty box of `length` characters.
    Clabel(VisRenderRegion* region, int length, int x, int y);
    /// A box as long as the text, holding it.
    Clabel(VisRenderRegion* region, char const* text, int x, int y);
    ~Clabel() override;
    void redraw() override;
    /// Keeps at most `length` characters of the text (null as empty), the
    /// rest of the box cleared; redraws.
    void setLabel(char const* text);
    /// Stores the character when the position lies inside the box; no redraw.
    void setLabelChar(unsigned position, char character);
    /// Alignment for the next redraw.
    void setLeftJustify();
    void setRightJustify();
    unsigned getLength() const;

    bool rightJustify;
    /// `length` + 1 bytes, always ending in a zero byte.
    std::unique_ptr<char[]> text;
    unsigned length;
};

/// A label showing a count grouped by thousands ("1,234,567"), of which the
/// lowest `digits` digits fit.
class KELVANE_EXPORT Cicount : public Clabel
{
public:
    Cicount(VisRenderRegion* region, int x, int y, int digits);
    /// False when drawn and unchanged; else shows the value and redraws. The
    /// first call after construction always draws.
    bool setCount(std::uint64_t value);

    std::uint64_t value;
    std::int32_t digits;
};

/// A row of `count` square LEDs of `size` pixels, LED i lit in colour set
/// (i mod 4) when bit i (mod 32) of `state` is set. Not drawn until asked.
class KELVANE_EXPORT Cled : public Cui
{
public:
    Cled(VisRenderRegion* region, int x, int y, unsigned count, unsigned state, unsigned size);
    void redraw() override;
    /// False when drawn and unchanged; else stores the mask and redraws.
    bool setState(unsigned state);

    unsigned count;
    unsigned state;
    unsigned size;
};

/// A bank of `count` switches of `size` pixels, switch i up when bit i
/// (mod 32) of `state` is set; (200, 200, 200) on black, drawn at
/// construction.
class KELVANE_EXPORT Cdipswitch : public Cui
{
public:
    Cdipswitch(VisRenderRegion* region, int x, int y, unsigned count, unsigned state, unsigned size);
    void redraw() override;
    unsigned getState();
    /// As Cled::setState.
    bool setState(unsigned state);
    /// Inside the rectangle (edges included): the upper half of a switch
    /// sets its bit, the lower half clears it, redrawing on a change; true.
    /// False outside.
    bool isHit(int x, int y);

    unsigned count;
    unsigned state;
    unsigned size;
};

/// A filled rectangle, white unless its foreground is changed.
class KELVANE_EXPORT Cseparateline : public Cui
{
public:
    Cseparateline(VisRenderRegion* region, int x, int y, int width, int height);
    void redraw() override;
};

#endif
