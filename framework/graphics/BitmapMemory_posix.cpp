/*
 * Keeps the pixels in a zero-filled heap array, so new ones start black.
 */
#include <new>

#include "graphics/Bitmap.h"

void TBitmap::Allocate(int width, int height)
{
    FMemory.reset(new uint32_t[size_t(width) * size_t(height)]());
    FPixels = FMemory.get();
}

void TBitmap::Release()
{
    FMemory.reset();
    FPixels = nullptr;
}

void TBitmap::FreeDC() {}
