#pragma once
// The star field on plain pixels: its stars, the two display modes, and the
// frame. It knows no window, image, canvas or file: a front end gives it the
// size of its picture, the settings and, once a frame, the surface to draw on.
//
// A frame leaves exactly the picture that clearing it to black and painting
// every star would, but gets there for less: it erases only the pixels the
// previous frame painted, unless clearing the whole picture is cheaper or the
// picture may hold something else (see Invalidate). It reports what changed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SaverRules.h"
#include "engine/Settings.h"
#include "engine/TStar.h"
#include "framework/graphics/ChangedArea.h"
#include "framework/graphics/PixelView.h"

class TStarField {
public:
    // FStars born in a picture of width x height. Raises std::length_error
    // when the settings' count cannot be shown.
    TStarField(const TSettings& settings, int width, int height);
    TStarField(const TStarField&) = delete;
    TStarField& operator=(const TStarField&) = delete;

    // The picture the stars fly in, for the stars born from now on and the
    // steps they take; the stars stay where they are.
    void SetSize(int width, int height);
    // A new picture: every star is born anew in it, and the next frame clears
    // it whole, whatever memory it is drawn on. A front end that makes new
    // memory for the new size may be handed an address it had before.
    void Resize(int width, int height);

    void SetColored(bool on);
    void SetRotating(bool on);
    // Replaces every star by `count` new ones, also for the same count. The
    // old stars go first, memory and all; a count that cannot be shown then
    // raises std::length_error and leaves no star.
    void SetStarCount(int32_t count);
    bool IsColored() const { return FColored; }
    bool IsRotating() const { return FRotating; }
    int32_t StarCount() const { return int32_t(FStars.size()); }
    TSettings Settings() const { return {FColored, FRotating, StarCount()}; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Something else drew on the surface or it lost its pixels (an expose, a
    // text over the picture): the next frame clears it whole.
    void Invalidate() { FMustClear = true; }

    // For a front end that draws on `count` buffers in turn, each shown while
    // the next is drawn: the field remembers what it painted on each, so a
    // frame erases on its buffer what that buffer holds (the frame before
    // last, with two) instead of clearing it whole, and reports what differs
    // from the buffer shown before. One by default; a surface the field does
    // not remember is cleared whole. Forgets all.
    void RememberSurfaces(int count);

    // One frame on `surface`: what the field painted there last erased, then
    // every star painted and stepped, index 0 first. A surface the field does
    // not remember (new memory, size or layout) is cleared whole. Returns
    // where the picture differs from the last frame's, on whichever surface
    // that was drawn (what a compositor is told of a new buffer), valid until
    // the next frame.
    const TChangedArea& DrawFrame(const TPixelView& surface);
    // Paints and steps every star on the surface as it is, without erasing:
    // a frame without its first half. The next frame clears whole.
    void DrawStars(const TPixelView& surface);

    // How the changed area is cut up; the front end sets what its screen
    // sends cheapest.
    TChangedArea& Changes() { return FChanges; }

    // For tests: the stars in drawing order.
    const std::vector<TStar>& GetStars() const { return FStars; }

private:
    TStarSpace Picture(const TPixelView& surface) const { return TStarSpace(FWidth, FHeight, surface); }

    bool FColored = true;
    bool FRotating = true;
    int FWidth = 0;
    int FHeight = 0;
    // One block: a frame walks them in order.
    std::vector<TStar> FStars;

    // What the last frame on a surface painted there, one rectangle a star;
    // the frame being drawn fills FPainting, then it swaps with its surface's.
    struct TPaintedOn {
        TPixelView Surface;
        std::vector<TRect> Rects;
        // Erasing Rects, in cache lines touched.
        int64_t EraseCost = 0;
        // The frame that drew there: the oldest makes room for a new surface.
        uint64_t Frame = 0;
    };
    std::vector<TPaintedOn> FRemembered = std::vector<TPaintedOn>(1);
    std::vector<TRect> FPainting;
    uint64_t FFrames = 0;
    bool FMustClear = true;
    TChangedArea FChanges;
};
