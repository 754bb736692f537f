#include "engine/StarField.h"

#include <stdexcept>

namespace {
// An erased line is a cache miss, a cleared one part of a stream that the
// processor runs ahead of: a frame whose erasing would touch more than half
// as many lines as clearing clears the picture whole instead.
constexpr int64_t EraseShareOfClear = 2;

// Cache lines of 64 bytes that a rectangle's rows touch, at most.
int64_t LinesOf(const TRect& r) { return int64_t(r.Height()) * ((r.Width() >> 4) + 1); }
} // namespace

TStarField::TStarField(const TSettings& settings, int width, int height)
    : FColored(settings.Colored), FRotating(settings.Rotating), FWidth(width), FHeight(height)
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
    FMustClear = true;
    const TStarSpace picture = Picture(TPixelView{});
    for (TStar& star : FStars) star.Respawn(picture);
}

void TStarField::SetColored(bool on)
{
    FColored = on;
    for (TStar& star : FStars) star.SetColored(FColored);
}

void TStarField::SetRotating(bool on)
{
    FRotating = on;
    for (TStar& star : FStars) star.SetRotating(FRotating);
}

void TStarField::SetStarCount(int32_t count)
{
    // What the old stars painted is forgotten with them.
    FMustClear = true;
    FStars = std::vector<TStar>();
    for (TPaintedOn& on : FRemembered) on = TPaintedOn();
    FPainting = std::vector<TRect>();
    const std::string problem = StarCountProblem(count);
    if (!problem.empty()) throw std::length_error(problem);
    // A failed allocation leaves the field empty.
    std::vector<TStar> stars;
    stars.reserve(size_t(count));
    const TStarSpace picture = Picture(TPixelView{});
    for (int32_t i = 0; i < count; ++i) {
        stars.emplace_back(picture);
        stars.back().SetColored(FColored);
        stars.back().SetRotating(FRotating);
    }
    std::vector<TRect> painting(static_cast<size_t>(count));
    for (TPaintedOn& on : FRemembered) on.Rects.resize(size_t(count));
    FStars = std::move(stars);
    FPainting = std::move(painting);
}

void TStarField::RememberSurfaces(int count)
{
    FRemembered.resize(size_t(count < 1 ? 1 : count));
    for (TPaintedOn& on : FRemembered) {
        on = TPaintedOn();
        on.Rects.resize(FStars.size());
    }
    FMustClear = true;
}

const TChangedArea& TStarField::DrawFrame(const TPixelView& surface)
{
    TPaintedOn* on = nullptr;
    for (TPaintedOn& candidate : FRemembered)
        if (candidate.Surface.Pixels && candidate.Surface == surface) on = &candidate;
    if (FMustClear) {
        // What the other surfaces hold is not known either.
        for (TPaintedOn& other : FRemembered) other.Surface = TPixelView();
        on = nullptr;
    }
    const int64_t clearCost = (int64_t(surface.Width) * surface.Height) >> 4;
    const bool whole = !on || on->EraseCost * EraseShareOfClear > clearCost;
    if (!on) {
        on = &FRemembered.front();
        for (TPaintedOn& candidate : FRemembered)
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
        for (const TPaintedOn& last : FRemembered)
            if (last.Frame == FFrames)
                for (const TRect& r : last.Rects)
                    if (!r.Empty()) FChanges.Mark(r);
    }

    TStar::DrawAll(FStars.data(), FStars.data() + FStars.size(), Picture(surface), FPainting.data());
    int64_t eraseCost = 0;
    for (const TRect& r : FPainting) {
        if (r.Empty()) continue;
        eraseCost += LinesOf(r);
        FChanges.Mark(r);
    }
    FChanges.Finish();

    on->Rects.swap(FPainting);
    on->EraseCost = eraseCost;
    on->Surface = surface;
    on->Frame = ++FFrames;
    FMustClear = false;
    return FChanges;
}

void TStarField::DrawStars(const TPixelView& surface)
{
    TStar::DrawAll(FStars.data(), FStars.data() + FStars.size(), Picture(surface), FPainting.data());
    FMustClear = true;
}
