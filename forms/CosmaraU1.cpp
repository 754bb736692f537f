#include "forms/CosmaraU1.h"

#include <algorithm>
#include <exception>

#include "forms/MonitorLayout.h"
#include "framework/system/Exceptions.h"
#include "framework/system/SysUtils.h"
#include "framework/ui/Application.h"

TForm1* Form1 = nullptr;

namespace {

TRect FromWin32(const RECT& rect) { return Rect(rect.left, rect.top, rect.right, rect.bottom); }

// Where the window is on the virtual screen; empty when the system cannot say.
TRect WindowRect(HWND window)
{
    RECT rect;
    return GetWindowRect(window, &rect) ? FromWin32(rect) : TRect{};
}

// Filled inside the system's callback, which no exception may cross: a
// failure is kept and raised once the system has returned.
struct TMonitorList {
    std::vector<TRect> Rects;
    std::exception_ptr Failure;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    auto* list = reinterpret_cast<TMonitorList*>(data);
    try {
        list->Rects.push_back(FromWin32(*rect));
        return TRUE;
    } catch (...) {
        list->Failure = std::current_exception();
        return FALSE;
    }
}

// A layout that a window on another monitor found waiting: the main form
// runs it, since the layout may close that window.
constexpr UINT CM_LAYOUT = WM_APP + 1;

} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner, L"TForm1")
{
    WindowState = wsMaximized;
    SetLeft(290);
    SetTop(158);
    SetClientWidth(536);
    SetClientHeight(343);
    Design();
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
    WindowProc = Method(this, &TForm1::SaverWndProc);

    Timer1 = AddTimer();
    Image1 = AddImage();
    View.Place(Image1, Timer1);
    Timer1->OnTimer = Method(this, &TForm1::Timer1Timer);
    Image1->Cursor = crNone;
    Image1->OnMouseDown = Method(this, &TForm1::Image1MouseDown);
    Image1->OnMouseMove = Method(this, &TForm1::Image1MouseMove);
}

void TForm1::FormCreate(TObject*)
{
    // The settings file is read once, by the main form, which is made before
    // any other window: the others take its settings, or go without a star
    // field as it does, so that a bad file shows one error.
    if (FMain) {
        if (FMain->Sky) View.MakeSky(FMain->Sky->Settings());
        return;
    }
    // The flag goes on before the star field exists, so it is on even when
    // making the field fails.
    (void)SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    View.MakeSky();
}

void TForm1::FormDestroy(TObject*)
{
    Sky.reset();
    if (FMain) {
        std::vector<TForm1*>& others = FMain->Others;
        others.erase(std::remove(others.begin(), others.end(), this), others.end());
        return;
    }
    // The application ends the newer forms first, so the list is empty here
    // unless the main form is ended on its own.
    while (!Others.empty()) {
        TForm1* other = Others.back();
        Others.pop_back();
        Application->DestroyForm(other);
    }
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

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) { Take(TSaverInput::Key); }

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Take(TSaverInput::Button); }

// Events are counted, not distance: Windows may send a move without motion
// when a window appears or disappears under the pointer, which the moves the
// rule forgives allow for. One count serves every monitor.
void TForm1::Image1MouseMove(TObject*, TShiftState, int, int) { Take(TSaverInput::Move); }

void TForm1::Take(TSaverInput input)
{
    TForm1& main = Main();
    if (main.Ending.Take(input)) main.Close();
}

void TForm1::Timer1Timer(TObject*) { View.DrawFrame(); }

// A monitor added, removed or changed: nothing may stay uncovered, and no
// window may be left on a screen that is gone. Windows sends the change to
// every top-level window, also from inside the message loop of an error box
// that a handler of ours has open: then the layout waits until no handler of
// the saver's windows is running, so that no window is closed under its own
// handler.
void TForm1::SaverWndProc(TMessage& message)
{
    TForm1& main = Main();
    ++main.FHandling;
    try {
        // Closed by another program, a window on another monitor would only
        // hide and leave its monitor showing the desktop: the saver ends
        // instead, as on input.
        if (FMain && message.Msg == WM_CLOSE)
            main.Close();
        else
            WndProc(message);
        if (!FMain && message.Msg == WM_DISPLAYCHANGE) FLayoutWanted = true;
        if (main.FLayoutWanted && main.FHandling == 1) {
            if (FMain) {
                (void)PostMessageW(main.Handle(), CM_LAYOUT, 0, 0);
            } else {
                FLayoutWanted = false;
                LayOut(Monitors());
            }
        }
    } catch (...) {
        // Shown here rather than by the window procedure, so that the box is
        // open while this handler still counts as running.
        Application->HandleException(this);
    }
    --main.FHandling;
}

void TForm1::LayOut(const std::vector<TRect>& monitors)
{
    if (FLayingOut) {
        FLayoutWanted = true;
        return;
    }
    FLayingOut = true;
    try {
        PlaceWindows(monitors);
        while (FLayoutWanted && !Application->Terminated()) {
            FLayoutWanted = false;
            PlaceWindows(Monitors());
        }
    } catch (...) {
        FLayingOut = false;
        throw;
    }
    FLayingOut = false;
}

void TForm1::PlaceWindows(const std::vector<TRect>& monitors)
{
    const TMonitorLayout layout = LayOutMonitors(monitors);
    const TRect& primary = layout.Primary;
    // Before it is shown the main form is left to its maximising, which
    // puts it on the primary monitor.
    if (Visible() && !primary.Empty() && WindowRect(Handle()) != primary)
        CheckOS(SetWindowPos(Handle(), nullptr, primary.Left, primary.Top, primary.Width(), primary.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE),
                "SetWindowPos");

    // A window that is not up covers nothing.
    std::vector<TRect> covered;
    for (TForm1* other : Others)
        covered.push_back(other->HandleAllocated() && IsWindowVisible(other->Handle()) ? WindowRect(other->Handle())
                                                                                       : TRect{});
    const TWindowChanges changes = ChangeWindows(covered, layout.Others);
    std::vector<TForm1*> closing;
    for (size_t index : changes.Close) closing.push_back(Others[index]);
    // Each one takes itself off the list as it goes.
    for (TForm1* other : closing) Application->DestroyForm(other);

    Others.reserve(Others.size() + changes.Open.size());
    for (const TRect& monitor : changes.Open) {
        TForm1* other = nullptr;
        try {
            other = Application->NewForm<TForm1>(this, monitor);
            Others.push_back(other);
            other->Show();
        } catch (...) {
            Application->HandleException(this);
        }
        if (!other || !other->HandleAllocated() || !IsWindowVisible(other->Handle())) {
            Close();
            return;
        }
    }
}

std::vector<TRect> TForm1::Monitors()
{
    TMonitorList list;
    // Fails only without a display, where there is nothing to cover.
    (void)EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    if (list.Failure) std::rethrow_exception(list.Failure);
    return list.Rects;
}
