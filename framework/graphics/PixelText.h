#pragma once
// Short text on plain pixels in a small font of the program's own, so that
// any surface the engine draws on can carry it (the frame rate) without a
// window system's fonts. Glyphs are 5 x 7 pixels, drawn at a whole-number
// scale: the digits, '.', ':', ' ' and the capitals of "FPS". Any other
// character is left blank.
#include <string_view>

#include "framework/graphics/PixelView.h"
#include "framework/graphics/Rect.h"

// The box `text` takes with its top left corner at (x, y): a margin of
// `scale` pixels round glyphs of 5 x 7 blocks of scale x scale pixels, one
// block apart. `scale` is at least 1.
TRect PixelTextBox(int x, int y, std::string_view text, int scale);

// Fills that box with `paper` and draws the glyphs in `ink`, both with the
// surface's opacity byte, clipped to the surface. Returns the part of the box
// inside the surface. Allocates nothing.
TRect DrawPixelText(const TPixelView& surface, int x, int y, std::string_view text, int scale, uint32_t ink,
                    uint32_t paper);
