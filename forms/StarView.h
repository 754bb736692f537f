#pragma once
// The star field as the saver, the preview and the settings dialog show it: a
// picture that fills its place, a timer that ticks every frame period, and
// the field, drawn on the picture at each tick and spread anew over each new
// size. The form makes the picture and the timer (they belong to its design),
// binds the timer to its own handler and calls the view from its event
// handlers.
#include <memory>

#include "engine/TCosmara.h"
#include "framework/ui/ImageControl.h"
#include "framework/ui/Timer.h"

class TStarView {
public:
    // Gives the form's picture and timer the layout and the pace of a view.
    void Place(TImageControl* image, TTimer* timer);

    TImageControl* Image = nullptr;
    TTimer* Timer = nullptr;
    // Null until the form makes it, and after making it failed: the picture
    // then stays black and the form goes on without stars.
    std::unique_ptr<TCosmara> Sky;

    // The field with the settings file's settings, or with the ones given.
    void MakeSky();
    void MakeSky(const TSettings& settings);
    void Resize();
    void DrawFrame();

    // None of the three forms shows the application's window, which would
    // give the program a task-bar button.
    static void HideApplicationWindow();
};
