#pragma once
// The part of a picture that one frame changed, as a few rectangles that a
// front end can send or repaint cheaply. Changes are marked on a grid of
// tiles; a row of tiles becomes runs, and a run that continues the one in the
// row above with the same columns grows that rectangle downwards.
#include <cstdint>
#include <vector>

#include "framework/graphics/Rect.h"

// How the changed area is cut into rectangles: tiles of this size, and runs
// of changed tiles at most JoinGap tiles apart sent as one.
struct TSendGrid {
    int TileWidth;
    int TileHeight;
    int JoinGap;
};

// For a picture sent from memory the display server shares (an X server's
// MIT-SHM image). Xvfb charges some 270 ns a request and 0.45 ns a pixel
// (cosmara_rect_cost): priced so, this grid sent the least costly area of
// those tried at 1000 to 10000 stars and 1920x1080 to 3840x2160
// (cosmara_grid_plan).
constexpr TSendGrid SharedImageGrid{16, 16, 4};
// For a picture whose every rectangle is a request or call of its own (a
// compositor's damage, a canvas's put): coarse tiles keep them few.
constexpr TSendGrid RequestGrid{32, 32, 2};

class TChangedArea {
public:
    // Tiles of at least the size given, rounded up to powers of two. Runs in
    // a row that are at most `joinGap` unchanged tiles apart become one
    // rectangle: every rectangle has a cost of its own for whoever sends it.
    void SetGrid(int tileWidth, int tileHeight, int joinGap);
    void SetGrid(const TSendGrid& grid) { SetGrid(grid.TileWidth, grid.TileHeight, grid.JoinGap); }

    // A new frame on a picture of this size: nothing has changed yet.
    void Begin(int width, int height);
    // The whole picture changed.
    void MarkWhole() { FWhole = true; }
    // These pixels changed; the rectangle lies inside the picture.
    void Mark(const TRect& r)
    {
        if (FWhole) return;
        if (r.Width() == 1 && r.Height() == 1) {
            FGrid[size_t(r.Top >> FShiftY) * size_t(FColumns) + size_t(r.Left >> FShiftX)] = 1;
            return;
        }
        MarkTiles(r);
    }
    // Turns the marks into rectangles.
    void Finish();

    bool Whole() const { return FWhole; }
    // Rectangles that together hold every changed pixel and lie inside the
    // picture, none overlapping another. Valid until the next Begin.
    const std::vector<TRect>& Rects() const { return FRects; }

private:
    void MarkTiles(const TRect& r);

    int FShiftX = 5;
    int FShiftY = 4;
    int FJoinGap = 0;
    int FWidth = 0;
    int FHeight = 0;
    int FColumns = 0;
    int FRows = 0;
    bool FWhole = false;
    // One byte a tile, row after row: changed or not.
    std::vector<uint8_t> FGrid;
    std::vector<TRect> FRects;
    // The rectangles that reach the bottom of the row just turned into runs,
    // left to right, and those reaching the bottom of the row being turned.
    std::vector<size_t> FEndingAbove;
    std::vector<size_t> FEndingHere;
};
