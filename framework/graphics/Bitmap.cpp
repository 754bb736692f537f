/*
 * Keeps a bitmap's recorded size in step with its pixel memory, which the platform's Allocate and
 * Release manage.
 */
#include "framework/graphics/Bitmap.h"

#include "framework/system/Exceptions.h"

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == FWidth && height == FHeight) return;
    Release();
    // Zeroed before Allocate, which may throw: the old size would promise rows that Release has
    // freed.
    FWidth = 0;
    FHeight = 0;
    if (width > 0 && height > 0) Allocate(width, height);
    FWidth = width;
    FHeight = height;
}

uint32_t* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= FHeight || !FPixels) throw EInvalidGraphicOperation(L"Scan line index out of range");
    FCanvas.FlushGdi();
    return FPixels + size_t(row) * size_t(FWidth);
}
