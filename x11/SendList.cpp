/*
 * Collects the areas to resend between frames and merges them with the field's changes; Rects
 * clears what it collected, so call it once per frame.
 */
#include "x11/SendList.h"

#include <algorithm>

void TSendList::Resize(int width, int height)
{
    FBounds = Rect(0, 0, std::max(width, 0), std::max(height, 0));
    FWhole = true;
    FOver = TRect{};
}

void TSendList::DrawnOver(const TRect& r)
{
    const TRect inside = Intersect(r, FBounds);
    if (inside.Empty()) return;
    // One bounding box is kept, gaps included: (0,0,10,10) and (20,0,30,10) give (0,0,30,10).
    if (FOver.Empty())
        FOver = inside;
    else
        FOver = Rect(std::min(FOver.Left, inside.Left), std::min(FOver.Top, inside.Top),
                    std::max(FOver.Right, inside.Right), std::max(FOver.Bottom, inside.Bottom));
}

const std::vector<TRect>& TSendList::Rects(const TChangedArea& changed)
{
    FMerged.clear();
    // Taken and cleared before the whole-image return, because that frame covers it too.
    const TRect over = FOver;
    FOver = TRect{};
    if (FWhole || changed.Whole()) {
        FWhole = false;
        if (!FBounds.Empty()) FMerged.push_back(FBounds);
        return FMerged;
    }
    if (over.Empty()) return changed.Rects();
    FMerged = changed.Rects();
    FMerged.push_back(over);
    return FMerged;
}
