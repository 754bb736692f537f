#pragma once
// The picture that a window shows: a bitmap held by a TPicture, drawn unscaled
// at the top-left corner of a rectangle of the window. The image knows nothing
// of the window; it only tells when what it shows has changed.
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/Bitmap.h"
#include "framework/system/Classes.h"

class TPicture {
public:
    // Made on first use.
    TBitmap* Bitmap();
    bool Empty() const { return !FBitmap; }
    // Called after every drawing on the bitmap's canvas.
    std::function<void()> OnChange;

private:
    std::unique_ptr<TBitmap> FBitmap;
};

class TImage : public TObject {
public:
    TImage();
    // Its picture reports to it by address.
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }
    TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }
    void SetBounds(int left, int top, int width, int height);

    TPicture* Picture() { return &FPicture; }
    // The canvas of the picture's bitmap; an image without a picture gets a
    // bitmap of its own size first.
    TCanvas* Canvas();

    // Called when the picture was drawn on and when the image was moved or
    // sized: what it shows has changed.
    std::function<void()> OnChange;

    // Whoever draws on the bitmap's pixels directly says so here, once for
    // all its drawing, with the rectangles of the bitmap it changed.
    void PictureChanged(const std::vector<TRect>& rects);
    // Told of such changes with their rectangles; without it, OnChange is.
    std::function<void(const std::vector<TRect>&)> OnPictureChange;

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }

    TRect FBounds;
    TPicture FPicture;
};
