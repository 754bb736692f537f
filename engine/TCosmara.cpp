#include "engine/TCosmara.h"

#include <algorithm>

#include "graphics/Image.h"

TStarSpace StarSpaceOf(TImage* image)
{
    TSurface surface;
    // Looking must not make a picture: the image's first canvas use sizes the
    // bitmap it makes to the image.
    TPicture* picture = image->Picture();
    if (!picture->Empty()) {
        TBitmap* bitmap = picture->Bitmap();
        // The memory is 32 bits per pixel already; saying so once a frame
        // stands for every pixel star.
        bitmap->SetPixelFormat(pf32bit);
        surface = bitmap->Surface();
        // A bitmap larger than the image (not yet resized) is drawn on only
        // where the image shows it.
        surface.Width = std::min(surface.Width, image->Width());
        surface.Height = std::min(surface.Height, image->Height());
    }
    return TStarSpace(image->Width(), image->Height(), surface);
}

TCosmara::TCosmara(TImage* image) : TCosmara(image, ReadSettings()) {}

TCosmara::TCosmara(TImage* image, const TSettings& settings)
    : Image(image), Field(settings, image->Width(), image->Height())
{
}

TCosmara::~TCosmara() = default;

void TCosmara::Apply(const TSettings& settings)
{
    Field.SetColored(settings.Colored);
    Field.SetRotating(settings.Rotating);
    SetStarCount(settings.StarCount);
}

TSurface TCosmara::DrawingSurface()
{
    // The first use of the canvas makes a picture of the image's size.
    TCanvas* canvas = Image->Canvas();
    if (canvas->DrawingCount() != DrawingCountSeen) Field.Invalidate();
    Field.SetSize(Image->Width(), Image->Height());
    return StarSpaceOf(Image).Surface;
}

void TCosmara::DrawFrame()
{
    const TChangedArea& changes = Field.DrawFrame(DrawingSurface());
    DrawingCountSeen = Image->Canvas()->DrawingCount();
    // Once a frame, however many stars were painted.
    Image->PictureChanged(changes.Rects());
}

void TCosmara::DrawStars()
{
    Field.DrawStars(DrawingSurface());
    DrawingCountSeen = Image->Canvas()->DrawingCount();
    const std::vector<TRect> all = {Image->ClientRect()};
    Image->PictureChanged(all);
}

void TCosmara::Resize()
{
    const int width = Image->Width();
    const int height = Image->Height();
    // A size whose picture could not be made is not asked for again: its
    // error has been shown once, and the picture stays black (the bitmap is
    // empty) until the size changes.
    if (width != RefusedWidth || height != RefusedHeight) {
        RefusedWidth = -1;
        RefusedHeight = -1;
        try {
            Image->Picture()->Bitmap()->SetSize(width, height);
        } catch (...) {
            RefusedWidth = width;
            RefusedHeight = height;
            throw;
        }
    }
    Field.Resize(width, height);
}

void TCosmara::SetColored(const bool& on) { Field.SetColored(on); }

void TCosmara::SetRotating(const bool& on) { Field.SetRotating(on); }

void TCosmara::SetStarCount(const int32_t& count)
{
    // New stars are born in the image as it is now.
    Field.SetSize(Image->Width(), Image->Height());
    Field.SetStarCount(count);
}
