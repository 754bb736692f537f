#include "framework/ui/Forms.h"

#include <windowsx.h>

#include <algorithm>

#include "framework/system/Exceptions.h"
#include "framework/ui/ImageHost.h"

namespace {

TShiftState KeyShiftState()
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    return shift;
}

TShiftState MouseShiftState(WPARAM keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

RECT WindowRectFor(HWND window, int clientWidth, int clientHeight)
{
    RECT rect = {0, 0, clientWidth, clientHeight};
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));
    CheckOS(AdjustWindowRectEx(&rect, style, FALSE, exStyle), "AdjustWindowRectEx");
    return rect;
}

} // namespace

TForm::TForm(TComponent* owner, std::wstring className) : TWinControl(owner), FClassName(std::move(className)) {}

TForm::~TForm()
{
    // The timers go before the window that they tick on.
    FTimers.clear();
    DestroyHandle();
}

void TForm::AfterConstruction()
{
    FLoading = false;
    try {
        if (OnCreate) OnCreate(this);
    } catch (...) {
        HandleException(this);
    }
    if (FVisible) {
        FVisible = false;
        Show();
    }
}

void TForm::BeforeDestruction()
{
    // A box about an exception in OnDestroy runs a message loop; no tick
    // must reach a form that is taking itself apart.
    for (auto& timer : FTimers) timer->SetEnabled(false);
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (...) {
        HandleException(this);
    }
}

TImageControl* TForm::AddImage() { return AddHostedImage(FImages, FHandle); }

TTimer* TForm::AddTimer()
{
    FTimers.push_back(std::make_unique<TTimer>(this));
    return FTimers.back().get();
}

int TForm::Scale(int value) const
{
    if (!Scaled) return value;
    TWindowDC screen;
    if (!screen.DC()) return value;
    return MulDiv(value, GetDeviceCaps(screen.DC(), LOGPIXELSY), 96);
}

