#pragma once
// The one way the program and its test and measuring tools make a 32-bit DIB
// section. Windows only, and free of the rest of the library, so that a
// standalone tool can compile it in.
#include "framework/system/Win32.h"

#include <cstdint>

// A width x height DIB section of 32-bit pixels (0x00RRGGBB) whose row 0 is
// the top row, so that row y starts at pixels + y * width. Null, with
// `pixels` null too, when Windows cannot make it.
HBITMAP CreateTopDownDib(int width, int height, uint32_t** pixels);
