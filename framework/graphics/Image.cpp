/*
 * Passes change notices from the bitmap's canvas through the picture to the image's OnChange;
 * pixels drawn directly are reported through PictureChanged instead.
 */
#include "framework/graphics/Image.h"

TBitmap* TPicture::Bitmap()
{
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        // Reads the picture's OnChange at each call, so a handler set after the bitmap was made
        // still gets told.
        FBitmap->Canvas()->OnChange = [this] {
            if (OnChange) OnChange();
        };
    }
    return FBitmap.get();
}

TImage::TImage()
{
    FPicture.OnChange = [this] { Changed(); };
}

void TImage::SetBounds(int left, int top, int width, int height)
{
    FBounds = Rect(left, top, left + (width < 0 ? 0 : width), top + (height < 0 ? 0 : height));
    Changed();
}

TCanvas* TImage::Canvas()
{
    if (FPicture.Empty()) FPicture.Bitmap()->SetSize(Width(), Height());
    return FPicture.Bitmap()->Canvas();
}

void TImage::PictureChanged(const std::vector<TRect>& rects)
{
    if (rects.empty()) return;
    if (OnPictureChange)
        OnPictureChange(rects);
    else
        Changed();
}
