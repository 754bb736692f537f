#include "framework/graphics/TopDownDib_win.h"

HBITMAP CreateTopDownDib(int width, int height, uint32_t** pixels)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // negative: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // With DIB_RGB_COLORS the device context is not looked at.
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && !bits) {
        (void)DeleteObject(section);
        section = nullptr;
    }
    *pixels = section ? static_cast<uint32_t*>(bits) : nullptr;
    return section;
}
