// Drawing of the SDL back end into real surfaces behind the recording fake:
// text and glyphs, fills, pixel locks, images and their handles.

#include "platform/display/SDLGlyphSet.h"
#include "platform/display/SDLVisualisation.h"

#include "FakeSDL.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using display_test::FakeSDL;

namespace {

/// A 24-bit BMP file of width x height in one colour.
void writeBmp(std::string const& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // BMP pads each row to a multiple of four bytes: width 4 needs 12 and stays 12, while width 5
    // needs 15 and becomes 16.
    int const row = (width * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. The pixel rows follow
    // at once, which is why the data offset below is 54 too.
    int const size = 54 + row * height;
    std::vector<unsigned char> data(static_cast<std::size_t>(size), 0);
    // Header numbers are stored low byte first, so shifting them out byte by byte gives the same
    // file whatever the host's byte order.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<std::uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    // One plane of 24 bits per pixel. The fields left at zero include the compression, where zero
    // means plain pixels without a palette.
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t const at =
                54 + static_cast<std::size_t>(y) * static_cast<std::size_t>(row) + static_cast<std::size_t>(x) * 3;
            // BMP stores blue before green before red. Rows run from the bottom up for a positive
            // height, which does not show here as every pixel is the same.
            data[at] = b;
            data[at + 1] = g;
            data[at + 2] = r;
        }
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(data.data()), size);
}

// Every test starts with an open 640 x 480 window and a shown region that covers it from (0, 0),
// so coordinates given to this region are also those read with fake.pixel. SetUp empties the call
// log last, so that a test sees just its own calls.
class SDLDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        back.reset(new SDLVisualisation(fake.library(), "Drawing"));
        back->openWindow(640, 480, 24);
        region = back->newRenderRegion();
        region->show(true);
        region->place(0, 0, 640, 480);
        fake.take();
    }
    void TearDown() override { delete region; }

    // Members are destroyed in reverse order, so the back end goes before the fake it still calls
    // SDL_Quit on. TearDown has deleted the region before either of them.
    FakeSDL fake;
    std::unique_ptr<SDLVisualisation> back;
    VisRenderRegion* region = nullptr;
};

TEST_F(SDLDrawing, TextDrawsWholeCellsAdvancingSixAndSkipsSpaceAndControls)
{
    // The width is 0 until the first drawText; the same call gives 3 * 6 = 18 further down.
    EXPECT_EQ(region->textWidth("abc"), 0);
    std::uint32_t const ink = region->colour(255, 255, 0);
    std::uint32_t const paper = region->colour(0, 0, 128);
    std::uint32_t const black = region->colour(0, 0, 0);
    // The space advances like a letter, so three characters end at 10 + 3 * 6 = 28 although just
    // two cells are painted.
    EXPECT_EQ(region->drawText(ink, paper, "a b", 10, 20), 28);
    // Cells at x 10 and 22, rows 21 to 28; the space cell's free column stays.
    EXPECT_NE(fake.pixel(10, 21), black);
    EXPECT_NE(fake.pixel(22, 21), black);
    // The first cell is seven pixels wide and covers x 10 to 16, and the third starts at 10 + 2 *
    // 6 = 22. What lies between belongs to the space alone.
    for (int x = 17; x < 22; ++x)
        EXPECT_EQ(fake.pixel(x, 24), black) << x;
    EXPECT_EQ(fake.pixel(10, 20), black);  // one pixel below y
    EXPECT_EQ(region->textWidth("abc"), 18);
    EXPECT_EQ(region->textWidth(""), 0);
    // A tab and a byte above ASCII each advance six, to 112, and paint neither ink nor paper.
    EXPECT_EQ(region->drawText(ink, paper, "\t\x80", 100, 40), 112);
    for (int x = 100; x < 112; ++x)
        EXPECT_EQ(fake.pixel(x, 44), black) << x;
}

TEST_F(SDLDrawing, GlyphCellsMatchTheirRowsInInkOnPaper)
{
    std::uint32_t const ink = region->colour(192, 192, 192);
    std::uint32_t const paper = region->colour(0, 0, 10);
    // Bit 6 of a row is the leftmost of the seven columns and bit 0 the rightmost: 0x08 is bit 3,
    // so the stroke of "!" stands in column 3. The second char of text holds the terminator that
    // drawText needs.
    struct Case
    {
        char text[2];
        std::uint8_t rows[8];
    } const cases[] = {
        {"!", {0x08, 0x08, 0x08, 0x08, 0x08, 0x00, 0x08, 0x00}},
        {"0", {0x1C, 0x22, 0x26, 0x2A, 0x32, 0x22, 0x1C, 0x00}},
        {"A", {0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00}},
        {"g", {0x00, 0x00, 0x1E, 0x22, 0x22, 0x1E, 0x02, 0x1C}},
        {">", {0x00, 0x60, 0x18, 0x06, 0x18, 0x60, 0x00, 0x00}},
    };
    int x = 50;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        region->drawText(ink, paper, c.text, x, 99);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 7; ++column)
                EXPECT_EQ(fake.pixel(x + column, 100 + row), (c.rows[row] >> (6 - column) & 1) ? ink : paper)
                    << row << " " << column;
        // A step of 20 keeps the seven-pixel cells apart, so no cell paints over the one before
        // it.
        x += 20;
    }
}

