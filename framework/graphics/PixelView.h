#pragma once
// 32-bit pixels in plain memory, wherever they live: a bitmap's rows, an X
// server's shared image. Fills and discs are drawn here, always clipped to
// the surface, so that every drawing path writes the same pixels.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/Colors.h"
#include "framework/graphics/Rect.h"

// Where a colour's red and blue bytes lie in a pixel: blue first in memory as
// in a Windows bitmap or an X visual, red first as a browser's canvas takes
// them.
enum class TChannelOrder : uint8_t { BlueFirst, RedFirst };

struct TPixelView {
    // The top-left pixel; null when there are no pixels.
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    // Pixels, not bytes, from the start of one row to the next.
    ptrdiff_t Stride = 0;
    // Set in every pixel written: the opacity byte of a visual that has one.
    uint32_t Alpha = 0;
    TChannelOrder Order = TChannelOrder::BlueFirst;

    uint32_t* Row(int y) const { return Pixels + ptrdiff_t(y) * Stride; }
    TRect Bounds() const { return Rect(0, 0, Width, Height); }
    // The pixel for a colour, opacity byte included.
    uint32_t PixelOf(TColor c) const
    {
        return (Order == TChannelOrder::RedFirst ? uint32_t(c) & 0xFFFFFF : PixelFromColor(c)) | Alpha;
    }
    bool operator==(const TPixelView& other) const
    {
        return Pixels == other.Pixels && Width == other.Width && Height == other.Height && Stride == other.Stride &&
               Alpha == other.Alpha && Order == other.Order;
    }
    bool operator!=(const TPixelView& other) const { return !(*this == other); }
};

// Fills the part of `r` inside the surface with `pixel` (right and bottom
// edges excluded).
void FillRect(const TPixelView& surface, const TRect& r, uint32_t pixel);

// The pixels whose centres lie inside the ellipse that touches the four sides
// of the box (right and bottom edges excluded): `fill` inside, `outline` at
// both ends of every row and over the whole first and last rows.
void FillEllipse(const TPixelView& surface, int x1, int y1, int x2, int y2, uint32_t fill, uint32_t outline);
