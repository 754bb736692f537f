#include "forms/CosmaraU1.h"

#include <cstdint>

#include "ui/Application.h"

TForm1* Form1 = nullptr;

namespace {
// Mouse-move events over the image since the program started.
int32_t MouseMoves = 0;
} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner, L"TForm1")
{
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    WindowState = wsMaximized;
    SetColor(clBlack);
    SetCaption(L"Form1");
    SetLeft(290);
    SetTop(158);
    SetClientWidth(536);
    SetClientHeight(343);
    Scaled = false;
    OnCreate = Method(this, &TForm1::FormCreate);
    OnDestroy = Method(this, &TForm1::FormDestroy);
    OnKeyDown = Method(this, &TForm1::FormKeyDown);
    OnResize = Method(this, &TForm1::FormResize);
    OnShow = Method(this, &TForm1::FormShow);

    Timer1 = AddTimer();
    Timer1->SetInterval(40);
    Timer1->OnTimer = Method(this, &TForm1::Timer1Timer);

    Image1 = AddImage();
    Image1->Align = alClient;
    Image1->Cursor = crNone;
    Image1->OnMouseDown = Method(this, &TForm1::Image1MouseDown);
    Image1->OnMouseMove = Method(this, &TForm1::Image1MouseMove);
}

void TForm1::FormCreate(TObject*)
{
    // The flag goes on before the star field exists, so it is on even when
    // making the field fails.
    (void)SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    Sky = std::make_unique<TCosmara>(Image1);
}

void TForm1::FormDestroy(TObject*)
{
    Sky.reset();
    (void)SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
}

void TForm1::FormShow(TObject*) { (void)ShowWindow(Application->Handle(), SW_HIDE); }

// Without a star field (making it failed) the window stays black and still
// closes on input.
void TForm1::FormResize(TObject*)
{
    if (Sky) Sky->Resize();
}

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) { Close(); }

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Close(); }

// Events are counted, not distance: Windows may send a move without motion
// when a window appears or disappears under the pointer, and the first ten
// are forgiven for that.
void TForm1::Image1MouseMove(TObject*, TShiftState, int, int)
{
    ++MouseMoves;
    if (MouseMoves > 10) Close();
}

void TForm1::Timer1Timer(TObject*)
{
    if (Sky) Sky->DrawFrame();
}
