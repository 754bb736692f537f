#include "web/CanvasPicture.h"

#include <new>

namespace {
// An opaque pixel: a canvas shows what lies under a transparent one.
constexpr uint32_t Opaque = 0xFF000000;
} // namespace

TCanvasPicture::TCanvasPicture(const TSettings& settings) : FField(settings, 0, 0)
{
    // Each rectangle the page puts costs a call into the browser.
    FField.Changes().SetGrid(RequestGrid);
}

bool TCanvasPicture::Resize(int width, int height)
{
    Memory.reset();
    Surface = TPixelView{};
    if (width <= 0 || height <= 0) {
        FField.Resize(0, 0);
        return true;
    }
    Memory.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (!Memory) {
        FField.Resize(0, 0);
        return false;
    }
    Surface = TPixelView{Memory.get(), width, height, width, Opaque, TChannelOrder::RedFirst};
    FField.Resize(width, height);
    return true;
}

const TChangedArea& TCanvasPicture::DrawFrame() { return FField.DrawFrame(Surface); }
