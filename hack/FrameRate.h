#pragma once
// The frame rate as a Linux program shows it (--fps): "FPS: 25.0", white on
// black in the lower left corner of the picture, in the program's own small
// font (graphics/PixelText.h), so that it looks the same on any surface.
#include "framework/graphics/PixelView.h"
#include "framework/graphics/Rect.h"

// Draws the rate on the picture; returns the box it covers, inside the
// picture. Allocates nothing.
TRect DrawFrameRate(const TPixelView& surface, double rate);
