#pragma once
#include <cstdint>

#include "engine/Step.h"
#include "graphics/Colors.h"

class TCanvas;
class TImage;

// The picture as the stars see it while they are drawn, read once for a whole
// frame rather than once for every star. The image's size bounds their flight
// and scales their discs; the bitmap, which is smaller until the field has
// been resized, takes their pixels. Valid while the bitmap keeps its size.
struct TStarPicture {
    explicit TStarPicture(TImage* image);

    int32_t Width = 0; // the image's
    int32_t Height = 0;
    int64_t Diagonal2 = 0; // Width^2 + Height^2
    // The bitmap's canvas, its rows one after another, and its size; null and
    // 0 x 0 while the image has no picture.
    TCanvas* Canvas = nullptr;
    uint32_t* Pixels = nullptr;
    int32_t PixelsWidth = 0;
    int32_t PixelsHeight = 0;
};

// One star: born near the centre of the picture, heading away from it, painted
// as a pixel and later as a growing disc, born again when it leaves.
class TStar {
public:
    // Re-seeds the colour generator from the clock, then gives the star its
    // birth point in `picture`.
    explicit TStar(const TStarPicture& picture);

    void Respawn(const TStarPicture& picture);
    void Move(const TStarPicture& picture);
    void Draw(const TStarPicture& picture);
    void SetColored(const bool& on) { Colored = on; }
    void SetRotating(const bool& on) { Rotating = on; }

    // Read access for tests and the field.
    int GetX() const { return X; }
    int GetY() const { return Y; }
    int GetX0() const { return X0; }
    int GetY0() const { return Y0; }
    double GetAngle() const { return Angle; }
    TColor GetColor() const { return Color; }
    bool IsColored() const { return Colored; }
    bool IsRotating() const { return Rotating; }
    // Only for tests: put the star at a known state.
    void Place(int x, int y, int x0, int y0, double angle, TColor color);

    // Draw on every star from `first` to before `last`, in that order: a
    // frame's loop, beside Draw so that the two compile as one.
    static void DrawAll(TStar* first, TStar* last, const TStarPicture& picture);

private:
    bool Colored = false;
    bool Rotating = false;
    TColor Color = 0;
    int32_t X = 0;
    int32_t X0 = 0;
    int32_t Y = 0;
    int32_t Y0 = 0;
    double Angle = 0.0;

    // The step for the current heading, valid while the heading stays in
    // [StepFrom, StepUntil); an empty range makes Move work it out afresh.
    TStep Step{0, 0};
    double StepFrom = 0.0;
    double StepUntil = 0.0;
};
