#include "linux/ChangeFinder.h"

#include <algorithm>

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
    // One more than needed, so the partial last tile has a place when the
    // width is a multiple of the tile width too.
    BandAny.assign(size_t(Columns) + 1, 0);
    BandChanged.assign(size_t(Columns), 0);
    // Every tile as its own rectangle is the most there can be.
    Rects.clear();
    Rects.reserve(tiles);
    RectsAbove.clear();
    RectsBelow.clear();
    RectsAbove.reserve(size_t(Columns));
    RectsBelow.reserve(size_t(Columns));
    SendAll = true;
    Dense = false;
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

const std::vector<TRect>& TChangeFinder::Find(TBitmap& bitmap, const TCopy& copy)
{
    Rects.clear();
    RectsAbove.clear();
    RectsBelow.clear();
    if (FWidth == 0 || FHeight == 0) return Rects;
    const TRect whole = Rect(0, 0, FWidth, FHeight);
    // A field whose stars reach every band changes everywhere in every frame:
    // looking at each pixel would only say so again. Such frames go whole,
    // and the picture is looked at again once in a while, the tiles taken as
    // lit until then.
    if (Dense && ++FramesUnseen < kLookAgainEvery && !SendAll) {
        if (copy) copy(whole);
        std::fill(Touched.begin(), Touched.end(), 0);
        Rects.push_back(whole);
        return Rects;
    }
    FramesUnseen = 0;
    const bool all = SendAll;
    SendAll = false;

    bool litEverywhere = true;
    for (int band = 0; band < Bands; ++band) {
        const int top = band * TileHeight;
        const int bottom = std::min(top + TileHeight, FHeight);
        // Whole tiles have a fixed width, which the compiler turns into a
        // few vector instructions; reading the picture is most of the cost.
        const int wholeColumns = FWidth / TileWidth;
        std::fill(BandAny.begin(), BandAny.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const uint32_t* row = bitmap.Row(y);
            for (int column = 0; column < wholeColumns; ++column) {
                const uint32_t* tile = row + column * TileWidth;
                uint32_t any = 0;
                for (int x = 0; x < TileWidth; ++x) any |= tile[x];
                BandAny[column] |= any;
            }
            for (int x = wholeColumns * TileWidth; x < FWidth; ++x) BandAny[wholeColumns] |= row[x];
        }
        int firstLit = Columns, endLit = 0;
        for (int column = 0; column < Columns; ++column) {
            BandLit[column] = BandAny[column] != 0;
            if (BandLit[column]) {
                firstLit = std::min(firstLit, column);
                endLit = column + 1;
            }
        }
        // Dense is what the stars of this frame make of the picture, not
        // what the tiles taken as lit while it was not looked at make of it:
        // else a field that thinned out would stay dense for good.
        litEverywhere = litEverywhere && 2 * (endLit - firstLit) > Columns;

        uint8_t* lit = &Lit[size_t(band) * Columns];
        uint8_t* touched = &Touched[size_t(band) * Columns];
        int changedTiles = 0;
        for (int column = 0; column < Columns; ++column) {
            BandChanged[column] = all || BandLit[column] || lit[column] || touched[column];
            changedTiles += BandChanged[column];
            lit[column] = BandLit[column];
            touched[column] = 0;
        }
        if (changedTiles == 0) {
            RectsAbove.clear();
            continue;
        }

        // One stretch per band, from its first changed tile to its last, and
        // the whole width once that is more than half of it: Xvfb copies
        // rectangles as wide as the window in one go, but pays for every row
        // of a narrower one about what a thousand pixels cost, and for every
        // request several thousand.
        int first = 0;
        while (!BandChanged[first]) ++first;
        int end = Columns;
        while (!BandChanged[end - 1]) --end;
        if (2 * (end - first) > Columns) {
            first = 0;
            end = Columns;
        }
        AddRun(first, end, top, bottom, copy);
        RectsAbove.swap(RectsBelow);
        RectsBelow.clear();
    }
    Dense = !all && litEverywhere;
    if (Dense) std::fill(Lit.begin(), Lit.end(), 1);
    return Rects;
}

// A stretch of a band that lines up with a rectangle ending just above it
// makes that rectangle taller instead: a picture changed everywhere goes out
// as one rectangle.
void TChangeFinder::AddRun(int firstTile, int endTile, int top, int bottom, const TCopy& copy)
{
    const int left = firstTile * TileWidth;
    const int right = std::min(endTile * TileWidth, FWidth);
    if (copy) copy(Rect(left, top, right, bottom));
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
