#pragma once
// Finds what to send the X server so that a window showing the last frame
// shows the new one. The star field clears its picture to black and paints
// its stars on it, so a pixel can differ between two frames only where one of
// them is not black. The picture is cut into bands of tiles; a tile black in
// both frames needs nothing, and a band or a run of bands with none of the
// other kind is not sent at all.
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Colors.h"

class TChangeFinder {
public:
    static constexpr int TileWidth = 32;
    static constexpr int TileHeight = 16;

    // Called with each stretch of a band to send, right after the band was
    // looked at, while its rows are still in the cache.
    using TCopy = std::function<void(const TRect&)>;

    // A new picture size: the next frame is sent whole.
    void Resize(int width, int height);
    // The window lost what it showed (exposed, or drawn over): send it whole.
    void Invalidate() { SendAll = true; }
    // Something else was drawn over this rectangle of the window: send it again.
    void Touch(const TRect& r);

    // The rectangles to send for the frame just drawn in `bitmap`, which has
    // the size given to Resize; `copy` sees the same area band by band.
    // Valid until the next call.
    const std::vector<TRect>& Find(TBitmap& bitmap, const TCopy& copy = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    void AddRun(int firstTile, int endTile, int top, int bottom, const TCopy& copy);

    // Frames sent whole without looking, at most, once every band changed.
    static constexpr int kLookAgainEvery = 25;

    int FWidth = 0;
    int FHeight = 0;
    int Columns = 0;
    int Bands = 0;
    bool SendAll = true;
    bool Dense = false;
    int FramesUnseen = 0;
    // Per tile: lit in the last frame sent, and touched since.
    std::vector<uint8_t> Lit;
    std::vector<uint8_t> Touched;
    // Per column of the band being looked at: its pixels ORed together, lit
    // now, and to be sent.
    std::vector<uint32_t> BandAny;
    std::vector<uint8_t> BandLit;
    std::vector<uint8_t> BandChanged;
    std::vector<TRect> Rects;
    // Rectangles that end at the top of the band being looked at, and those
    // that end at its bottom.
    std::vector<size_t> RectsAbove;
    std::vector<size_t> RectsBelow;
};
