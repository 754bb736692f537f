#include "engine/StarField.h"

#include <stdexcept>

namespace {
// An erased line is a cache miss, a cleared one part of a stream that the
// processor runs ahead of: a frame whose erasing would touch more than half
// as many lines as clearing clears the picture whole instead.
constexpr int64_t kEraseShareOfClear = 2;

// Cache lines of 64 bytes that a rectangle's rows touch, at most.
int64_t LinesOf(const TRect& r) { return int64_t(r.Height()) * ((r.Width() >> 4) + 1); }
} // namespace

TStarField::TStarField(const TSettings& settings, int width, int height)
    : Colored(settings.Colored), Rotating(settings.Rotating), FWidth(width), FHeight(height)
{
    SetStarCount(settings.StarCount);
}

void TStarField::SetSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
}

void TStarField::Resize(int width, int height)
{
    SetSize(width, height);
    MustClear = true;
    const TStarSpace picture = Picture(TPixelView{});
    for (TStar& star : Stars) star.Respawn(picture);
}

void TStarField::SetColored(bool on)
{
    Colored = on;
    for (TStar& star : Stars) star.SetColored(Colored);
}

void TStarField::SetRotating(bool on)
{
    Rotating = on;
    for (TStar& star : Stars) star.SetRotating(Rotating);
}

void TStarField::SetStarCount(int32_t count)
{
    // What the old stars painted is forgotten with them.
    MustClear = true;
    Stars = std::vector<TStar>();
    for (TPaintedOn& on : Remembered) on = TPaintedOn();
    Painting = std::vector<TRect>();
    const std::string problem = StarCountProblem(count);
    if (!problem.empty()) throw std::length_error(problem);
    // A failed allocation leaves the field empty.
    std::vector<TStar> stars;
    stars.reserve(size_t(count));
    const TStarSpace picture = Picture(TPixelView{});
    for (int32_t i = 0; i < count; ++i) {
        stars.emplace_back(picture);
        stars.back().SetColored(Colored);
        stars.back().SetRotating(Rotating);
    }
    std::vector<TRect> painting(static_cast<size_t>(count));
    for (TPaintedOn& on : Remembered) on.Rects.resize(size_t(count));
    Stars = std::move(stars);
    Painting = std::move(painting);
}

void TStarField::RememberSurfaces(int count)
{
    Remembered.resize(size_t(count < 1 ? 1 : count));
    for (TPaintedOn& on : Remembered) {
        on = TPaintedOn();
        on.Rects.resize(Stars.size());
    }
    MustClear = true;
}

const TChangedArea& TStarField::DrawFrame(const TPixelView& surface)
{
    TPaintedOn* on = nullptr;
    for (TPaintedOn& candidate : Remembered)
        if (candidate.Surface.Pixels && candidate.Surface == surface) on = &candidate;
    if (MustClear) {
        // What the other surfaces hold is not known either.
        for (TPaintedOn& other : Remembered) other.Surface = TPixelView();
        on = nullptr;
    }
    const int64_t clearCost = (int64_t(surface.Width) * surface.Height) >> 4;
    const bool whole = !on || on->EraseCost * kEraseShareOfClear > clearCost;
    if (!on) {
        on = &Remembered.front();
        for (TPaintedOn& candidate : Remembered)
            if (candidate.Frame < on->Frame) on = &candidate;
    }
    FChanges.Begin(surface.Width, surface.Height);
    if (whole) {
        FillRect(surface, surface.Bounds(), 0);
        FChanges.MarkWhole();
    } else {
        for (const TRect& r : on->Rects) {
            if (r.Empty()) continue;
            if (r.Width() == 1 && r.Height() == 1)
                surface.Row(r.Top)[r.Left] = surface.Alpha;
            else
                FillRect(surface, r, 0);
        }
        // The picture differs from the last frame's where that frame painted,
        // on whichever surface it was drawn: on this one, that is what was
        // just erased; on another, what this one held is older and black now
        // in both.
        for (const TPaintedOn& last : Remembered)
            if (last.Frame == Frames)
                for (const TRect& r : last.Rects)
                    if (!r.Empty()) FChanges.Mark(r);
    }

    TStar::DrawAll(Stars.data(), Stars.data() + Stars.size(), Picture(surface), Painting.data());
    int64_t eraseCost = 0;
    for (const TRect& r : Painting) {
        if (r.Empty()) continue;
        eraseCost += LinesOf(r);
        FChanges.Mark(r);
    }
    FChanges.Finish();

    on->Rects.swap(Painting);
    on->EraseCost = eraseCost;
    on->Surface = surface;
    on->Frame = ++Frames;
    MustClear = false;
    return FChanges;
}

void TStarField::DrawStars(const TPixelView& surface)
{
    TStar::DrawAll(Stars.data(), Stars.data() + Stars.size(), Picture(surface), Painting.data());
    MustClear = true;
}
