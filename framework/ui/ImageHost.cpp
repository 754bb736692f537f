#include "ui/ImageHost.h"

#include <algorithm>
#include <climits>

namespace {
RECT ToRECT(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
} // namespace

TImageControl* AddHostedImage(TImageList& images, const HWND& window)
{
    images.push_back(std::make_unique<TImageControl>());
    TImageControl* image = images.back().get();
    // No erase: the paint covers every pixel of the rectangle.
    image->OnInvalidate = [&window, image] {
        if (!window) return;
        const RECT rect = ToRECT(Rect(image->Left(), image->Top(), image->Left() + image->Width(),
                                      image->Top() + image->Height()));
        (void)InvalidateRect(window, &rect, FALSE);
    };
    image->OnInvalidateRect = [&window, image](const TRect& part) {
        if (!window) return;
        const RECT rect = ToRECT(Rect(image->Left() + part.Left, image->Top() + part.Top,
                                      image->Left() + part.Right, image->Top() + part.Bottom));
        (void)InvalidateRect(window, &rect, FALSE);
    };
    return image;
}

void BlitHostedImages(HDC dc, TImageList& images)
{
    // Only what the paint must cover is copied: after a frame of a few stars
    // that is the few rectangles it changed, which the clip box holds.
    RECT clip;
    const int region = GetClipBox(dc, &clip);
    const TRect wanted = region == ERROR ? Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)
                                         : Rect(clip.left, clip.top, clip.right, clip.bottom);
    for (auto& image : images) {
        image->Painted();
        if (image->Picture()->Empty()) continue;
        TBitmap* bitmap = image->Picture()->Bitmap();
        const TRect shown = Rect(image->Left(), image->Top(), image->Left() + std::min(bitmap->Width(), image->Width()),
                                 image->Top() + std::min(bitmap->Height(), image->Height()));
        if (shown.Empty()) continue;
        const TRect copied = Intersect(shown, wanted);
        // A failed blit leaves the old picture until the next frame.
        if (!copied.Empty())
            (void)BitBlt(dc, copied.Left, copied.Top, copied.Width(), copied.Height(), static_cast<HDC>(bitmap->DC()),
                         copied.Left - image->Left(), copied.Top - image->Top(), SRCCOPY);
        (void)ExcludeClipRect(dc, shown.Left, shown.Top, shown.Right, shown.Bottom);
    }
}
