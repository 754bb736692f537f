#pragma once
// What the window needs from the image after a frame: the area the star
// field changed; all of it when the window lost what it showed (a new window,
// an expose); and what else changed in the image or on the window since the
// last frame (the frame-rate text), which the field does not report.
#include <vector>

#include "framework/graphics/ChangedArea.h"
#include "framework/graphics/Rect.h"

class TSendList {
public:
    // A new image of this size: the next frame goes whole.
    void Resize(int width, int height);
    // The window lost what it showed: the next frame goes whole.
    void Exposed() { FWhole = true; }
    // This part of the image changed besides the star field's frame, or
    // something was drawn over it on the window: the next frame sends it.
    void DrawnOver(const TRect& r);

    // The rectangles to send for the frame that changed `changed`, all inside
    // the image. Valid until the next call.
    const std::vector<TRect>& Rects(const TChangedArea& changed);

private:
    TRect FBounds{};
    bool FWhole = true;
    TRect FOver{};
    std::vector<TRect> FMerged;
};
