#pragma once
// A 32-bit top-down bitmap. On Windows its pixels live in a DIB section
// selected into a memory DC, so GDI text and direct row writes share them;
// natively they are plain memory.
#include <cstdint>
#include <memory>

#include "Canvas.h"

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Changing a side makes new, black pixel memory.
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }
    void SetSize(int width, int height);

    // The memory is 32 bits per pixel from the start; the format is recorded so
    // that callers can ask for it as they would elsewhere.
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format) { FPixelFormat = format; }

    // Row `row`, 0 at the top; raises EInvalidGraphicOperation out of range.
    uint32_t* ScanLine(int row);
    // The same without a range check, for callers that have checked.
    uint32_t* Row(int row)
    {
        FCanvas.FlushGdi();
        return FPixels + size_t(row) * size_t(FWidth);
    }

    TCanvas* Canvas() { return &FCanvas; }

#ifdef _WIN32
    void* DC(); // memory DC with the DIB section selected (made on demand)
#endif

private:
    // Platform part: make or free pixel memory of the given size (both > 0).
    void Allocate(int width, int height);
    void Release();
    void FreeDC();

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    uint32_t* FPixels = nullptr;
#ifdef _WIN32
    void* FSection = nullptr; // HBITMAP
    void* FDC = nullptr;      // HDC
    void* FOldBitmap = nullptr;
#else
    std::unique_ptr<uint32_t[]> FMemory;
#endif
    TCanvas FCanvas{*this};
    friend class TCanvas;
};
