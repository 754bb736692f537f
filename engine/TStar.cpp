#include "engine/TStar.h"

#include <cmath>

#include "framework/system/Random.h"

TStarSpace::TStarSpace(int32_t width, int32_t height, const TPixelView& surface)
    : Width(width), Height(height), Diagonal2(int64_t(width) * width + int64_t(height) * height), Surface(surface)
{
}

TStar::TStar(const TStarSpace& picture)
{
    Randomize();
    Respawn(picture);
}

void TStar::Respawn(const TStarSpace& picture)
{
    const int first = Random(256);
    const int second = Random(256);
    const int third = Random(256);
    Color = first * 65536 + second * 256 + third;

    const int32_t w = picture.Width;
    const int32_t cx = w / 2;
    const int32_t cy = picture.Height / 2;
    // The birth square is a tenth of the width on each axis; its side is drawn
    // in thousandths of a pixel.
    const int32_t f = w / 10;
    const int64_t span = int64_t(f) * 1000;
    int64_t a = 0;
    int64_t b = 0;
    if (span > 0) {
        a = PositionRandom() % span;
        b = PositionRandom() % span;
    }
    const double gx = double(a) * 0.001 - f * 0.5;
    const double gy = double(b) * 0.001 - f * 0.5;
    Angle = std::atan2(gy, gx);
    X = X0 = cx + int32_t(gx);
    Y = Y0 = cy + int32_t(gy);
}

void TStar::Move(const TStarSpace& picture)
{
    // Each axis is truncated on its own: a heading close to an axis makes no
    // progress across it.
    if (!(Angle >= StepFrom && Angle < StepUntil)) Step = StepAndRange(Angle, StepFrom, StepUntil);
    X += Step.dx;
    Y += Step.dy;
    // Unsigned, a column left of 0 is a huge one: one comparison per axis.
    const bool inside = uint32_t(X) < uint32_t(picture.Width) && uint32_t(Y) < uint32_t(picture.Height);
    if (!inside)
        Respawn(picture);
    else if (Rotating)
        Angle += 0.015;
}

TRect TStar::Paint(const TStarSpace& picture) const
{
    const int64_t dx = int64_t(X) - X0;
    const int64_t dy = int64_t(Y) - Y0;
    // 64-bit so the ratio stays exact for any picture; an empty picture has no
    // size to grow against. Most stars are pixels, which a comparison tells
    // without the division.
    const int64_t diagonal2 = picture.Diagonal2;
    const int64_t scaled = 15 * (dx * dx + dy * dy);
    const int64_t size = diagonal2 > 0 && scaled >= 2 * diagonal2 ? scaled / diagonal2 : 0;
    const TPixelView& surface = picture.Surface;
    const uint32_t paint = surface.PixelOf(Colored ? Color : clWhite);

    if (size >= 2) {
        // Brush and pen of one colour: the outline is part of the disc.
        const int r = int(size);
        FillEllipse(surface, X - r, Y - r, X + r, Y + r, paint, paint);
        return surface.Pixels ? Intersect(Rect(X - r, Y - r, X + r, Y + r), surface.Bounds()) : TRect{};
    }
    // A star born outside a very flat picture is not painted: the surface
    // has no row for it.
    if (uint32_t(X) >= uint32_t(surface.Width) || uint32_t(Y) >= uint32_t(surface.Height)) return TRect{};
    surface.Row(Y)[X] = paint;
    return Rect(X, Y, X + 1, Y + 1);
}

void TStar::DrawAll(TStar* first, TStar* last, const TStarSpace& picture, TRect* painted)
{
    for (TStar* star = first; star != last; ++star, ++painted) {
        *painted = star->Paint(picture);
        star->Move(picture);
    }
}

void TStar::Place(int x, int y, int x0, int y0, double angle, TColor color)
{
    X = x;
    Y = y;
    X0 = x0;
    Y0 = y0;
    Angle = angle;
    Color = color;
}
