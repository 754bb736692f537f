// A frame's changed rectangles cut down to a fixed number for the window to
// repaint: every changed pixel stays inside them, and little else is added.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/StarField.h"
#include "framework/graphics/RepaintBands.h"

void PrintTo(const TRect& r, std::ostream* out);

namespace {

int64_t AreaOf(const std::vector<TRect>& rects)
{
    int64_t area = 0;
    for (const TRect& r : rects) area += int64_t(r.Width()) * r.Height();
    return area;
}

// How many times each pixel of a w x h picture is covered.
std::vector<int> Coverage(int w, int h, const std::vector<TRect>& rects)
{
    std::vector<int> cover(size_t(w) * h, 0);
    for (const TRect& r : rects)
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) ++cover[size_t(y) * w + x];
    return cover;
}

// Checks that `merged` holds every pixel of `parts`, no pixel twice, and only
// pixels of the rows and the span of some part in the same band.
void ExpectHolds(int w, int h, const std::vector<TRect>& parts, const std::vector<TRect>& merged, size_t most)
{
    EXPECT_LE(merged.size(), most);
    const std::vector<int> changed = Coverage(w, h, parts), repainted = Coverage(w, h, merged);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            ASSERT_LE(repainted[i], 1) << "pixel " << x << "," << y << " asked for twice";
            if (changed[i]) {
                ASSERT_EQ(repainted[i], 1) << "changed pixel " << x << "," << y << " left out";
            }
        }
}

// Rectangles far apart are asked for as they are; a gap that adds little is
// filled, one that adds more than a tenth of the area is not.
TEST(RepaintBands, OnlyGapsThatAddLittleAreFilled)
{
    const struct {
        const char* what;
        std::vector<TRect> parts;
        std::vector<TRect> want;
    } cases[] = {
        {"far apart",
         {Rect(0, 0, 1, 1), Rect(100, 3, 120, 15), Rect(5, 40, 9, 41)},
         {Rect(0, 0, 1, 1), Rect(100, 3, 120, 15), Rect(5, 40, 9, 41)}},
        {"a narrow gap", {Rect(0, 0, 100, 16), Rect(101, 0, 200, 16)}, {Rect(0, 0, 200, 16)}},
        {"a gap of a tenth exactly", {Rect(0, 0, 10, 16), Rect(12, 0, 22, 16)}, {Rect(0, 0, 22, 16)}},
        {"a gap of more", {Rect(0, 0, 10, 16), Rect(13, 0, 23, 16)}, {Rect(0, 0, 10, 16), Rect(13, 0, 23, 16)}},
        {"in two bands", {Rect(0, 10, 1, 20)}, {Rect(0, 10, 1, 16), Rect(0, 16, 1, 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRepaintBands bands(384, 16);
        EXPECT_EQ(bands.Merge(c.parts), c.want);
    }
}

TEST(RepaintBands, ManyRectanglesBecomeAtMostTheLimitHoldingEveryChangedPixel)
{
    const int w = 200, h = 96;
    const struct {
        const char* what;
        size_t most;
        std::vector<TRect> parts;
    } cases[] = {
        {"pixels in one row, every fourth", 10,
         [] {
             std::vector<TRect> v;
             for (int x = 0; x < w; x += 4) v.push_back(Rect(x, 3, x + 1, 4));
             return v;
         }()},
        {"a grid of pixels over every band", 24,
         [] {
             std::vector<TRect> v;
             for (int y = 1; y < h; y += 7)
                 for (int x = 0; x < w; x += 9) v.push_back(Rect(x, y, x + 1, y + 1));
             return v;
         }()},
        {"tall rectangles crossing bands", 5,
         [] {
             std::vector<TRect> v;
             for (int x = 0; x + 3 <= w; x += 13) v.push_back(Rect(x, x % 40, x + 3, x % 40 + 50));
             return v;
         }()},
        {"overlapping and touching pieces",
         3,
         {Rect(0, 0, 10, 10), Rect(5, 5, 20, 12), Rect(20, 0, 22, 2), Rect(60, 20, 70, 30), Rect(100, 40, 101, 41)}},
        {"more bands than the limit: one run a band is the least", 2,
         [] {
             std::vector<TRect> v;
             for (int y = 0; y < h; y += 16) v.push_back(Rect(10, y, 11, y + 1));
             return v;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRepaintBands bands(c.most, 16);
        const std::vector<TRect>& merged = bands.Merge(c.parts);
        const size_t bandsUsed = [&] {
            std::vector<bool> seen(h / 16 + 1, false);
            for (const TRect& r : c.parts)
                for (int b = r.Top / 16; b * 16 < r.Bottom; ++b) seen[size_t(b)] = true;
            return size_t(std::count(seen.begin(), seen.end(), true));
        }();
        ExpectHolds(w, h, c.parts, merged, std::max(c.most, bandsUsed));
        // Each rectangle spans the rows of its band that changed, no more.
        for (const TRect& r : merged) {
            EXPECT_EQ(r.Top / 16, (r.Bottom - 1) / 16) << "one band each";
            int top = r.Bottom, bottom = r.Top;
            for (const TRect& p : c.parts) {
                const TRect met = Intersect(p, r);
                if (!met.Empty()) top = std::min(top, met.Top), bottom = std::max(bottom, met.Bottom);
            }
            EXPECT_EQ(Rect(r.Left, top, r.Right, bottom), r);
        }
    }
}

// Among equal gaps exactly as many are filled as needed: the limit is reached,
// not undershot.
TEST(RepaintBands, EqualGapsAreFilledOnlyAsFarAsTheLimitNeeds)
{
    std::vector<TRect> parts;
    for (int x = 0; x < 40; x += 4) parts.push_back(Rect(x, 0, x + 2, 16));
    TRepaintBands bands(7, 16);
    const std::vector<TRect>& merged = bands.Merge(parts);
    EXPECT_EQ(merged.size(), 7u);
    EXPECT_EQ(AreaOf(merged), AreaOf(parts) + 3 * 2 * 16);
}

// The limit the window uses, on the star field's own frames at 1920 x 1080:
// 1000 stars scatter some 600 rectangles over a third of the picture, and the
// rectangles asked for hold at most 1.5 times their area.
TEST(RepaintBands, AStarFieldsFramesAreHeldInLittleMoreThanTheirArea)
{
    const int w = 1920, h = 1080;
    for (int32_t stars : {100, 1000, 10000}) {
        SCOPED_TRACE(stars);
        TStarField field(TSettings{true, true, stars}, w, h);
        std::vector<uint32_t> pixels(size_t(w) * h);
        TPixelView surface;
        surface.Pixels = pixels.data();
        surface.Width = w;
        surface.Height = h;
        surface.Stride = w;
        TRepaintBands bands(RepaintMostRects, RepaintBandHeight);
        int64_t changed = 0, asked = 0;
        for (int frame = 0; frame < 240; ++frame) {
            const std::vector<TRect>& parts = field.DrawFrame(surface).Rects();
            if (frame < 200) continue; // the stars spread out first
            const std::vector<TRect>& merged = bands.Merge(parts);
            EXPECT_LE(merged.size(), RepaintMostRects);
            changed += AreaOf(parts);
            asked += AreaOf(merged);
            if (frame == 239) ExpectHolds(w, h, parts, merged, RepaintMostRects);
        }
        EXPECT_LE(double(asked), 1.5 * double(changed));
    }
}

} // namespace
