/*
 * Draws short text as filled squares, straight onto a pixel surface. A linear search of a constant
 * table turns each character into rows of '#' marks, and each mark becomes one FillRect call.
 * Measuring and drawing share the same box arithmetic, so a caller can learn the area beforehand
 * without touching a pixel.
 */
#include "framework/graphics/PixelText.h"

#include <algorithm>

namespace {
constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;

struct TGlyph {
    char Character;
    const char* Rows[GlyphHeight]; // '#' inked, anything else paper
};

// Each glyph's rows stay on one line, read as a picture of it.
// clang-format off
constexpr TGlyph Glyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
};
// clang-format on

const TGlyph* GlyphOf(char c)
{
    for (const TGlyph& glyph : Glyphs)
        if (glyph.Character == c) return &glyph;
    // Null means no picture; the drawing loop then inks nothing but still moves on.
    return nullptr;
}
} // namespace

TRect PixelTextBox(int x, int y, std::string_view text, int scale)
{
    scale = std::max(scale, 1);
    // The last glyph has no gap after it: "FPS" gives 3 * 6 - 1 = 17 columns, so at scale 2 the
    // box is (17 + 2) * 2 = 38 wide and 18 high. Empty text needs its own case, or it would count
    // -1 columns.
    const int columns = text.empty() ? 0 : int(text.size()) * (GlyphWidth + 1) - 1;
    return Rect(x, y, x + (columns + 2) * scale, y + (GlyphHeight + 2) * scale);
}

TRect DrawPixelText(const TPixelView& surface, int x, int y, std::string_view text, int scale, uint32_t ink,
                    uint32_t paper)
{
    // Clamped here too, because the glyph positions below use scale directly and must agree with
    // the box.
    scale = std::max(scale, 1);
    const TRect box = PixelTextBox(x, y, text, scale);
    FillRect(surface, box, paper);
    int left = x + scale;
    for (const char c : text) {
        if (const TGlyph* glyph = GlyphOf(c))
            for (int row = 0; row < GlyphHeight; ++row)
                for (int column = 0; column < GlyphWidth; ++column)
                    if (glyph->Rows[row][column] == '#') {
                        const int px = left + column * scale, py = y + scale + row * scale;
                        // FillRect clips each block, so text may hang over any edge.
                        FillRect(surface, Rect(px, py, px + scale, py + scale), ink);
                    }
        left += (GlyphWidth + 1) * scale;
    }
    const TRect inside = Intersect(box, surface.Bounds());
    // Without overlap the intersection can have its sides reversed; callers get a zero rectangle
    // instead.
    return inside.Empty() ? TRect{} : inside;
}
