/*
 * Draws fills and ellipses straight on the bitmap's pixels: Surface() first waits for queued GDI
 * work, and Changed() reports the drawing afterwards.
 */
#include "framework/graphics/Canvas.h"

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/PixelView.h"

void TCanvas::FillRect(const TRect& r)
{
    ::FillRect(FBitmap.Surface(), r, PixelFromColor(Brush.Color));
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2) return;
    FillEllipse(FBitmap.Surface(), x1, y1, x2, y2, PixelFromColor(Brush.Color), PixelFromColor(Pen.Color));
    Changed();
}
