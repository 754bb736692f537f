#pragma once
// The web page's star field: its picture in plain memory that the page's
// canvas reads straight from, red byte first and opaque as a canvas takes its
// pixels, so that no pass over the picture is needed to show a frame.
#include <cstdint>
#include <memory>

#include "engine/StarField.h"

class TPage {
public:
    // The stars in a picture of no size until the first Resize. Raises
    // std::length_error for a count the field cannot show.
    explicit TPage(const TSettings& settings);

    // A picture of width x height device pixels, every star born anew in it.
    // False when there is no memory for it: the page keeps no picture then.
    bool Resize(int width, int height);
    // One frame; the rectangles it changed, or Whole().
    const TChangedArea& DrawFrame();

    TStarField& Field() { return FField; }
    // Rows of Width() pixels, 4 bytes each: red, green, blue, opacity.
    const uint32_t* Pixels() const { return Memory.get(); }

private:
    TStarField FField;
    std::unique_ptr<uint32_t[]> Memory;
    TPixelView Surface;
};
