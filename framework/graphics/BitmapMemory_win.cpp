/*
 * Keeps the pixels in a DIB section and makes the memory DC on first demand. Section and DC can
 * come in either order; whichever is second selects the section into the DC.
 */
#include <windows.h>

#include "graphics/Bitmap.h"
#include "graphics/TopDownDib_win.h"
#include "system/Exceptions.h"

void TBitmap::Allocate(int width, int height)
{
    uint32_t* bits = nullptr;
    HBITMAP section = CreateTopDownDib(width, height, &bits);
    if (!section) throw EOutOfResources(L"Not enough memory for a bitmap of " + std::to_wstring(width) +
                                         L" x " + std::to_wstring(height) + L" pixels");
    FSection = section;
    FPixels = bits;
    // The bitmap that was selected before is kept, so that Release can put it back.
    if (FDC) FOldBitmap = SelectObject(static_cast<HDC>(FDC), section);
}

void TBitmap::Release()
{
    if (FDC) {
        // The canvas's font stays selected; only the pixels change hands.
        if (FOldBitmap) (void)SelectObject(static_cast<HDC>(FDC), static_cast<HGDIOBJ>(FOldBitmap));
        FOldBitmap = nullptr;
    }
    // GDI does not delete a bitmap that is still selected into a DC, hence the selection is undone
    // first.
    if (FSection) (void)DeleteObject(static_cast<HGDIOBJ>(FSection));
    FSection = nullptr;
    FPixels = nullptr;
}

void* TBitmap::DC()
{
    if (!FDC) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) throw EOutOfResources(L"Out of system resources");
        FDC = dc;
        if (FSection) FOldBitmap = SelectObject(dc, static_cast<HGDIOBJ>(FSection));
    }
    return FDC;
}

void TBitmap::FreeDC()
{
    if (FDC) (void)DeleteDC(static_cast<HDC>(FDC));
    FDC = nullptr;
}
