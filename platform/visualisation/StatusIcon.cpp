/*
 * Turns text rows into a back-end image and builds the run-state glyphs from bit masks by the same
 * route. createStateIcons expands a mask into rows of blanks and '#'; the StatusIcon constructor
 * turns those into pixels and hands them to the back end. release gives the image back, both on
 * destruction and when construction fails.
 */
#include "platform/visualisation/StatusIcon.h"

#include <string>
#include <vector>

StatusIcon::StatusIcon(Visualisation* back, std::uint32_t width, std::uint32_t height, std::uint32_t foreground,
                       std::uint32_t background, char const* const* rows)
    : back_(back)
{
    // A constructor that throws gets no destructor call, so the image is given back here before
    // the exception goes on.
    try {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (std::uint32_t i = 0; i < height; ++i)
            for (std::uint32_t j = 0; j < width; ++j)
                pixels[static_cast<std::size_t>(i) * width + j] = rows[i][j] == ' ' ? background : foreground;
        image_ = back_->createImage(width, height, pixels.data());
    } catch (...) {
        release();
        throw;
    }
}

StatusIcon::~StatusIcon()
{
    release();
}

void StatusIcon::release()
{
    if (image_ != nullptr)
        back_->dropImage(image_);
    image_ = nullptr;
}

void createStateIcons(Visualisation* back, VisRenderRegion* region, StateIcons& icons)
{
    constexpr int kSide = 11;
    struct Glyph
    {
        std::uint8_t red, green, blue;
        std::uint16_t rows[kSide];
    };
    static constexpr Glyph kGlyphs[kRunStateGlyphs] = {
        {255, 255, 255, {0x0F0, 0x168, 0x204, 0x306, 0x306, 0x008, 0x070, 0x060, 0x000, 0x060, 0x060}},
        {0, 255, 0, {0x000, 0x200, 0x380, 0x3E0, 0x3F8, 0x3FE, 0x3F8, 0x3E0, 0x380, 0x200, 0x000}},
        {160, 160, 160, {0x000, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x38E, 0x000}},
        {255, 192, 0, {0x000, 0x3FE, 0x3FE, 0x300, 0x300, 0x3F8, 0x300, 0x300, 0x3FE, 0x3FE, 0x000}},
        {255, 128, 0, {0x000, 0x3FE, 0x3FE, 0x070, 0x070, 0x070, 0x070, 0x070, 0x3FE, 0x3FE, 0x000}},
        {160, 160, 160, {0x000, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x3FE, 0x000}},
        {224, 64, 32, {0x000, 0x070, 0x0D8, 0x18C, 0x306, 0x202, 0x202, 0x3FE, 0x3FE, 0x3FE, 0x000}},
        {255, 0, 0, {0x000, 0x070, 0x0D8, 0x18C, 0x306, 0x202, 0x202, 0x202, 0x202, 0x3FE, 0x000}},
        {0, 0, 255, {0x000, 0x1F8, 0x18C, 0x186, 0x18C, 0x1F8, 0x18C, 0x186, 0x18C, 0x1F8, 0x000}},
    };
    std::uint32_t const black = region->colour(0, 0, 0);
    for (std::uint32_t state = 0; state < kRunStateGlyphs; ++state) {
        Glyph const& glyph = kGlyphs[state];
        std::vector<std::string> text(kSide, std::string(kSide, ' '));
        char const* rows[kSide];
        for (int i = 0; i < kSide; ++i) {
            // Bit 10 is the leftmost column and bit 0 the rightmost: 0x200 has bit 9 set, so 10 -
            // j = 9 puts its '#' at column 1, and 0x3FE fills columns 1 to 9.
            for (int j = 0; j < kSide; ++j)
                if ((glyph.rows[i] >> (kSide - 1 - j) & 1u) != 0)
                    text[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = '#';
            rows[i] = text[static_cast<std::size_t>(i)].c_str();
        }
        // The constructor reads rows before it returns, so the pointers into text need to last no
        // longer than this pass.
        icons[state].reset(
            new StatusIcon(back, kSide, kSide, region->colour(glyph.red, glyph.green, glyph.blue), black, rows));
    }
}
