#include "framework/ui/ImageControl.h"

TImageControl::TImageControl()
{
    OnChange = [this] { Invalidate(); };
    OnPictureChange = [this](const std::vector<TRect>& rects) { InvalidateParts(rects); };
}

void TImageControl::Invalidate()
{
    if (FInvalidated || !OnInvalidate) return;
    FInvalidated = true;
    OnInvalidate();
}

void TImageControl::InvalidateParts(const std::vector<TRect>& rects)
{
    if (FInvalidated) return;
    if (!OnInvalidateRects) {
        Invalidate();
        return;
    }
    // The bitmap may be larger than the image (not yet resized): only what
    // the image shows of it is repainted.
    FParts.clear();
    for (const TRect& r : rects) {
        const TRect shown = Intersect(r, ClientRect());
        if (!shown.Empty()) FParts.push_back(shown);
    }
    if (!FParts.empty()) OnInvalidateRects(FParts);
}
