#include "platform/display/Widgets.h"

#include <cstring>

using widget_geometry::kCharWidth;
using widget_geometry::kLabelHeight;

namespace {

/// The one behaviour of Cled::setState and Cdipswitch::setState.
bool setWidgetMask(Cui& widget, unsigned& mask, unsigned value)
{
    if (widget.drawn && mask == value)
        return false;
    mask = value;
    widget.redraw();
    return true;
}

bool maskBit(unsigned mask, unsigned index)
{
    return ((mask >> (index % 32u)) & 1u) != 0;
}

/// Width of a row of `count` squares of `size` with one pixel between them.
int rowWidth(unsigned count, unsigned size)
{
    return static_cast<int>(count * (size + 1u) + 1u);
}

std::int32_t squareX(std::int32_t x, unsigned index, unsigned size)
{
    return x + static_cast<std::int32_t>(index * (size + 1u));
}

unsigned labelLength(int length)
{
    return length > 0 ? static_cast<unsigned>(length) : 0u;
}

unsigned textLength(char const* text)
{
    return text != nullptr ? static_cast<unsigned>(std::strlen(text)) : 0u;
}

}  // namespace

void widgetColourSet(VisRenderRegion* region, unsigned colourSet, std::uint32_t& on, std::uint32_t& off)
{
    static constexpr std::uint8_t kOn[5][3] = {
        {255, 0, 0}, {255, 255, 0}, {255, 128, 64}, {0, 255, 0}, {255, 255, 255}};
    std::uint8_t const* rgb = kOn[colourSet < 4 ? colourSet : 4];
    on = region->colour(rgb[0], rgb[1], rgb[2]);
    off = region->colour(static_cast<std::uint8_t>(rgb[0] >> 2), static_cast<std::uint8_t>(rgb[1] >> 2),
                         static_cast<std::uint8_t>(rgb[2] >> 2));
}

Cui::Cui(VisRenderRegion* region, int x, int y, int width, int height)
    : x(x), y(y), width(width), height(height), foreColour(region->colour(255, 255, 255)),
      backColour(region->colour(0, 0, 0)), region(region), drawn(false)
{
}

Cui::~Cui() = default;

void Cui::redraw() {}

Cbutton::Cbutton(VisRenderRegion* region, int x, int y, int width, int height, bool state, unsigned colourSet)
    : Cui(region, x, y, width, height), state(state)
{
    widgetColourSet(region, colourSet, foreColour, backColour);
}

void Cbutton::redraw()
{
    region->fill(state ? foreColour : backColour, x, y, width, height);
    region->markDirty(x, y, width, height);
    drawn = true;
}

bool Cbutton::setState(bool value)
{
    if (drawn && state == value)
        return false;
    state = value;
    redraw();
    return true;
}

Clabel::Clabel(VisRenderRegion* region, int length, int x, int y)
    : Cui(region, x, y, static_cast<int>(labelLength(length)) * kCharWidth, kLabelHeight), rightJustify(false),
      text(new char[labelLength(length) + 1]()), length(labelLength(length))
{
    foreColour = region->colour(192, 192, 192);
    backColour = region->colour(0, 0, 0);
    redraw();
}

Clabel::Clabel(VisRenderRegion* region, char const* text, int x, int y)
    : Cui(region, x, y, static_cast<int>(textLength(text)) * kCharWidth, kLabelHeight), rightJustify(false),
      text(new char[textLength(text) + 1]()), length(textLength(text))
{
    if (length != 0)
        std::memcpy(this->text.get(), text, length);
    foreColour = region->colour(192, 192, 192);
    backColour = region->colour(0, 0, 0);
    redraw();
}

Clabel::~Clabel() = default;

void Clabel::redraw()
{
    std::int32_t const textX =
        rightJustify ? x + width - kCharWidth * static_cast<std::int32_t>(std::strlen(text.get())) : x;
    region->fill(backColour, x, y, width, height);
    region->drawText(foreColour, backColour, text.get(), textX, y);
    region->markDirty(x, y, width, height);
    drawn = true;
}

