#pragma once
// What the window needs from the image after a frame: the area the star
// field changed; all of it when the window lost what it showed (a new window,
// an expose); and again what was drawn over the window itself since the last
// frame (the frame-rate text), which the image under it still holds.
#include <vector>

#include "graphics/ChangedArea.h"
#include "graphics/Rect.h"

class TSendList {
public:
    // A new image of this size: the next frame goes whole.
    void Resize(int width, int height);
    // The window lost what it showed: the next frame goes whole.
    void Exposed() { Whole = true; }
    // Something was drawn over this part of the window: the next frame puts
    // the image there again.
    void DrawnOver(const TRect& r);

    // The rectangles to send for the frame that changed `changed`, all inside
    // the image. Valid until the next call.
    const std::vector<TRect>& Rects(const TChangedArea& changed);

private:
    TRect Bounds{};
    bool Whole = true;
    TRect Over{};
    std::vector<TRect> Merged;
};
