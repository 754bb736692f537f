#include "framework/ui/ChildControl.h"

#include "framework/system/Exceptions.h"

void TChildControl::SetBounds(int left, int top, int width, int height)
{
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FHandle) CheckOS(MoveWindow(FHandle, left, top, width, height, TRUE), "MoveWindow");
}

void TChildControl::SetCaption(const std::wstring& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    if (FHandle) CheckOS(SetWindowTextW(FHandle, FCaption.c_str()), "SetWindowTextW");
}

void TChildControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    if (FHandle) (void)EnableWindow(FHandle, enabled ? TRUE : FALSE); // returns the old state
}

void TChildControl::CreateParams(TCreateParams& params)
{
    if (!Parent()) throw Exception(L"Control has no parent window");
    params.Caption = FCaption;
    params.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (FEnabled ? 0 : WS_DISABLED);
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.WndParent = Parent()->Handle();
}

void TChildControl::CreateWnd()
{
    TWinControl::CreateWnd();
    HFONT font;
    if (Font.Name.empty()) {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    } else {
        if (!FFont.Get())
            FFont.Reset(CreateFontW(Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                    Font.Name.c_str()));
        font = FFont.Get();
    }
    // Without a font of its own (Windows had none to give) the control
    // writes in the system font, which is still readable.
    if (font) (void)SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TChildControl::WndProc(TMessage& message)
{
    // A system class's window is subclassed: its own procedure is the default.
    const bool ownClass = FDefWndProc == DefWindowProcW;
    if (ownClass && PaintAndCursorMessage(message)) return;
    TWinControl::WndProc(message);
}

void Frame3D(HDC dc, RECT& rect, int topLeftColor, int bottomRightColor)
{
    // System colour brushes belong to Windows and are never deleted.
    HBRUSH topLeft = GetSysColorBrush(topLeftColor);
    HBRUSH bottomRight = GetSysColorBrush(bottomRightColor);
    const RECT top = {rect.left, rect.top, rect.right - 1, rect.top + 1};
    const RECT left = {rect.left, rect.top, rect.left + 1, rect.bottom - 1};
    const RECT bottom = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
    const RECT right = {rect.right - 1, rect.top, rect.right, rect.bottom};
    // A failed fill leaves a gap in a frame, nothing worse.
    (void)FillRect(dc, &top, topLeft);
    (void)FillRect(dc, &left, topLeft);
    (void)FillRect(dc, &bottom, bottomRight);
    (void)FillRect(dc, &right, bottomRight);
    InflateRect(&rect, -1, -1);
}