void Clabel::setLabel(char const* value)
{
    std::size_t const kept = value != nullptr ? strnlen(value, length) : 0;
    std::memset(text.get(), 0, length + 1u);
    if (kept != 0)
        std::memcpy(text.get(), value, kept);
    redraw();
}

void Clabel::setLabelChar(unsigned position, char character)
{
    if (position < length)
        text[position] = character;
}

void Clabel::setLeftJustify()
{
    rightJustify = false;
}

void Clabel::setRightJustify()
{
    rightJustify = true;
}

unsigned Clabel::getLength() const
{
    return length;
}

Cicount::Cicount(VisRenderRegion* region, int x, int y, int digits)
    : Clabel(region, digits > 0 ? digits + (digits - 1) / 3 : 0, x, y), value(0), digits(digits)
{
    drawn = false;
}

bool Cicount::setCount(std::uint64_t v)
{
    if (drawn && v == value)
        return false;
    value = v;
    // At most 20 digits and 6 separators: the loop ends when v reaches 0.
    char reversed[32];
    unsigned n = 0;
    for (std::int32_t i = 0; i < digits; ++i) {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
        if (v == 0)
            break;
        if (i % 3 == 2 && i + 1 < digits)
            reversed[n++] = ',';
    }
    // The box holds digits + (digits - 1) / 3 characters, as many as emitted.
    for (unsigned i = 0; i < n; ++i)
        text[i] = reversed[n - 1 - i];
    text[n] = '\0';
    redraw();
    return true;
}

Cled::Cled(VisRenderRegion* region, int x, int y, unsigned count, unsigned state, unsigned size)
    : Cui(region, x, y, rowWidth(count, size), static_cast<int>(2u * size)), count(count), state(state), size(size)
{
    backColour = region->colour(0, 0, 0);
}

void Cled::redraw()
{
    region->fill(backColour, x, y, width, height);
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t on = 0;
        std::uint32_t off = 0;
        widgetColourSet(region, i % 4u, on, off);
        region->fill(maskBit(state, i) ? on : off, squareX(x, i, size), y, static_cast<std::int32_t>(size),
                     static_cast<std::int32_t>(size));
    }
    region->markDirty(x, y, width, height);
    drawn = true;
}

bool Cled::setState(unsigned value)
{
    return setWidgetMask(*this, state, value);
}

Cdipswitch::Cdipswitch(VisRenderRegion* region, int x, int y, unsigned count, unsigned state, unsigned size)
    : Cui(region, x, y, rowWidth(count, size), static_cast<int>(2u * size)), count(count), state(state), size(size)
{
    foreColour = region->colour(200, 200, 200);
    backColour = region->colour(0, 0, 0);
    redraw();
}

void Cdipswitch::redraw()
{
    region->fill(backColour, x, y, width, height);
    auto const side = static_cast<std::int32_t>(size);
    for (unsigned i = 0; i < count; ++i)
        region->fill(foreColour, squareX(x, i, size), maskBit(state, i) ? y : y + side, side, side);
    region->markDirty(x, y, width, height);
    drawn = true;
}

unsigned Cdipswitch::getState()
{
    return state;
}

bool Cdipswitch::setState(unsigned value)
{
    return setWidgetMask(*this, state, value);
}

bool Cdipswitch::isHit(int px, int py)
{
    if (px < x || py < y || std::int64_t{px} > std::int64_t{x} + width || std::int64_t{py} > std::int64_t{y} + height)
        return false;
    auto const index = static_cast<unsigned>((std::int64_t{px} - x) / (std::int64_t{size} + 1));
    unsigned const bit = 1u << (index % 32u);
    bool const upper = std::int64_t{py} - y < std::int64_t{size};
    unsigned const mask = upper ? (state | bit) : (state & ~bit);
    if (drawn && mask == state)
        return true;
    state = mask;
    redraw();
    return true;
}

Cseparateline::Cseparateline(VisRenderRegion* region, int x, int y, int width, int height)
    : Cui(region, x, y, width, height)
{
}

void Cseparateline::redraw()
{
    region->fill(foreColour, x, y, width, height);
    region->markDirty(x, y, width, height);
    drawn = true;
}