void TForm::CreateParams(TCreateParams& params)
{
    params.WindowClassName = FClassName;
    params.Caption = FCaption;
    switch (BorderStyle) {
    case bsNone:
        params.Style = WS_POPUP;
        break;
    case bsDialog:
        params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        params.ExStyle = WS_EX_DLGMODALFRAME;
        break;
    case bsSizeable:
        params.Style = WS_OVERLAPPEDWINDOW;
        break;
    }
    params.Style |= WS_CLIPCHILDREN;
    if (FormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    if (FParentWindow) {
        params.Style = (params.Style & ~DWORD(WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
        params.ExStyle &= ~DWORD(WS_EX_TOPMOST);
        params.WndParent = FParentWindow;
    } else {
        // Owned by the host's window (the application's): the form has no
        // task-bar button of its own and stays above its owner.
        if (THost* host = Host()) params.WndParent = host->OwnerWindow();
    }

    RECT rect = {0, 0, Scale(FClientWidth), Scale(FClientHeight)};
    CheckOS(AdjustWindowRectEx(&rect, params.Style, FALSE, params.ExStyle), "AdjustWindowRectEx");
    params.Width = rect.right - rect.left;
    params.Height = rect.bottom - rect.top;
    if (Position == poDefault) {
        // Windows places an overlapped window; a pop-up or child one goes to
        // (0, 0) of its screen or parent.
        params.X = CW_USEDEFAULT;
        params.Y = CW_USEDEFAULT;
    } else {
        params.X = Scale(FLeft);
        params.Y = Scale(FTop);
    }
}

void TForm::CreateWnd()
{
    TWinControl::CreateWnd();
    // Windows may or may not send WM_SIZE while it makes a hidden window.
    RECT client;
    if (GetClientRect(FHandle, &client)) AlignImages(client.right, client.bottom);
}

void TForm::SetColor(TColor color)
{
    if (color == FColor) return;
    FColor = color;
    FBrush.Reset();
    if (FHandle) (void)InvalidateRect(FHandle, nullptr, FALSE);
}

HBRUSH TForm::BackgroundBrush()
{
    if (!FBrush.Get()) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(FColor));
        CheckSucceeded(brush != nullptr, "CreateSolidBrush");
        FBrush.Reset(brush);
    }
    return FBrush.Get();
}

void TForm::SetCaption(const std::wstring& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    if (FHandle) CheckOS(SetWindowTextW(FHandle, FCaption.c_str()), "SetWindowTextW");
}

POINT TForm::Place() const
{
    RECT rect;
    if (!FHandle || !GetWindowRect(FHandle, &rect)) return {FLeft, FTop};
    if (FParentWindow) (void)MapWindowPoints(nullptr, FParentWindow, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top};
}

int TForm::Left() const { return Place().x; }

int TForm::Top() const { return Place().y; }

void TForm::SetLeft(int left)
{
    FLeft = left;
    if (FLoading || !FHandle) return;
    CheckOS(SetWindowPos(FHandle, nullptr, FLeft, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
            "SetWindowPos");
}

void TForm::SetTop(int top)
{
    FTop = top;
    if (FLoading || !FHandle) return;
    CheckOS(SetWindowPos(FHandle, nullptr, Left(), FTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
            "SetWindowPos");
}

int TForm::ClientWidth() const
{
    RECT rect;
    if (FHandle && GetClientRect(FHandle, &rect)) return rect.right;
    return FClientWidth;
}

int TForm::ClientHeight() const
{
    RECT rect;
    if (FHandle && GetClientRect(FHandle, &rect)) return rect.bottom;
    return FClientHeight;
}

void TForm::SetClientWidth(int width)
{
    if (FLoading) {
        FClientWidth = width;
        return;
    }
    HandleNeeded();
    SizeClientArea(width, ClientHeight());
}

void TForm::SetClientHeight(int height)
{
    if (FLoading) {
        FClientHeight = height;
        return;
    }
    HandleNeeded();
    SizeClientArea(ClientWidth(), height);
}

void TForm::SizeClientArea(int width, int height)
{
    FClientWidth = width;
    FClientHeight = height;
    const RECT rect = WindowRectFor(FHandle, width, height);
    CheckOS(SetWindowPos(FHandle, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE),
            "SetWindowPos");
}

void TForm::SetParentWindow(HWND parent)
{
    if (parent == FParentWindow) return;
    FParentWindow = parent;
    if (!FHandle) return;
    // Windows cannot turn a top-level window into a child in place: the
    // window is made anew with the new parent.
    const bool wasVisible = FVisible;
    DestroyHandle();
    FVisible = false;
    HandleNeeded();
    if (wasVisible) Show();
}

void TForm::SetVisible(bool visible)
{
    if (FLoading) {
        FVisible = visible;
        return;
    }
    if (visible == FVisible) return;
    if (!visible) {
        FVisible = false;
        (void)ShowWindow(Handle(), SW_HIDE); // returns the previous state, not success
        return;
    }
    HandleNeeded();
    THost* host = Host();
    const bool mainForm = host && (!host->MainForm() || host->MainForm() == this);
    if (mainForm && !FParentWindow) host->MainFormShowing();
    // OnShow comes before the window appears: a form may still change what
    // is shown with it (the forms hide the application's window here).
    if (OnShow) OnShow(this);
    // A main form that closed itself in OnShow has nothing to show: the
    // program ends without the window ever appearing.
    if (mainForm && host->Terminated()) return;
    if (Position == poScreenCenter && !FParentWindow) {
        RECT rect;
        if (GetWindowRect(FHandle, &rect)) {
            const int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
            const int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
            (void)SetWindowPos(FHandle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    FVisible = true;
    (void)ShowWindow(FHandle, WindowState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void TForm::Close()
{
    THost* host = Host();
    if (host && host->MainForm() == this)
        host->MainFormClosed();
    else
        Hide();
}

void TForm::WndProc(TMessage& message)
{
    if (PaintAndCursorMessage(message)) return;
    switch (message.Msg) {
    case WM_SIZE:
        if (message.WParam != SIZE_MINIMIZED) {
            // The images take the new size before OnResize looks at them.
            AlignImages(LOWORD(message.LParam), HIWORD(message.LParam));
            if (OnResize) OnResize(this);
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDown(message);
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        MouseMessage(message);
        break;
    case WM_ACTIVATE:
        // A form with controls keeps the keyboard focus on one of them, as a
        // dialog box does; Windows would put it on the form itself.
        if (GetWindow(FHandle, GW_CHILD)) {
            ActivateControl(LOWORD(message.WParam) != WA_INACTIVE);
            return;
        }
        break;
    case WM_CLOSE:
        // Windows would destroy the window; the form's life ends with the
        // application instead.
        Close();
        return;
    case WM_SETTEXT:
        DefaultHandler(message);
        // Someone else may set the text too (another program, a test).
        if (message.Result && message.LParam) {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(message.LParam);
            if (FCaption != text) FCaption = text;
        }
        return;
    case WM_SYSCOLORCHANGE:
        FBrush.Reset();
        (void)InvalidateRect(FHandle, nullptr, FALSE);
        break;
    }
    TWinControl::WndProc(message);
}

void TForm::ActivateControl(bool active)
{
    if (!active) {
        HWND focus = GetFocus();
        if (focus && IsChild(FHandle, focus)) FFocusedControl = focus;
        return;
    }
    if (IsIconic(FHandle)) return;
    HWND target = FFocusedControl;
    if (!target || !IsChild(FHandle, target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(FHandle, nullptr, FALSE);
    // Fails only for a window that has just gone; the form then keeps it.
    (void)SetFocus(target ? target : FHandle);
}

void TForm::AlignImages(int clientWidth, int clientHeight)
{
    for (auto& image : FImages)
        if (image->Align == alClient) image->SetBounds(0, 0, clientWidth, clientHeight);
}

void TForm::Paint(HDC dc)
{
    BlitHostedImages(dc, FImages);
    // Clipped to what the images leave of the update region.
    RECT client;
    if (GetClientRect(FHandle, &client)) (void)FillRect(dc, &client, BackgroundBrush());
}

void TForm::KeyDown(TMessage& message)
{
    WORD key = WORD(message.WParam);
    if (OnKeyDown) OnKeyDown(this, key, KeyShiftState());
    // A handler that takes the key (sets it to 0) keeps it from Windows, which
    // turns Alt+F4 into a close and F10 into the system menu.
    if (key != 0) DefaultHandler(message);
}

TImageControl* TForm::ImageAt(int x, int y) const
{
    // The last image added lies on top.
    for (auto it = FImages.rbegin(); it != FImages.rend(); ++it) {
        const TImageControl* image = it->get();
        if (x >= image->Left() && x < image->Left() + image->Width() && y >= image->Top() &&
            y < image->Top() + image->Height())
            return it->get();
    }
    return nullptr;
}

void TForm::MouseMessage(const TMessage& message)
{
    const int x = GET_X_LPARAM(message.LParam);
    const int y = GET_Y_LPARAM(message.LParam);
    TImageControl* image = ImageAt(x, y);
    if (!image) return;
    const TShiftState shift = MouseShiftState(message.WParam);
    const int imageX = x - image->Left();
    const int imageY = y - image->Top();
    if (message.Msg == WM_MOUSEMOVE) {
        if (image->OnMouseMove) image->OnMouseMove(image, shift, imageX, imageY);
        return;
    }
    const TMouseButton button = message.Msg == WM_LBUTTONDOWN   ? mbLeft
                                : message.Msg == WM_RBUTTONDOWN ? mbRight
                                                                : mbMiddle;
    if (image->OnMouseDown) image->OnMouseDown(image, button, shift, imageX, imageY);
}

TCursor TForm::CursorAt(int x, int y) const
{
    const TImageControl* image = ImageAt(x, y);
    return image ? image->Cursor : crDefault;
}
