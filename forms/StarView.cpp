/*
 * Ties a form's picture and timer to a star field: Place has to come first, since both MakeSky
 * calls hand Image to the field, and resizing or drawing does nothing while there is no field.
 */
#include "forms/StarView.h"

#include "engine/SaverRules.h"
#include "framework/ui/Application.h"

void TStarView::Place(TImageControl* image, TTimer* timer)
{
    Image = image;
    Timer = timer;
    Image->Align = alClient;
    Timer->SetInterval(FramePeriodMilliseconds);
}

void TStarView::MakeSky() { Sky = std::make_unique<TCosmara>(Image); }

void TStarView::MakeSky(const TSettings& settings) { Sky = std::make_unique<TCosmara>(Image, settings); }

void TStarView::Resize()
{
    if (Sky) Sky->Resize();
}

void TStarView::DrawFrame()
{
    if (Sky) Sky->DrawFrame();
}

void TStarView::HideApplicationWindow()
{
    (void)ShowWindow(Application->Handle(), SW_HIDE); // returns the previous state, not success
}
