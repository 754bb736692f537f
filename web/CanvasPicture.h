#pragma once
// The web page's star field and the picture it draws: plain memory in the
// layout of a canvas's ImageData (rows of pixels, red byte first, opaque), so
// that the canvas reads the frames straight from it with no pass over them.
#include <cstdint>
#include <memory>

#include "engine/StarField.h"

class TCanvasPicture {
public:
    // The stars in a picture of no size until the first Resize. Raises
    // std::length_error for a count the field cannot show.
    explicit TCanvasPicture(const TSettings& settings);

    // A picture of width x height device pixels, every star born anew in it.
    // False when there is no memory for it: then there is no picture.
    bool Resize(int width, int height);
    // One frame; the rectangles it changed, or Whole().
    const TChangedArea& DrawFrame();

    TStarField& Field() { return FField; }
    // Rows of width pixels, 4 bytes each: red, green, blue, opacity.
    const uint32_t* Pixels() const { return Memory.get(); }

private:
    TStarField FField;
    std::unique_ptr<uint32_t[]> Memory;
    TPixelView Surface;
};
