#pragma once
// Buttons with pictures: a flat speed button that can stay down in a radio
// group, and a push button with a glyph for OK and Cancel.
#include "framework/system/Win32.h"

#include <commctrl.h>

#include "framework/system/Classes.h"
#include "framework/graphics/ScopedGdi_win.h"
#include "framework/ui/ChildControl.h"

// A flat button with a picture that never takes the keyboard focus. With a
// GroupIndex it stays down once pressed, and the buttons of the same parent
// and group form a radio group.
class TSpeedButton : public TChildControl {
public:
    explicit TSpeedButton(TComponent* owner) : TChildControl(owner) {}

    int GroupIndex = 0;
    // Without it, pressing the button that is down leaves it down, so one of
    // the group is always down.
    bool AllowAllUp = false;
    bool Flat = false;
    int Margin = -1; // pixels from the left edge to the glyph; -1 centres it

    bool Down() const { return FDown; }
    void SetDown(bool down);
    // Takes ownership of the bitmap.
    void SetGlyph(HBITMAP glyph);
    // A bitmap resource of the program; raises when there is none by that name.
    void LoadGlyph(const wchar_t* resourceName);
    void Click();
    TNotifyEvent OnClick;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void Paint(HDC dc) override;
    void Redraw();
    void MouseMove();
    bool PointerInside() const;

    bool FDown = false;
    bool FHot = false;     // the pointer is over the button
    bool FPressed = false; // the left button went down on it and is held
    TGdiObject<HBITMAP> FGlyph;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// A push button with a glyph left of its caption. The OK kind is the
// default button (Enter), the Cancel kind the cancel button (Escape).
class TBitBtn : public TChildControl {
public:
    explicit TBitBtn(TComponent* owner) : TChildControl(owner) {}
    ~TBitBtn() override;

    // Sets the caption, the glyph and whether Enter or Escape presses it.
    void SetKind(TBitBtnKind kind);
    bool Default = false;
    bool Cancel = false;
    TNotifyEvent OnClick;
    void Click();

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    TBitBtnKind FKind = bkCustom;
    TOwnedImageList FGlyphs;
};
