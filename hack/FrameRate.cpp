#include "hack/FrameRate.h"

#include <cstdio>
#include <string_view>

#include "framework/graphics/PixelText.h"

namespace {
// Glyph blocks of 2 x 2 pixels: about the size of a terminal's text. The box
// stands this far from the left and bottom edges.
constexpr int Scale = 2;
constexpr int Edge = 10;
} // namespace

TRect DrawFrameRate(const TPixelView& surface, double rate)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "FPS: %.1f", rate);
    const std::string_view shown(text, size_t(length > 0 ? length : 0));
    const int height = PixelTextBox(0, 0, shown, Scale).Height();
    return DrawPixelText(surface, Edge, surface.Height - Edge - height, shown, Scale, surface.PixelOf(clWhite), 0);
}
