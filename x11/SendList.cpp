/*
 * Gathers what must be sent besides the field's own changes, and hands it out once, with the next
 * frame.
 */
#include "x11/SendList.h"

#include <algorithm>

void TSendList::Resize(int width, int height)
{
    Bounds = Rect(0, 0, std::max(width, 0), std::max(height, 0));
    Whole = true;
    Over = TRect{};
}

void TSendList::DrawnOver(const TRect& r)
{
    const TRect inside = Intersect(r, Bounds);
    if (inside.Empty()) return;
    // One box around everything: (0,0,10,10) and (20,0,30,10) become (0,0,30,10).
    if (Over.Empty())
        Over = inside;
    else
        Over = Rect(std::min(Over.Left, inside.Left), std::min(Over.Top, inside.Top),
                    std::max(Over.Right, inside.Right), std::max(Over.Bottom, inside.Bottom));
}

const std::vector<TRect>& TSendList::Rects(const TChangedArea& changed)
{
    Merged.clear();
    const TRect over = Over;
    // Cleared even when the whole image goes, since that covers it.
    Over = TRect{};
    if (Whole || changed.Whole()) {
        Whole = false;
        if (!Bounds.Empty()) Merged.push_back(Bounds);
        return Merged;
    }
    if (over.Empty()) return changed.Rects();
    Merged = changed.Rects();
    Merged.push_back(over);
    return Merged;
}
