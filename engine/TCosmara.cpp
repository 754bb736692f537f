#include "engine/TCosmara.h"

#include <stdexcept>
#include <string>

#include "graphics/Image.h"

TCosmara::TCosmara(TImage* image) : Image(image) { LoadSettings(); }

TCosmara::TCosmara(TImage* image, const TSettings& settings) : Image(image) { Apply(settings); }

TCosmara::~TCosmara() = default;

void TCosmara::Apply(const TSettings& settings)
{
    Colored = settings.Colored;
    Rotating = settings.Rotating;
    SetStarCount(settings.StarCount);
}

void TCosmara::DrawFrame()
{
    TCanvas* canvas = Image->Canvas();
    canvas->Brush.Color = clBlack;
    canvas->FillRect(Image->ClientRect());
    DrawStars();
}

void TCosmara::DrawStars()
{
    TStar::DrawAll(Stars.data(), Stars.data() + Stars.size(), TStarPicture(Image));
}

void TCosmara::Resize()
{
    const int width = Image->Width();
    const int height = Image->Height();
    // A size whose picture could not be made is not asked for again: its
    // error has been shown once, and the picture stays black (the bitmap is
    // empty) until the size changes.
    if (width != UnmadeWidth || height != UnmadeHeight) {
        UnmadeWidth = -1;
        UnmadeHeight = -1;
        try {
            Image->Picture()->Bitmap()->SetSize(width, height);
        } catch (...) {
            UnmadeWidth = width;
            UnmadeHeight = height;
            throw;
        }
    }
    const TStarPicture picture(Image);
    for (TStar& star : Stars) star.Respawn(picture);
}

void TCosmara::SetColored(const bool& on)
{
    Colored = on;
    for (TStar& star : Stars) star.SetColored(Colored);
}

void TCosmara::SetRotating(const bool& on)
{
    Rotating = on;
    for (TStar& star : Stars) star.SetRotating(Rotating);
}

void TCosmara::SetStarCount(const int32_t& count)
{
    // The old stars go first, memory and all, also when the new count fails.
    Stars = std::vector<TStar>();
    // Taken as unsigned, so a negative count is a huge one and fails here too.
    const uint32_t wanted = uint32_t(count);
    if (wanted > MaxStars)
        throw std::length_error("Cannot show " + std::to_string(count) + " stars: the number must be from 0 to " +
                                std::to_string(MaxStars));
    // A failed allocation leaves the field empty.
    std::vector<TStar> stars;
    stars.reserve(wanted);
    const TStarPicture picture(Image);
    for (uint32_t i = 0; i < wanted; ++i) {
        stars.emplace_back(picture);
        stars.back().SetColored(Colored);
        stars.back().SetRotating(Rotating);
    }
    Stars = std::move(stars);
}
