#include "graphics/ChangedArea.h"

#include <algorithm>
#include <cstring>

namespace {
int ShiftFor(int size)
{
    int shift = 0;
    while (shift < 16 && (1 << shift) < size) ++shift;
    return shift;
}
} // namespace

void TChangedArea::SetGrid(int tileWidth, int tileHeight, int joinGap)
{
    ShiftX = ShiftFor(tileWidth);
    ShiftY = ShiftFor(tileHeight);
    JoinGap = std::max(joinGap, 0);
    Width = Height = -1; // the next Begin lays out the new grid
}

void TChangedArea::Begin(int width, int height)
{
    FWhole = false;
    FRects.clear();
    if (width == Width && height == Height) return;
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Columns = (Width + (1 << ShiftX) - 1) >> ShiftX;
    Rows = (Height + (1 << ShiftY) - 1) >> ShiftY;
    // Only a new size or grid gets here: a frame allocates nothing.
    Grid.assign(size_t(Columns) * size_t(Rows), 0);
    EndingAbove.reserve(size_t(Columns));
    EndingHere.reserve(size_t(Columns));
}

void TChangedArea::MarkTiles(const TRect& r)
{
    const int firstColumn = r.Left >> ShiftX, lastColumn = (r.Right - 1) >> ShiftX;
    const int firstRow = r.Top >> ShiftY, lastRow = (r.Bottom - 1) >> ShiftY;
    for (int row = firstRow; row <= lastRow; ++row)
        std::memset(&Grid[size_t(row) * size_t(Columns) + size_t(firstColumn)], 1,
                    size_t(lastColumn - firstColumn + 1));
}

void TChangedArea::Finish()
{
    if (FWhole) {
        std::fill(Grid.begin(), Grid.end(), uint8_t(0));
        if (Width > 0 && Height > 0) FRects.push_back(Rect(0, 0, Width, Height));
        return;
    }
    EndingAbove.clear();
    for (int row = 0; row < Rows; ++row) {
        uint8_t* tiles = &Grid[size_t(row) * size_t(Columns)];
        const int top = row << ShiftY;
        const int bottom = std::min((row + 1) << ShiftY, Height);
        EndingHere.clear();
        size_t above = 0;
        int column = 0;
        while (column < Columns) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            // A run, and the runs after it that are close enough to join.
            int end = column + 1;
            for (;;) {
                while (end < Columns && tiles[end]) ++end;
                int next = end;
                while (next < Columns && next - end <= JoinGap && !tiles[next]) ++next;
                if (next < Columns && tiles[next] && next - end <= JoinGap)
                    end = next;
                else
                    break;
            }
            const int left = column << ShiftX;
            const int right = std::min(end << ShiftX, Width);
            // The rectangles above are in column order, as the runs are.
            while (above < EndingAbove.size() && FRects[EndingAbove[above]].Left < left) ++above;
            if (above < EndingAbove.size() && FRects[EndingAbove[above]].Left == left &&
                FRects[EndingAbove[above]].Right == right) {
                FRects[EndingAbove[above]].Bottom = bottom;
                EndingHere.push_back(EndingAbove[above]);
            } else {
                EndingHere.push_back(FRects.size());
                FRects.push_back(Rect(left, top, right, bottom));
            }
            column = end;
        }
        std::memset(tiles, 0, size_t(Columns));
        EndingAbove.swap(EndingHere);
    }
}
