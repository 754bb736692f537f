#include "forms/CosmaraU1.h"

#include "forms/MonitorLayout.h"
#include "system/Exceptions.h"
#include "system/SysUtils.h"
#include "ui/Application.h"

TForm1* Form1 = nullptr;

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<TRect>*>(list)->push_back(Rect(rect->left, rect->top, rect->right, rect->bottom));
    return TRUE;
}

} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner, L"TForm1")
{
    WindowState = wsMaximized;
    SetLeft(290);
    SetTop(158);
    SetClientWidth(536);
    SetClientHeight(343);
    Design();
    // Only the main form hears of monitors that come and go.
    WindowProc = Method(this, &TForm1::SaverWndProc);
}

TForm1::TForm1(TForm1* main, const TRect& monitor) : TForm(main, L"TForm1"), FMain(main)
{
    // Not maximised: the window is placed on its monitor edge to edge.
    SetLeft(monitor.Left);
    SetTop(monitor.Top);
    SetClientWidth(monitor.Width());
    SetClientHeight(monitor.Height());
    Design();
}

void TForm1::Design()
{
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    SetColor(clBlack);
    SetCaption(L"Form1");
    Scaled = false;
    OnCreate = Method(this, &TForm1::FormCreate);
    OnDestroy = Method(this, &TForm1::FormDestroy);
    OnKeyDown = Method(this, &TForm1::FormKeyDown);
    OnResize = Method(this, &TForm1::FormResize);
    OnShow = Method(this, &TForm1::FormShow);

    Timer1 = AddTimer();
    Image1 = AddImage();
    View.Place(Image1, Timer1);
    Timer1->OnTimer = Method(this, &TForm1::Timer1Timer);
    Image1->Cursor = crNone;
    Image1->OnMouseDown = Method(this, &TForm1::Image1MouseDown);
    Image1->OnMouseMove = Method(this, &TForm1::Image1MouseMove);
}

void TForm1::TOtherDeleter::operator()(TForm1* form) const
{
    form->BeforeDestruction();
    delete form;
}

void TForm1::FormCreate(TObject*)
{
    // The flag goes on before the star field exists, so it is on even when
    // making the field fails; the main form is made before any other window.
    if (!FMain) (void)SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    View.MakeSky();
}

void TForm1::FormDestroy(TObject*)
{
    Others.clear();
    Sky.reset();
    if (FMain) return;
    // The flag goes off once no window of the saver is left on any screen.
    DestroyHandle();
    (void)SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
}

// The other monitors are covered before the main form appears, so that the
// main form, shown last, is the active window that takes the keys.
void TForm1::FormShow(TObject*)
{
    TStarView::HideApplicationWindow();
    if (!FMain) LayOut(Monitors());
}

// Without a star field (making it failed) the window stays black and still
// closes on input.
void TForm1::FormResize(TObject*) { View.Resize(); }

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) { Main().Close(); }

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Main().Close(); }

// Events are counted, not distance: Windows may send a move without motion
// when a window appears or disappears under the pointer, and the first ten
// are forgiven for that. One count serves every monitor.
void TForm1::Image1MouseMove(TObject*, TShiftState, int, int)
{
    TForm1& main = Main();
    ++main.MouseMoves;
    if (main.MouseMoves > 10) main.Close();
}

void TForm1::Timer1Timer(TObject*) { View.DrawFrame(); }

void TForm1::SaverWndProc(TMessage& message)
{
    WndProc(message);
    // A monitor added, removed or changed: nothing may stay uncovered, and
    // no window may be left on a screen that is gone.
    if (message.Msg == WM_DISPLAYCHANGE) LayOut(Monitors());
}

void TForm1::LayOut(const std::vector<TRect>& monitors)
{
    const TMonitorLayout layout = LayOutMonitors(monitors);
    RECT rect;
    const TRect& primary = layout.Primary;
    // Before it is shown the main form is left to its maximising, which
    // puts it on the primary monitor.
    if (Visible() && primary.Width() > 0 && GetWindowRect(Handle(), &rect) &&
        !SameRect(Rect(rect.left, rect.top, rect.right, rect.bottom), primary)) {
        if (!SetWindowPos(Handle(), nullptr, primary.Left, primary.Top, primary.Width(), primary.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE))
            throw EOSError(LastOSError());
    }

    std::vector<TRect> covered;
    for (auto& other : Others)
        covered.push_back(GetWindowRect(other->Handle(), &rect) ? Rect(rect.left, rect.top, rect.right, rect.bottom)
                                                                 : TRect{});
    const TWindowChanges changes = ChangeWindows(covered, layout.Others);
    for (auto index = changes.Close.rbegin(); index != changes.Close.rend(); ++index)
        Others.erase(Others.begin() + std::ptrdiff_t(*index));
    for (const TRect& monitor : changes.Open) {
        std::unique_ptr<TForm1, TOtherDeleter> other(new TForm1(this, monitor));
        other->AfterConstruction();
        Others.push_back(std::move(other));
        Others.back()->Show();
    }
}

std::vector<TRect> TForm1::Monitors()
{
    std::vector<TRect> monitors;
    // Fails only without a display, where there is nothing to cover.
    (void)EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}
