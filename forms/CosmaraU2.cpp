#include "forms/CosmaraU2.h"

#include <cstdint>

#include "framework/system/SysUtils.h"
#include "framework/ui/Application.h"

TForm2* Form2 = nullptr;

namespace {
// How often the preview looks whether its host is still there.
constexpr UINT HostCheckInterval = 250;
} // namespace

TForm2::TForm2(TComponent* owner) : TForm(owner, L"TForm2")
{
    BorderStyle = bsNone;
    SetColor(clBlack);
    Position = poDefault;
    SetCaption(L"Form2");
    SetLeft(449);
    SetTop(174);
    SetClientWidth(193);
    SetClientHeight(144);
    Scaled = false;
    OnCreate = Method(this, &TForm2::FormCreate);
    OnDestroy = Method(this, &TForm2::FormDestroy);
    OnResize = Method(this, &TForm2::FormResize);
    OnShow = Method(this, &TForm2::FormShow);

    Timer1 = AddTimer();
    Image1 = AddImage();
    View.Place(Image1, Timer1);
    Timer1->OnTimer = Method(this, &TForm2::Timer1Timer);
}

void TForm2::FormCreate(TObject*)
{
    // A window handle fits in 32 bits, also in a 64-bit process; Windows
    // widens it with its sign.
    const HWND host = reinterpret_cast<HWND>(static_cast<intptr_t>(StrToInt(ParamStr(2))));
    View.MakeSky();
    SetParentWindow(host);
    WindowProc = Method(this, &TForm2::PreviewWndProc);

    // The outer size, frame included: a framed host clips the part that
    // reaches past its client area; the system's preview host has no frame.
    RECT rect;
    if (GetWindowRect(host, &rect)) {
        SetClientWidth(rect.right - rect.left);
        SetClientHeight(rect.bottom - rect.top);
    } else {
        // No rectangle to take a size from, so the designed size stays. The
        // window is made here all the same: for a handle that names no window
        // this is where it fails, as setting the size would have.
        HandleNeeded();
    }
}

void TForm2::FormDestroy(TObject*)
{
    FHostWatch.reset();
    Sky.reset();
}

// Without a star field (the handle was no number) or a host (0, or gone
// already) there is nothing to preview: the program ends before its window
// ever shows, instead of leaving a black square on the desktop.
void TForm2::FormShow(TObject*)
{
    TStarView::HideApplicationWindow();
    if (!Sky || !HostAlive()) {
        Close();
        return;
    }
    // A host whose process dies can take our window down with its own without
    // a WM_DESTROY ever reaching us, and Timer1, which ticks on our window, goes
    // with it. The host is watched from the application's window, which stays.
    FHostWatch = Application->NewTimer();
    FHostWatch->OnTimer = Method(this, &TForm2::HostWatchTimer);
    FHostWatch->SetInterval(HostCheckInterval);
}

void TForm2::FormResize(TObject*) { View.Resize(); }

void TForm2::Timer1Timer(TObject*) { View.DrawFrame(); }

void TForm2::HostWatchTimer(TObject*)
{
    if (!HostAlive()) Close();
}

void TForm2::PreviewWndProc(TMessage& message)
{
    if (message.Msg == WM_SYSCOMMAND) {
        Close();
        return;
    }
    // The framework detaches before it destroys the window itself, so a
    // WM_DESTROY that gets here means the host took our window down with its
    // own: the preview must not live on without one.
    if (message.Msg == WM_DESTROY) Close();
    WndProc(message);
}

bool TForm2::HostAlive() const { return ParentWindow() && IsWindow(ParentWindow()); }
