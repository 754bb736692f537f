#include "graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/Bitmap.h"

namespace {
void FillSpan(uint32_t* row, int from, int to, uint32_t pixel)
{
    if (pixel == 0)
        std::memset(row + from, 0, size_t(to - from) * sizeof(uint32_t));
    else
        std::fill(row + from, row + to, pixel);
}
} // namespace

void TCanvas::FillRect(const TRect& r)
{
    const int left = std::max(r.Left, 0);
    const int top = std::max(r.Top, 0);
    const int right = std::min(r.Right, FBitmap.Width());
    const int bottom = std::min(r.Bottom, FBitmap.Height());
    const uint32_t pixel = PixelFromColor(Brush.Color);
    for (int y = top; y < bottom && left < right; ++y) FillSpan(FBitmap.Row(y), left, right, pixel);
    Changed();
}

// The pixels whose centres lie inside the ellipse that touches the box's four
// sides, in one pass: each row's span in the brush colour, its end pixels (and
// the whole first and last rows) in the pen colour, one pixel wide.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const double a = (double(x2) - x1) / 2.0;
    const double b = (double(y2) - y1) / 2.0;
    if (a <= 0 || b <= 0) return;
    const double mx = (double(x1) + x2) / 2.0;
    const double my = (double(y1) + y2) / 2.0;
    const uint32_t fill = PixelFromColor(Brush.Color);
    const uint32_t outline = PixelFromColor(Pen.Color);
    const int top = std::max(y1, 0);
    const int bottom = std::min(y2, FBitmap.Height());
    const int width = FBitmap.Width();
    for (int y = top; y < bottom; ++y) {
        const double dy = (y + 0.5 - my) / b;
        if (dy * dy > 1.0) continue;
        const double half = a * std::sqrt(1.0 - dy * dy);
        const int from = int(std::ceil(mx - half - 0.5));
        const int to = int(std::floor(mx + half - 0.5)) + 1; // exclusive
        const int clippedFrom = std::max(from, 0);
        const int clippedTo = std::min(to, width);
        if (clippedFrom >= clippedTo) continue;
        uint32_t* row = FBitmap.Row(y);
        const bool edgeRow = y == y1 || y == y2 - 1;
        FillSpan(row, clippedFrom, clippedTo, edgeRow ? outline : fill);
        if (outline != fill) {
            if (from >= 0) row[from] = outline;
            if (to - 1 < width) row[to - 1] = outline;
        }
    }
    Changed();
}

#ifndef _WIN32
// Natively nothing but this code draws, so there is never anything to wait for.
void TCanvas::ReleaseFont() {}
void TCanvas::FlushGdiNow() { FGdiPending = false; }
#endif
