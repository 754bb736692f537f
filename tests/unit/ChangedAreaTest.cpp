// How the changed pixels of a frame become the few rectangles a front end
// sends: tiles, runs along a row of tiles, runs joined across small gaps, and
// rectangles that grow down while the rows below change in the same columns.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/ChangedArea.h"

// gtest finds this through the namespace of TRect, so it stands outside the unnamed namespace
// below. Failures then read like (8,4)-(16,8) instead of raw bytes.
void PrintTo(const TRect& r, std::ostream* out)
{
    *out << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}

namespace {
// Takes one frame through the order the class is used in: grid, Begin, marks, Finish, then Rects.
// Tiles are 8 wide and 4 high, so pixel 9,5 lies in column 1, row 1, which is (8,4)-(16,8).
std::vector<TRect> Area(int w, int h, int joinGap, const std::vector<TRect>& marks)
{
    TChangedArea area;
    area.SetGrid(8, 4, joinGap);
    area.Begin(w, h);
    for (const TRect& r : marks) area.Mark(r);
    area.Finish();
    return area.Rects();
}
} // namespace

TEST(ChangedArea, MarksBecomeTileAlignedRectangles)
{
    // Right and bottom edges are exclusive, and joinGap counts tiles. Marks at x 1 and x 40 fall
    // in columns 0 and 5 with four unchanged tiles between them, so a gap of 4 joins them and 3
    // does not. The vectors are compared whole, so the order of the rectangles counts too.
    const struct {
        const char* what;
        int w, h, joinGap;
        std::vector<TRect> marks;
        std::vector<TRect> want;
    } cases[] = {
        {"nothing", 64, 16, 0, {}, {}},
        {"one pixel, one tile", 64, 16, 0, {Rect(9, 5, 10, 6)}, {Rect(8, 4, 16, 8)}},
        {"a disc over four tiles", 64, 16, 0, {Rect(6, 2, 10, 6)}, {Rect(0, 0, 16, 8)}},
        {"two pixels in a row, apart",
         64,
         16,
         0,
         {Rect(1, 1, 2, 2), Rect(40, 1, 41, 2)},
         {Rect(0, 0, 8, 4), Rect(40, 0, 48, 4)}},
        {"the same, gap joined", 64, 16, 4, {Rect(1, 1, 2, 2), Rect(40, 1, 41, 2)}, {Rect(0, 0, 48, 4)}},
        {"the same, gap too wide",
         64,
         16,
         3,
         {Rect(1, 1, 2, 2), Rect(40, 1, 41, 2)},
         {Rect(0, 0, 8, 4), Rect(40, 0, 48, 4)}},
        {"a column grows down",
         64,
         16,
         0,
         {Rect(17, 1, 18, 2), Rect(17, 6, 18, 7), Rect(19, 9, 20, 10), Rect(20, 13, 21, 14)},
         {Rect(16, 0, 24, 16)}},
        {"an unchanged row ends it",
         64,
         16,
         0,
         {Rect(17, 1, 18, 2), Rect(20, 13, 21, 14)},
         {Rect(16, 0, 24, 4), Rect(16, 12, 24, 16)}},
        {"a row with other columns starts anew",
         64,
         16,
         0,
         {Rect(17, 1, 18, 2), Rect(9, 6, 18, 7)},
         {Rect(16, 0, 24, 4), Rect(8, 4, 24, 8)}},
        {"edge tiles end at the picture", 20, 6, 0, {Rect(19, 5, 20, 6)}, {Rect(16, 4, 20, 6)}},
    };
    for (const auto& c : cases) EXPECT_EQ(Area(c.w, c.h, c.joinGap, c.marks), c.want) << c.what;
}

TEST(ChangedArea, AWholeFrameIsOneRectangleAndLeavesNoMarksBehind)
{
    TChangedArea area;
    area.SetGrid(8, 4, 0);
    area.Begin(30, 10);
    area.Mark(Rect(0, 0, 1, 1));
    area.MarkWhole();
    area.Finish();
    EXPECT_TRUE(area.Whole());
    // The rectangle stops at the picture's 30 by 10, not at the 32 by 12 that whole tiles would
    // cover.
    EXPECT_EQ(area.Rects(), std::vector<TRect>{Rect(0, 0, 30, 10)});

    area.Begin(30, 10);
    area.Finish();
    EXPECT_FALSE(area.Whole());
    EXPECT_TRUE(area.Rects().empty()) << "a mark made before the whole frame was forgotten";
}

TEST(ChangedArea, ANewSizeStartsFromACleanGrid)
{
    TChangedArea area;
    area.SetGrid(8, 4, 0);
    // The grid shrinks, vanishes and grows back, so a mark or tile count kept from an earlier size
    // would show in the result. At 9 by 5 the marked tile is cut to (8,0)-(9,4); at 0 by 0 nothing
    // is marked and no rectangle may come out.
    for (const auto& size : {std::pair{64, 16}, std::pair{9, 5}, std::pair{0, 0}, std::pair{64, 16}}) {
        area.Begin(size.first, size.second);
        if (size.first > 8) area.Mark(Rect(8, 0, 9, 1));
        area.Finish();
        const std::vector<TRect> want =
            size.first > 8 ? std::vector<TRect>{Rect(8, 0, std::min(16, size.first), std::min(4, size.second))}
                           : std::vector<TRect>{};
        EXPECT_EQ(area.Rects(), want) << size.first << "x" << size.second;
    }
}
