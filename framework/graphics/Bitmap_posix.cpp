// The native platform part: pixels are plain memory and nothing but the
// canvas's own code draws on them, so there is no device context, no GDI work
// to wait for and no text.
#include <memory>

#include "framework/graphics/Bitmap.h"

struct TBitmapMemory {
    std::unique_ptr<uint32_t[]> Pixels;
};

void TBitmapMemoryFree::operator()(TBitmapMemory* memory) const { delete memory; }

void TBitmap::Allocate(int width, int height)
{
    if (!FMemory) FMemory.reset(new TBitmapMemory);
    FMemory->Pixels.reset(new uint32_t[size_t(width) * size_t(height)]());
    FPixels = FMemory->Pixels.get();
}

void TBitmap::Release()
{
    if (FMemory) FMemory->Pixels.reset();
    FPixels = nullptr;
}

void* TBitmap::DC() { return nullptr; }

void* TCanvas::Handle() { return nullptr; }

void TCanvas::TextOut(int, int, const std::wstring&) {}

void TCanvas::FlushGdiNow() { FGdiPending = false; }
