#pragma once
// An image placed on a window: the portable picture, and what the window adds
// to it: alignment, the mouse pointer over it, mouse events, and repainting
// what changed of the picture.
#include "framework/system/Win32.h"

#include <functional>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/ui/Input.h"

enum TAlign { alNone, alClient };

class TImageControl : public TImage {
public:
    TImageControl();

    TAlign Align = alNone;
    TCursor Cursor = crDefault;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

    // Set by the window that shows the image: asked to repaint the image's
    // rectangle. Called at most once until Painted() says it was shown, so a
    // frame of many drawings asks once.
    std::function<void()> OnInvalidate;
    // Set by the window too: asked to repaint parts of the image, in the
    // image's coordinates and inside it. A frame drawn straight on the pixels
    // asks once for the rectangles it changed; without this event, or while
    // the whole image waits to be shown, the whole image is asked for.
    std::function<void(const std::vector<TRect>&)> OnInvalidateRects;
    void Painted() { FInvalidated = false; }

private:
    void Invalidate();
    void InvalidateParts(const std::vector<TRect>& rects);

    bool FInvalidated = false;
    std::vector<TRect> FParts; // kept between frames: a frame allocates nothing
};
