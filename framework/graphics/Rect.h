#pragma once
// A rectangle of pixels: Left and Top inside it, Right and Bottom just outside.
#include <algorithm>

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // No pixel inside: also a rectangle whose sides are the wrong way round.
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect& other) const
    {
        return Left == other.Left && Top == other.Top && Right == other.Right && Bottom == other.Bottom;
    }
    bool operator!=(const TRect& other) const { return !(*this == other); }
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// The pixels in both; empty (and possibly with its sides the wrong way round)
// when they do not meet.
inline TRect Intersect(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}
