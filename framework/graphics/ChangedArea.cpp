/*
 * Collects the tiles that a frame touched and merges them into rectangles that don't overlap.
 * SetGrid chooses the tiles; each frame then runs Begin, the marks and Finish, in that order.
 */
#include "framework/graphics/ChangedArea.h"

#include <algorithm>
#include <cstring>

namespace {
// The smallest shift whose power of two reaches the size, at most 16: 20 gives 5 (32 pixels), 1 or
// less gives 0.
int ShiftFor(int size)
{
    int shift = 0;
    while (shift < 16 && (1 << shift) < size) ++shift;
    return shift;
}
} // namespace

void TChangedArea::SetGrid(int tileWidth, int tileHeight, int joinGap)
{
    FShiftX = ShiftFor(tileWidth);
    FShiftY = ShiftFor(tileHeight);
    FJoinGap = std::max(joinGap, 0);
    FWidth = FHeight = -1; // the next Begin lays out the new grid
}

void TChangedArea::Begin(int width, int height)
{
    FWhole = false;
    FRects.clear();
    if (width == FWidth && height == FHeight) return;
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    // Rounded up so that a partial tile at the edge counts: 100 pixels in 32-pixel tiles make 4
    // columns.
    FColumns = (FWidth + (1 << FShiftX) - 1) >> FShiftX;
    FRows = (FHeight + (1 << FShiftY) - 1) >> FShiftY;
    // Only a new size or grid gets here: a frame allocates nothing.
    FGrid.assign(size_t(FColumns) * size_t(FRows), 0);
    FEndingAbove.reserve(size_t(FColumns));
    FEndingHere.reserve(size_t(FColumns));
}

void TChangedArea::MarkTiles(const TRect& r)
{
    // Right and Bottom are exclusive, hence the - 1: Left 30 and Right 33 on 32-pixel tiles mark
    // columns 0 and 1.
    const int firstColumn = r.Left >> FShiftX, lastColumn = (r.Right - 1) >> FShiftX;
    const int firstRow = r.Top >> FShiftY, lastRow = (r.Bottom - 1) >> FShiftY;
    for (int row = firstRow; row <= lastRow; ++row)
        std::memset(&FGrid[size_t(row) * size_t(FColumns) + size_t(firstColumn)], 1,
                    size_t(lastColumn - firstColumn + 1));
}

void TChangedArea::Finish()
{
    if (FWhole) {
        std::fill(FGrid.begin(), FGrid.end(), uint8_t(0));
        if (FWidth > 0 && FHeight > 0) FRects.push_back(Rect(0, 0, FWidth, FHeight));
        return;
    }
    FEndingAbove.clear();
    for (int row = 0; row < FRows; ++row) {
        uint8_t* tiles = &FGrid[size_t(row) * size_t(FColumns)];
        const int top = row << FShiftY;
        const int bottom = std::min((row + 1) << FShiftY, FHeight);
        FEndingHere.clear();
        size_t above = 0;
        int column = 0;
        while (column < FColumns) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            // A run, and the runs after it that are close enough to join.
            int end = column + 1;
            for (;;) {
                while (end < FColumns && tiles[end]) ++end;
                int next = end;
                while (next < FColumns && next - end <= FJoinGap && !tiles[next]) ++next;
                // With a join gap of 2, changed tiles 0 and 3 become one run, while 0 and 4 stay
                // two.
                if (next < FColumns && tiles[next] && next - end <= FJoinGap)
                    end = next;
                else
                    break;
            }
            const int left = column << FShiftX;
            const int right = std::min(end << FShiftX, FWidth);
            // The rectangles above are in column order, as the runs are.
            while (above < FEndingAbove.size() && FRects[FEndingAbove[above]].Left < left) ++above;
            // Both edges must match exactly; a run that differs starts a rectangle of its own.
            if (above < FEndingAbove.size() && FRects[FEndingAbove[above]].Left == left &&
                FRects[FEndingAbove[above]].Right == right) {
                FRects[FEndingAbove[above]].Bottom = bottom;
                FEndingHere.push_back(FEndingAbove[above]);
            } else {
                // Taken before the push, so it is the new rectangle's index; indices stay good
                // when FRects reallocates.
                FEndingHere.push_back(FRects.size());
                FRects.push_back(Rect(left, top, right, bottom));
            }
            column = end;
        }
        // Begin leaves the grid alone while the size is unchanged, so the marks must be cleared
        // here.
        std::memset(tiles, 0, size_t(FColumns));
        FEndingAbove.swap(FEndingHere);
    }
}