TEST(SDLGlyphFont, KeepsItsStyle)
{
    // These characters must have ink in the bottom row, and no others may.
    char const descenders[] = ",/;Q\\gjpqy";
    // The table starts at the space and is indexed by character code minus 32, so 95 entries reach
    // code 126, the tilde.
    for (int i = 0; i < 95; ++i) {
        char const c = static_cast<char>(32 + i);
        SCOPED_TRACE(std::string(1, c));
        bool const descends = std::string(descenders).find(c) != std::string::npos;
        EXPECT_EQ(kSDLGlyphFont[i][7] != 0, descends);
        bool const wide = c == '<' || c == '>' || c == '_';
        for (int row = 0; row < 8; ++row) {
            // Bit 7 lies outside the seven drawn columns. Bit 0 is the last column, which the next
            // cell paints over because text advances by six, so ink there would be lost or touch
            // the next letter.
            EXPECT_EQ(kSDLGlyphFont[i][row] & 0x81, 0);
            if (!wide) {
                EXPECT_EQ(kSDLGlyphFont[i][row] & 0x40, 0);
            }
        }
        int any = 0;
        for (int row = 0; row < 7; ++row)
            any |= kSDLGlyphFont[i][row];
        // Row 7 is left out of the sum, so a glyph with ink in its descender row alone would fail.
        EXPECT_EQ(any != 0, c != ' ');
    }
}

