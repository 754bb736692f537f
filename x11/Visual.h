#pragma once
#include <X11/Xlib.h>

#include <string>

// Why a window of this visual and depth cannot show the engine's pixels, or
// "" when it can: TrueColor of depth 24 or 32, with red, green and blue in the
// bytes the engine writes them to (0x00RRGGBB).
std::string UnsupportedVisual(const Visual* visual, int depth);
