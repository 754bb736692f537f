#include <windows.h>

#include "graphics/Bitmap.h"
#include "system/Exceptions.h"

void TBitmap::Allocate(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // negative: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) throw EOutOfResources(L"Not enough memory for a bitmap of " + std::to_wstring(width) +
                                                 L" x " + std::to_wstring(height) + L" pixels");
    FSection = section;
    FPixels = static_cast<uint32_t*>(bits);
    if (FDC) FOldBitmap = SelectObject(static_cast<HDC>(FDC), section);
}

void TBitmap::Release()
{
    if (FDC) {
        // The canvas's font stays selected; only the pixels change hands.
        if (FOldBitmap) (void)SelectObject(static_cast<HDC>(FDC), static_cast<HGDIOBJ>(FOldBitmap));
        FOldBitmap = nullptr;
    }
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
