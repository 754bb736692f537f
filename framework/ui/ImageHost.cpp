#include "framework/ui/ImageHost.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "framework/graphics/RepaintBands.h"
#include "framework/graphics/ScopedGdi_win.h"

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
        const RECT rect =
            ToRECT(Rect(image->Left(), image->Top(), image->Left() + image->Width(), image->Top() + image->Height()));
        (void)InvalidateRect(window, &rect, FALSE);
    };
    // One request a frame: every InvalidateRect is a request to the server,
    // and a dense field changes hundreds of rectangles. They go as one region
    // of at most RepaintMostRects rectangles that hold them and little more:
    // the update region is what the paint copies, and a bounding box of a
    // field spread over the screen is the whole screen. The buffers are kept
    // from frame to frame.
    image->OnInvalidateRects = [&window, image, bands = TRepaintBands(RepaintMostRects, RepaintBandHeight),
                                buffer = std::vector<RECT>()](const std::vector<TRect>& parts) mutable {
        if (!window) return;
        const std::vector<TRect>& merged = bands.Merge(parts);
        constexpr size_t header = (sizeof(RGNDATAHEADER) + sizeof(RECT) - 1) / sizeof(RECT);
        buffer.resize(header + merged.size());
        RECT* rects = buffer.data() + header;
        RECT bounds = ToRECT(merged.front());
        for (size_t i = 0; i < merged.size(); ++i) {
            const RECT r = ToRECT(merged[i]);
            rects[i] = r;
            bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                      std::max(bounds.bottom, r.bottom)};
        }
        RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
        data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(merged.size()), DWORD(merged.size() * sizeof(RECT)),
                     bounds};
        const TGdiObject<HRGN> region(ExtCreateRegion(nullptr, DWORD(buffer.size() * sizeof(RECT)), data));
        if (!region.Get()) {
            // Without a region the image's whole rectangle is repainted.
            image->OnInvalidate();
            return;
        }
        (void)OffsetRgn(region.Get(), image->Left(), image->Top());
        (void)InvalidateRgn(window, region.Get(), FALSE);
    };
    return image;
}

void BlitHostedImages(HDC dc, TImageList& images)
{
    // Only what the paint must cover is copied: after a frame of a few stars
    // that is the few rectangles it changed, which the clip box holds.
    RECT clip;
    const int region = GetClipBox(dc, &clip);
    const TRect wanted =
        region == ERROR ? Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX) : Rect(clip.left, clip.top, clip.right, clip.bottom);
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