TEST_F(SDLDrawing, LockPixelsLimitsToTheWindowAndReportsChangeOnce)
{
    // The width is cut at the window's right edge: a region at 600 keeps 640 - 600 = 40 columns.
    // One starting exactly at 640 still locks, with width 0, whereas one wholly beyond either side
    // gives null.
    struct Case
    {
        int x;
        int width;
        bool locks;
        int lockedWidth;
    } const cases[] = {
        {0, 100, true, 100}, {600, 100, true, 40}, {640, 10, true, 0}, {700, 100, false, 0}, {-200, 100, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        VisRenderRegion* r = back->newRenderRegion();
        r->show(true);
        r->place(c.x, 10, c.width, 20);
        back->openWindow(640, 480, 24);
        fake.take();
        VisRasterLayout const* layout = r->lockPixels();
        ASSERT_EQ(layout != nullptr, c.locks);
        if (layout != nullptr) {
            EXPECT_EQ(layout->width, c.lockedWidth);
            EXPECT_EQ(layout->height, 20);
            EXPECT_EQ(layout->bytesPerPixel, 4);
            // The pointer addresses the region's first pixel inside the whole window surface. A
            // window row is 640 * 4 = 2560 bytes, so x 600 and y 10 give an offset of 2400 + 25600
            // = 28000.
            EXPECT_EQ(layout->pixels,
                      static_cast<char*>(fake.surface()->pixels) + std::ptrdiff_t{c.x} * 4 + std::ptrdiff_t{10} * 2560);
            EXPECT_TRUE(layout->changed);
            EXPECT_FALSE(layout->noDisplay);
            EXPECT_EQ(layout->redShift, 16);
            EXPECT_EQ(layout->redBits, 8);
            r->unlockPixels();
            layout = r->lockPixels();
            ASSERT_NE(layout, nullptr);
            // The first lock has used up the change report, so a caller must act on it at that
            // time.
            EXPECT_FALSE(layout->changed);
            r->unlockPixels();
            std::vector<std::string> const expected = {"SDL_LockSurface()", "SDL_UnlockSurface()", "SDL_LockSurface()",
                                                       "SDL_UnlockSurface()"};
            EXPECT_EQ(fake.take(), expected);
        } else {
            // A refused lock has already released the surface itself, so the caller must not call
            // unlockPixels after a null result.
            std::vector<std::string> const expected = {"SDL_LockSurface()", "SDL_UnlockSurface()"};
            EXPECT_EQ(fake.take(), expected);
        }
        delete r;
    }
}

TEST_F(SDLDrawing, PixelsWrittenThroughALockShowAfterMarkDirty)
{
    VisRenderRegion* lcd = back->newRenderRegion();
    lcd->show(true);
    lcd->place(100, 50, 8, 4);
    VisRasterLayout const* layout = lcd->lockPixels();
    ASSERT_NE(layout, nullptr);
    for (int y = 0; y < layout->height; ++y) {
        // Rows are stepped by the pitch and not by the region's width, since they lie inside the
        // wider window surface.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<char*>(layout->pixels) + std::ptrdiff_t{y} * layout->pitch);
        for (int x = 0; x < layout->width; ++x)
            row[x] = static_cast<std::uint32_t>(((x + y) & 1) ? 0xFF << layout->redShift : 0xFF << layout->blueShift);
    }
    lcd->unlockPixels();
    // The rectangle is relative to the region and comes out at window position (100, 50). Nothing
    // reaches the screen until nextEvent, which presents even with an empty queue.
    lcd->markDirty(0, 0, 8, 4);
    fake.take();
    VisEvent event;
    back->nextEvent(&event);
    std::vector<std::string> const expected = {"SDL_UpdateTexture(all, surface, 2560)",
                                               "SDL_RenderCopy(100 50 8 4, 100 50 8 4)", "SDL_RenderPresent()"};
    EXPECT_EQ(fake.take(), expected);
    EXPECT_EQ(fake.pixel(100, 50), 0x000000FFu);
    EXPECT_EQ(fake.pixel(101, 50), 0x00FF0000u);
    EXPECT_EQ(fake.pixel(108, 50), 0u);
    delete lcd;
}

TEST_F(SDLDrawing, ImagesAreClippedToTheRegionAndFreedOnce)
{
    // Column x holds red value x + 1, so a pixel read back tells which column of the image was
    // copied there.
    std::vector<std::uint32_t> pixels(std::size_t{50} * 10);
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 10; ++y)
            pixels[static_cast<std::size_t>(y) * 50 + static_cast<std::size_t>(x)] =
                0x00010000u * static_cast<std::uint32_t>(x + 1);
    VisImage* image = back->createImage(50, 10, pixels.data());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 50);
    VisRenderRegion* small = back->newRenderRegion();
    small->show(true);
    small->place(200, 100, 60, 20);
    // The region spans x 200 to 259. Drawn at 30, the image has room for 30 of its 50 columns, and
    // the last one, column 29, shows as 0x1E at x 259.
    small->drawImage(image, 30, 0);
    EXPECT_EQ(fake.pixel(230, 100), 0x00010000u);
    EXPECT_EQ(fake.pixel(259, 109), 0x001E0000u);
    EXPECT_EQ(fake.pixel(260, 100), 0u);
    small->drawImage(image, 61, 0);  // beyond the region: nothing
    EXPECT_EQ(fake.pixel(261, 100), 0u);

    // A cut image shares its parent's surface. Dropping either one leaves the surface alive for
    // the other, in both orders, and the last drop frees it once.
    int const freedBefore = fake.freedSurfaces;
    VisImage* cut = back->cutImage(image, 10, 2, 5, 5);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->x, 10);
    EXPECT_EQ(cut->y, 2);
    back->dropImage(cut);
    EXPECT_EQ(fake.freedSurfaces, freedBefore);
    small->drawImage(image, 0, 0);  // the parent still draws
    EXPECT_EQ(fake.pixel(200, 100), 0x00010000u);
    cut = back->cutImage(image, 0, 0, 5, 5);
    back->dropImage(image);
    EXPECT_EQ(fake.freedSurfaces, freedBefore);
    back->dropImage(cut);
    EXPECT_EQ(fake.freedSurfaces, freedBefore + 1);
    EXPECT_EQ(back->cutImage(nullptr, 0, 0, 1, 1), nullptr);
    back->dropImage(nullptr);
    delete small;
}

TEST_F(SDLDrawing, BitmapFilesAreReadBesideTheLibraryFirstAndKeyed)
{
    zg_test::TempDir dir("display");
    std::string const path = dir.path() + "/plain.bmp";
    writeBmp(path, 4, 3, 10, 20, 30);
    VisImage* image = back->readBitmapFile(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    region->drawImage(image, 0, 0);
    // The colour 10, 20, 30 is 0x0A, 0x14, 0x1E, packed with red highest.
    EXPECT_EQ(fake.pixel(3, 2), 0x000A141Eu);
    back->dropImage(image);
    EXPECT_EQ(back->readBitmapFile((dir.path() + "/missing.bmp").c_str()), nullptr);
    EXPECT_EQ(back->readBitmapFileKeyed((dir.path() + "/missing.bmp").c_str(), 1, 2, 3), nullptr);

    // Keyed: the key colour leaves the window untouched.
    VisImage* keyed = back->readBitmapFileKeyed(path.c_str(), 10, 20, 30);
    ASSERT_NE(keyed, nullptr);
    // The white ground makes a skipped pixel visible: the whole bitmap is in the key colour, so
    // drawing it must leave the white as it was.
    region->fill(0x00FFFFFFu, 300, 300, 4, 3);
    region->drawImage(keyed, 300, 300);
    EXPECT_EQ(fake.pixel(301, 301), 0x00FFFFFFu);
    back->dropImage(keyed);
}

}  // namespace
