#include "framework/ui/Controls.h"

#include <algorithm>

#include "framework/graphics/ScopedGdi_win.h"
#include "framework/system/Exceptions.h"
#include "framework/ui/Timer.h"

COLORREF ColorToRGB(TColor color)
{
    if (color < 0) return GetSysColor(int(color & 0xFF));
    return COLORREF(color);
}

namespace {

void RegisterWindowClass(const std::wstring& name, WNDPROC procedure)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, name.c_str(), &existing)) return;

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // The whole client area is repainted when the size changes: an image
    // aligned to it changes with it.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // Null when the program has no icon resource (test programs).
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    // No class cursor and no class brush: WM_SETCURSOR and WM_PAINT decide,
    // otherwise Windows would set the arrow and erase on its own first.
    windowClass.lpszClassName = name.c_str();
    CheckOS(RegisterClassExW(&windowClass) != 0, "RegisterClassExW");
}

} // namespace

TWinControl::TWinControl(TComponent* owner) : TComponent(owner)
{
    WindowProc = [this](TMessage& message) { WndProc(message); };
}

TWinControl::~TWinControl()
{
    for (TTimer* timer : FTicking) timer->OwnerGone();
    DestroyHandle();
    for (TWinControl* control : FControls) control->FParent = nullptr;
    SetParent(nullptr);
}

void TWinControl::SetParent(TWinControl* parent)
{
    if (parent == FParent) return;
    if (FParent) {
        auto& siblings = FParent->FControls;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    FParent = parent;
    if (FParent) FParent->FControls.push_back(this);
}

HWND TWinControl::Handle()
{
    if (!FHandle) {
        CreateWnd();
        for (TTimer* timer : FTicking) timer->UpdateTimer();
    }
    return FHandle;
}

THost* TWinControl::Host() const
{
    for (const TWinControl* control = this; control; control = control->FParent)
        if (control->FHost) return control->FHost;
    return nullptr;
}

void TWinControl::HandleException(TObject* sender) noexcept
{
    if (THost* host = Host()) host->HandleException(sender);
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    if (!params.SystemClass) RegisterWindowClass(params.WindowClassName, &StdWndProc);
    // The window procedure learns `this` from the creation data at
    // WM_NCCREATE, the first message it gets.
    HWND window =
        CreateWindowExW(params.ExStyle, params.WindowClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
                        params.Y, params.Width, params.Height, params.WndParent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(params.Id)), GetModuleHandleW(nullptr), this);
    CheckOS(window != nullptr, "CreateWindowExW");
    if (params.SystemClass) Subclass(window);
    FHandle = window;
    for (TWinControl* control : FControls) control->HandleNeeded();
}

void TWinControl::Subclass(HWND window)
{
    // The system class's own procedure has handled the creation messages;
    // from here on every message comes through StdWndProc first.
    (void)SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FDefWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::StdWndProc)));
}

void TWinControl::DestroyHandle()
{
    if (!FHandle) return;
    HWND window = FHandle;
    // Whatever Windows sends while the window goes away must not reach an
    // object that may be half destroyed already.
    Detach();
    (void)DestroyWindow(window);
}

void TWinControl::Detach()
{
    // A system class frees what it keeps per window at WM_DESTROY and
    // WM_NCDESTROY: its own procedure must see them.
    if (FDefWndProc != DefWindowProcW) {
        (void)SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
        FDefWndProc = DefWindowProcW;
    }
    (void)SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    FHandle = nullptr;
}

void TWinControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_TIMER) {
        for (TTimer* timer : FTicking) {
            if (timer->IsMine(message.WParam)) {
                timer->Tick();
                return;
            }
        }
    }
    if (ReflectNotification(message)) return;
    DefaultHandler(message);
}

bool TWinControl::ReflectNotification(TMessage& message)
{
    if (message.Msg != WM_COMMAND && message.Msg != WM_HSCROLL) return false;
    TWinControl* control = FromHandle(reinterpret_cast<HWND>(message.LParam));
    if (!control || control == this) return false;
    message.Result = control->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
    return true;
}

TWinControl* TWinControl::FromHandle(HWND window)
{
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) return nullptr;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != &TWinControl::StdWndProc) return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool TWinControl::PaintAndCursorMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_PAINT: {
        TPaintScope paint(FHandle);
        if (paint.DC()) Paint(paint.DC());
        return true;
    }
    case WM_ERASEBKGND:
        message.Result = 1;
        return true;
    case WM_SETCURSOR: {
        if (reinterpret_cast<HWND>(message.WParam) != FHandle || LOWORD(message.LParam) != HTCLIENT) return false;
        POINT point;
        if (!GetCursorPos(&point) || !ScreenToClient(FHandle, &point)) return false;
        const TCursor cursor = CursorAt(point.x, point.y);
        (void)SetCursor(cursor == crNone ? nullptr
                                         : LoadCursorW(nullptr, cursor == crHandPoint ? IDC_HAND : IDC_ARROW));
        message.Result = TRUE;
        return true;
    }
    }
    return false;
}

void TWinControl::DefaultHandler(TMessage& message)
{
    message.Result = CallWindowProcW(FDefWndProc, FHandle, message.Msg, message.WParam, message.LParam);
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    WindowProc(message);
    return message.Result;
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWinControl* control;
    if (msg == WM_NCCREATE) {
        control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        (void)SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // Handlers of the messages that CreateWindowEx sends (WM_CREATE,
        // WM_SIZE) may already ask for the handle.
        control->FHandle = window;
    } else {
        control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!control) return DefWindowProcW(window, msg, wParam, lParam);

    TMessage message{msg, wParam, lParam, 0};
    // C++ exceptions must not unwind through the Windows frames that called
    // us: show them here and let the message loop go on.
    try {
        control->WindowProc(message);
    } catch (...) {
        control->HandleException(control);
    }
    if (msg == WM_NCDESTROY && control->FHandle == window) control->Detach();
    return message.Result;
}
