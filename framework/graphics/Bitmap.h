#pragma once
// A 32-bit top-down bitmap. Natively its pixels are plain memory; on Windows
// they live in a DIB section selected into a memory DC, so GDI text and direct
// row writes share them.
#include <cstdint>
#include <memory>

#include "framework/graphics/Canvas.h"
#include "framework/graphics/PixelView.h"

// The field asks for pf32bit before it draws (TCosmara); pfDevice is what a bitmap
// says until then.
enum TPixelFormat { pfDevice, pf32bit };

// The platform's part of a bitmap: its pixel memory and whatever the platform
// keeps around it. Defined, made and freed in Bitmap_<platform>.cpp.
struct TBitmapMemory;
struct TBitmapMemoryFree {
    void operator()(TBitmapMemory* memory) const;
};

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new size gets new, black pixel memory. When there is no memory for
    // it, the bitmap is left 0 x 0 and the error passes to the caller.
    void SetSize(int width, int height);

    // The memory is 32 bits per pixel from the start; the format is recorded so
    // that callers can ask for it as they would elsewhere.
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format) { FPixelFormat = format; }

    // Row `row`, 0 at the top; raises EInvalidGraphicOperation out of range.
    // The library's row access, kept for its users; the program's frames draw through Surface().
    uint32_t* ScanLine(int row);

    // The pixels for drawing on them directly, after GDI's queued work;
    // valid while the bitmap keeps its size.
    TPixelView Surface()
    {
        FCanvas.FlushGdi();
        if (!FPixels) return TPixelView{};
        return TPixelView{FPixels, FWidth, FHeight, FWidth, 0};
    }

    TCanvas* Canvas() { return &FCanvas; }

    // On Windows the memory DC (an HDC) with the pixels selected, made on
    // demand; natively null, as nothing but the canvas draws there.
    void* DC();

private:
    // Platform part: pixel memory for a size whose sides are both above 0;
    // raises when there is none.
    void Allocate(int width, int height);
    void Release();

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    uint32_t* FPixels = nullptr;
    std::unique_ptr<TBitmapMemory, TBitmapMemoryFree> FMemory;
    TCanvas FCanvas{*this};
    friend class TCanvas;
};
