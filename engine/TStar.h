#pragma once
#include <cstdint>

#include "engine/Step.h"
#include "graphics/Colors.h"

class TImage;

// One star: born near the centre of the picture, heading away from it, painted
// as a pixel and later as a growing disc, born again when it leaves.
class TStar {
public:
    explicit TStar(TImage* image);

    void Respawn();
    void Move();
    void Draw();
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

private:
    bool Colored = false;
    bool Rotating = false;
    TColor Color = 0;
    TImage* Image;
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
