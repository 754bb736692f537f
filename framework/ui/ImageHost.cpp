#include "ui/ImageHost.h"

#include <algorithm>

TImageControl* AddHostedImage(TImageList& images, const HWND& window)
{
    images.push_back(std::make_unique<TImageControl>());
    TImageControl* image = images.back().get();
    image->OnInvalidate = [&window, image] {
        if (!window) return;
        const RECT rect = {image->Left(), image->Top(), image->Left() + image->Width(), image->Top() + image->Height()};
        // No erase: the paint covers every pixel of the rectangle.
        (void)InvalidateRect(window, &rect, FALSE);
    };
    return image;
}

void BlitHostedImages(HDC dc, TImageList& images)
{
    for (auto& image : images) {
        image->Painted();
        if (image->Picture()->Empty()) continue;
        TBitmap* bitmap = image->Picture()->Bitmap();
        const int width = std::min(bitmap->Width(), image->Width());
        const int height = std::min(bitmap->Height(), image->Height());
        if (width <= 0 || height <= 0) continue;
        // A failed blit leaves the old picture until the next frame.
        (void)BitBlt(dc, image->Left(), image->Top(), width, height, static_cast<HDC>(bitmap->DC()), 0, 0, SRCCOPY);
        (void)ExcludeClipRect(dc, image->Left(), image->Top(), image->Left() + width, image->Top() + height);
    }
}
