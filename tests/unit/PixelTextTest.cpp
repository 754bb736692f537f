// The program's own small font: each glyph its own picture, a larger scale
// the same picture in larger blocks, the box where it is said to be, and
// nothing written outside the surface, wherever the text is put.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/PixelText.h"

namespace {
constexpr uint32_t Ink = 0xFFFFFF;
constexpr uint32_t Paper = 0x000000;
constexpr uint32_t Untouched = 0x00BADBAD;

// A surface of width x height inside a larger buffer: a border of `margin`
// pixels all round that nothing may write to.
struct Canvas {
    Canvas(int width, int height, int margin = 0, uint32_t alpha = 0)
        : Width(width), Height(height), Margin(margin),
          Memory(size_t(width + 2 * margin) * size_t(height + 2 * margin), Untouched)
    {
        Surface.Pixels = Memory.data() + size_t(margin) * size_t(width + 2 * margin) + size_t(margin);
        Surface.Width = width;
        Surface.Height = height;
        Surface.Stride = width + 2 * margin;
        Surface.Alpha = alpha;
    }
    uint32_t At(int x, int y) const { return Surface.Row(y)[x]; }
    // Whether any pixel of the border was written.
    bool BorderTouched() const
    {
        const int stride = Width + 2 * Margin;
        for (int y = 0; y < Height + 2 * Margin; ++y)
            for (int x = 0; x < stride; ++x) {
                const bool inside = x >= Margin && x < Margin + Width && y >= Margin && y < Margin + Height;
                if (!inside && Memory[size_t(y) * size_t(stride) + size_t(x)] != Untouched) return true;
            }
        return false;
    }
    // The surface as a picture of '#' for ink, '.' for paper, ' ' untouched.
    std::string Picture() const
    {
        std::string text;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) text += At(x, y) == Ink ? '#' : At(x, y) == Paper ? '.' : ' ';
            text += '\n';
        }
        return text;
    }

    int Width, Height, Margin;
    std::vector<uint32_t> Memory;
    TPixelView Surface;
};

std::string Drawn(const std::string& text, int scale)
{
    const TRect box = PixelTextBox(0, 0, text, scale);
    Canvas canvas(box.Width(), box.Height());
    EXPECT_EQ(DrawPixelText(canvas.Surface, 0, 0, text, scale, Ink, Paper), box);
    return canvas.Picture();
}
} // namespace

TEST(PixelText, EveryGlyphIsAPictureOfItsOwnAndOtherCharactersAreBlank)
{
    const std::string blank = Drawn(" ", 1);
    EXPECT_EQ(blank.find('#'), std::string::npos);
    std::set<std::string> pictures;
    for (const char c : std::string("0123456789FPS:.")) {
        const std::string picture = Drawn(std::string(1, c), 1);
        EXPECT_NE(picture, blank) << c;
        EXPECT_TRUE(pictures.insert(picture).second) << c << " looks like another glyph";
        // The margin round the glyph stays paper.
        const std::string top = picture.substr(0, picture.find('\n'));
        EXPECT_EQ(top, std::string(7, '.')) << c;
    }
    for (const char c : {'x', 'f', '#', '\0', '\x80'}) EXPECT_EQ(Drawn(std::string(1, c), 1), blank) << int(c);
}

TEST(PixelText, ALargerScaleIsTheSamePictureInLargerBlocks)
{
    const std::string text = "FPS: 25.0";
    const std::string one = Drawn(text, 1);
    for (const int scale : {2, 3}) {
        const std::string big = Drawn(text, scale);
        const TRect box = PixelTextBox(0, 0, text, 1);
        const size_t bigRow = size_t(box.Width() * scale) + 1, oneRow = size_t(box.Width()) + 1;
        for (int y = 0; y < box.Height() * scale; ++y)
            for (int x = 0; x < box.Width() * scale; ++x)
                ASSERT_EQ(big[size_t(y) * bigRow + size_t(x)], one[size_t(y / scale) * oneRow + size_t(x / scale)])
                    << "scale " << scale << " at " << x << "," << y;
    }
}

TEST(PixelText, TheBoxHoldsMarginsAndGlyphsOneBlockApart)
{
    EXPECT_EQ(PixelTextBox(3, 4, "FPS", 2), Rect(3, 4, 3 + (3 * 6 - 1 + 2) * 2, 4 + 9 * 2));
    EXPECT_EQ(PixelTextBox(0, 0, "", 1), Rect(0, 0, 2, 9));
    EXPECT_EQ(PixelTextBox(0, 0, "1", 0), PixelTextBox(0, 0, "1", 1)) << "a scale below 1 is 1";
}

TEST(PixelText, NothingIsWrittenOutsideTheSurfaceWhereverTheTextIs)
{
    const std::string text = "FPS: 123.4";
    const TRect size = PixelTextBox(0, 0, text, 2);
    const int w = 40, h = 15;
    for (int y = -size.Height() - 1; y <= h + 1; y += 3)
        for (int x = -size.Width() - 1; x <= w + 1; x += 7) {
            Canvas canvas(w, h, 4, 0xFF000000);
            const TRect got = DrawPixelText(canvas.Surface, x, y, text, 2, Ink, Paper);
            ASSERT_FALSE(canvas.BorderTouched()) << x << "," << y;
            const TRect expected = Intersect(PixelTextBox(x, y, text, 2), canvas.Surface.Bounds());
            if (expected.Empty()) {
                ASSERT_TRUE(got.Empty()) << x << "," << y;
                continue;
            }
            ASSERT_EQ(got, expected) << x << "," << y;
            // Inside the box every pixel is ink or paper, with the opacity byte;
            // outside it nothing changed.
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    const uint32_t v = canvas.At(px, py);
                    if (px >= got.Left && px < got.Right && py >= got.Top && py < got.Bottom)
                        ASSERT_TRUE(v == (Ink | 0xFF000000) || v == (Paper | 0xFF000000)) << px << "," << py;
                    else
                        ASSERT_EQ(v, Untouched) << px << "," << py;
                }
        }
}
