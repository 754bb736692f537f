#include "framework/graphics/PixelView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
void FillSpan(uint32_t* row, int from, int to, uint32_t pixel)
{
    if (to - from < 16) {
        // Most spans are a star's few pixels: a call to memset costs more.
        for (int x = from; x < to; ++x) row[x] = pixel;
    } else if (pixel == 0) {
        std::memset(row + from, 0, size_t(to - from) * sizeof(uint32_t));
    } else {
        std::fill(row + from, row + to, pixel);
    }
}

// The span of row `j` (0 at the top) of a circle of radius r centred on a
// pixel corner, as offsets from the centre column: [From, To).
struct CircleRow {
    int8_t From;
    int8_t To;
};
constexpr int TableRadius = 32;

// Rows of all circles up to TableRadius, worked out once: a disc of a star is
// drawn every frame, and its rows never change.
class CircleTable {
public:
    CircleTable()
    {
        for (int r = 1; r <= TableRadius; ++r)
            for (int j = 0; j < 2 * r; ++j) {
                const double dy = (j + 0.5 - r) / r;
                const double half = r * std::sqrt(1.0 - dy * dy);
                Rows[Index(r, j)] = {int8_t(std::ceil(-half - 0.5)), int8_t(std::floor(half - 0.5) + 1)};
            }
    }
    const CircleRow* Of(int r) const { return &Rows[Index(r, 0)]; }

private:
    // Radius r starts after the 2 + 4 + ... + 2 (r - 1) rows of the smaller ones.
    static size_t Index(int r, int j) { return size_t(r * (r - 1) + j); }
    std::array<CircleRow, TableRadius*(TableRadius + 1)> Rows{};
};

const CircleTable Circles;

// Row y from column `from` to before `to`, clipped: `fill` inside, `outline`
// at both ends and over the whole of an edge row.
void EllipseRow(const TPixelView& s, int y, int from, int to, bool edgeRow, uint32_t fill, uint32_t outline)
{
    const int clippedFrom = std::max(from, 0);
    const int clippedTo = std::min(to, s.Width);
    if (clippedFrom >= clippedTo) return;
    uint32_t* row = s.Row(y);
    FillSpan(row, clippedFrom, clippedTo, edgeRow ? outline : fill);
    if (outline != fill) {
        if (from >= 0) row[from] = outline;
        if (to <= s.Width) row[to - 1] = outline;
    }
}
} // namespace

void FillRect(const TPixelView& surface, const TRect& r, uint32_t pixel)
{
    const TRect area = Intersect(r, surface.Bounds());
    if (area.Empty() || !surface.Pixels) return;
    pixel |= surface.Alpha;
    for (int y = area.Top; y < area.Bottom; ++y) FillSpan(surface.Row(y), area.Left, area.Right, pixel);
}

void FillEllipse(const TPixelView& surface, int x1, int y1, int x2, int y2, uint32_t fill, uint32_t outline)
{
    if (!surface.Pixels) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int64_t w = int64_t(x2) - x1;
    const int64_t h = int64_t(y2) - y1;
    if (w <= 0 || h <= 0) return;
    fill |= surface.Alpha;
    outline |= surface.Alpha;
    const int top = std::max(y1, 0);
    const int bottom = std::min(y2, surface.Height);

    if (w == h && w % 2 == 0 && w / 2 <= TableRadius) {
        const int r = int(w / 2);
        const int cx = x1 + r;
        const CircleRow* rows = Circles.Of(r);
        for (int y = top; y < bottom; ++y) {
            const CircleRow& span = rows[y - y1];
            EllipseRow(surface, y, cx + span.From, cx + span.To, y == y1 || y == y2 - 1, fill, outline);
        }
    } else {
        const double a = double(w) / 2.0;
        const double b = double(h) / 2.0;
        const double mx = (double(x1) + x2) / 2.0;
        const double my = (double(y1) + y2) / 2.0;
        // Far outside the surface on either side is the same as its edge.
        const double limit = double(surface.Width) + 1;
        for (int y = top; y < bottom; ++y) {
            const double dy = (y + 0.5 - my) / b;
            const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
            const double from = std::ceil(mx - half - 0.5);
            const double to = std::floor(mx + half - 0.5) + 1;
            EllipseRow(surface, y, int(std::clamp(from, -1.0, limit)), int(std::clamp(to, -1.0, limit)),
                       y == y1 || y == y2 - 1, fill, outline);
        }
    }
}
