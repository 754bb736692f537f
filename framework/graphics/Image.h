#pragma once
// The picture that a window shows: a bitmap held by a TPicture, drawn unscaled
// at the top-left corner of a rectangle of the window. The image itself has no
// window; the window that contains it paints it and feeds it mouse events.
#include <functional>
#include <memory>

#include "Bitmap.h"
#include "../system/Classes.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int, int)>;

enum TAlign { alNone, alClient };
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crHandPoint = -21;

class TPicture {
public:
    // Made on first use.
    TBitmap* Bitmap();
    bool Empty() const { return !FBitmap; }
    std::function<void()> OnChange;

private:
    std::unique_ptr<TBitmap> FBitmap;
};

class TImage : public TObject {
public:
    TImage();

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

    TAlign Align = alNone;
    TCursor Cursor = crDefault;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

    // Set by the window that shows the image: asked to repaint the image's
    // rectangle. Called at most once until Painted() says it was shown.
    std::function<void()> OnInvalidate;
    void Invalidate();
    void Painted() { FInvalidated = false; }

private:
    TRect FBounds;
    TPicture FPicture;
    bool FInvalidated = false;
};
