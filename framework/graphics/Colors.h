#pragma once
#include <cstdint>

#include "framework/graphics/Rect.h"

// 0x00BBGGRR: red in the low byte, as brushes, pens and fonts take it. A pixel
// in a 32-bit bitmap row is stored the other way round: blue, green, red, 0.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// The 32-bit row value for a colour: bytes B, G, R, 0 in memory.
constexpr uint32_t PixelFromColor(TColor c)
{
    return ((uint32_t(c) & 0xFF) << 16) | (uint32_t(c) & 0xFF00) | ((uint32_t(c) >> 16) & 0xFF);
}
