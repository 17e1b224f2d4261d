#ifndef TESTS_PLATFORM_DISPLAY_RECORDINGREGION_H
#define TESTS_PLATFORM_DISPLAY_RECORDINGREGION_H

// A render region that records what widgets draw into it, as text lines, and
// keeps a small canvas of the fills so that a test can read a pixel. Colours
// are 0xRRGGBB.

#include "platform/display/Visualisation.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace display_test {

class RecordingRegion : public VisRenderRegion
{
public:
    static constexpr std::int32_t kCanvasWidth = 400;
    static constexpr std::int32_t kCanvasHeight = 400;

    RecordingRegion() : canvas(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight, 0xFF000000u) {}

    /// "fill 0xRRGGBB x y w h", "text 0xINK 0xPAPER x y 'text'", "dirty x y w h",
    /// "image tag x y"
    std::vector<std::string> calls;
    /// 0xFF000000 where nothing was filled.
    std::vector<std::uint32_t> canvas;

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::uint32_t at(std::int32_t x, std::int32_t y) const
    {
        if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight)
            return 0xFF000000u;
        return canvas[static_cast<std::size_t>(y) * kCanvasWidth + static_cast<std::size_t>(x)];
    }

    void show(bool) override {}
    void place(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    VisRasterLayout const* lockPixels() override { return nullptr; }
    void unlockPixels() override {}
    void markDirty(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override
    {
        calls.push_back(format("dirty %d %d %d %d", x, y, width, height));
    }
    std::int32_t drawText(std::uint32_t ink, std::uint32_t paper, char const* text, std::int32_t x,
                          std::int32_t y) override
    {
        char head[64];
        std::snprintf(head, sizeof head, "text 0x%06x 0x%06x %d %d '", ink, paper, x, y);
        calls.push_back(head + std::string(text) + "'");
        return x + 6 * static_cast<std::int32_t>(std::strlen(text));
    }
    std::int32_t textWidth(char const* text) override { return 6 * static_cast<std::int32_t>(std::strlen(text)); }
    /// "image <the image's x> x y": a fake back end tags its images in x.
    void drawImage(VisImage* image, std::int32_t x, std::int32_t y) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "image %d %d %d", image != nullptr ? image->x : -1, x, y);
        calls.push_back(line);
    }
    std::uint32_t colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override
    {
        return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
    }
    void fill(std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override
    {
        char line[80];
        std::snprintf(line, sizeof line, "fill 0x%06x %d %d %d %d", colour, x, y, width, height);
        calls.push_back(line);
        for (std::int32_t row = y; row < y + height; ++row)
            for (std::int32_t col = x; col < x + width; ++col)
                if (col >= 0 && row >= 0 && col < kCanvasWidth && row < kCanvasHeight)
                    canvas[static_cast<std::size_t>(row) * kCanvasWidth + static_cast<std::size_t>(col)] = colour;
    }

private:
    static std::string format(char const* pattern, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
    {
        char line[64];
        std::snprintf(line, sizeof line, pattern, a, b, c, d);
        return line;
    }
};

}  // namespace display_test

#endif
