#include "linux/ChangeFinder.h"

#include <algorithm>

namespace {
// A request costs the X server about as much as copying a thousand pixels, so
// a short black gap between two changed stretches of a band is sent along
// rather than splitting the rectangle.
constexpr int kGapTiles = 2;
} // namespace

void TChangeFinder::Resize(int width, int height)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    Columns = (FWidth + TileWidth - 1) / TileWidth;
    Bands = (FHeight + TileHeight - 1) / TileHeight;
    const size_t tiles = size_t(Columns) * size_t(Bands);
    Lit.assign(tiles, 0);
    Touched.assign(tiles, 0);
    BandLit.assign(size_t(Columns), 0);
    // Every tile as its own rectangle is the most there can be.
    Rects.clear();
    Rects.reserve(tiles);
    RectsAbove.clear();
    RectsBelow.clear();
    RectsAbove.reserve(size_t(Columns));
    RectsBelow.reserve(size_t(Columns));
    SendAll = true;
}

void TChangeFinder::Touch(const TRect& r)
{
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Right, FWidth), bottom = std::min(r.Bottom, FHeight);
    if (left >= right || top >= bottom) return;
    for (int band = top / TileHeight; band <= (bottom - 1) / TileHeight; ++band)
        for (int column = left / TileWidth; column <= (right - 1) / TileWidth; ++column)
            Touched[size_t(band) * Columns + column] = 1;
}

const std::vector<TRect>& TChangeFinder::Find(TBitmap& bitmap)
{
    Rects.clear();
    if (FWidth == 0 || FHeight == 0) return Rects;
    const bool all = SendAll;
    SendAll = false;
    RectsAbove.clear();

    for (int band = 0; band < Bands; ++band) {
        const int top = band * TileHeight;
        const int bottom = std::min(top + TileHeight, FHeight);
        std::fill(BandLit.begin(), BandLit.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const uint32_t* row = bitmap.Row(y);
            for (int column = 0; column < Columns; ++column) {
                if (BandLit[column]) continue;
                const int from = column * TileWidth;
                const int to = std::min(from + TileWidth, FWidth);
                uint32_t any = 0;
                for (int x = from; x < to; ++x) any |= row[x];
                BandLit[column] = any != 0;
            }
        }

        uint8_t* lit = &Lit[size_t(band) * Columns];
        uint8_t* touched = &Touched[size_t(band) * Columns];
        int runStart = -1;
        int runEnd = -1;
        for (int column = 0; column < Columns; ++column) {
            const bool changed = all || BandLit[column] || lit[column] || touched[column];
            lit[column] = BandLit[column];
            touched[column] = 0;
            if (!changed) continue;
            if (runStart >= 0 && column - runEnd <= kGapTiles) {
                runEnd = column + 1;
                continue;
            }
            if (runStart >= 0) AddRun(runStart, runEnd, top, bottom);
            runStart = column;
            runEnd = column + 1;
        }
        if (runStart >= 0) AddRun(runStart, runEnd, top, bottom);
        RectsAbove.swap(RectsBelow);
        RectsBelow.clear();
    }
    return Rects;
}

// A stretch of a band that lines up with a rectangle ending just above it
// makes that rectangle taller instead: a picture changed everywhere goes out
// as one rectangle.
void TChangeFinder::AddRun(int firstTile, int endTile, int top, int bottom)
{
    const int left = firstTile * TileWidth;
    const int right = std::min(endTile * TileWidth, FWidth);
    for (size_t index : RectsAbove) {
        TRect& above = Rects[index];
        if (above.Bottom == top && above.Left == left && above.Right == right) {
            above.Bottom = bottom;
            RectsBelow.push_back(index);
            return;
        }
    }
    RectsBelow.push_back(Rects.size());
    Rects.push_back(Rect(left, top, right, bottom));
}
