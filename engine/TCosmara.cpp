#include "engine/TCosmara.h"

#include <stdexcept>
#include <string>

#include "graphics/Image.h"

TCosmara::TCosmara(TImage* image) : Image(image) { LoadSettings(); }

TCosmara::TCosmara(TImage* image, const TSettings& settings)
    : Colored(settings.Colored), Rotating(settings.Rotating), Image(image)
{
    SetStarCount(settings.StarCount);
}

TCosmara::~TCosmara() = default;

void TCosmara::DrawFrame()
{
    TCanvas* canvas = Image->Canvas();
    canvas->Brush.Color = clBlack;
    canvas->FillRect(Image->ClientRect());
    for (auto& star : Stars) star->Draw();
}

void TCosmara::Resize()
{
    Image->Picture()->Bitmap()->SetSize(Image->Width(), Image->Height());
    for (auto& star : Stars) star->Respawn();
}

void TCosmara::SetColored(const bool& on)
{
    Colored = on;
    for (auto& star : Stars) star->SetColored(Colored);
}

void TCosmara::SetRotating(const bool& on)
{
    Rotating = on;
    for (auto& star : Stars) star->SetRotating(Rotating);
}

void TCosmara::SetStarCount(const int32_t& count)
{
    Stars.clear();
    // Taken as unsigned, so a negative count is a huge one and fails here too.
    const uint32_t wanted = uint32_t(count);
    if (wanted > MaxStars)
        throw std::length_error("Cannot show " + std::to_string(count) + " stars: the number must be from 0 to " +
                                std::to_string(MaxStars));
    try {
        Stars.resize(wanted);
        for (auto& slot : Stars) {
            slot = std::make_unique<TStar>(Image);
            slot->SetColored(Colored);
            slot->SetRotating(Rotating);
        }
    } catch (...) {
        // Out of memory half-way: keep no half-made field of empty slots.
        Stars.clear();
        throw;
    }
}
