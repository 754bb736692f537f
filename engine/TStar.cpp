#include "engine/TStar.h"

#include <cmath>

#include "graphics/Image.h"
#include "system/Random.h"

TStar::TStar(TImage* image) : Image(image)
{
    Randomize();
    Respawn();
}

void TStar::Respawn()
{
    const int first = Random(256);
    const int second = Random(256);
    const int third = Random(256);
    Color = first * 65536 + second * 256 + third;

    const int32_t w = Image->Width();
    const int32_t h = Image->Height();
    const int32_t cx = w / 2;
    const int32_t cy = h / 2;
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

void TStar::Move()
{
    // Each axis is truncated on its own: a heading close to an axis makes no
    // progress across it.
    if (!(Angle >= StepFrom && Angle < StepUntil)) Step = StepAndRange(Angle, StepFrom, StepUntil);
    X += Step.dx;
    Y += Step.dy;
    const bool inside = X >= 0 && X < Image->Width() && Y >= 0 && Y < Image->Height();
    if (!inside)
        Respawn();
    else if (Rotating)
        Angle += 0.015;
}

void TStar::Draw()
{
    const int64_t w = Image->Width();
    const int64_t h = Image->Height();
    const int64_t dx = int64_t(X) - X0;
    const int64_t dy = int64_t(Y) - Y0;
    // 64-bit so the ratio stays exact for any picture; an empty picture has no
    // size to grow against. Most stars are pixels, which a comparison tells
    // without the division.
    const int64_t diagonal2 = w * w + h * h;
    const int64_t scaled = 15 * (dx * dx + dy * dy);
    const int64_t size = diagonal2 > 0 && scaled >= 2 * diagonal2 ? scaled / diagonal2 : 0;
    const TColor paint = Colored ? Color : clWhite;

    TBitmap* bitmap = Image->Picture()->Bitmap();
    if (size >= 2) {
        TCanvas* canvas = bitmap->Canvas();
        canvas->Brush.Color = paint;
        canvas->Pen.Color = paint;
        const int r = int(size);
        canvas->Ellipse(X - r, Y - r, X + r, Y + r);
    } else {
        bitmap->SetPixelFormat(pf32bit);
        // A star born outside a very flat picture is not painted: the
        // bitmap has no row for it.
        if (X >= 0 && X < bitmap->Width() && Y >= 0 && Y < bitmap->Height()) bitmap->Row(Y)[X] = PixelFromColor(paint);
    }
    Move();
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
