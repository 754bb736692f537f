// What the star field's changed area comes to on each sending grid: the
// rectangles and pixels a frame sends, averaged over frames once the field
// has filled, and what the X server would charge for them by the costs that
// cosmara_rect_cost measured (given as arguments, in nanoseconds).
//   cosmara_grid_plan WIDTH HEIGHT STARS NS_PER_REQUEST NS_PER_ROW NS_PER_PIXEL
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/StarField.h"

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: cosmara_grid_plan WIDTH HEIGHT STARS NS_PER_REQUEST NS_PER_ROW NS_PER_PIXEL\n");
        return 1;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), stars = std::atoi(argv[3]);
    const double request = std::atof(argv[4]), row = std::atof(argv[5]), pixel = std::atof(argv[6]);
    struct TGrid {
        int Width, Height, Gap;
    };
    const TGrid grids[] = {{4, 4, 8},   {8, 8, 0},   {8, 8, 2},   {8, 8, 4},   {8, 8, 8},   {16, 8, 2},
                           {16, 16, 0}, {16, 16, 2}, {16, 16, 4}, {32, 8, 1},  {32, 16, 0}, {32, 16, 1},
                           {32, 16, 2}, {32, 32, 1}, {64, 16, 1}, {64, 32, 0}, {128, 16, 0}};
    std::vector<uint32_t> memory(size_t(width) * size_t(height));
    TPixelView surface;
    surface.Pixels = memory.data();
    surface.Width = width;
    surface.Height = height;
    surface.Stride = width;
    std::printf("%dx%d, %d stars; X server: %.0f ns a request, %.1f a row, %.3f a pixel\n", width, height, stars,
                request, row, pixel);
    std::printf("%-10s %10s %12s %8s %12s\n", "grid", "rects", "pixels", "share", "X us/frame");
    const double whole = request + row * height + pixel * double(width) * height;
    std::printf("%-10s %10d %12d %8.3f %12.0f\n", "whole", 1, width * height, 1.0, whole / 1000);
    for (const TGrid& grid : grids) {
        TStarField field(TSettings{true, true, stars}, width, height);
        field.Changes().SetGrid(grid.Width, grid.Height, grid.Gap);
        for (int i = 0; i < 100; ++i) field.DrawFrame(surface);
        double rects = 0, pixels = 0, rows = 0;
        const int frames = 50;
        for (int i = 0; i < frames; ++i) {
            const TChangedArea& changed = field.DrawFrame(surface);
            for (const TRect& r : changed.Rects()) {
                rects += 1;
                rows += r.Height();
                pixels += double(r.Width()) * r.Height();
            }
        }
        rects /= frames;
        rows /= frames;
        pixels /= frames;
        char name[32];
        std::snprintf(name, sizeof name, "%dx%d+%d", grid.Width, grid.Height, grid.Gap);
        std::printf("%-10s %10.0f %12.0f %8.3f %12.0f\n", name, rects, pixels, pixels / (double(width) * height),
                    (rects * request + rows * row + pixels * pixel) / 1000);
    }
    return 0;
}
