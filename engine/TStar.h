#pragma once
#include <cstdint>

#include "engine/Step.h"
#include "framework/graphics/Colors.h"
#include "framework/graphics/PixelView.h"

// The picture as the stars see it while they are drawn, read once for a whole
// frame rather than once for every star. Its size bounds their flight and
// scales their discs; the surface takes their pixels and may be smaller (a
// window's picture not yet resized) or have none.
struct TStarSpace {
    TStarSpace(int32_t width, int32_t height, const TPixelView& surface = TPixelView{});

    int32_t Width = 0;
    int32_t Height = 0;
    int64_t Diagonal2 = 0; // Width^2 + Height^2
    TPixelView Surface;
};

// One star: born near the centre of the picture, heading away from it, painted
// as a pixel and later as a growing disc, born again when it leaves.
class TStar {
public:
    // Re-seeds the colour generator from the clock, then gives the star its
    // birth point in `picture`.
    explicit TStar(const TStarSpace& picture);

    void Respawn(const TStarSpace& picture);
    void Move(const TStarSpace& picture);
    // Paints the star where it is and returns the pixels it covered, inside
    // the surface (empty when none).
    TRect Paint(const TStarSpace& picture) const;
    // Paints, then moves.
    void Draw(const TStarSpace& picture)
    {
        (void)Paint(picture);
        Move(picture);
    }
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

    // Draw on every star from `first` to before `last`, in that order, each
    // star's painted pixels going to `painted` (one rectangle a star): a
    // frame's loop, beside Draw so that the two compile as one.
    static void DrawAll(TStar* first, TStar* last, const TStarSpace& picture, TRect* painted);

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
