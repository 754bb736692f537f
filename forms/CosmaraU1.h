#pragma once
// The full-screen saver: black, borderless, maximised and topmost, the star
// field drawn every frame period, closed by the input that ends a saver (the
// first key or mouse button, or the eleventh mouse move: engine/SaverRules.h).
// The main form covers the primary monitor; every other monitor gets a window
// of its own, with a star field of its own made with the main form's settings.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/SaverRules.h"
#include "engine/TCosmara.h"
#include "forms/StarView.h"
#include "framework/ui/Forms.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);
    // The window for one more monitor, given in virtual-screen coordinates.
    TForm1(TForm1* main, const TRect& monitor);

    // The picture, the timer and the star field, shown as the other forms show them.
    TStarView View;
    TTimer* Timer1;
    TImageControl* Image1;
    std::unique_ptr<TCosmara>& Sky = View.Sky;
    // The input the saver's windows have had since it started, over every
    // monitor together: counted on the main form.
    TSaverEnding Ending;
    // Mouse-move events among them.
    const int& MouseMoves = Ending.Moves();
    // The windows on the other monitors, made and ended through the
    // application like every other form; listed on the main form.
    std::vector<TForm1*> Others;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Timer1Timer(TObject* sender);
    void SaverWndProc(TMessage& message);

    // Covers the monitors given (virtual-screen rectangles, as the system
    // lists them): the main form, once shown, moves onto the primary one;
    // windows whose monitor is gone close, and each uncovered monitor gets a
    // new window. A window that cannot be made or shown ends the saver, as
    // input would. Asked for again while it runs (an error box of a window
    // it makes runs a message loop), it runs once more after. Called on the
    // main form only.
    void LayOut(const std::vector<TRect>& monitors);
    // The system's monitors now.
    static std::vector<TRect> Monitors();

private:
    void Design();
    TForm1& Main() { return FMain ? *FMain : *this; }
    // Counts the input on the main form and closes it once that ends the saver.
    void Take(TSaverInput input);
    void PlaceWindows(const std::vector<TRect>& monitors);

    TForm1* FMain = nullptr; // null on the main form
    // On the main form: handlers of the saver's windows now running, a
    // layout running, and a layout asked for while either was.
    int FHandling = 0;
    bool FLayingOut = false;
    bool FLayoutWanted = false;
};

extern TForm1* Form1;
