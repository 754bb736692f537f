#include "ui/Controls.h"

#include "system/Exceptions.h"
#include "system/SysUtils.h"
#include "ui/Application.h"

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
    if (!RegisterClassExW(&windowClass)) throw EOSError(LastOSError());
}

} // namespace

TWinControl::TWinControl(TComponent* owner) : TComponent(owner)
{
    WindowProc = [this](TMessage& message) { WndProc(message); };
}

TWinControl::~TWinControl() { DestroyHandle(); }

HWND TWinControl::Handle()
{
    if (!FHandle) CreateWnd();
    return FHandle;
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    RegisterWindowClass(params.WindowClassName, &StdWndProc);
    // The window procedure learns `this` from the creation data at
    // WM_NCCREATE, the first message it gets.
    HWND window = CreateWindowExW(params.ExStyle, params.WindowClassName.c_str(), params.Caption.c_str(),
                                  params.Style, params.X, params.Y, params.Width, params.Height, params.WndParent,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window) throw EOSError(LastOSError());
    FHandle = window;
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
    (void)SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    FHandle = nullptr;
}

void TWinControl::WndProc(TMessage& message) { DefaultHandler(message); }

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
        Application->HandleException(control);
    }
    if (msg == WM_NCDESTROY && control->FHandle == window) control->Detach();
    return message.Result;
}
