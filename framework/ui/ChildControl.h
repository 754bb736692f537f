#pragma once
// A control inside a form: a child window at its designed place in its
// parent's client area, with a caption and a font.
#include "framework/system/Win32.h"

#include <string>

#include "framework/ui/Controls.h"
#include "framework/graphics/ScopedGdi_win.h"

// A font as a design names it: the face and the character height in pixels
// (negative, as a LOGFONT takes it). No name: the system's dialog font.
struct TControlFont {
    std::wstring Name;
    int Height = 0;
};

class TChildControl : public TWinControl {
public:
    // The window goes before the font it writes in.
    ~TChildControl() override { DestroyHandle(); }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int left, int top, int width, int height);

    void SetCaption(const std::wstring& caption);

    // A disabled control takes no mouse or keyboard input and looks grey.
    void SetEnabled(bool enabled);

    // Read when the window is made.
    TControlFont Font;
    // The pointer over a control of our own window class; a system class
    // (BUTTON, a track bar) shows its own.
    TCursor Cursor = crDefault;

    // A control of our own window class paints itself (Paint) and shows its
    // Cursor; a system class does both its own way.
    void WndProc(TMessage& message) override;

protected:
    explicit TChildControl(TComponent* owner) : TWinControl(owner) {}

    // A visible child window of the parent's window at the control's bounds.
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    TCursor CursorAt(int, int) const override { return Cursor; }

private:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    std::wstring FCaption;
    bool FEnabled = true;
    TGdiObject<HFONT> FFont;
};

// A one-pixel 3-D frame just inside `rect`, which shrinks by it: the top and
// left edges in one system colour, the bottom and right ones in another.
void Frame3D(HDC dc, RECT& rect, int topLeftColor, int bottomRightColor);
