#pragma once
// A frame's changed rectangles as at most a fixed number of rectangles that
// hold every one of them and little more, for a window that repaints what it
// is asked to: its update region is what the paint copies. The picture is cut
// into horizontal bands; in each band the rectangles become runs along it,
// and the narrowest gaps between neighbouring runs of a band are filled,
// wherever in the picture they are: while that adds at most a tenth to the
// area, and further while there are too many runs. Every rectangle lies in
// one band, so a region made of them is as many rectangles.
#include <cstddef>
#include <vector>

#include "framework/graphics/Rect.h"

// What the Windows window uses. Bands of 16 pixels are the rows of the star
// field's tiles there, so its rectangles fill their bands' height. A star
// field on 1920 x 1080 changes some 600 rectangles a frame at 1000 stars, a
// third of the picture scattered everywhere; measured on its frames, 384
// rectangles hold that area 1.4 times over (256 hold it 1.7 times, the
// bounding box 3.4 times). At 10000 stars some 70 rectangles hold it 1.1
// times over: a region of few rectangles is cheaper to make and to clip to.
constexpr size_t RepaintMostRects = 384;
constexpr int RepaintBandHeight = 16;

class TRepaintBands {
public:
    // `mostRects` at least 1; bands of `bandHeight` pixels from the top.
    TRepaintBands(size_t mostRects, int bandHeight);

    // Rectangles holding every pixel of `parts`, at most mostRects of them
    // (unless the parts lie in more bands than that). Valid until the next
    // call. A frame allocates nothing once the buffers have grown to its size.
    const std::vector<TRect>& Merge(const std::vector<TRect>& parts);

private:
    struct TRun {
        int Band, Left, Right, Top, Bottom;
    };
    size_t FMostRects;
    int FBandHeight;
    std::vector<TRun> FRuns;
    std::vector<long long> FGaps;
    std::vector<TRect> FRects;
};
