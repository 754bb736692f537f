#pragma once
// The full-screen saver: black, borderless, maximised and topmost, the star
// field drawn every 40 ms, closed by the first key, mouse button or the
// eleventh mouse move.
#include <memory>

#include "engine/TCosmara.h"
#include "ui/Forms.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TTimer* Timer1;
    TImage* Image1;
    std::unique_ptr<TCosmara> Sky;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void Image1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
    void Timer1Timer(TObject* sender);
};

extern TForm1* Form1;
